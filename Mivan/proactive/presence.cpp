#include "proactive/presence.h"

#include "platform/idletime.h"
#include "platform/sessionwatch.h"

#include <cmath>

namespace mivel {

Presence::Presence(const SessionWatch *session, IdleTime *idle)
    : m_session(session)
    , m_idle(idle)
{
}

bool Presence::screenIsLocked() const
{
    return m_session && m_session->locked();
}

bool Presence::active(bool locked, std::optional<double> secondsSinceInput)
{
    if (locked)
        return false;
    // A reading that is no number says nothing about the user: unknown, as when there is none.
    if (!secondsSinceInput || std::isnan(*secondsSinceInput))
        return true;
    return *secondsSinceInput < kActiveSeconds;
}

QCoro::Task<bool> Presence::userIsActive() const
{
    if (screenIsLocked())
        co_return false;
    std::optional<double> idle;
    if (m_idle) {
        auto asking = m_idle->secondsSinceInput();
        idle = co_await std::move(asking);
    }
    // Locked while the idle time was asked: the lock wins.
    co_return active(screenIsLocked(), idle);
}

} // namespace mivel
