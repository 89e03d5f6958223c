#include "app/undocalendar.h"

#include "app/privatestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace mivel {
namespace {

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Calendar = std::unique_ptr<icalcomponent, ComponentFree>;

// One item found in a collection: the file, its whole calendar and the item's main component
// (the one without RECURRENCE-ID).
struct Found {
    QString file;
    Calendar calendar;
    icalcomponent *item = nullptr;
};

bool isOverride(icalcomponent *c)
{
    return icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

bool isRepeating(icalcomponent *c)
{
    return icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY)
           || icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY);
}

// Finds the item with `uid` of the given kind; `otherKind` tells whether the UID belongs to an
// item of another kind (an event asked for as a reminder).
std::optional<Found> findItem(const QStringList &collections, const QString &uid, icalcomponent_kind kind,
                              bool *otherKind)
{
    const QByteArray wanted = uid.toUtf8();
    for (const QString &collection : collections) {
        const QDir dir(collection);
        const QStringList files = dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = file.readAll();
            // Cheap test first: most files don't hold the UID at all.
            if (!text.contains(wanted))
                continue;
            Calendar calendar(icalparser_parse_string(text.constData()));
            if (!calendar)
                continue;
            icalcomponent *root = calendar.get();
            auto matches = [&](icalcomponent *c) {
                const char *id = icalcomponent_get_uid(c);
                return id && wanted == id && !isOverride(c);
            };
            if (icalcomponent_isa(root) == kind && matches(root))
                return Found{file.fileName(), std::move(calendar), root};
            for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
                if (!matches(c))
                    continue;
                if (icalcomponent_isa(c) == kind)
                    return Found{file.fileName(), std::move(calendar), c};
                if (otherKind)
                    *otherKind = true;
            }
        }
    }
    return std::nullopt;
}

std::expected<void, CalendarError> failed(const QString &description)
{
    return std::unexpected(CalendarError{CalendarError::Kind::Failed, description});
}

std::expected<void, CalendarError> missing()
{
    return std::unexpected(CalendarError{CalendarError::Kind::Missing, QString()});
}

std::expected<void, CalendarError> writeCalendar(const Found &found)
{
    char *text = icalcomponent_as_ical_string_r(found.calendar.get());
    if (!text)
        return failed(QStringLiteral("couldn't write the calendar item"));
    const QByteArray bytes(text);
    std::free(text);
    auto written = writeFileAtomically(found.file, bytes, FileMode::AsCreated);
    if (!written)
        return failed(written.error());
    return {};
}

// Takes the item with `uid` (of `kind`, and its overrides) out of its file: the file goes when
// it holds nothing else, as the vdir rule of one item per file has it; a file that holds other
// items keeps them.
std::expected<void, CalendarError> removeWhole(const Found &found, const QString &id, icalcomponent_kind kind)
{
    icalcomponent *root = found.calendar.get();
    int others = 0;
    const QByteArray uid = id.toUtf8();
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        const char *cid = icalcomponent_get_uid(c);
        const icalcomponent_kind other = icalcomponent_isa(c);
        if ((other == ICAL_VEVENT_COMPONENT || other == ICAL_VTODO_COMPONENT || other == ICAL_VJOURNAL_COMPONENT)
            && !(cid && uid == cid && other == kind))
            ++others;
    }
    if (others == 0) {
        if (!QFile::remove(found.file))
            return failed(QStringLiteral("couldn't delete %1").arg(QFileInfo(found.file).fileName()));
        return {};
    }
    QList<icalcomponent *> doomed;
    for (icalcomponent *c = icalcomponent_get_first_component(root, kind); c;
         c = icalcomponent_get_next_component(root, kind)) {
        const char *cid = icalcomponent_get_uid(c);
        if (cid && uid == cid)
            doomed.append(c);
    }
    for (icalcomponent *c : doomed) {
        icalcomponent_remove_component(root, c);
        icalcomponent_free(c);
    }
    return writeCalendar(found);
}

// How a time property of the item is written, so a changed time keeps its form.
struct TimeForm {
    bool isDate = false;
    bool isUtc = false;
    icaltimezone *zone = nullptr; // from TZID, when libical knows it
    QString tzid;
};

TimeForm formOf(icalcomponent *calendar, icalproperty *prop)
{
    TimeForm form;
    if (!prop)
        return form;
    const icaltimetype t = icalproperty_get_dtstart(prop); // any date-time property reads alike
    form.isDate = t.is_date;
    form.isUtc = icaltime_is_utc(t);
    if (icalparameter *p = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER)) {
        const char *tzid = icalparameter_get_tzid(p);
        form.tzid = QString::fromUtf8(tzid);
        form.zone = icalcomponent_get_timezone(calendar, tzid);
        if (!form.zone)
            form.zone = icaltimezone_get_builtin_timezone(tzid);
    }
    return form;
}

icaltimetype fromQt(const QDateTime &moment, const TimeForm &form)
{
    if (form.isUtc && !form.isDate)
        return icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    if (form.zone) {
        icaltimetype t = icaltime_from_timet_with_zone(moment.toSecsSinceEpoch(), form.isDate, form.zone);
        t.zone = form.zone;
        return t;
    }
    // Floating times and zones libical doesn't know: the wall time in that zone (Qt knows
    // IANA and Windows names), or in the system's zone.
    QTimeZone zone(form.tzid.toUtf8());
    const QDateTime wall = zone.isValid() ? moment.toTimeZone(zone) : moment.toLocalTime();
    icaltimetype t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.is_date = form.isDate;
    if (!form.isDate) {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    return t;
}

// Sets a date-time property's value, keeping its parameters (TZID, VALUE).
void setTime(icalcomponent *item, icalproperty_kind kind, const icaltimetype &value)
{
    icalproperty *prop = icalcomponent_get_first_property(item, kind);
    if (!prop) {
        prop = icalproperty_new(kind);
        icalcomponent_add_property(item, prop);
    }
    icalproperty_set_value(prop, value.is_date ? icalvalue_new_date(value) : icalvalue_new_datetime(value));
}

// Gives `to` the parameters (TZID, VALUE) of `from`, so a derived time keeps the same form.
void copyParameters(icalproperty *from, icalproperty *to)
{
    for (icalparameter *p = icalproperty_get_first_parameter(from, ICAL_ANY_PARAMETER); p;
         p = icalproperty_get_next_parameter(from, ICAL_ANY_PARAMETER))
        icalproperty_add_parameter(to, icalparameter_new_clone(p));
}

void removeAll(icalcomponent *item, icalproperty_kind kind)
{
    while (icalproperty *p = icalcomponent_get_first_property(item, kind)) {
        icalcomponent_remove_property(item, p);
        icalproperty_free(p);
    }
}

void touch(icalcomponent *item)
{
    removeAll(item, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(item, icalproperty_new_lastmodified(icaltime_current_time_with_zone(
                                         icaltimezone_get_utc_timezone())));
}

// The override of one occurrence (RECURRENCE-ID equal to `start`) of the item, if any.
icalcomponent *overrideFor(icalcomponent *root, const QByteArray &uid, const icaltimetype &start)
{
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const char *id = icalcomponent_get_uid(c);
        if (id && uid == id && isOverride(c)
            && icaltime_compare(icalcomponent_get_recurrenceid(c), start) == 0)
            return c;
    }
    return nullptr;
}

// Gives the item (an event or one override of it) new times in the forms the event's own
// start and end are written in.
void setTimes(icalcomponent *target, icalproperty *startProp, const TimeForm &form, icalproperty *endProp,
              const TimeForm &endForm, const QDateTime &start, const QDateTime &end)
{
    setTime(target, ICAL_DTSTART_PROPERTY, fromQt(start, form));
    removeAll(target, ICAL_DURATION_PROPERTY);
    if (!icalcomponent_get_first_property(target, ICAL_DTEND_PROPERTY) && endProp == nullptr) {
        // An event given by a duration gets an end in the start's form.
        icalproperty *made = icalproperty_new_dtend(fromQt(end, form));
        copyParameters(startProp, made);
        icalcomponent_add_property(target, made);
    } else {
        setTime(target, ICAL_DTEND_PROPERTY, fromQt(end, endForm));
    }
    touch(target);
}

} // namespace

VdirEventStore::VdirEventStore(QStringList collections)
    : m_collections(std::move(collections))
{
}

VdirEventStore VdirEventStore::underRoot(const QString &root)
{
    QStringList collections;
    const QDir dir(root);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        collections.append(dir.filePath(name));
    return VdirEventStore(collections);
}

std::expected<void, CalendarError> VdirEventStore::removeEvent(const QString &id)
{
    auto found = findItem(m_collections, id, ICAL_VEVENT_COMPONENT, nullptr);
    if (!found)
        return missing();
    icalcomponent *root = found->calendar.get();
    icalcomponent *event = found->item;
    if (isRepeating(event)) {
        // This occurrence only: the first one, which is the one an identifier names.
        icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        if (!startProp)
            return failed(QStringLiteral("the repeating event has no start"));
        const icaltimetype start = icalproperty_get_dtstart(startProp);
        icalproperty *made = icalproperty_new_exdate(start);
        copyParameters(startProp, made);
        icalcomponent_add_property(event, made);
        touch(event);
        if (icalcomponent *moved = overrideFor(root, id.toUtf8(), start)) {
            icalcomponent_remove_component(root, moved);
            icalcomponent_free(moved);
        }
        return writeCalendar(*found);
    }
    return removeWhole(*found, id, ICAL_VEVENT_COMPONENT);
}

std::expected<void, CalendarError> VdirEventStore::reopenReminder(const QString &id)
{
    auto found = findItem(m_collections, id, ICAL_VTODO_COMPONENT, nullptr);
    if (!found)
        return missing();
    icalcomponent *todo = found->item;
    removeAll(todo, ICAL_COMPLETED_PROPERTY);
    removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
    removeAll(todo, ICAL_STATUS_PROPERTY);
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    touch(todo);
    return writeCalendar(*found);
}

std::expected<void, CalendarError> VdirEventStore::removeReminder(const QString &id)
{
    auto found = findItem(m_collections, id, ICAL_VTODO_COMPONENT, nullptr);
    if (!found)
        return missing();
    return removeWhole(*found, id, ICAL_VTODO_COMPONENT);
}

std::expected<void, CalendarError> VdirEventStore::moveEvent(const QString &id, const QDateTime &start,
                                                             const QDateTime &end)
{
    if (!start.isValid() || !end.isValid() || end < start)
        return failed(QStringLiteral("the recorded times are not valid"));
    auto found = findItem(m_collections, id, ICAL_VEVENT_COMPONENT, nullptr);
    if (!found)
        return missing();
    icalcomponent *root = found->calendar.get();
    icalcomponent *event = found->item;
    icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProp)
        return failed(QStringLiteral("the event has no start"));
    const TimeForm form = formOf(root, startProp);
    icalproperty *endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    const TimeForm endForm = endProp ? formOf(root, endProp) : form;

    icalcomponent *target = event;
    if (isRepeating(event)) {
        // This occurrence only: an override of the first occurrence carries the new times.
        const icaltimetype first = icalproperty_get_dtstart(startProp);
        target = overrideFor(root, id.toUtf8(), first);
        if (!target) {
            target = icalcomponent_new_clone(event);
            removeAll(target, ICAL_RRULE_PROPERTY);
            removeAll(target, ICAL_RDATE_PROPERTY);
            removeAll(target, ICAL_EXDATE_PROPERTY);
            icalproperty *made = icalproperty_new_recurrenceid(first);
            copyParameters(startProp, made);
            icalcomponent_add_property(target, made);
            icalcomponent_add_component(root, target);
        }
    }
    setTimes(target, startProp, form, endProp, endForm, start, end);
    return writeCalendar(*found);
}

std::expected<void, CalendarError> VdirEventStore::moveOccurrence(const QString &id, const QDateTime &at,
                                                                  const QDateTime &start, const QDateTime &end)
{
    if (!at.isValid() || !start.isValid() || !end.isValid() || end < start)
        return failed(QStringLiteral("the recorded times are not valid"));
    auto found = findItem(m_collections, id, ICAL_VEVENT_COMPONENT, nullptr);
    if (!found)
        return missing();
    icalcomponent *root = found->calendar.get();
    icalcomponent *event = found->item;
    if (!isRepeating(event))
        return moveEvent(id, start, end);
    icalproperty *startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProp)
        return failed(QStringLiteral("the event has no start"));
    const TimeForm form = formOf(root, startProp);
    icalproperty *endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    const TimeForm endForm = endProp ? formOf(root, endProp) : form;
    const QByteArray uid = id.toUtf8();

    // An occurrence moved before is its override that starts at `at` now.
    icalcomponent *target = nullptr;
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c && !target;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const char *cid = icalcomponent_get_uid(c);
        icalproperty *own = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        if (cid && uid == cid && isOverride(c) && own
            && icaltime_compare(icalproperty_get_dtstart(own), fromQt(at, formOf(root, own))) == 0)
            target = c;
    }
    if (!target) {
        // One the rule makes at `at`: a new override with `at` as its RECURRENCE-ID. An override
        // already named by that time starts elsewhere, so nothing starts at `at` any more.
        const icaltimetype occurrence = fromQt(at, form);
        if (overrideFor(root, uid, occurrence))
            return missing();
        target = icalcomponent_new_clone(event);
        removeAll(target, ICAL_RRULE_PROPERTY);
        removeAll(target, ICAL_RDATE_PROPERTY);
        removeAll(target, ICAL_EXDATE_PROPERTY);
        removeAll(target, ICAL_RECURRENCEID_PROPERTY);
        icalproperty *made = icalproperty_new_recurrenceid(occurrence);
        copyParameters(startProp, made);
        icalcomponent_add_property(target, made);
        icalcomponent_add_component(root, target);
    }
    setTimes(target, startProp, form, endProp, endForm, start, end);
    return writeCalendar(*found);
}

} // namespace mivel
