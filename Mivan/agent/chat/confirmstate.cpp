#include "agent/chat/confirmstate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace mivel {

// The one suspended run of a confirmation. Shared between the state (which resumes it) and the
// awaiter in the run's frame (which withdraws it when the frame goes away first).
struct ConfirmState::WaitSlot {
    std::coroutine_handle<> handle;
};

ConfirmState::ConfirmState(ConfirmRequest request)
    : m_request(std::move(request))
{
}

ConfirmState::~ConfirmState() = default;

QVariant ConfirmState::answerValue() const
{
    return m_answer ? QVariant(*m_answer) : QVariant();
}

bool ConfirmState::waiting() const
{
    return m_continuation && m_continuation->handle;
}

void ConfirmState::setContinuation(std::shared_ptr<WaitSlot> slot)
{
    m_continuation = std::move(slot);
    Q_EMIT continuationChanged();
}

void ConfirmState::settle(bool answer, bool autoApproved)
{
    if (m_answer)
        return;
    if (m_auto != autoApproved) {
        m_auto = autoApproved;
        Q_EMIT autoChanged();
    }
    m_answer = answer;
    Q_EMIT answerChanged();
    if (std::shared_ptr<WaitSlot> slot = m_continuation) {
        // Resumed on a later turn of the event loop, as a resumed task would be: the caller
        // (a button, finishing a turn) is never re-entered by the tool's code.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [slot] {
                if (auto handle = std::exchange(slot->handle, {}))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }
    setContinuation(nullptr);
}

ConfirmState::Wait ConfirmState::wait()
{
    return Wait(shared_from_this());
}

ConfirmState::Wait::Wait(std::shared_ptr<ConfirmState> state)
    : m_state(std::move(state))
{
}

ConfirmState::Wait::Wait(Wait &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_slot(std::move(other.m_slot))
{
}

ConfirmState::Wait::~Wait()
{
    if (!m_slot)
        return;
    m_slot->handle = {};
    if (m_state && m_state->m_continuation == m_slot)
        m_state->setContinuation(nullptr);
}

bool ConfirmState::Wait::await_ready() const noexcept
{
    return m_state->m_answer.has_value();
}

void ConfirmState::Wait::await_suspend(std::coroutine_handle<> awaiting)
{
    m_slot = std::make_shared<WaitSlot>(WaitSlot{awaiting});
    m_state->setContinuation(m_slot);
}

bool ConfirmState::Wait::await_resume() const noexcept
{
    return m_state->m_answer.value_or(false);
}

} // namespace mivel
