#include "day/energyapply.h"

#include "app/calendarfolders.h"
#include "app/undocalendar.h"
#include "app/undojournal.h"
#include "app/undoservices.h"
#include "app/vdircalendar.h"

#include <QHash>

#include <cstdlib>

namespace mivel::day {

EnergyCalendar EnergyCalendar::fromSettings(const SettingsStore &settings)
{
    EnergyCalendar calendar;
    calendar.allowed = calendarfolders::access(settings, false) == calendarfolders::Access::Granted;
    const QStringList folders = calendarfolders::collections(calendarfolders::configured(settings));
    const QTimeZone zone = calendar.zone;
    calendar.folder = VdirCalendar(folders, zone).defaultFolder(false);
    calendar.read = [folders, zone](const QDateTime &from, const QDateTime &to) {
        const VdirCalendar vdir(folders, zone);
        QHash<QString, bool> writable;
        for (const CalendarCollection &c : vdir.collections())
            writable.insert(c.folder, c.writable);
        QList<std::pair<CalendarEvent, bool>> read;
        for (const CalendarEvent &e : vdir.events(from, to))
            read.append({e, writable.value(e.calendarFolder, false)});
        return read;
    };
    calendar.store = std::make_shared<VdirEventStore>(folders);
    return calendar;
}

QList<EnergyDay::CalendarFacts> EnergyCalendar::facts(const QDate &day) const
{
    QList<EnergyDay::CalendarFacts> facts;
    if (!allowed || !read)
        return facts;
    for (const auto &[event, writable] : read(dayStart(day, zone), dayStart(day.addDays(1), zone)))
        facts.append({event.uid, event.start, !event.attendees.isEmpty(), writable, event.allDay});
    return facts;
}

QString energySummary(qsizetype moved, bool added)
{
    if (moved == 0)
        return added ? QStringLiteral("Added focus time to your calendar") : QString::fromUtf8(kNothingMoved);
    QString said = QStringLiteral("Moved %1 focus block%2 to a better time").arg(moved).arg(moved == 1 ? "" : "s");
    if (added)
        said += QStringLiteral(", and added one");
    return said;
}

namespace {

QString blocksText(qsizetype count)
{
    return QStringLiteral("%1 focus block%2").arg(count).arg(count == 1 ? "" : "s");
}

QString errorText(const CalendarError &error)
{
    if (error.kind == CalendarError::Kind::Missing)
        return QStringLiteral("it is no longer in your calendar");
    return error.description.isEmpty() ? QStringLiteral("the calendar couldn't be saved") : error.description;
}

} // namespace

std::expected<EnergyApplied, QString> applyEnergy(const EnergyDay::Plan &plan, UndoJournal &journal,
                                                  const EnergyCalendar &calendar, const QDateTime &now)
{
    if (!calendar.allowed)
        return std::unexpected(QString::fromUtf8(kNoCalendarAccess));
    if (!calendar.store || !calendar.read)
        return std::unexpected(QStringLiteral("There is no calendar Mivel can write to."));
    if (plan.newFocus && !calendar.folder)
        return std::unexpected(QStringLiteral("There is no calendar Mivel can write to."));

    const QDateTime named = !plan.moves.isEmpty() ? plan.moves.first().from : plan.newFocus ? plan.newFocus->start : now;
    const QDate day = localDate(named, calendar.zone);
    const QList<std::pair<CalendarEvent, bool>> today =
        plan.moves.isEmpty() ? QList<std::pair<CalendarEvent, bool>>{}
                             : calendar.read(dayStart(day, calendar.zone), dayStart(day.addDays(1), calendar.zone));

    // What this call changed, so a failure can put it back: the occurrences' earlier times,
    // each found by its start now.
    QList<UndoJournal::EventTime> moved;
    std::optional<QString> created;
    // What stays moved is journaled and answered as a change, so its Undo is offered.
    auto putBack = [&](const QString &why) -> std::expected<EnergyApplied, QString> {
        QList<UndoJournal::EventTime> stuck;
        for (const UndoJournal::EventTime &t : std::as_const(moved))
            if (!calendar.store->moveOccurrence(t.id, *t.occurrence, t.start, t.end))
                stuck << t;
        if (stuck.isEmpty())
            return std::unexpected(why + QStringLiteral(" Nothing in your calendar was changed."));
        const QUuid undo =
            journal.recordCalendar(QStringLiteral("Moved %1 to a better time").arg(blocksText(stuck.size())), std::nullopt, stuck);
        return EnergyApplied{undo, why
                                       + QStringLiteral(" %1 stayed at the new time; Undo puts %2 back.")
                                             .arg(blocksText(stuck.size()), stuck.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))};
    };

    for (const EnergyDay::Move &move : plan.moves) {
        const QString uid = move.uid;
        const auto found = std::ranges::find_if(today, [&](const std::pair<CalendarEvent, bool> &e) {
            return !uid.isEmpty() && e.first.uid == uid && !e.first.allDay && std::abs(e.first.start.secsTo(move.from)) < 60;
        });
        // Gone, moved on its own, someone else's meeting now, or in a calendar Mivel can't write.
        if (found == today.end() || !found->first.attendees.isEmpty() || !found->second)
            continue;
        const QDateTime to = move.to;
        const QDateTime end = to.addSecs(qint64(move.length));
        const auto done = calendar.store->moveOccurrence(uid, found->first.start, to, end);
        if (!done) {
            const QString title = move.title.isEmpty() ? QStringLiteral("the focus block") : QStringLiteral("“%1”").arg(move.title);
            return putBack(QStringLiteral("Couldn't move %1: %2.").arg(title, errorText(done.error())));
        }
        moved << UndoJournal::EventTime{uid, found->first.start, found->first.end, to};
    }

    if (plan.newFocus) {
        NewEvent event;
        event.title = QString::fromUtf8(kFocusTitle);
        event.start = plan.newFocus->start;
        event.end = plan.newFocus->end;
        event.notes = QString::fromUtf8(kFocusNotes);
        event.free = false;
        const EventWriter write = calendar.write ? calendar.write : EventWriter(&VdirCalendar::addEvent);
        const auto uid = write(*calendar.folder, event, calendar.zone);
        if (!uid)
            return putBack(QStringLiteral("Couldn't add focus time to your calendar: %1.").arg(uid.error()));
        created = *uid;
    }

    if (moved.isEmpty() && !created)
        return EnergyApplied{std::nullopt, QString::fromUtf8(kNothingMoved)};
    const QString said = energySummary(moved.size(), created.has_value());
    const QUuid undo = journal.recordCalendar(said, created ? std::optional<QStringList>(QStringList{*created}) : std::nullopt, moved);
    return EnergyApplied{undo, said};
}

} // namespace mivel::day
