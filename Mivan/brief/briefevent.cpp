#include "brief/briefevent.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <array>

namespace mivel::brief {
namespace {

// The meeting services' domains; a host is theirs when it is one of these or ends in "." + one.
constexpr std::array<const char *, 7> kMeetingDomains = {
    "zoom.us", "zoom.com", "meet.google.com", "teams.microsoft.com", "teams.live.com", "webex.com", "facetime.apple.com",
};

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

bool isMeetingHost(const QString &host)
{
    const QString h = host.toLower();
    for (const char *domain : kMeetingDomains) {
        const QLatin1String d(domain);
        if (h == d || (h.endsWith(d) && h.size() > d.size() && h.at(h.size() - d.size() - 1) == QLatin1Char('.')))
            return true;
    }
    return false;
}

std::optional<QString> meetingLink(const CalendarEvent &event)
{
    QStringList parts;
    for (const QString &part : {event.url, event.location, event.notes})
        if (!part.isEmpty())
            parts << part;
    const QString text = parts.join(QLatin1Char(' '));
    static const QRegularExpression link(QStringLiteral("https://[^\\s<>\"]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(0);
        const QUrl url(found, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            continue;
        if (!url.userInfo().isEmpty())
            continue;
        if (isMeetingHost(url.host()))
            return found;
    }
    return std::nullopt;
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
