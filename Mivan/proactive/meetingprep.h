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
// are shown in the notice on one line, cleared of the quotes that fence them and cut short. The
// notice itself carries only a route with the meeting's number of this run; when the user opens
// it, the meeting is read again from the calendar by its key and the request the panel sends
// names its title, time and people, fenced the same way. Main thread only.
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
#include <QStringList>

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

    // The routes of this run's notices ("mivel:meeting-brief-1", …), in the order posted.
    [[nodiscard]] QStringList routes() const;
    // The request opening the notice of `route` sends: "Brief me for my meeting “…” at …" for the
    // meeting as the calendar has it now, or as its notice named it when the calendar can't be
    // read or no longer has it. Empty for a route of no notice of this run.
    QCoro::Task<QString> briefRequest(QString route);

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
    // The meetings of this run's notices; a notice's route holds its place here plus one.
    struct Offered {
        QString key;
        QDateTime start;
        QString at;
        QString request; // as the notice was posted
    };
    QList<Offered> m_offered;
    bool m_reading = false;
};

} // namespace mivel
