#include "app/vdircalendar.h"

#include "app/privatestore.h"

#include "app/wallclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace mivel {
namespace {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Calendar = std::unique_ptr<icalcomponent, ComponentFree>;

QString tzidOf(icalproperty *prop)
{
    if (!prop)
        return {};
    if (icalparameter *p = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER))
        if (const char *tzid = icalparameter_get_tzid(p))
            return QString::fromUtf8(tzid);
    return {};
}

// The moment a calendar's wall-clock time in `zone` stands for, read as iCalendar reads it (RFC
// 5545, 3.3.5) and other calendar apps with it: a time that occurs twice (clocks set back) is the
// first; one the clocks skip is read with the offset before the change, so 02:30 on the night
// Berlin goes from 02:00 to 03:00 is 03:30 summer time. Invalid for an invalid date or time.
QDateTime calendarWallTime(QDate date, QTime time, const QTimeZone &zone)
{
    const std::optional<QDateTime> at = wallClockTime(date, time, zone);
    if (!at)
        return {};
    const QDateTime shown = at->toTimeZone(zone);
    if (shown.date() == date && shown.time() == time)
        return *at;
    // Skipped: wallClockTime answered the moment of the change.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(wall - zone.offsetFromUtc(at->addSecs(-1)), zone);
}

// A libical time as a moment: UTC as it is; a time with a zone the zone database knows as that
// zone's wall time (calendarWallTime); a zone only the file's VTIMEZONE describes through libical;
// floating times and dates in `zone`.
// `named`: the zone database's zone of the time's TZID (invalid when the database has none of
// that name), or null when the time has no TZID.
QDateTime toMoment(icaltimetype t, const QTimeZone *named, const QTimeZone &zone)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    const QDate date(t.year, t.month, t.day);
    if (t.is_date)
        return calendarWallTime(date, QTime(0, 0), zone);
    const QTime time(t.hour, t.minute, t.second);
    if (icaltime_is_utc(t))
        return QDateTime(date, time, Qt::UTC);
    if (named) {
        if (named->isValid())
            return calendarWallTime(date, time, *named);
        if (t.zone)
            return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, t.zone)), Qt::UTC);
    }
    return calendarWallTime(date, time, zone);
}

// One zone's offset from UTC, remembered over the span between two of its transitions: the
// occurrences of a repeating event read the zone thousands of times within the same few spans,
// and each reading of a QTimeZone builds its answer anew.
class ZoneOffsets
{
public:
    explicit ZoneOffsets(const QTimeZone &zone)
        : m_zone(zone)
        , m_usable(zone.isValid() && zone.hasTransitions())
    {
    }

    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }

    // The offset in force over the whole of [first, last] (seconds since 1970, UTC), when no
    // transition of the zone falls in it.
    std::optional<qint64> steadyOver(qint64 first, qint64 last)
    {
        if (!m_usable)
            return std::nullopt;
        if (first < m_from || last >= m_to)
            learn(first);
        if (first < m_from || last >= m_to)
            return std::nullopt;
        return m_offset;
    }

private:
    void learn(qint64 secs)
    {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        m_offset = m_zone.offsetFromUtc(at);
        const QTimeZone::OffsetData before = m_zone.previousTransition(at.addSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(at);
        m_from = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : secs;
        m_to = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : secs + 1;
        // Trusted only where the zone's own readings at both ends agree.
        if (m_from > secs || m_to <= secs
            || m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(m_from, Qt::UTC)) != m_offset
            || m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(m_to - 1, Qt::UTC)) != m_offset) {
            m_from = secs;
            m_to = secs + 1;
        }
    }

    QTimeZone m_zone;
    bool m_usable = false;
    qint64 m_from = 0;
    qint64 m_to = 0; // none learnt yet
    qint64 m_offset = 0;
};

// calendarWallTime(date, time, offsets.zone()), answered from the remembered offset when the zone
// keeps one offset for two days either side of the reading (offsets are under a day, so every
// moment wallClockTime weighs lies in that span, and it gives wall time minus that offset).
QDateTime wallClock(QDate date, QTime time, ZoneOffsets &offsets)
{
    if (date.isValid() && time.isValid()) {
        const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
        constexpr qint64 twoDays = 2 * 86400;
        if (const std::optional<qint64> offset = offsets.steadyOver(wall - twoDays, wall + twoDays))
            return QDateTime::fromSecsSinceEpoch(wall - *offset, offsets.zone());
    }
    return calendarWallTime(date, time, offsets.zone());
}

// toMoment with the offsets of the TZID's zone (`named`, null when the time has none or the zone
// database doesn't know it) and of `floating`'s zone remembered between calls.
QDateTime toMoment(icaltimetype t, ZoneOffsets *named, bool hasTzid, ZoneOffsets &floating)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    const QDate date(t.year, t.month, t.day);
    if (t.is_date)
        return wallClock(date, QTime(0, 0), floating);
    const QTime time(t.hour, t.minute, t.second);
    if (icaltime_is_utc(t))
        return QDateTime(date, time, Qt::UTC);
    if (hasTzid) {
        if (named)
            return wallClock(date, time, *named);
        if (t.zone)
            return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet_with_zone(t, t.zone)), Qt::UTC);
    }
    return wallClock(date, time, floating);
}

QDateTime toMoment(icaltimetype t, const QString &tzid, const QTimeZone &zone)
{
    if (tzid.isEmpty())
        return toMoment(t, nullptr, zone);
    const QTimeZone named(tzid.toUtf8());
    return toMoment(t, &named, zone);
}

QString textOf(const char *text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

struct CalendarInfo {
    QString title;
    std::optional<QString> colour;
};

QString firstLine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

CalendarInfo infoOf(const QString &folder)
{
    CalendarInfo info;
    info.title = firstLine(folder + QStringLiteral("/displayname"));
    if (info.title.isEmpty())
        info.title = QFileInfo(folder).fileName();
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$"));
    const QString colour = firstLine(folder + QStringLiteral("/color"));
    if (hex.match(colour).hasMatch())
        info.colour = colour.left(7).toUpper();
    return info;
}

QList<icalcomponent *> eventsIn(icalcomponent *root)
{
    QList<icalcomponent *> list;
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT)
        list << root;
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        list << c;
    return list;
}

bool isCancelled(icalcomponent *event)
{
    return icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY)
           && icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

bool isTransparent(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
    return p && icalproperty_get_transp(p) == ICAL_TRANSP_TRANSPARENT;
}

// An item's display and audio alarms, read once for all its occurrences: those at a set time,
// and those some seconds from an occurrence's start or end.
struct Alarms {
    QList<QDateTime> fixed;
    struct Relative {
        bool fromEnd = false;
        qint64 seconds = 0;
    };
    QList<Relative> relative;

    [[nodiscard]] qsizetype size() const { return fixed.size() + relative.size(); }
    // When they go off for an occurrence from `start` to `end`, in the file's order.
    [[nodiscard]] QList<QDateTime> at(const QDateTime &start, const QDateTime &end) const
    {
        QList<QDateTime> times = fixed;
        for (const Relative &r : relative)
            if (const QDateTime &base = r.fromEnd ? end : start; base.isValid())
                times << base.addSecs(r.seconds);
        return times;
    }
};

Alarms alarmsIn(icalcomponent *item, const QTimeZone &zone)
{
    Alarms alarms;
    for (icalcomponent *alarm = icalcomponent_get_first_component(item, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(item, ICAL_VALARM_COMPONENT)) {
        icalproperty *action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        if (action) {
            const icalproperty_action kind = icalproperty_get_action(action);
            if (kind != ICAL_ACTION_DISPLAY && kind != ICAL_ACTION_AUDIO)
                continue;
        }
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        if (!icaltime_is_null_time(value.time)) {
            if (const QDateTime at = toMoment(value.time, tzidOf(trigger), zone); at.isValid())
                alarms.fixed << at;
            continue;
        }
        icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
        const bool fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
        alarms.relative << Alarms::Relative{fromEnd, qint64(icaldurationtype_as_int(value.duration))};
    }
    return alarms;
}

// When the item's display and audio alarms go off for an occurrence from `start` to `end`.
QList<QDateTime> alarmsOf(icalcomponent *item, const QDateTime &start, const QDateTime &end, const QTimeZone &zone)
{
    return alarmsIn(item, zone).at(start, end);
}

CalendarEvent describe(icalcomponent *event)
{
    CalendarEvent made;
    made.title = textOf(icalcomponent_get_summary(event));
    made.location = textOf(icalcomponent_get_location(event));
    made.uid = textOf(icalcomponent_get_uid(event));
    made.notes = textOf(icalcomponent_get_description(event));
    made.free = isTransparent(event);
    if (icalproperty *url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
        made.url = textOf(icalproperty_get_url(url));
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
        icalparameter *cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER);
        made.attendees << (cn ? textOf(icalparameter_get_cn(cn)) : QString());
        icalparameter *state = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER);
        if (state && icalparameter_get_partstat(state) == ICAL_PARTSTAT_DECLINED) {
            QString address = textOf(icalproperty_get_attendee(p)).trimmed().toLower();
            if (address.startsWith(QLatin1String("mailto:")))
                address.remove(0, 7);
            made.declined << address;
        }
    }
    return made;
}

// Milliseconds since 1970 of the times a property kind lists (EXDATE, RECURRENCE-ID).
QSet<qint64> listedTimes(icalcomponent *event, icalproperty_kind kind, const QTimeZone &zone)
{
    QSet<qint64> times;
    for (icalproperty *p = icalcomponent_get_first_property(event, kind); p;
         p = icalcomponent_get_next_property(event, kind)) {
        const icaltimetype t = kind == ICAL_EXDATE_PROPERTY ? icalproperty_get_exdate(p)
                                                             : icalproperty_get_recurrenceid(p);
        if (const QDateTime moment = toMoment(t, tzidOf(p), zone); moment.isValid())
            times.insert(moment.toMSecsSinceEpoch());
    }
    return times;
}


QList<icalcomponent *> componentsIn(icalcomponent *root, icalcomponent_kind kind)
{
    QList<icalcomponent *> list;
    if (icalcomponent_isa(root) == kind)
        list << root;
    for (icalcomponent *c = icalcomponent_get_first_component(root, kind); c;
         c = icalcomponent_get_next_component(root, kind))
        list << c;
    return list;
}

bool isFinished(icalcomponent *todo)
{
    if (icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY))
        return true;
    if (!icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY))
        return false;
    const icalproperty_status status = icalcomponent_get_status(todo);
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED;
}

icaltimetype utcTime(const QDateTime &moment)
{
    return icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
}

icaltimetype dateOf(QDate date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

// The calendar text of one new item: VCALENDAR with our PRODID around `item`.
Calendar wrapped(icalcomponent *item)
{
    Calendar calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Mivel//Mivel//EN"));
    icalcomponent_add_component(calendar.get(), item);
    return calendar;
}

icalcomponent *displayAlarm(icaltriggertype trigger, const QString &text)
{
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    icalcomponent_add_property(alarm, icalproperty_new_description(text.toUtf8().constData()));
    return alarm;
}

void stamp(icalcomponent *item, const QString &uid)
{
    const icaltimetype now = utcTime(QDateTime::currentDateTimeUtc());
    icalcomponent_add_property(item, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(item, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(item, icalproperty_new_created(now));
    icalcomponent_add_property(item, icalproperty_new_lastmodified(now));
}

// Writes a new item's file, refusing to replace anything already there.
std::expected<QString, QString> writeNew(const QString &folder, const QString &uid, const Calendar &calendar)
{
    if (!QFileInfo(folder).isDir())
        return std::unexpected(QStringLiteral("the calendar folder %1 doesn't exist").arg(folder));
    const QString path = QDir(folder).filePath(uid + QStringLiteral(".ics"));
    if (QFileInfo::exists(path))
        return std::unexpected(QStringLiteral("%1 already exists").arg(path));
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    if (!text)
        return std::unexpected(QStringLiteral("couldn't write the calendar item"));
    const QByteArray bytes(text);
    std::free(text);
    if (auto written = writeFileAtomically(path, bytes, FileMode::AsCreated); !written)
        return std::unexpected(written.error());
    return uid;
}

QString newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

VdirCalendar::VdirCalendar(QStringList collections, QTimeZone zone)
    : m_collections(std::move(collections))
    , m_zone(std::move(zone))
{
}

VdirCalendar VdirCalendar::underRoot(const QString &root, QTimeZone zone)
{
    QStringList collections;
    const QDir dir(root);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        collections.append(dir.filePath(name));
    return VdirCalendar(collections, std::move(zone));
}

EventSource::Access VdirCalendar::access() const
{
    for (const QString &folder : m_collections)
        if (QFileInfo(folder).isDir())
            return Access::Full;
    return Access::None;
}

namespace {

// `moment` written like `form` (a UTC time, a time in the TZID's zone, a floating time or a date).
icaltimetype sameForm(const icaltimetype &form, const QDateTime &moment, const QString &tzid, const QTimeZone &zone)
{
    QDateTime wall;
    if (icaltime_is_utc(form))
        wall = moment.toUTC();
    else if (const QTimeZone named(tzid.toUtf8()); !tzid.isEmpty() && named.isValid())
        wall = moment.toTimeZone(named);
    else
        wall = moment.toTimeZone(zone);
    icaltimetype t = form;
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    if (!form.is_date) {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    return t;
}

enum class Which { All, Single, Repeating };

// The occurrences overlapping [from, to] of the events in `root`: all of them, only those of
// single events (and moved occurrences), or only those of repeating ones.
QList<CalendarEvent> expand(icalcomponent *root, const QDateTime &from, const QDateTime &to, const QTimeZone &zone,
                            Which which)
{
    QList<CalendarEvent> found;
    const QList<icalcomponent *> events = eventsIn(root);
    // What one file may cost, over all of its events: the occurrences looked at, and the alarm
    // times given to occurrences. A file repeating one minutely event a thousand times over
    // would otherwise be walked a thousand times the cap, and a thousand alarms on a repeating
    // event would be copied to each of its occurrences.
    int looked = 0;
    qsizetype alarmTimes = 0;
    ZoneOffsets floating(zone);
    // Occurrences moved or changed by an override of their own, by UID.
    QHash<QString, QSet<qint64>> overridden;
    for (icalcomponent *event : events)
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            overridden[textOf(icalcomponent_get_uid(event))] += listedTimes(event, ICAL_RECURRENCEID_PROPERTY, zone);

    for (icalcomponent *event : events) {
        if (isCancelled(event))
            continue;
        icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!startProp)
            continue;
        const QString tzid = tzidOf(startProp);
        const icaltimetype startTime = icalcomponent_get_dtstart(event);
        const QDateTime start = toMoment(startTime, tzid, zone);
        if (!start.isValid())
            continue;
        QDateTime end;
        if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)
            || icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
            icalproperty *endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
            end = toMoment(icalcomponent_get_dtend(event), endProp ? tzidOf(endProp) : tzid, zone);
        }
        if (!end.isValid() || end < start)
            end = startTime.is_date ? start.addDays(1) : start;
        const qint64 length = start.msecsTo(end);

        CalendarEvent base = describe(event);
        base.allDay = startTime.is_date;
        const Alarms alarms = alarmsIn(event, zone);
        auto add = [&](const QDateTime &at) {
            const QDateTime until = at.addMSecs(length);
            if (at > to || until < from)
                return;
            CalendarEvent occurrence = base;
            occurrence.start = at;
            occurrence.end = until;
            if (alarmTimes + alarms.size() <= VdirCalendar::kMostAlarmTimes) {
                occurrence.alarms = alarms.at(at, until);
                alarmTimes += alarms.size();
            }
            found << occurrence;
        };

        const bool repeats = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                             || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
        if (!repeats || icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            if (which != Which::Repeating)
                add(start);
            continue;
        }
        if (which == Which::Single)
            continue;
        QSet<qint64> skipped = listedTimes(event, ICAL_EXDATE_PROPERTY, zone);
        skipped += overridden.value(textOf(icalcomponent_get_uid(event)));
        QSet<qint64> seen;
        auto occur = [&](const QDateTime &at) {
            if (!at.isValid() || skipped.contains(at.toMSecsSinceEpoch()) || seen.contains(at.toMSecsSinceEpoch()))
                return;
            seen.insert(at.toMSecsSinceEpoch());
            add(at);
        };
        bool anyRule = false;
        // The occurrences looked at are counted over all of the file's rules: a file giving one
        // event thousands of RRULE lines would otherwise be walked thousands of times the cap.
        std::optional<ZoneOffsets> named;
        if (!tzid.isEmpty())
            if (const QTimeZone known(tzid.toUtf8()); known.isValid())
                named.emplace(known);
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            anyRule = true;
            icalrecurrencetype rule = icalproperty_get_rrule(p);
            // A time in a zone is repeated on the wall clock and placed here, one occurrence at a
            // time: libical, stepping the zoned time, moves the one on a day the clocks skip an
            // hour on and keeps that hour for the next day too. Its UNTIL, a moment, is then
            // kept here (libical would compare it with the wall-clock times as if they were UTC).
            icaltimetype walked = startTime;
            std::optional<QDateTime> until;
            if (startTime.zone && !startTime.is_date && !icaltime_is_utc(startTime)) {
                walked.zone = nullptr;
                if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
                    until = toMoment(rule.until, QString(), zone);
                    rule.until = icaltime_null_time();
                }
            }
            icalrecur_iterator *it = icalrecur_iterator_new(rule, walked);
            if (!it)
                continue;
            // A rule without a count can start near the span instead of at its first
            // occurrence (a daily event of years ago would otherwise be walked day by day).
            if (rule.count == 0 && from.isValid()) {
                const QDateTime near = from.addMSecs(-length).addDays(-2);
                if (near > start)
                    icalrecur_iterator_set_start(it, sameForm(walked, near, tzid, zone));
            }
            for (; looked < VdirCalendar::kMostOccurrences; ++looked) {
                icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next))
                    break;
                next.zone = startTime.zone;
                const QDateTime at = toMoment(next, named ? &*named : nullptr, !tzid.isEmpty(), floating);
                if (at.isValid() && (at > to || (until && at > *until)))
                    break;
                occur(at);
            }
            icalrecur_iterator_free(it);
        }
        if (!anyRule)
            occur(start); // RDATE alone: the start is the first occurrence
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            occur(toMoment(t, tzidOf(p), zone));
        }
    }
    return found;
}


// What a calendar file holds, kept between reads while the file stays the same: its single
// events described once, and the parsed file when something in it repeats.
// One ".ics" file of a folder, as listed: path, size and modification time.
struct CalendarFile {
    QString path;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since 1970
};

// The ".ics" files of `folder` by name, read with one directory pass and one stat each (QDir's
// listing converts every time to local time, which dominates over thousands of files).
QList<CalendarFile> calendarFiles(const QString &folder)
{
    QList<CalendarFile> files;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return files;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= 4 || name.substr(name.size() - 4) != ".ics" || name.front() == '.')
            continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        files << CalendarFile{folder + QLatin1Char('/') + QFile::decodeName(entry->d_name), qint64(info.st_size),
                              qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), [](const CalendarFile &a, const CalendarFile &b) { return a.path < b.path; });
    return files;
}

struct ParsedFile {
    qint64 modified = 0;
    qint64 size = 0;
    QByteArray zone;
    QList<CalendarEvent> single;
    Calendar calendar; // only when an event repeats
};

struct ParseCache {
    QMutex lock;
    // By folder, then by file path.
    QHash<QString, QHash<QString, std::shared_ptr<const ParsedFile>>> folders;
};

ParseCache &parseCache()
{
    static ParseCache cache;
    return cache;
}

bool anyRepeats(icalcomponent *root)
{
    for (icalcomponent *event : eventsIn(root))
        if (!icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)
            && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY)))
            return true;
    return false;
}

std::shared_ptr<const ParsedFile> parsedFile(const QString &folder, const CalendarFile &file, const QTimeZone &zone)
{
    const QString &path = file.path;
    const qint64 modified = file.modified;
    {
        QMutexLocker locker(&parseCache().lock);
        const auto &files = parseCache().folders[folder];
        const auto known = files.constFind(path);
        if (known != files.constEnd() && (*known)->modified == modified && (*known)->size == file.size
            && (*known)->zone == zone.id())
            return *known;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = f.readAll();
    auto parsed = std::make_shared<ParsedFile>();
    parsed->modified = modified;
    parsed->size = file.size;
    parsed->zone = zone.id();
    {
        // libical keeps shared zone tables: one file is parsed at a time.
        QMutexLocker locker(&parseCache().lock);
        Calendar calendar(icalparser_parse_string(data.constData()));
        if (calendar) {
            parsed->single = expand(calendar.get(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
                                    QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC), zone, Which::Single);
            if (anyRepeats(calendar.get()))
                parsed->calendar = std::move(calendar);
        }
        parseCache().folders[folder].insert(path, parsed);
    }
    return parsed;
}

// Drops what is kept of the files of `folder` that are no longer listed.
void forgetOthers(const QString &folder, const QList<CalendarFile> &listed)
{
    QMutexLocker locker(&parseCache().lock);
    auto &files = parseCache().folders[folder];
    if (files.size() <= listed.size())
        return; // every kept file was listed (each listed file is kept once read)
    QSet<QString> seen;
    for (const CalendarFile &file : listed)
        seen.insert(file.path);
    files.removeIf([&](const auto &entry) { return !seen.contains(entry.key()); });
}

} // namespace

QList<CalendarEvent> VdirCalendar::parse(const QByteArray &data, const QDateTime &from, const QDateTime &to,
                                         const QTimeZone &zone)
{
    Calendar calendar(icalparser_parse_string(data.constData()));
    if (!calendar)
        return {};
    return expand(calendar.get(), from, to, zone, Which::All);
}

QList<CalendarEvent> VdirCalendar::events(const QDateTime &from, const QDateTime &to) const
{
    QList<CalendarEvent> all;
    for (const QString &folder : m_collections) {
        const CalendarInfo info = infoOf(folder);
        const QDir dir(folder);
        const QList<CalendarFile> files = calendarFiles(folder);
        for (const CalendarFile &file : files) {
            if (file.size > kLargestFile)
                continue;
            const std::shared_ptr<const ParsedFile> parsed = parsedFile(folder, file, m_zone);
            if (!parsed)
                continue;
            QList<CalendarEvent> found;
            for (const CalendarEvent &event : parsed->single)
                if (!(event.start > to || event.end < from))
                    found << event;
            if (parsed->calendar) {
                // libical's recurrence iterators are not shared between threads.
                QMutexLocker locker(&parseCache().lock);
                found += expand(parsed->calendar.get(), from, to, m_zone, Which::Repeating);
            }
            for (CalendarEvent &event : found) {
                event.calendarTitle = info.title;
                event.calendarColour = info.colour;
                event.calendarFolder = folder;
                all << std::move(event);
            }
        }
        forgetOthers(folder, files);
    }
    return all;
}

QList<CalendarCollection> VdirCalendar::collections() const
{
    QList<CalendarCollection> list;
    for (const QString &folder : m_collections) {
        const QFileInfo info(folder);
        if (!info.isDir())
            continue;
        const CalendarInfo about = infoOf(folder);
        list << CalendarCollection{folder, about.title, about.colour, info.isWritable()};
    }
    return list;
}

std::optional<QString> VdirCalendar::defaultFolder(bool tasks) const
{
    const QByteArray marker = tasks ? QByteArrayLiteral("BEGIN:VTODO") : QByteArrayLiteral("BEGIN:VEVENT");
    std::optional<QString> firstWritable;
    for (const CalendarCollection &collection : collections()) {
        if (!collection.writable)
            continue;
        if (!firstWritable)
            firstWritable = collection.folder;
        const QDir dir(collection.folder);
        // A few files tell what a folder holds.
        const QStringList files = dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        for (qsizetype i = 0; i < files.size() && i < 20; ++i) {
            QFile f(dir.filePath(files[i]));
            if (f.open(QIODevice::ReadOnly) && f.read(kLargestFile).contains(marker))
                return collection.folder;
        }
    }
    return firstWritable;
}

QList<CalendarTask> VdirCalendar::parseTasks(const QByteArray &data, const QTimeZone &zone)
{
    QList<CalendarTask> found;
    Calendar calendar(icalparser_parse_string(data.constData()));
    if (!calendar)
        return found;
    for (icalcomponent *todo : componentsIn(calendar.get(), ICAL_VTODO_COMPONENT)) {
        if (icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY))
            continue;
        CalendarTask task;
        task.uid = textOf(icalcomponent_get_uid(todo));
        task.title = textOf(icalcomponent_get_summary(todo));
        task.notes = textOf(icalcomponent_get_description(todo));
        task.completed = isFinished(todo);
        if (icalproperty *due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
            const QDateTime at = toMoment(icalproperty_get_due(due), tzidOf(due), zone);
            if (at.isValid())
                task.due = at;
        }
        QDateTime start;
        if (icalproperty *p = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY))
            start = toMoment(icalproperty_get_dtstart(p), tzidOf(p), zone);
        // Alarms relative to the start need one; relative to the end they count from DUE.
        task.alarms = alarmsOf(todo, start.isValid() ? start : task.due.value_or(QDateTime()),
                               task.due.value_or(QDateTime()), zone);
        found << task;
    }
    return found;
}

QList<CalendarTask> VdirCalendar::tasks() const
{
    QList<CalendarTask> all;
    for (const QString &folder : m_collections) {
        const CalendarInfo info = infoOf(folder);
        const QDir dir(folder);
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            if (file.size() > kLargestFile)
                continue;
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            if (!data.contains("VTODO"))
                continue;
            for (CalendarTask &task : parseTasks(data, m_zone)) {
                task.calendarTitle = info.title;
                task.calendarFolder = folder;
                all << std::move(task);
            }
        }
    }
    return all;
}

std::expected<QString, QString> VdirCalendar::addEvent(const QString &folder, const NewEvent &event,
                                                       const QTimeZone &zone)
{
    if (!event.start.isValid() || !event.end.isValid())
        return std::unexpected(QStringLiteral("the event has no valid time"));
    const QString uid = newUid();
    icalcomponent *item = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    stamp(item, uid);
    icalcomponent_add_property(item, icalproperty_new_summary(event.title.toUtf8().constData()));
    if (event.allDay) {
        // Whole days in the user's zone; DTEND is the day after the last one.
        const QDate first = event.start.toTimeZone(zone).date();
        QDate last = event.end.toTimeZone(zone).addSecs(-1).date();
        if (last < first)
            last = first;
        icalcomponent_add_property(item, icalproperty_new_dtstart(dateOf(first)));
        icalcomponent_add_property(item, icalproperty_new_dtend(dateOf(last.addDays(1))));
    } else {
        icalcomponent_add_property(item, icalproperty_new_dtstart(utcTime(event.start)));
        icalcomponent_add_property(item, icalproperty_new_dtend(utcTime(event.end)));
    }
    if (!event.location.isEmpty())
        icalcomponent_add_property(item, icalproperty_new_location(event.location.toUtf8().constData()));
    if (!event.notes.isEmpty())
        icalcomponent_add_property(item, icalproperty_new_description(event.notes.toUtf8().constData()));
    if (!event.url.isEmpty())
        icalcomponent_add_property(item, icalproperty_new_url(event.url.toUtf8().constData()));
    if (event.free)
        icalcomponent_add_property(item, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (event.alarmSecondsBefore) {
        icaltriggertype trigger{};
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(int(std::clamp<qint64>(-*event.alarmSecondsBefore,
                                                                            -366LL * 86400, 366LL * 86400)));
        icalcomponent_add_component(item, displayAlarm(trigger, event.title));
    }
    return writeNew(folder, uid, wrapped(item));
}

std::expected<QString, QString> VdirCalendar::addTask(const QString &folder, const NewTask &task)
{
    const QString uid = newUid();
    icalcomponent *item = icalcomponent_new(ICAL_VTODO_COMPONENT);
    stamp(item, uid);
    icalcomponent_add_property(item, icalproperty_new_summary(task.title.toUtf8().constData()));
    icalcomponent_add_property(item, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    if (!task.notes.isEmpty())
        icalcomponent_add_property(item, icalproperty_new_description(task.notes.toUtf8().constData()));
    icaltimezone *zone = nullptr;
    if (task.due && task.due->isValid()) {
        if (task.dueZone && task.dueZone->isValid())
            zone = icaltimezone_get_builtin_timezone(task.dueZone->id().constData());
        if (zone) {
            const QDateTime local = task.due->toTimeZone(*task.dueZone);
            icaltimetype at = icaltime_null_time();
            at.year = local.date().year();
            at.month = local.date().month();
            at.day = local.date().day();
            at.hour = local.time().hour();
            at.minute = local.time().minute();
            at.second = local.time().second();
            at.zone = zone;
            icalproperty *due = icalproperty_new_due(at);
            // The zone's plain name ("Europe/Rome"), not libical's prefixed one, so every reader
            // finds it in its zone database as well as in the VTIMEZONE below.
            icalproperty_add_parameter(due, icalparameter_new_tzid(task.dueZone->id().constData()));
            icalcomponent_add_property(item, due);
        } else {
            icalcomponent_add_property(item, icalproperty_new_due(utcTime(*task.due)));
        }
        icaltriggertype trigger{};
        trigger.time = utcTime(*task.due);
        trigger.duration = icaldurationtype_null_duration();
        icalcomponent_add_component(item, displayAlarm(trigger, task.title));
    }
    Calendar calendar = wrapped(item);
    if (zone)
        if (icalcomponent *definition = icaltimezone_get_component(zone)) {
            icalcomponent *copy = icalcomponent_new_clone(definition);
            if (icalproperty *id = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY))
                icalproperty_set_tzid(id, task.dueZone->id().constData());
            icalcomponent_add_component(calendar.get(), copy);
        }
    return writeNew(folder, uid, std::move(calendar));
}

std::expected<void, QString> VdirCalendar::completeTask(const QString &uid, const QDateTime &at) const
{
    const QByteArray wanted = uid.toUtf8();
    for (const QString &folder : m_collections) {
        const QDir dir(folder);
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            if (file.size() > kLargestFile)
                continue;
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = f.readAll();
            if (!data.contains(wanted))
                continue;
            Calendar calendar(icalparser_parse_string(data.constData()));
            if (!calendar)
                continue;
            for (icalcomponent *todo : componentsIn(calendar.get(), ICAL_VTODO_COMPONENT)) {
                const char *id = icalcomponent_get_uid(todo);
                if (!id || wanted != id || icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY))
                    continue;
                for (icalproperty_kind kind : {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY,
                                               ICAL_PERCENTCOMPLETE_PROPERTY, ICAL_LASTMODIFIED_PROPERTY})
                    while (icalproperty *p = icalcomponent_get_first_property(todo, kind)) {
                        icalcomponent_remove_property(todo, p);
                        icalproperty_free(p);
                    }
                icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
                icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(at)));
                icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
                icalcomponent_add_property(todo, icalproperty_new_lastmodified(utcTime(QDateTime::currentDateTimeUtc())));
                char *text = icalcomponent_as_ical_string_r(calendar.get());
                if (!text)
                    return std::unexpected(QStringLiteral("couldn't write the task"));
                const QByteArray bytes(text);
                std::free(text);
                if (auto written = writeFileAtomically(file.filePath(), bytes, FileMode::AsCreated); !written)
                    return std::unexpected(written.error());
                return {};
            }
        }
    }
    return std::unexpected(QStringLiteral("that reminder is gone"));
}

} // namespace mivel
