#pragma once

// The tool registry: the one road by which every tool call (a chat turn's engine, the tool
// socket, a routine) is found, checked, put to the user where it can change things, run, and
// logged with the undo entries it made. Immutable once made; copies share one state and may be
// used from any thread at once.

#include "agent/engines/toolhost.h"
#include "agent/tools/activitylogsink.h"
#include "agent/tools/mivantool.h"
#include "agent/tools/toolcontext.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class ToolRegistry
{
public:
    // Whether the tools of connected remote MCP services follow the base tools.
    enum class Connection { Local, Connected };

    // The tools of the connected remote services, read afresh on every call.
    using RemoteTools = std::function<QList<ToolPtr>()>;
    // Why a call must be put to the user even where autonomy would approve it, or none.
    using MustAskRule = std::function<std::optional<QString>(const QString &name, const ToolArguments &arguments)>;

    // What a registry reaches beyond its tools; each may be absent (no remote tools, no
    // must-ask reasons, nothing logged). Calls come from any thread, so each must be safe there.
    struct Services {
        RemoteTools remoteTools;
        MustAskRule mustAsk;
        std::shared_ptr<ActivityLogSink> activityLog;
    };

    // The first of two tools with the same name is kept (and the second logged).
    ToolRegistry(QList<ToolPtr> base, Connection connection, Services services = {});

    [[nodiscard]] const QList<ToolPtr> &base() const;
    [[nodiscard]] Connection connection() const;
    [[nodiscard]] const Services &services() const;

    // The base tools, then (when connected) the remote tools.
    [[nodiscard]] QList<ToolPtr> tools() const;
    // The names of tools(), in its order.
    [[nodiscard]] QStringList names() const;
    // The first tool of tools() with exactly this name; base tools win over remote ones.
    [[nodiscard]] ToolPtr find(const QString &name) const;

    // Runs one call end to end and answers the reply for the model: unknown names, bad
    // arguments, declined confirmations and failures are replies with isError set. Never fails.
    // The registry's state and `context` are kept alive by the task itself.
    [[nodiscard]] QCoro::Task<ToolReply> run(QString name, ToolArguments arguments, ToolContextPtr context) const;

    // Replies of the registry itself.
    [[nodiscard]] static QString unknownToolReply(const QString &name);
    [[nodiscard]] static QString nothingToConfirmReply(const QString &name);
    [[nodiscard]] static QString declinedReply(const QString &title);

    // How many characters of a reply the activity log keeps.
    static constexpr qsizetype kDetailLength = 240;

private:
    struct State;
    static QCoro::Task<ToolReply> runCall(std::shared_ptr<const State> state, ToolPtr tool, QString name,
                                          ToolArguments arguments, ToolContextPtr context);

    std::shared_ptr<const State> m_state;
};

} // namespace mivel
