#pragma once

// Follow-ups: the appointments found in mail ("appointments.json"), the three recurring
// check-ups ("checkups.json"), the pack estimate of a supplement, and the notices they give.
//
// Appointments come only from mail readings of kind "appointment" (while the life switch
// "life.followUps" is on): a sure reading is kept, an unsure one waits as a maybe, one
// appointment of a kind per day (`Appointment::key`). A cancellation counts only when the mail's
// sender is verified (`trustedSenderDomain`) and is the sender of the booking it cancels; an
// appointment whose booking wasn't verified is never told as urgent.
//
// Check-ups (dentist, eyes, general) are followed or not; a visit is marked by hand or by a
// past appointment of the kind, and never moves the last visit back.
//
// The pass (`followUpNotices`) looks at tomorrow's and today's appointments, the check-ups due
// within 14 days and the packs running out within 5 days; each notice has a key that makes it
// appear once (the notice queue refuses a key it told or holds).

#include "app/desktopclock.h"
#include "app/foundlist.h"
#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "healthstore/healthrecords.h"
#include "mail/mailitem.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

inline constexpr auto kAppointmentsFile = "appointments.json";
inline constexpr auto kCheckupsFile = "checkups.json";

// One appointment found in mail.
struct Appointment {
    QUuid id = QUuid::createUuid();
    QString title;
    QString kind; // "dentist", "eyes", "general", "lab", "specialist"
    QDateTime when;
    std::optional<bool> timed;
    std::optional<QString> place;
    std::optional<bool> cancelled;
    std::optional<QString> evidence;
    // The registrable domain of the booking mail's sender (its header, never a forwarded
    // sender), and whether the mail's signature vouched for it.
    std::optional<QString> from;
    std::optional<bool> verified;
    // The calendar event "Add to calendar" wrote (its UID), so a second click adds none.
    std::optional<QString> calendarEvent;

    // kind + "|" + the local date of `when` in the system zone ("dentist|2025-03-31").
    [[nodiscard]] QString key() const;
    // This appointment filled from another finding of the same key: cancelled when either is,
    // a place when this has none, the other's time when only the other is timed.
    [[nodiscard]] Appointment merged(const Appointment &other) const;
    [[nodiscard]] bool isTimed() const { return timed.value_or(false); }
    [[nodiscard]] bool isCancelled() const { return cancelled.value_or(false); }

    bool operator==(const Appointment &) const = default;
    static auto jsonFields()
    {
        using A = Appointment;
        return std::tuple{json::field("id", &A::id),           json::field("title", &A::title),
                          json::field("kind", &A::kind),       json::field("when", &A::when),
                          json::field("timed", &A::timed),     json::field("place", &A::place),
                          json::field("cancelled", &A::cancelled), json::field("evidence", &A::evidence),
                          json::field("from", &A::from),       json::field("verified", &A::verified),
                          json::field("calendarEvent", &A::calendarEvent)};
    }
};

// "Dentist", "Eye test", "Blood test", "Check-up"; another kind: the sender's company name
// (`senderName`), "Appointment" when it has none.
[[nodiscard]] QString appointmentTitle(const QString &kind, const QString &sender);

// The scored finding of a reading: none without a "yyyy-MM-dd" day in `when`. Timed when a
// "HH:mm" follows the day. Score 0.6 for an "unsure" reading, else 0.8.
[[nodiscard]] std::optional<Finding<Appointment>> appointmentFinding(const MailSense::Reading &reading,
                                                                     const QString &sender, const QDateTime &received,
                                                                     const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                                                     const QLocale &locale = QLocale());

// The appointments' list over "appointments.json" (none: in memory only).
class Appointments
{
public:
    explicit Appointments(std::optional<QString> file);

    // One read mail: the appointment it books or cancels. The answer is how many appointments
    // were added to the list plus the new maybes (0 for a cancellation), or why the list
    // couldn't be saved.
    std::expected<int, QString> takeMail(const MailItem &mail, const QTimeZone &zone = QTimeZone::systemTimeZone());

    // The kept appointments not cancelled from the start of now's day on, earliest first.
    [[nodiscard]] std::vector<Appointment> upcoming(const QDateTime &now,
                                                    const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    [[nodiscard]] std::vector<Appointment> list() const;
    [[nodiscard]] std::vector<Appointment> maybes() const;

    // Notes the calendar event written for the appointment; the error is a failed save.
    std::expected<void, QString> setCalendarEvent(const QUuid &id, const QString &uid);

    [[nodiscard]] FoundList<Appointment> &found() { return m_found; }

private:
    FoundList<Appointment> m_found;
};

struct CalendarAdd {
    QString uid;
    bool already = false; // the event written before is still in the calendar: none added
};
// Writes the appointment into the user's default calendar (an hour long, all day unless timed,
// an alarm an hour before) unless the event it wrote before is still there. The answer is the
// event's UID, or the message to show (no access, no writable calendar, a failed write).
[[nodiscard]] std::expected<CalendarAdd, QString> addAppointmentToCalendar(Appointments &appointments,
                                                                       const Appointment &appointment,
                                                                       const SettingsStore &settings,
                                                                       const QTimeZone &zone = QTimeZone::systemTimeZone());

// One recurring check-up.
struct Checkup {
    QString kind;
    qint64 everyMonths = 12;
    std::optional<QDateTime> last;
    bool on = false;

    // `last` + `everyMonths` months while followed; none otherwise.
    [[nodiscard]] std::optional<QDateTime> nextDue(const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    bool operator==(const Checkup &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("kind", &Checkup::kind), json::field("everyMonths", &Checkup::everyMonths),
                          json::field("last", &Checkup::last), json::field("on", &Checkup::on)};
    }
};

struct CheckupKind {
    const char *kind;
    const char *title;
    int everyMonths;
    const char *symbol;
};
// dentist (12 months), eyes (24), general (12), in this order.
[[nodiscard]] const std::vector<CheckupKind> &checkupKinds();
[[nodiscard]] const CheckupKind *checkupKind(const QString &kind);

// The check-ups over "checkups.json" (one object, a member per kind).
class Checkups
{
public:
    explicit Checkups(std::optional<QString> file);

    // The three check-ups in table order: the stored one, else the table's, not followed.
    [[nodiscard]] std::vector<Checkup> checkups() const;
    // Records a visit of "dentist", "eyes" or "general" (other kinds: nothing). A visit on or
    // before the stored last one changes nothing; a new check-up starts followed. The answer is
    // whether it changed, or why the save failed.
    std::expected<bool, QString> markVisit(const QString &kind, const QDateTime &date);
    // Follows or stops following the kind (stored with the table's interval the first time).
    std::expected<void, QString> setFollowing(const QString &kind, bool on);
    // Visits from the kept past appointments of the three kinds. The error: a failed save.
    std::expected<void, QString> markPastAppointments(const Appointments &appointments, const QDateTime &now);

    [[nodiscard]] PrivateStore<std::map<QString, Checkup>> &store() { return m_store; }

private:
    PrivateStore<std::map<QString, Checkup>> m_store;
};

// The full month name and the year ("March 2026").
[[nodiscard]] QString monthYear(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                const QLocale &locale = QLocale());

// The day the supplement's current pack runs out: none when it is stopped or has no pack size
// or start. With 3 doses or more from this pack (doses counted by supplement, `isDoseOf`) over 2
// days or more, at the rate they were taken; else from `perDay`; else none. Never limited to
// the future.
[[nodiscard]] std::optional<QDateTime> packRunsOut(const Supplement &supplement, const QList<Supplement> &all,
                                                   const QList<HealthLog> &logs, const QDateTime &now);
// Starts a new pack of the supplement with `id` at `date`; the error is a missing supplement or
// a failed save.
std::expected<void, QString> startNewPack(HealthStore &store, const QUuid &id, const QDateTime &date);

// A follow-up notice for the notice queue (kind Health).
struct FollowUpNotice {
    QString key;
    QString title;
    QString body;
    bool urgent = false;
    QDateTime validUntil; // invalid: none
    bool operator==(const FollowUpNotice &) const = default;
};

struct FollowUpInputs {
    std::vector<Appointment> upcoming; // Appointments::upcoming(now)
    std::vector<Checkup> checkups;     // Checkups::checkups()
    QList<Supplement> supplements;
    QList<HealthLog> logs;
    // Whether the notice queue told a key.
    std::function<bool(const QString &key)> told;
};

// The notices due at `now`, in order: appointments (tomorrow's, and today's still ahead unless
// the day before was told), check-ups due within 14 days (overdue too), packs running out after
// now and within 5 days.
// An appointment's time is on the clock of `hours` (clockText).
[[nodiscard]] std::vector<FollowUpNotice> followUpNotices(const FollowUpInputs &inputs, const QDateTime &now,
                                                          const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                                          const QLocale &locale = QLocale(),
                                                          HourCycle hours = desktopHourCycle());

// Whether "notices.told" in `settings` holds `key` (an unreadable value holds none).
[[nodiscard]] bool noticeTold(const SettingsStore &settings, const QString &key);

// The follow-ups pass: nothing while "life.followUps" is off; else the past appointments marked
// as visits, then every due notice handed to `post` (the queue refuses a key it told or holds).
// The store is read as copies. The error: the check-ups couldn't be saved (the notices still go).
std::expected<void, QString> followUpsPass(Appointments &appointments, Checkups &checkups, const HealthStore &store,
                                           const SettingsStore &settings, const QDateTime &now,
                                           const std::function<void(const FollowUpNotice &)> &post,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                           const QLocale &locale = QLocale());

} // namespace mivel::health
