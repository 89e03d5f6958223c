#include "proactive/meetingprep.h"

#include "proactive/notifier.h"
#include "proactive/proactivesettings.h"

#include <QPointer>

#include <algorithm>

namespace mivel {

MeetingPrep::MeetingPrep(ProactiveSettings &settings, Notifier &notifier, Calendar calendar,
                         std::function<bool()> routineOn, std::function<QString(const QDateTime &)> time,
                         QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_notifier(notifier)
    , m_calendar(std::move(calendar))
    , m_routineOn(std::move(routineOn))
    , m_time(std::move(time))
{
}

QCoro::Task<void> MeetingPrep::checkMeetings(QDateTime now)
{
    if (!m_settings.meetingPrep() || (m_routineOn && m_routineOn()))
        co_return;
    if (!m_calendar || m_reading)
        co_return;
    const qint64 lead = qint64(std::clamp(m_settings.prepMinutes(), 0, kLongestLeadMinutes)) * 60;
    m_reading = true;
    QPointer<MeetingPrep> self(this);
    auto reading = m_calendar(now, now.addSecs(lead + kStartedSeconds));
    const std::optional<QList<CalendarEvent>> events = co_await std::move(reading);
    if (!self)
        co_return;
    m_reading = false;
    if (!events)
        co_return;
    // The choice may have changed while the calendar was read.
    if (!m_settings.meetingPrep() || (m_routineOn && m_routineOn()))
        co_return;
    const QList<MeetingNotice> notices = meetingNotices(*events, now, lead, m_prepped, m_time);
    if (notices.isEmpty())
        co_return;
    for (const MeetingNotice &notice : notices) {
        m_prepped.insert(notice.key);
        QDateTime start;
        for (const CalendarEvent &event : *events)
            if (meetingKey(event) == notice.key) {
                start = event.start;
                break;
            }
        m_offered << Offered{notice.key, start, notice.at, notice.request};
        // Prepared once the desktop showed it: one it didn't show is offered again at the next check.
        m_notifier.tell(notice.title, notice.body, NoticePrompt::meetingBriefRoute(quint32(m_offered.size())),
                        [self, key = notice.key](bool shown) {
                            if (self && !shown)
                                self->m_prepped.remove(key);
                        });
    }
}

QStringList MeetingPrep::routes() const
{
    QStringList routes;
    for (qsizetype i = 0; i < m_offered.size(); ++i)
        routes << NoticePrompt::meetingBriefRoute(quint32(i + 1)).text();
    return routes;
}

QCoro::Task<QString> MeetingPrep::briefRequest(QString route)
{
    const qsizetype index = routes().indexOf(route);
    if (index < 0)
        co_return QString();
    const Offered offered = m_offered.at(index);
    if (!m_calendar || !offered.start.isValid())
        co_return offered.request;
    QPointer<MeetingPrep> self(this);
    auto reading = m_calendar(offered.start, offered.start.addSecs(kStartedSeconds));
    const std::optional<QList<CalendarEvent>> events = co_await std::move(reading);
    if (!self || !events)
        co_return offered.request;
    for (const CalendarEvent &event : *events)
        if (!event.allDay && meetingKey(event) == offered.key)
            co_return meetingBriefText(event, offered.at);
    co_return offered.request;
}

} // namespace mivel
