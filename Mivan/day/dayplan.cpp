#include "day/dayplan.h"

#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace mivel::day {
namespace {

bool isDeep(const QString &title)
{
    static const QRegularExpression deep(
        QStringLiteral("\\b(write|draft|prepare|review|plan|study|design|analy[sz]e)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return deep.match(title).hasMatch();
}

QString firstName(const QString &person)
{
    const QString trimmed = person.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(',')))
        return {};
    return trimmed.section(QLatin1Char(' '), 0, 0);
}

QString whyOf(const PlanItem &item, const QDateTime &now, const QTimeZone &zone)
{
    if (item.source == PlanItem::Source::Promise) {
        const QString name = firstName(item.to);
        return name.isEmpty() ? QStringLiteral("You promised this") : QStringLiteral("You promised %1").arg(name);
    }
    if (item.overdue)
        return QStringLiteral("Overdue");
    if (item.due && localDate(*item.due, zone) == localDate(now, zone)) {
        // A date without a time (read as its midnight) is due through the day, not at 00:00.
        const QTime time = item.due->toTimeZone(zone).time();
        return time == QTime(0, 0) ? QStringLiteral("Due today") : QStringLiteral("Due at %1").arg(clockText(time));
    }
    if (item.deep)
        return QStringLiteral("A longer stretch for focused work");
    return QStringLiteral("On your list for today");
}

} // namespace

QList<Interval> freeTime(const QList<brief::Event> &events, const UserProfile &profile, const QDateTime &now,
                         const QTimeZone &zone)
{
    const QDate today = localDate(now, zone);
    const QDateTime workStart = wallHour(today, profile.workStart, zone);
    const QDateTime workEnd = wallHour(today, std::max(profile.workEnd, profile.workStart), zone);
    // Now, rounded up to the next five minutes.
    const qint64 secs = now.toSecsSinceEpoch();
    QDateTime cursor = QDateTime::fromSecsSinceEpoch((secs + 299) / 300 * 300, zone);
    cursor = std::max(cursor, workStart);

    QList<Interval> busy;
    for (const brief::Event &e : events)
        if (e.busy && !e.allDay && e.end > cursor && e.start < workEnd)
            busy << Interval{e.start, std::max(e.start, e.end)};
    std::ranges::sort(busy, [](const Interval &a, const Interval &b) { return a.start < b.start; });

    QList<Interval> free;
    auto add = [&](const QDateTime &from, const QDateTime &to) {
        if (from.secsTo(to) >= kShortestGapSeconds)
            free << Interval{from, to};
    };
    for (const Interval &b : busy) {
        if (cursor >= workEnd)
            break;
        if (b.start > cursor)
            add(cursor, std::min(b.start, workEnd));
        cursor = std::max(cursor, b.end);
    }
    if (cursor < workEnd)
        add(cursor, workEnd);
    return free;
}

QList<Interval> freeStretches(const QList<brief::Event> &events, const QList<Interval> &ghosts, const QDateTime &now,
                              int workEnd, const QTimeZone &zone)
{
    const QDateTime dayEnd = wallHour(localDate(now, zone), workEnd, zone);
    if (dayEnd <= now)
        return {};
    QList<Interval> busy;
    for (const brief::Event &e : events)
        if (e.busy && !e.allDay)
            busy << Interval{e.start, std::max(e.start, e.end)};
    busy += ghosts;
    std::ranges::stable_sort(busy, [](const Interval &a, const Interval &b) { return a.start < b.start; });
    QList<Interval> gaps;
    QDateTime cursor = now;
    for (const Interval &b : std::as_const(busy)) {
        if (cursor >= dayEnd)
            break;
        if (b.end <= cursor)
            continue;
        if (cursor.secsTo(b.start) >= kStretchSeconds) {
            const Interval gap{cursor, std::min(b.start, dayEnd)};
            if (gap.seconds() >= kStretchSeconds)
                gaps << gap;
        }
        cursor = std::max(cursor, b.end);
    }
    if (cursor < dayEnd && cursor.secsTo(dayEnd) >= kStretchSeconds)
        gaps << Interval{cursor, dayEnd};
    return gaps;
}

QList<PlanItem> planItems(const brief::Brief &brief, const QDateTime &now)
{
    QList<PlanItem> reminders;
    for (const brief::Reminder &r : brief.reminders) {
        PlanItem item;
        item.id = r.id;
        item.title = r.title.trimmed().isEmpty() ? QStringLiteral("A reminder") : r.title.trimmed();
        item.source = PlanItem::Source::Reminder;
        item.due = r.due;
        // A date without a time (read as its midnight) is due through the whole of its day.
        if (r.due) {
            const QDateTime due = r.due->toTimeZone(now.timeZone());
            item.overdue = due.time() == QTime(0, 0) ? due.date() < now.date() : *r.due < now;
        }
        item.deep = isDeep(item.title);
        item.minutes = item.deep ? 60 : 30;
        reminders << item;
    }
    std::ranges::stable_sort(reminders, [](const PlanItem &a, const PlanItem &b) {
        if (a.overdue != b.overdue)
            return a.overdue;
        if (a.due.has_value() != b.due.has_value())
            return a.due.has_value();
        return a.due && b.due && *a.due < *b.due;
    });
    QList<PlanItem> items = reminders;
    for (const brief::Promise &p : brief.promises) {
        PlanItem item;
        item.id = QStringLiteral("p") + brief::promiseKey(p.text, p.to);
        item.title = brief::mainText(p);
        item.source = PlanItem::Source::Promise;
        item.due = p.due;
        item.overdue = p.due && *p.due < now;
        item.to = p.to;
        item.minutes = 15;
        if (std::ranges::none_of(items, [&](const PlanItem &i) { return i.id == item.id; }))
            items << item;
    }
    return items;
}

DayPlan makePlan(const brief::Brief &brief, const UserProfile &profile, const QDateTime &now, const QTimeZone &zone)
{
    DayPlan plan;
    QList<Interval> gaps = freeTime(brief.events, profile, now, zone);
    for (const Interval &g : gaps)
        plan.free += double(g.seconds());
    const QList<PlanItem> items = planItems(brief, now);
    if (items.isEmpty()) {
        plan.empty = QString::fromUtf8(kNothingDue);
        return plan;
    }
    for (const PlanItem &item : items) {
        const qint64 length = qint64(item.minutes) * 60;
        bool placed = false;
        for (Interval &g : gaps) {
            if (g.seconds() < length)
                continue;
            PlanBlock block{item, g.start, g.start.addSecs(length), whyOf(item, now, zone)};
            g.start = block.end.addSecs(kBreakSeconds);
            if (g.start > g.end)
                g.start = g.end;
            plan.blocks << block;
            placed = true;
            break;
        }
        if (!placed)
            plan.left << item;
    }
    if (plan.blocks.isEmpty())
        plan.empty = QString::fromUtf8(kNoFreeTime);
    return plan;
}

QString planLink(const QString &itemId)
{
    QString link = QStringLiteral("mivel://plan/");
    for (const char byte : itemId.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            link += QLatin1Char(char(c));
        else
            link += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return link;
}

QString planNotes(const PlanBlock &block)
{
    return block.why + QStringLiteral(".\nPlanned by Mivel.\n") + planLink(block.item.id);
}

bool isPlanned(const brief::Event &event)
{
    const QUrl url(event.url);
    return url.scheme() == QLatin1String("mivel") && url.host() == QLatin1String("plan");
}

QList<brief::Event> eventsToday(const QList<brief::Event> &events)
{
    QList<brief::Event> planned;
    for (const brief::Event &e : events)
        if (isPlanned(e))
            planned << e;
    return planned;
}

CalendarTarget CalendarTarget::fromSettings(const SettingsStore &settings)
{
    CalendarTarget target;
    target.allowed = calendarfolders::access(settings, false) == calendarfolders::Access::Granted;
    const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(settings)), target.zone);
    target.folder = calendar.defaultFolder(false);
    return target;
}

QString plannedTitle(qsizetype count)
{
    return QStringLiteral("Planned %1 thing%2 in today's calendar").arg(count).arg(count == 1 ? "" : "s");
}

std::expected<Added, QString> addToCalendar(const QList<PlanBlock> &blocks, UndoJournal &journal,
                                            const CalendarTarget &target, EventWriter write)
{
    if (!target.allowed)
        return std::unexpected(QString::fromUtf8(kNoCalendarAccess));
    if (!target.folder)
        return std::unexpected(QStringLiteral("There is no calendar Mivel can write to."));
    if (blocks.isEmpty())
        return std::unexpected(QStringLiteral("There is nothing to add."));
    if (!write)
        write = &VdirCalendar::addEvent;
    Added added;
    for (const PlanBlock &block : blocks) {
        NewEvent event;
        event.title = block.item.title;
        event.start = block.start;
        event.end = block.end;
        event.notes = planNotes(block);
        event.url = planLink(block.item.id);
        event.free = false;
        const auto uid = write(*target.folder, event, target.zone);
        if (uid) {
            added.events << *uid;
            continue;
        }
        // Take out what this call wrote, so the calendar is as it was.
        // What can't be taken out is journaled, so Undo still can.
        QStringList stuck;
        for (const QString &written : std::as_const(added.events)) {
            const QString path = QDir(*target.folder).filePath(written + QStringLiteral(".ics"));
            if (QFile::exists(path) && !QFile::remove(path))
                stuck << written;
        }
        QString message = QStringLiteral("Couldn't add “%1” to your calendar: %2").arg(block.item.title, uid.error());
        if (stuck.isEmpty())
            return std::unexpected(message);
        // What stayed is answered as added, with its Undo and what went wrong.
        Added left;
        left.events = stuck;
        left.undo = journal.recordEvents(plannedTitle(stuck.size()), stuck);
        left.problem = message
                       + QStringLiteral(" %1 planned event%2 stayed in the calendar; Undo takes %3 out.")
                             .arg(stuck.size())
                             .arg(stuck.size() == 1 ? "" : "s", stuck.size() == 1 ? "it" : "them");
        return left;
    }
    added.undo = journal.recordEvents(plannedTitle(blocks.size()), added.events);
    return added;
}

} // namespace mivel::day
