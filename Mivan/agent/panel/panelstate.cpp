#include "agent/panel/panelstate.h"

namespace mivel {

PanelState::~PanelState()
{
    // No running check's answer is wanted any more; cancelling ends each one here, and a check
    // that sees its handle cancelled leaves the state alone.
    ++m_healthTicket;
    for (const auto &check : std::exchange(m_checks, {}))
        check->cancel();
}

void PanelState::setFocusTick(qint64 tick)
{
    if (tick == m_focusTick)
        return;
    m_focusTick = tick;
    Q_EMIT focusTickChanged();
}

void PanelState::setMaxThreadHeight(double height)
{
    if (height == m_maxThreadHeight)
        return;
    m_maxThreadHeight = height;
    Q_EMIT maxThreadHeightChanged();
}

void PanelState::setMaxPanelHeight(double height)
{
    if (height == m_maxPanelHeight)
        return;
    m_maxPanelHeight = height;
    Q_EMIT maxPanelHeightChanged();
}

void PanelState::startRun(const QString &name)
{
    ++m_runTicket;
    m_runName = name;
    m_runFinished = false;
    m_runFailed = false;
    m_runText.clear();
    Q_EMIT runChanged();
}

void PanelState::setRunNews(quint64 ticket, bool finished, bool failed, const QString &text)
{
    if (ticket != m_runTicket || m_runName.isEmpty())
        return;
    m_runFinished = finished;
    m_runFailed = failed;
    m_runText = text;
    Q_EMIT runChanged();
}

void PanelState::dismissRun()
{
    ++m_runTicket;
    m_runName.clear();
    m_runText.clear();
    Q_EMIT runChanged();
}

void PanelState::setHealth(const std::optional<EngineHealth> &health)
{
    m_health = health;
    Q_EMIT healthChanged();
}

bool PanelState::finishHealthCheck(quint64 ticket, const EngineHealth &health)
{
    if (ticket != m_healthTicket)
        return false;
    setHealth(health);
    return true;
}

QCoro::Task<void> PanelState::checkHealth(QPointer<PanelState> state, EnginePtr engine)
{
    if (!state || !engine)
        co_return;
    const quint64 ticket = state->startHealthCheck();
    const auto handle = RunHandle::inPlace();
    state->m_checks.push_back(handle);
    // Each engine bounds its own check (program look-ups and requests carry their time-outs).
    QCoro::Task<EngineHealth> checking = engine->health(handle);
    const EngineHealth health = co_await std::move(checking);
    if (handle->isCancelled() || !state)
        co_return; // the state is going (or gone)
    std::erase(state->m_checks, handle);
    state->finishHealthCheck(ticket, health);
}

void PanelState::setShortcut(const QStringList &keys)
{
    if (keys == m_shortcut)
        return;
    m_shortcut = keys;
    Q_EMIT shortcutChanged();
}

void PanelState::setIconHidden(bool hidden)
{
    if (hidden == m_iconHidden)
        return;
    m_iconHidden = hidden;
    Q_EMIT iconHiddenChanged();
}

void PanelState::setStandalone(bool standalone)
{
    if (standalone == m_standalone)
        return;
    m_standalone = standalone;
    Q_EMIT standaloneChanged();
}

void PanelState::setShowHistory(bool show)
{
    if (show == m_showHistory)
        return;
    // The other page goes first, so no one ever sees both on.
    if (show)
        setShowAutomations(false);
    m_showHistory = show;
    Q_EMIT showHistoryChanged();
}

void PanelState::setHistoryShowsActivity(bool activity)
{
    if (activity == m_historyShowsActivity)
        return;
    m_historyShowsActivity = activity;
    Q_EMIT historyShowsActivityChanged();
}

void PanelState::setShowAutomations(bool show)
{
    if (show == m_showAutomations)
        return;
    if (show)
        setShowHistory(false);
    m_showAutomations = show;
    Q_EMIT showAutomationsChanged();
}

} // namespace mivel
