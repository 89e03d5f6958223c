#pragma once

#include "agent/tools/mivantool.h"
#include "memory/tools/memorytools.h"

namespace mivel {

class MemoryStore;

// "forget_memory": deletes the last hour, today, or everything recorded from one app, after the
// user confirmed; says what went, and fails in words when it couldn't.
class ForgetMemoryTool final : public MivanTool
{
public:
    explicit ForgetMemoryTool(MemoryToolEnvPtr env);

    QJsonObject schema() const override;
    // Made from the arguments alone (the database is not read here): the app's name is the one
    // the model gave; the run finds the names it was recorded under.
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kListedApps = 25;

private:
    MemoryToolEnvPtr m_env;
};

// "Nothing in memory is from “Foo”, so nothing was forgotten. Apps in memory: Safari, Mail."
// with the first 25 of the apps with the most time ("none" when there are none).
[[nodiscard]] QString notInMemoryText(const QString &app, const QStringList &topApps);

} // namespace mivel
