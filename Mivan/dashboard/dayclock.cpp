#include "dashboard/dayclock.h"

#include "platform/sessionwatch.h"

#include <QTimeZone>

namespace mivel {

DayClock::DayClock(SessionWatch *session, Clock now, QObject *parent)
    : QObject(parent)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
    remember();
    m_check.setInterval(kCheckEvery);
    connect(&m_check, &QTimer::timeout, this, &DayClock::check);
    m_check.start();
    if (session)
        connect(session, &SessionWatch::sleepingChanged, this, [this](bool sleeping) {
            if (sleeping)
                return;
            // Awake again: whatever the day is now, the timers were stopped all night.
            remember();
            Q_EMIT moved();
        });
}

void DayClock::remember()
{
    const QDateTime now = m_now();
    m_day = now.date();
    m_offset = now.offsetFromUtc();
    m_zone = QTimeZone::systemTimeZoneId();
}

void DayClock::check()
{
    const QDateTime now = m_now();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (now.date() == m_day && now.offsetFromUtc() == m_offset && zone == m_zone)
        return;
    remember();
    Q_EMIT moved();
}

} // namespace mivel
