#pragma once

// The texts of meeting preparation (proactive/meetingprep.h): which events of a calendar read
// are due a notice, the notice's words with the outside text fenced and cut, and the meeting
// key that keeps each meeting to one notice a run, and the request a notice's click sends, formed
// from the meeting as the calendar has it when the user clicks.

#include "app/eventsource.h"
#include "platform/desktopnotifications.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <functional>

namespace mivel {

// A meeting that started this long ago is still offered.
inline constexpr qint64 kMeetingStartedSeconds = 60;
inline constexpr qsizetype kMeetingTitleLongest = 120;
inline constexpr qsizetype kMeetingNameLongest = 60;
inline constexpr qsizetype kMeetingPeopleShown = 5;

// One meeting's notice.
struct MeetingNotice {
    QString key;    // the meeting key
    QString title;  // "“Design review” at 10:00"
    QString body;   // "With Anna, Bo. Click for a brief from your memory."
    QString at;     // the start as a short time, "10:00"
    // "Brief me for my meeting “Design review” at 10:00 with Anna, Bo. Use person …"
    QString request;
    bool operator==(const MeetingNotice &) const = default;
};

// The event's UID, "-", and its start in seconds since 1970 as a decimal real number (a start
// at a whole second ends in ".0").
[[nodiscard]] QString meetingKey(const CalendarEvent &event);

// Outside text made safe to stand between the notice's quotes: control characters and line
// breaks become spaces, runs of spaces one, double quotes of any kind single ones, and a text
// longer than `most` characters is cut there with "…".
[[nodiscard]] QString fencedText(const QString &text, qsizetype most);

// The request for a brief of `event`, its start written `at`: "Brief me for my meeting “" + title
// + "” at " + at, " with " + its first five named attendees when it has any, then what to use
// and to look for. Title and names are fenced as in the notice.
[[nodiscard]] QString meetingBriefText(const CalendarEvent &event, const QString &at);

// The notices due at `now` with a lead of `leadSeconds` among `events`, in their order, leaving
// out the keys in `prepped`: timed events starting at most the lead from now and less than 60
// seconds ago, with an attendee, a place or a link (URL); an event of a title and times only (a
// block of focus time) is no meeting. `time` writes a start as a short time.
[[nodiscard]] QList<MeetingNotice> meetingNotices(const QList<CalendarEvent> &events, const QDateTime &now,
                                                  qint64 leadSeconds, const QSet<QString> &prepped,
                                                  const std::function<QString(const QDateTime &)> &time);

} // namespace mivel
