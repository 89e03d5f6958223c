#pragma once

// "running_apps", "quit_apps" (asks first; undone by opening the apps again) and
// "hide_other_apps", over the apps with windows on the desktop.

#include "agent/tools/mivantool.h"

#include <chrono>

namespace mivel {

class WindowControl;

class RunningAppsTool final : public MivanTool
{
public:
    RunningAppsTool(WindowControl &windows, qint32 ownPid);
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    WindowControl &m_windows;
    qint32 m_ownPid;
};

class QuitAppsTool final : public MivanTool
{
public:
    // `patience`: how long the run waits for the apps' windows to close before it reports an
    // app as still open (it may be asking to save).
    QuitAppsTool(WindowControl &windows, qint32 ownPid, std::chrono::milliseconds patience);
    QJsonObject schema() const override;
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    WindowControl &m_windows;
    qint32 m_ownPid;
    std::chrono::milliseconds m_patience;
};

class HideOtherAppsTool final : public MivanTool
{
public:
    HideOtherAppsTool(WindowControl &windows, qint32 ownPid);
    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    WindowControl &m_windows;
    qint32 m_ownPid;
};

} // namespace mivel
