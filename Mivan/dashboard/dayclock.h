#pragma once

// When "today" moved in a way a timer can't see. Qt's timers run on the monotonic clock, which
// stands still while the computer sleeps, so a timer armed for midnight fires a night late after
// a suspend across it; and a change of time zone moves midnight without touching any timer. The
// dashboard and the money bento re-arm their day timers and build today again on `moved`:
// when the computer wakes (the session watch's sleep ends, logind's PrepareForSleep(false)),
// and when a check once a minute finds another day, another offset from UTC or another zone.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace mivel {

class SessionWatch;

class DayClock final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds kCheckEvery{60};

    // `session` may be null (no sleep is heard then; the minute's check still runs).
    explicit DayClock(SessionWatch *session, Clock now = {}, QObject *parent = nullptr);

    // Compares today, the offset and the zone with the last look; a difference is `moved`.
    void check();

Q_SIGNALS:
    void moved();

private:
    void remember();

    Clock m_now;
    QTimer m_check;
    QDate m_day;
    int m_offset = 0;
    QByteArray m_zone;
};

} // namespace mivel
