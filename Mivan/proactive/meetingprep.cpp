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
        // A start the request can't name (a locale's time of other characters) opens the panel.
        m_notifier.post(notice.title, notice.body, NoticePrompt::meetingBriefRequest(notice.at));
    }
}

} // namespace mivel
