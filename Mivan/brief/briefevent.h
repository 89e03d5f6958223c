#pragma once

// The day's calendar events as the brief, the today page, the week brief and the work page read
// them: one plain value per occurrence, with its meeting link, its calendar's tint and whether it
// keeps the user's time busy.
//
//   const brief::EventReach reach = brief::EventReach::fromSettings(settings, ownAddresses);
//   brief::Events day = co_await brief::fetchEvents(reach, startOfToday, startOfTomorrow);
//   if (day.blocked) ... // ask for calendar access; day.events is empty
//
// `fetchEvents` reads the vdir folders on a worker thread (the parse cache of `VdirCalendar` is
// shared and locked); `readEvents` is the same read over any `EventSource`, on the caller's thread.

#include "app/eventsource.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::brief {

struct Event {
    // The item's UID followed by its start in whole seconds since 1970 (no separator): a text
    // key only. An occurrence is matched by `uid` and `start`, never by a prefix of the id.
    QString id;
    QString uid;
    QString title; // may be empty
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString place;              // the location; may be empty
    std::optional<QString> join; // the video-meeting link (`meetingLink`)
    QString tint;               // the calendar's colour, "#" and six upper-case hex digits
    // False when the time stays free (TRANSP:TRANSPARENT) or the user declined it.
    bool busy = true;
    QString notes;
    QString url;
    QString calendarFolder;

    // The same occurrence: the same UID and the same start.
    [[nodiscard]] bool sameOccurrence(const QString &otherUid, const QDateTime &otherStart) const
    {
        return uid == otherUid && start == otherStart;
    }
    bool operator==(const Event &) const = default;
};

// The tint of a calendar without a colour of its own.
inline constexpr auto kDefaultTint = "#8E8E96";

// The id text of an occurrence: the UID and the start's seconds since 1970.
[[nodiscard]] QString eventId(const QString &uid, const QDateTime &start);

// The video-meeting link of an event: among the https links (up to white space, "<", ">" or a
// double quote) of its URL, location and notes, in that order, the first whose host is one of
// the services' domains or a sub-domain of one (Zoom, Google Meet, Microsoft Teams, Webex,
// FaceTime). A link that only mentions a domain in its path, or names a domain as its user, is
// no meeting link. None without one.
[[nodiscard]] std::optional<QString> meetingLink(const CalendarEvent &event);
[[nodiscard]] bool isMeetingHost(const QString &host);

// The brief's value of one calendar occurrence; `own` are the user's addresses (lower case),
// whose decline makes the event free.
[[nodiscard]] Event fromCalendar(const CalendarEvent &event, const QStringList &own);

struct Events {
    QList<Event> events; // sorted by start, then title, then id
    // True when Mivel may not read the calendars (the user hasn't allowed it, or said no) or no
    // calendar folder exists; the events are empty then.
    bool blocked = false;
};

// What a fetch needs, copied so that it can go to a worker.
struct EventReach {
    QStringList folders;     // the configured folders ("apps.calendarFolders"), resolved on the worker
    bool allowed = false;    // "apps.calendarAccess" is true
    QStringList own;         // the user's addresses, lower case
    QTimeZone zone = QTimeZone::systemTimeZone();

    [[nodiscard]] static EventReach fromSettings(const SettingsStore &settings, const QStringList &own = {});
};

// The occurrences overlapping [from, to) of every calendar; blocked (and empty) without access.
[[nodiscard]] Events readEvents(const EventSource &source, bool allowed, const QDateTime &from, const QDateTime &to,
                                const QStringList &own = {});
// The same over the folders of `reach`, read on a worker thread.
[[nodiscard]] QCoro::Task<Events> fetchEvents(EventReach reach, QDateTime from, QDateTime to);

} // namespace mivel::brief
