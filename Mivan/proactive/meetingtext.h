#pragma once

// The texts of meeting preparation (proactive/meetingprep.h): which events of a calendar read
// are due a notice, the notice's words with the outside text fenced and cut, and the meeting
// key that keeps each meeting to one notice a run.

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
// A busy event with nobody invited, no place and no link is a meeting when it lasts this long.
inline constexpr qint64 kMeetingShortestSeconds = 600;
inline constexpr qint64 kMeetingLongestSeconds = 18000;

// One meeting's notice.
struct MeetingNotice {
    QString key;    // the meeting key
    QString title;  // "“Design review” at 10:00"
    QString body;   // "With Anna, Bo. Click for a brief from your memory."
    bool operator==(const MeetingNotice &) const = default;
};

// The event's UID, "-", and its start in seconds since 1970 as a decimal real number (a start
// at a whole second ends in ".0").
[[nodiscard]] QString meetingKey(const CalendarEvent &event);

// The request a meeting notice's click sends.
inline constexpr NoticePrompt kMeetingBriefPrompt =
    "Brief me for my meeting that starts next. Use calendar_events to find it, person for each attendee, "
    "mail_search and memory_search: what it's about, what we last discussed, open promises, and what I "
    "should prepare. Short.";

// Outside text made safe to stand between the notice's quotes: control characters and line
// breaks become spaces, runs of spaces one, double quotes of any kind single ones, and a text
// longer than `most` characters is cut there with "…".
[[nodiscard]] QString fencedText(const QString &text, qsizetype most);

// The notices due at `now` with a lead of `leadSeconds` among `events`, in their order, leaving
// out the keys in `prepped`: timed events starting at most the lead from now and less than 60
// seconds ago, with an attendee, a place or a link (URL), or else busy (not kept free) and 10
// minutes to 5 hours long. `time` writes a start as a short time.
[[nodiscard]] QList<MeetingNotice> meetingNotices(const QList<CalendarEvent> &events, const QDateTime &now,
                                                  qint64 leadSeconds, const QSet<QString> &prepped,
                                                  const std::function<QString(const QDateTime &)> &time);

} // namespace mivel
