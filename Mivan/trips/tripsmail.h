#pragma once

// Trips from mail readings: a booking reading's legs become trips in a trip store, its hotel
// stay goes to the stays, and a cancellation from the booking's own, verified sender removes
// the trips of its reference. Also the two travel tables (airport codes to cities, airline
// designators to names) and the flight-number finder.
//
// Times: a leg's "departs" is the local time at its start airport and "arrives" at its end
// airport; each is read in that airport's zone when the airport is known, else in the given
// zone (the user's), never shifted by local arithmetic.

#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "trips/trip.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <utility>

namespace mivel {

class EventSource;
class ReadingStore;
class Stays;
class TripStore;
struct CalendarBooking;

// 169 airport codes to the cities they serve ("FCO" Rome), exact upper-case keys.
[[nodiscard]] const QHash<QString, QString> &airportCities();
// 80 airline designators to names ("LH" Lufthansa).
[[nodiscard]] const QHash<QString, QString> &airlineNames();

// The first flight number in `text` whose airline is known, as "LH 1234", with the airline's
// name; none when there is none. Designators are upper case only.
[[nodiscard]] std::optional<std::pair<QString, QString>> flightNumberIn(const QString &text);

struct TripsFromMail {
    TripStore *trips = nullptr;
    Stays *stays = nullptr;             // none: stays aren't kept (the calendar's pass)
    std::function<void()> emptyCache;   // called after a change
    // A booking moved (a later mail gave its leg another day, so another id): the old id and
    // the trip as it now is, after the change is saved; on the reading's thread.
    std::function<void(const QString &from, const Trip &to)> moved;
    // The zone a time of an unknown airport or a stay's day is read in; none: the computer's
    // zone at the moment of reading, so a change of zone is followed.
    std::optional<QTimeZone> zone;
    [[nodiscard]] QTimeZone userZone() const { return zone ? *zone : QTimeZone::systemTimeZone(); }
};

// Takes one reading of `mail` at `now`; `label` is the source the trips get (mailSourceLabel of
// the subject for a mail). Whether anything changed. `unsaved`, when given, gets why a store
// couldn't be saved (the change then lives in memory only). The caller holds no store lock.
bool addFromMail(const MailSense::Reading &reading, const MailItem &mail, const QDateTime &now,
                 const TripsFromMail &into, const QString &label, QString *unsaved = nullptr);
// "Mail · " and the first 60 characters of the subject without its reply and forward prefixes.
[[nodiscard]] QString mailSourceLabel(const QString &subject);

// A name without the quote marks around it ("\"Lufthansa\"" is "Lufthansa"), trimmed.
[[nodiscard]] QString withoutQuoteMarks(const QString &name);

// The trips of one leg of a reading, as addFromMail makes it; none when the leg's departure
// doesn't read. Exposed for the fuzz target and the tests.
[[nodiscard]] std::optional<Trip> tripOfLeg(const MailSense::Leg &leg, const MailSense::Reading &reading,
                                            const MailItem &mail, const QString &label, const QTimeZone &zone);

// The "trips" feature of the mail readings: each booking reading into the mail trip store.
class TripsMailHandler final : public FeatureHandler
{
public:
    explicit TripsMailHandler(TripsFromMail into, std::function<void()> changed = {});
    QCoro::Task<HandOffResult> takeFromMail(MailItem mail, bool old, QDateTime passTime) override;
    // Readings can't be turned back into trips without their mail (subject, arrival): the
    // upcoming trips are gathered again, nothing else changes.
    QCoro::Task<HandOffResult> applyRecent(QList<StoredReading> readings, QDateTime passTime, bool featureOn) override;

private:
    TripsFromMail m_into;
    std::function<void()> m_changed;
};

// The trips of the calendar's bookings: each booking's reading through addFromMail into a store
// in memory, every trip then with the source "Calendar" and the score 1.0.
[[nodiscard]] QList<Trip> calendarTrips(const QList<CalendarBooking> &bookings, const QDateTime &now,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone());
// The same for the bookings of `calendar`'s events from `now` minus 12 hours to `days` ahead, as
// their readings are stored in `readings` (any thread).
[[nodiscard]] QList<Trip> calendarTrips(const EventSource &calendar, ReadingStore &readings, const QDateTime &now,
                                        int days);

} // namespace mivel
