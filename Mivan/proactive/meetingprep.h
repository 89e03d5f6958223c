#pragma once

// Meeting preparation: a few minutes before a timed event that looks like a meeting (it has an
// attendee, a place or a link), one notice "“Design review” at 10:00" whose click asks the
// assistant for a brief of the meeting at 10:00 from the user's people, mail, screen memory and
// calendar. Each meeting is offered once per run of the app, keyed by its UID and start, so every
// occurrence of a repeating meeting and a meeting moved to another time are offered on their
// own; after a restart a meeting still inside its lead is offered again.
//
// The check runs on every minute of the scheduler while "pro.meetingPrep" is on and the built-in
// meeting routine is off (that routine prepares meetings itself, and this check then stays
// silent). It reads the calendar off the main thread, one read at a time, and posts straight
// to the notifier. Titles and attendees are outside text (an invitation anyone can send): they
// are shown only in the notice, on one line, cleared of the quotes that fence them and cut
// short, and never become part of the request the click sends, which names the meeting by its
// start and has the assistant find it through the calendar tool. Main thread only.
//
//   MeetingPrep meetings(settings, notifier, readCalendar, [&] { return routineOn(); });
//   co_await meetings.checkMeetings(now);   // from the minute's check

#include "proactive/meetingtext.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {

class Notifier;
class ProactiveSettings;

class MeetingPrep : public QObject
{
    Q_OBJECT
public:
    // The events of every calendar overlapping [from, to]; none without calendar access.
    using Calendar = std::function<QCoro::Task<std::optional<QList<CalendarEvent>>>(QDateTime from, QDateTime to)>;

    // `routineOn`: whether the built-in meeting routine does the job (none: no routine). `time`
    // writes a start as a short time; by default the locale's short time.
    MeetingPrep(ProactiveSettings &settings, Notifier &notifier, Calendar calendar, std::function<bool()> routineOn = {},
                std::function<QString(const QDateTime &)> time = {}, QObject *parent = nullptr);

    // One minute's look at `now`.
    QCoro::Task<void> checkMeetings(QDateTime now);

    [[nodiscard]] bool reading() const { return m_reading; }
    [[nodiscard]] const QSet<QString> &prepped() const { return m_prepped; }

    static constexpr qint64 kStartedSeconds = kMeetingStartedSeconds;
    // Lead times beyond this are read as it: the calendar is never read for more than a day.
    static constexpr int kLongestLeadMinutes = 1440;
    static constexpr qsizetype kTitleLongest = kMeetingTitleLongest;
    static constexpr qsizetype kNameLongest = kMeetingNameLongest;

private:
    ProactiveSettings &m_settings;
    Notifier &m_notifier;
    Calendar m_calendar;
    std::function<bool()> m_routineOn;
    std::function<QString(const QDateTime &)> m_time;

    QSet<QString> m_prepped;
    bool m_reading = false;
};

} // namespace mivel
