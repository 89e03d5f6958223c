#pragma once

// Bookings kept in the user's own calendar: each event of the coming weeks is read by the mail
// reading as a small mail whose sender is "their own calendar", and its readings are stored in
// the reading store under a key that changes when the event changes. The stored "booking"
// readings of those events are what the trips gathering turns into trips.
//
// Keys: "cal:" + the event's UID written as lower-case hex of its UTF-8 bytes (calendar UIDs
// are case-sensitive, and the store's keys are lower-cased) + ":" + the FNV-1a hash of the
// event's text in base 36. The hashed text writes times in UTC, so a change of the machine's
// time zone does not make every event new; the AI is shown local times.
//
// A repeating event (one UID with several occurrences in the window) is one series, read once:
// only its next occurrence is shown to the AI, with a line saying it repeats, and its key hashes
// the series' text without the occurrence's times, so the next occurrence isn't new.

#include "app/eventsource.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>

namespace mivel {

class ReadingStore;

inline constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// The 64-bit FNV-1a hash of `bytes` from `start`.
[[nodiscard]] std::uint64_t fnv1a(std::uint64_t start, const QByteArray &bytes);
// A number in base 36 with lower-case digits.
[[nodiscard]] QString base36(std::uint64_t value);
// fnv1a of the text's UTF-8 bytes from the offset basis, in base 36.
[[nodiscard]] QString fnv1aKey(const QString &text);

// The readings stored for a read mail, from its findings text; none when missing or not a JSON
// list of readings.
[[nodiscard]] std::optional<QList<MailSense::Reading>> readingsFromFindings(const std::optional<QString> &findings);

namespace CalendarMail {

inline constexpr auto kSender = "their own calendar";
inline constexpr qint64 kBeforeSeconds = 43200;    // the window starts 12 hours back
inline constexpr qint64 kAheadSeconds = 5184000;   // and reaches 60 days ahead
inline constexpr int kPerPass = 12;

// Up to five lines: the title, the location, the notes, "Starts <time>" and "Ends <time>" (times
// "yyyy-MM-ddTHH:mm" in `zone`; neither for an all-day event, no end line without an end).
[[nodiscard]] QString eventText(const CalendarEvent &event, const QTimeZone &zone);

struct Item {
    QString key; // the reading store's key
    MailItem mail;
};

// The key and mail item of one event; none without a UID or a start. `occurrences`: how many
// times the event comes in the window (more than one: the item of its series).
[[nodiscard]] std::optional<Item> item(const CalendarEvent &event, const QDateTime &built, const QTimeZone &zone,
                                       int occurrences = 1);

// Whether a stored reading may be acted on: certainty not "no", owner not "other".
[[nodiscard]] bool actionable(const MailSense::Reading &reading);

} // namespace CalendarMail

// Reads the calendar's events as mail, a few per pass.
class CalendarBookingReader
{
public:
    // The readings of a batch of items by their number (from 1), as the mail reading makes them:
    // the reading request for these items, the background AI's answer read and each reading
    // completed against its item with `now`. None when there was no usable answer.
    using ReadBatch = std::function<QCoro::Task<std::optional<QHash<int, QList<MailSense::Reading>>>>(
        QList<MailItem> items, QDateTime now)>;

    struct Parts {
        ReadingStore *store = nullptr;
        std::shared_ptr<const EventSource> calendar;
        std::function<bool()> enabled; // understandingEnabled, read on each pass
        ReadBatch readBatch;
        // Called after a pass whose answer was read: the trips gathered from the calendar are stale.
        std::function<void()> bookingsChanged;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit CalendarBookingReader(Parts parts);

    // The keys and items of the window's events not read yet, in the calendar's order (events
    // sorted by start, then UID, as the calendar gives them in no set order).
    [[nodiscard]] QList<CalendarMail::Item> unread(const QDateTime &now) const;

    // One pass: the first 12 unread events are read and their readings stored; events the
    // answer has no readings for stay unread. The number of events stored.
    QCoro::Task<int> readCalendar(QDateTime now);

private:
    Parts m_parts;
};

// One booking of the calendar: the event's item and one of its stored readings.
struct CalendarBooking {
    CalendarMail::Item event;
    MailSense::Reading reading;
};

// The stored readings of kind "booking" that may be acted on, of the events of the calendar
// from `now` minus 12 hours to `days` days after `now`: in event order, then reading order.
// Nothing without calendar access or readings; never fails.
[[nodiscard]] QList<CalendarBooking> calendarBookings(const EventSource &calendar, ReadingStore &store,
                                                      const QDateTime &now, int days,
                                                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// Where the trips feature takes the calendar's bookings: every trip it makes of one gets the
// source "Calendar" and the score 1.0. The trips feature implements it when it lands.
class CalendarTripSink
{
public:
    static constexpr auto kSource = "Calendar";
    static constexpr double kScore = 1.0;
    virtual ~CalendarTripSink() = default;
    virtual void addBooking(const CalendarBooking &booking, const QDateTime &now) = 0;
};

// Hands every booking of calendarBookings to `sink`, in order; how many.
int handOverCalendarBookings(const EventSource &calendar, ReadingStore &store, CalendarTripSink &sink,
                             const QDateTime &now, int days, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel
