#include "agent/engines/backgroundaiturns.h"

#include <QCoreApplication>
#include <QThread>

namespace mivel {

bool BackgroundAITurns::Take::await_ready() const noexcept
{
    Q_ASSERT(QThread::currentThread() == turns.thread());
    if (turns.m_busy)
        return false;
    turns.m_busy = true;
    return true;
}

void BackgroundAITurns::Take::await_suspend(std::coroutine_handle<> waiter)
{
    turns.m_waiting.push_back(waiter);
}

void BackgroundAITurns::release()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The turn passes straight to the oldest waiter; it stays busy in between.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace mivel
