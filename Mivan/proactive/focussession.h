#pragma once

// The focus session the focus tool starts and the scheduler's focus nudge reads: when the
// running session ends (none when none runs), the distractions of the last session started (the
// built-in list until one is), and the moment of the last nudge. Kept in memory only, so a
// restart ends a session. One instance, made by the proactive area; main thread only (the focus
// tool hops here before it touches it).
//
//   session.startFocus(50, {});          // 50 minutes away from the built-in list
//   session.focusRemaining();            // seconds left, or none once the end has passed
//   session.stop();

#include "proactive/distractions.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace mivel {

class FocusSession : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `now` is the clock (the system's by default; tests give their own).
    explicit FocusSession(Clock now = {}, QObject *parent = nullptr);

    // Starts a session of `minutes` from now, replacing a running one: its list is `list`, or
    // the built-in list when `list` is empty, and the nudge clock starts again (the first nudge
    // may come at once).
    void startFocus(int minutes, const QStringList &list);

    // Ends the running session, if any; the list stays.
    void stop();

    // The seconds until the running session ends; none when none runs. A session whose end has
    // passed is cleared here.
    [[nodiscard]] std::optional<double> focusRemaining();

    [[nodiscard]] std::optional<QDateTime> focusUntil() const { return m_until; }
    [[nodiscard]] const QStringList &distractions() const { return m_distractions; }

    // The moment of the last focus nudge (the distant past at the start of a session).
    [[nodiscard]] QDateTime lastNudge() const { return m_lastNudge; }
    void setLastNudge(const QDateTime &moment) { m_lastNudge = moment; }

    // What the nudge clock holds at the start of a session: long before any nudge.
    [[nodiscard]] static QDateTime distantPast();

private:
    Clock m_now;
    std::optional<QDateTime> m_until;
    QStringList m_distractions;
    QDateTime m_lastNudge;
};

} // namespace mivel
