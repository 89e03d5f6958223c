#pragma once

// The tool interface: a snake_case name, a description and a JSON schema for the model, a risk
// level, and an asynchronous run against a ToolContext. Tools are immutable values shared
// between threads; the registry (toolregistry.h) is the one road by which calls reach them.

#include "agent/engines/toolhost.h"
#include "agent/tools/toolcontext.h"
#include "agent/tools/tooltypes.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace mivel {

// The fixed facts of a tool, filled in where the tool lists are built.
struct ToolTraits {
    QString name;        // snake_case, unique in a registry
    QString description; // given to the model word for word
    Risk risk = Risk::Safe;
    bool readOnly = false; // only reads; reported to outside clients, not consulted by the registry
};

class MivanTool
{
public:
    explicit MivanTool(ToolTraits traits);
    virtual ~MivanTool() = default;
    MivanTool(const MivanTool &) = delete;
    MivanTool &operator=(const MivanTool &) = delete;

    [[nodiscard]] const QString &name() const { return m_traits.name; }
    [[nodiscard]] const QString &description() const { return m_traits.description; }
    [[nodiscard]] Risk risk() const { return m_traits.risk; }
    [[nodiscard]] bool readOnly() const { return m_traits.readOnly; }
    [[nodiscard]] const ToolTraits &traits() const { return m_traits; }

    // The JSON schema of the arguments: "type" "object", "properties", optional "required".
    [[nodiscard]] virtual QJsonObject schema() const;

    // What to put to the user before running; none by default. Bad arguments give an error
    // before anything is asked. Must not change anything.
    [[nodiscard]] virtual std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const;

    // The same, for a tool that must look something up before it can say what it will do (the
    // browser's open tabs): the registry awaits this one. By default confirmation().
    [[nodiscard]] virtual QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>>
    confirmationFor(ToolArguments arguments) const;

    // Why this call must be put to the user whatever the autonomy setting, or none (the
    // default): it could run code, send the user's data out or reach a secret place. The
    // registry adds the catalogue's must-ask rule to it. Must not change anything.
    [[nodiscard]] virtual std::optional<QString> mustAskReason(const ToolArguments &arguments) const;

    // Whether the user already approved this call's kind of action within `context` (an app
    // they let Mivel act in during this chat turn): the registry then asks nothing, whatever
    // the must-ask rule says, and runs the call. False by default.
    [[nodiscard]] virtual bool allowedBefore(const ToolArguments &arguments, const ToolContext &context) const;

    // Does the work. A reply with isError set describes a failure for the model; an error value
    // is turned into such a reply by the registry. `context` is valid until the task ends.
    [[nodiscard]] virtual QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                               ToolContext &context) const = 0;

    // The tool as the model sees it.
    [[nodiscard]] ToolSpec toolSpec() const;

    // {"type": "object", "properties": {...}, "required": [...]} ("required" left out when empty).
    [[nodiscard]] static QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required = {});

private:
    ToolTraits m_traits;
};

using ToolPtr = std::shared_ptr<const MivanTool>;

} // namespace mivel
