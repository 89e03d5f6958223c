#pragma once

#include "agent/tools/activitylogsink.h"
#include "agent/tools/toolcontext.h"
#include "agent/tools/toolregistry.h"
#include "mcp/approvals.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace mivel {

class SettingsStore;

// The tool context of an outside AI app (Claude Desktop, Cursor...) connected through "--mcp":
// no chat turn, so cards go nowhere; every confirmation is put to the user outside the app's
// windows (Approvals); the app's calls of the memory tools are written to the activity log
// under the app's own name, which it says in "initialize". Used by several message tasks of one
// connection at once.
class ExternalContext final : public ToolContext
{
public:
    ExternalContext(UndoJournal &journal, std::shared_ptr<Approvals> approvals,
                    std::shared_ptr<ActivityLogSink> activityLog, QString client);

    QCoro::Task<void> show(Card card) override;
    // Outside calls belong to no chat turn: their cards are shown nowhere.
    [[nodiscard]] bool showsCards() const override { return false; }
    QCoro::Task<bool> confirm(ConfirmRequest request) override;
    UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override;

    // Learns the client's name from the "clientInfo" of "initialize"; none, or one without a
    // "name" text, leaves it as it is.
    void noteClient(const std::optional<QJsonObject> &clientInfo);
    // Writes one activity entry for a call of a memory tool (see activityPhrase).
    void logCall(const QString &tool, const ToolArguments &arguments, const QString &result, bool isError);

    // How a client's own name ("claude-ai", "Cursor", "Visual Studio Code") is shown.
    [[nodiscard]] static QString clientDisplayName(const QString &name);
    // What the client did, in words after its name ("searched your memory for “tea”"); none for a
    // tool whose calls are not written here.
    [[nodiscard]] static std::optional<QString> activityPhrase(const QString &tool, const ToolArguments &arguments);

    // An unanswered question counts as no after this long.
    static constexpr std::chrono::seconds kApprovalTimeout{1800};
    // How many items of a confirmation the question shows.
    static constexpr qsizetype kShownItems = 3;

private:
    UndoJournal &m_journal;
    std::shared_ptr<Approvals> m_approvals;
    std::shared_ptr<ActivityLogSink> m_activityLog;
    mutable QMutex m_lock; // guards m_client
    QString m_client;
};

// The settings that choose what outside apps get.
inline constexpr auto kSharePeopleSetting = "ext.people";       // "projects" and "person"; on when unset
inline constexpr auto kShareClipboardSetting = "ext.clipboard"; // "clipboard"; off when unset

// The names of the tools outside apps may use under the current settings, in this order.
[[nodiscard]] QStringList outsideToolNames(const SettingsStore &settings);

// The tools of `shared` (its remote tools included) that outside apps may use, in its order,
// as a registry of their own: never connected, with `shared`'s activity log and must-ask rule.
// "remember" becomes its form that asks the user first. Made afresh for every message.
[[nodiscard]] ToolRegistry outsideToolRegistry(const ToolRegistry &shared, const SettingsStore &settings);

} // namespace mivel
