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
    // For one app, names the app as it was recorded ("firefox" asks about "Firefox") and fails
    // with notInMemoryText, before anything is asked, when nothing was recorded from it.
    QCoro::Task<std::expected<std::optional<ConfirmRequest>, ToolError>>
    confirmationFor(ToolArguments arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kListedApps = 25;

private:
    MemoryToolEnvPtr m_env;
};

// "Nothing in memory is from “Foo”, so nothing was forgotten. Apps in memory: Safari, Mail."
// with the first 25 of the apps with the most time ("none" when there are none).
[[nodiscard]] QString notInMemoryText(const QString &app, const QStringList &topApps);

} // namespace mivel
