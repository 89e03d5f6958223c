#include "healthstore/followups.h"

#include "app/calendarfolders.h"
#include "app/lifeswitches.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "app/vdircalendar.h"
#include "healthstore/healthstore.h"
#include "mail/mailsense.h"
#include "mail/senderdomain.h"
#include "mail/understanding/featurehandlers.h"
#include "money/billkeys.h"
#include "money/subscriptioncard.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace mivel::health {
namespace {

constexpr qint64 kDay = 86400;
const QStringList kKinds{QStringLiteral("dentist"), QStringLiteral("eyes"), QStringLiteral("general"),
                         QStringLiteral("lab"), QStringLiteral("specialist")};

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A moment `seconds` after `from`, when that is a finite number of seconds a date can hold.
std::optional<QDateTime> secondsAfter(const QDateTime &from, double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e11)
        return std::nullopt;
    return from.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// ---- appointments ----

QString Appointment::key() const
{
    // The local date, never seconds ÷ 86,400: the day after a clock change would share a number.
    return kind + u'|' + when.toTimeZone(QTimeZone::systemTimeZone()).date().toString(Qt::ISODate);
}

Appointment Appointment::merged(const Appointment &other) const
{
    Appointment made = *this;
    if (other.isCancelled())
        made.cancelled = true;
    if (!made.place && other.place)
        made.place = other.place;
    if (!isTimed() && other.isTimed()) {
        made.when = other.when;
        made.timed = true;
    }
    return made;
}

QString appointmentTitle(const QString &kind, const QString &sender)
{
    if (kind == QLatin1String("dentist"))
        return QStringLiteral("Dentist");
    if (kind == QLatin1String("eyes"))
        return QStringLiteral("Eye test");
    if (kind == QLatin1String("lab"))
        return QStringLiteral("Blood test");
    if (kind == QLatin1String("general"))
        return QStringLiteral("Check-up");
    const QString name = senderName(sender).trimmed();
    return name.isEmpty() ? QStringLiteral("Appointment") : name;
}

std::optional<Finding<Appointment>> appointmentFinding(const MailSense::Reading &reading, const QString &sender,
                                                       const QDateTime &received, const QTimeZone &zone,
                                                       const QLocale &locale)
{
    if (!reading.when)
        return std::nullopt;
    const std::optional<QDateTime> day = parseDay(reading.when->left(10), zone);
    if (!day)
        return std::nullopt;
    const std::optional<QDateTime> dayTime = parseDayTime(*reading.when, zone);

    Appointment a;
    const QString kind = reading.appointment.value_or(QString());
    a.kind = kKinds.contains(kind) ? kind : QStringLiteral("specialist");
    a.title = appointmentTitle(a.kind, sender);
    a.when = dayTime ? *dayTime : *day;
    a.timed = dayTime.has_value();
    a.place = nonEmpty(reading.place);
    if (reading.cancelled.value_or(false))
        a.cancelled = true;
    QString evidence = senderName(sender);
    if (received.isValid())
        evidence += QStringLiteral(", ") + locale.toString(received.toTimeZone(zone).date(), QLocale::ShortFormat);
    evidence += QStringLiteral(" \u2014 ") + reading.summary;
    a.evidence = evidence;

    Finding<Appointment> f;
    f.item = a;
    f.score = reading.certainty == QStringLiteral("unsure") ? 0.6 : 0.8;
    f.evidence = evidence;
    return f;
}

Appointments::Appointments(std::optional<QString> file)
    : m_found(std::move(file))
{
}

std::expected<int, QString> Appointments::takeMail(const MailItem &mail, const QTimeZone &zone)
{
    if (!mail.sense)
        return 0;
    const QString sender = mail.forwardedFrom && !mail.forwardedFrom->trimmed().isEmpty() ? *mail.forwardedFrom
                                                                                          : mail.header.sender;
    std::optional<Finding<Appointment>> finding =
        appointmentFinding(*mail.sense, sender, mail.header.received, zone);
    if (!finding)
        return 0;
    // Who booked it: the header's sender, never a forwarded one, and whether that was vouched for.
    const QString from = senderDomain(mail.header.sender);
    const std::optional<QString> trusted = trustedSenderDomain(mail);
    if (!from.isEmpty())
        finding->item.from = from;
    finding->item.verified = trusted.has_value();

    if (finding->item.isCancelled()) {
        // Only the booking's own sender, verified, cancels it.
        if (!trusted)
            return 0;
        const QString key = finding->item.key();
        const bool changed = m_found.store().modify([&](FoundKept<Appointment> &kept) {
            bool any = false;
            bool marked = false;
            for (std::vector<Appointment> *items : {&kept.list, &kept.maybes})
                for (Appointment &a : *items) {
                    if (a.key() != key)
                        continue;
                    any = true;
                    if (a.from == trusted && !a.isCancelled()) {
                        a.cancelled = true;
                        marked = true;
                    }
                }
            if (!any) {
                kept.list.push_back(finding->item);
                return true;
            }
            return marked;
        });
        if (changed) {
            const auto saved = m_found.store().save();
            if (!saved)
                return std::unexpected(saved.error());
        }
        return 0;
    }

    const FoundList<Appointment>::AddResult result = m_found.add({*finding}, FoundList<Appointment>::kMaxNewMaybes);
    if (!result.saved)
        return std::unexpected(result.saved.error());
    return int(result.added.size() + result.maybes.size());
}

std::vector<Appointment> Appointments::upcoming(const QDateTime &now, const QTimeZone &zone) const
{
    const QDateTime today = startOfDay(now, zone);
    std::vector<Appointment> ahead;
    for (const Appointment &a : list())
        if (!a.isCancelled() && a.when.isValid() && a.when >= today)
            ahead.push_back(a);
    std::stable_sort(ahead.begin(), ahead.end(), [](const Appointment &x, const Appointment &y) { return x.when < y.when; });
    return ahead;
}

std::vector<Appointment> Appointments::list() const
{
    return m_found.store().read([](const FoundKept<Appointment> &kept) { return kept.list; });
}

std::vector<Appointment> Appointments::maybes() const
{
    return m_found.store().read([](const FoundKept<Appointment> &kept) { return kept.maybes; });
}

std::expected<void, QString> Appointments::setCalendarEvent(const QUuid &id, const QString &uid)
{
    const bool found = m_found.store().modify([&](FoundKept<Appointment> &kept) {
        for (Appointment &a : kept.list)
            if (a.id == id) {
                a.calendarEvent = uid;
                return true;
            }
        return false;
    });
    if (!found)
        return std::unexpected(QStringLiteral("the appointment is no longer kept"));
    const auto saved = m_found.store().save();
    if (!saved)
        return std::unexpected(saved.error());
    return {};
}

std::expected<CalendarAdd, QString> addAppointmentToCalendar(Appointments &appointments, const Appointment &appointment,
                                                             const SettingsStore &settings, const QTimeZone &zone)
{
    const QString where = QStringLiteral("Settings \u2192 General \u2192 Calendars & Reminders");
    if (calendarfolders::access(settings, false) == calendarfolders::Access::Denied)
        return std::unexpected(QStringLiteral("Mivel doesn't have access to Calendars. Turn on \u201cLet Mivel use your "
                                              "calendars\u201d in %1.")
                                   .arg(where));
    const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(settings)), zone);
    // The event written before, when it is still there, is the one: a second click adds none.
    if (appointment.calendarEvent) {
        const QDateTime day = startOfDay(appointment.when, zone);
        for (const CalendarEvent &event : calendar.events(day.addSecs(-kDay), day.addSecs(3 * kDay)))
            if (event.uid == *appointment.calendarEvent)
                return CalendarAdd{event.uid, true};
    }
    const std::optional<QString> folder = calendar.defaultFolder(false);
    if (!folder)
        return std::unexpected(QStringLiteral("Mivel has no calendar it can write to. Choose a writable folder under "
                                              "\u201cCalendar folders\u201d in %1.")
                                   .arg(where));
    NewEvent event;
    event.title = appointment.title;
    event.allDay = !appointment.isTimed();
    event.start = event.allDay ? startOfDay(appointment.when, zone) : appointment.when;
    event.end = event.start.addSecs(3600);
    event.location = appointment.place.value_or(QString());
    event.notes = QStringLiteral("Found in your mail by Mivel.");
    event.alarmSecondsBefore = 3600;
    const std::expected<QString, QString> written = VdirCalendar::addEvent(*folder, event, zone);
    if (!written)
        return std::unexpected(QStringLiteral("Couldn't add %1 to your calendar: %2.").arg(appointment.title, written.error()));
    const auto noted = appointments.setCalendarEvent(appointment.id, *written);
    if (!noted)
        return std::unexpected(QStringLiteral("%1 is in your calendar, but Mivel couldn't note that it is (%2), so "
                                              "another click would add it again.")
                                   .arg(appointment.title, noted.error()));
    return CalendarAdd{*written, false};
}

// ---- check-ups ----

const std::vector<CheckupKind> &checkupKinds()
{
    static const std::vector<CheckupKind> kinds{{"dentist", "Dentist", 12, "mouth.fill"},
                                                {"eyes", "Eye test", 24, "eye.fill"},
                                                {"general", "General check-up", 12, "stethoscope"}};
    return kinds;
}

const CheckupKind *checkupKind(const QString &kind)
{
    for (const CheckupKind &k : checkupKinds())
        if (kind == QLatin1String(k.kind))
            return &k;
    return nullptr;
}

std::optional<QDateTime> Checkup::nextDue(const QTimeZone &zone) const
{
    if (!on || !last || !last->isValid() || everyMonths <= 0 || everyMonths > 1200)
        return std::nullopt;
    const QDateTime due = last->toTimeZone(zone).addMonths(int(everyMonths));
    if (!due.isValid())
        return std::nullopt;
    return due;
}

Checkups::Checkups(std::optional<QString> file)
    : m_store(std::move(file), std::map<QString, Checkup>{})
{
}

std::vector<Checkup> Checkups::checkups() const
{
    const std::map<QString, Checkup> stored = m_store.value();
    std::vector<Checkup> made;
    for (const CheckupKind &k : checkupKinds()) {
        const QString kind = QLatin1String(k.kind);
        if (auto it = stored.find(kind); it != stored.end()) {
            Checkup c = it->second;
            c.kind = kind;
            made.push_back(c);
        } else {
            made.push_back(Checkup{kind, k.everyMonths, std::nullopt, false});
        }
    }
    return made;
}

std::expected<bool, QString> Checkups::markVisit(const QString &kind, const QDateTime &date)
{
    const CheckupKind *table = checkupKind(kind);
    if (!table || !date.isValid())
        return false;
    const bool changed = m_store.modify([&](std::map<QString, Checkup> &stored) {
        auto it = stored.find(kind);
        if (it != stored.end() && it->second.last && *it->second.last >= date)
            return false;
        Checkup c = it != stored.end() ? it->second : Checkup{kind, table->everyMonths, std::nullopt, true};
        c.kind = kind;
        c.last = date;
        stored[kind] = c;
        return true;
    });
    if (!changed)
        return false;
    const auto saved = m_store.save();
    if (!saved)
        return std::unexpected(saved.error());
    return true;
}

std::expected<void, QString> Checkups::setFollowing(const QString &kind, bool on)
{
    const CheckupKind *table = checkupKind(kind);
    if (!table)
        return std::unexpected(QStringLiteral("no check-up of that kind"));
    m_store.modify([&](std::map<QString, Checkup> &stored) {
        auto it = stored.find(kind);
        Checkup c = it != stored.end() ? it->second : Checkup{kind, table->everyMonths, std::nullopt, false};
        c.kind = kind;
        c.on = on;
        stored[kind] = c;
    });
    const auto saved = m_store.save();
    if (!saved)
        return std::unexpected(saved.error());
    return {};
}

std::expected<void, QString> Checkups::markPastAppointments(const Appointments &appointments, const QDateTime &now)
{
    std::expected<void, QString> result;
    for (const Appointment &a : appointments.list()) {
        if (a.isCancelled() || !a.when.isValid() || a.when >= now || !checkupKind(a.kind))
            continue;
        const auto marked = markVisit(a.kind, a.when);
        if (!marked && result)
            result = std::unexpected(marked.error());
    }
    return result;
}

QString monthYear(const QDateTime &date, const QTimeZone &zone, const QLocale &locale)
{
    const QDate day = date.toTimeZone(zone).date();
    return locale.standaloneMonthName(day.month(), QLocale::LongFormat) + u' ' + QString::number(day.year());
}

// ---- packs ----

std::optional<QDateTime> packRunsOut(const Supplement &supplement, const QList<Supplement> &all,
                                     const QList<HealthLog> &logs, const QDateTime &now)
{
    if (supplement.stopped || !supplement.packSize || !supplement.packStarted || !supplement.packStarted->isValid())
        return std::nullopt;
    const double size = double(*supplement.packSize);
    if (size <= 0)
        return std::nullopt;
    const QDateTime started = *supplement.packStarted;
    const int doses = dosesSince(supplement, all, logs, started);
    const double days = double(started.secsTo(now)) / double(kDay);
    if (doses >= 3 && days >= 2) {
        const double rate = double(doses) / days;
        const double left = std::max(size - double(doses), 0.0);
        return secondsAfter(now, left / rate * double(kDay));
    }
    if (supplement.perDay && std::isfinite(*supplement.perDay) && *supplement.perDay > 0)
        return secondsAfter(started, size / *supplement.perDay * double(kDay));
    return std::nullopt;
}

std::expected<void, QString> startNewPack(HealthStore &store, const QUuid &id, const QDateTime &date)
{
    const QList<Supplement> all = store.supplements();
    const auto it = std::find_if(all.begin(), all.end(), [&id](const Supplement &s) { return s.id == id; });
    if (it == all.end())
        return std::unexpected(QStringLiteral("That supplement is no longer in your health record."));
    Supplement renewed = *it;
    renewed.packStarted = date;
    const auto changed = store.change([&renewed](HealthEdit &edit) { return edit.upsertSupplement(renewed); });
    if (!changed)
        return std::unexpected(QStringLiteral("Couldn't save the new pack in your health record: %1").arg(changed.error()));
    return {};
}

// ---- notices ----

std::vector<FollowUpNotice> followUpNotices(const FollowUpInputs &inputs, const QDateTime &now, const QTimeZone &zone,
                                            const QLocale &locale, HourCycle hours)
{
    std::vector<FollowUpNotice> notices;
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime endOfToday = startOfDay(now, zone).toTimeZone(zone).addDays(1);

    std::vector<Appointment> upcoming = inputs.upcoming;
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const Appointment &x, const Appointment &y) { return x.when < y.when; });
    for (const Appointment &a : upcoming) {
        if (!a.when.isValid())
            continue;
        const qint64 days = today.daysTo(a.when.toTimeZone(zone).date());
        if (days == 0) {
            if (a.isTimed() && a.when <= now)
                continue;
            if (inputs.told && inputs.told(QStringLiteral("appt.1|") + a.key()))
                continue;
        } else if (days != 1) {
            continue;
        }
        FollowUpNotice n;
        n.key = QStringLiteral("appt.") + QString::number(days) + u'|' + a.key();
        n.title = a.title + u' ' + (days == 1 ? QStringLiteral("tomorrow") : QStringLiteral("today"));
        if (a.isTimed())
            n.title += QStringLiteral(" at ") + clockText(a.when.toTimeZone(zone).time(), locale, hours);
        n.body = a.place.value_or(QStringLiteral("From your mail."));
        // Only a booking whose sender was vouched for may take an urgent slot.
        n.urgent = a.verified.value_or(false);
        n.validUntil = endOfToday;
        notices.push_back(n);
    }

    for (const Checkup &c : inputs.checkups) {
        const std::optional<QDateTime> due = c.nextDue(zone);
        const CheckupKind *table = checkupKind(c.kind);
        if (!due || !table || *due > now.addSecs(14 * kDay))
            continue;
        FollowUpNotice n;
        n.key = QStringLiteral("checkup|") + c.kind + u'|' + QString::number(due->toSecsSinceEpoch() / kDay);
        n.title = QStringLiteral("Time to book: ") + QString::fromLatin1(table->title).toLower();
        n.body = QStringLiteral("Your last was ") + monthYear(*c.last, zone, locale) + QStringLiteral(" \u2014 every ")
                 + QString::number(c.everyMonths) + QStringLiteral(" months.");
        notices.push_back(n);
    }

    for (const Supplement &s : inputs.supplements) {
        const std::optional<QDateTime> out = packRunsOut(s, inputs.supplements, inputs.logs, now);
        if (!out || *out <= now || *out > now.addSecs(5 * kDay))
            continue;
        FollowUpNotice n;
        n.key = QStringLiteral("refill|") + uuidText(s.id) + u'|'
                + QString::number(s.packStarted.value_or(now).toSecsSinceEpoch() / kDay);
        n.title = s.name + QStringLiteral(" runs out ") + relativeDaysText(*out, now, zone);
        n.body = s.medicine.value_or(false) ? QStringLiteral("Time to get more.") : QStringLiteral("Time to get another pack.");
        notices.push_back(n);
    }
    return notices;
}

bool noticeTold(const SettingsStore &settings, const QString &key)
{
    const std::optional<QVariant> stored = settings.object(QStringLiteral("notices.told"));
    if (!stored || stored->typeId() != QMetaType::QVariantMap)
        return false;
    return stored->toMap().contains(key);
}

std::expected<void, QString> followUpsPass(Appointments &appointments, Checkups &checkups, const HealthStore &store,
                                           const SettingsStore &settings, const QDateTime &now,
                                           const std::function<void(const FollowUpNotice &)> &post,
                                           const QTimeZone &zone, const QLocale &locale)
{
    if (!isLifeFeatureOn(settings, LifeFeature::FollowUps))
        return {};
    const std::expected<void, QString> marked = checkups.markPastAppointments(appointments, now);
    FollowUpInputs inputs;
    inputs.upcoming = appointments.upcoming(now, zone);
    inputs.checkups = checkups.checkups();
    const HealthData data = store.data();
    inputs.supplements = data.supplements;
    inputs.logs = data.logs;
    inputs.told = [&settings](const QString &key) { return noticeTold(settings, key); };
    for (const FollowUpNotice &n : followUpNotices(inputs, now, zone, locale))
        if (post)
            post(n);
    return marked;
}

} // namespace mivel::health
