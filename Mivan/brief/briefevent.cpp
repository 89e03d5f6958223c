#include "brief/briefevent.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace mivel::brief {
namespace {

QString tintOf(const std::optional<QString> &colour)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}"));
    if (colour && hex.match(*colour).hasMatch())
        return colour->left(7).toUpper();
    return QString::fromLatin1(kDefaultTint);
}

} // namespace

QString eventId(const QString &uid, const QDateTime &start)
{
    return uid + QString::number(start.toSecsSinceEpoch());
}

Event fromCalendar(const CalendarEvent &event, const QStringList &own)
{
    Event made;
    made.uid = event.uid;
    made.id = eventId(event.uid, event.start);
    made.title = event.title;
    made.start = event.start;
    made.end = event.end;
    made.allDay = event.allDay;
    made.place = event.location;
    made.join = meetingLink(event);
    made.tint = tintOf(event.calendarColour);
    const bool declined = std::ranges::any_of(event.declined, [&](const QString &a) { return own.contains(a); });
    made.busy = !event.free && !declined;
    made.notes = event.notes;
    made.url = event.url;
    made.calendarFolder = event.calendarFolder;
    return made;
}

EventReach EventReach::fromSettings(const SettingsStore &settings, const QStringList &own)
{
    EventReach reach;
    reach.folders = calendarfolders::configured(settings);
    reach.allowed = calendarfolders::access(settings, false) == calendarfolders::Access::Granted;
    for (const QString &address : own)
        reach.own << address.trimmed().toLower();
    return reach;
}

Events readEvents(const EventSource &source, bool allowed, const QDateTime &from, const QDateTime &to,
                  const QStringList &own)
{
    Events read;
    if (!allowed || source.access() != EventSource::Access::Full) {
        read.blocked = true;
        return read;
    }
    for (const CalendarEvent &event : source.events(from, to)) {
        // Overlapping [from, to): an event ending where the span starts is not in it; an
        // instant event at `from` is.
        if (event.start >= to || (event.end <= from && !(event.start == event.end && event.start == from)))
            continue;
        read.events << fromCalendar(event, own);
    }
    std::ranges::stable_sort(read.events, [](const Event &a, const Event &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.title != b.title)
            return a.title < b.title;
        return a.id < b.id;
    });
    return read;
}

QCoro::Task<Events> fetchEvents(EventReach reach, QDateTime from, QDateTime to)
{
    auto work = [reach = std::move(reach), from, to] {
        const VdirCalendar calendar(calendarfolders::collections(reach.folders), reach.zone);
        return readEvents(calendar, reach.allowed, from, to, reach.own);
    };
    QFuture<Events> read = QtConcurrent::run(std::move(work));
    co_return co_await read;
}

} // namespace mivel::brief
