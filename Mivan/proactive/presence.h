#pragma once

// Whether the user is at the computer right now, asked by the checks before they speak up:
// the screen is locked when the login session says so (logind's LockedHint, through the session
// watch), and the user is active when the screen isn't locked and the last key press or pointer
// move is less than two minutes old. An idle time the desktop doesn't report counts as active,
// as everywhere else in the app. Nothing is kept: each call asks again. Main thread.

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

class IdleTime;
class SessionWatch;

class Presence
{
public:
    // Either may be none: no session watch never counts as locked; no idle source as unknown idle.
    Presence(const SessionWatch *session, IdleTime *idle);

    [[nodiscard]] bool screenIsLocked() const;
    [[nodiscard]] QCoro::Task<bool> userIsActive() const;

    // The rule itself: active when unlocked and the input is under kActiveSeconds old (or its
    // age unknown).
    [[nodiscard]] static bool active(bool locked, std::optional<double> secondsSinceInput);
    static constexpr double kActiveSeconds = 120;

private:
    const SessionWatch *m_session;
    IdleTime *m_idle;
};

} // namespace mivel
