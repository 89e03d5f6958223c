#include "shell/summonadapters.h"

#include "agent/panel/panelcontroller.h"

#include <QLoggingCategory>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcVoice, "mivel.shell.voice")

} // namespace

PanelSummon::PanelSummon(PanelController &panel)
    : m_panel(panel)
{
}

bool PanelSummon::isVisible() const
{
    return m_panel.isVisible();
}

void PanelSummon::show()
{
    m_panel.show();
}

void PanelSummon::hide()
{
    // The hot key's second press: a panel behind another window comes forward instead.
    m_panel.toggle();
}

std::optional<QRect> PanelSummon::anchor() const
{
    return m_panel.anchor ? m_panel.anchor() : std::nullopt;
}

void PanelSummon::setShortcut(const QStringList &symbols)
{
    m_panel.state().setShortcut(symbols);
}

ConversationSummon::ConversationSummon(ShellConversation *conversation)
    : m_conversation(conversation)
{
}

bool ConversationSummon::isRunning() const
{
    return m_conversation && m_conversation->isRunning();
}

bool ConversationSummon::hasTurns() const
{
    return m_conversation && m_conversation->hasTurns();
}

void ConversationSummon::resetArchiving()
{
    if (m_conversation)
        m_conversation->reset(ShellConversation::Archive::Yes);
}

void ConversationSummon::setSelection(const std::optional<SelectedText> &selection)
{
    if (m_conversation)
        m_conversation->setSelection(selection);
}

QCoro::Task<void> NoVoice::startDictation(DictationStart)
{
    co_return;
}

void NoVoice::speak(const QString &, std::function<void()> done)
{
    if (done)
        done();
}

QCoro::Task<std::optional<SelectedText>> NoVoice::captureSelection()
{
    if (!m_captureSelection)
        co_return std::nullopt;
    QCoro::Task<std::optional<SelectedText>> capturing = m_captureSelection();
    std::optional<SelectedText> selected = co_await std::move(capturing);
    co_return selected;
}

void NoVoice::log(const QString &line)
{
    qCDebug(lcVoice).noquote() << line;
}

} // namespace mivel
