#include "shell/shelllink.h"

#include "app/environment.h"

namespace mivel {

void ShellLink::showPanel()
{
    if (m_shell)
        m_shell->showPanel();
}

bool ShellLink::panelVisible() const
{
    return m_shell && m_shell->panelVisible();
}

void ShellLink::whenPanelShown(QObject *receiver, std::function<void()> shown)
{
    if (m_shell)
        m_shell->whenPanelShown(receiver, std::move(shown));
}

void ShellLink::openUrl(const QUrl &url)
{
    if (m_shell)
        m_shell->openUrl(url);
}

void ShellLink::statusChanged()
{
    if (m_shell)
        m_shell->statusChanged();
}

bool ShellLink::isBusy() const
{
    return m_shell && m_shell->isBusy();
}

QStringList ShellLink::arguments() const
{
    return m_shell ? m_shell->arguments() : QStringList{};
}

bool ShellLink::testRun() const
{
    return m_shell ? m_shell->testRun() : isTestRun();
}

void ShellLink::quitApp()
{
    // Cut: the app is ending already.
    if (m_shell)
        m_shell->quitApp();
}

} // namespace mivel
