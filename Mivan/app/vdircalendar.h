#pragma once

// Calendars kept as vdir folders: one folder per calendar holding one ".ics" file per event,
// the layout khal and vdirsyncer share, with the calendar's name and colour in the folder's
// "displayname" and "color" files. Read with libical; repeating events are expanded (RRULE,
// RDATE, EXDATE, moved occurrences) and zones resolved through the file's VTIMEZONE or the
// zone database. Tasks (VTODO) are read from the same folders, as todoman keeps them, and new
// events and tasks are written there, one file each, so khal and todoman see them.

#include "app/eventsource.h"

#include <QTimeZone>

#include <expected>
#include <optional>

namespace mivel {

// One task (VTODO) of a task list.
struct CalendarTask {
    QString uid;
    QString title; // empty when it has none
    QString notes;
    std::optional<QDateTime> due;
    bool completed = false; // STATUS:COMPLETED or CANCELLED, or a COMPLETED time
    QString calendarTitle;
    QString calendarFolder;
    QList<QDateTime> alarms;
    bool operator==(const CalendarTask &) const = default;
};

// A new event as the calendar tools make one.
struct NewEvent {
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QString location; // empty: none
    QString notes;    // empty: none
    std::optional<qint64> alarmSecondsBefore;
    QString url;       // URL; empty: none
    bool free = false; // TRANSP:TRANSPARENT; otherwise the time is busy
};

// A new task as the reminder tools make one; with a due time it alarms at that time.
struct NewTask {
    QString title;
    QString notes; // empty: none
    std::optional<QDateTime> due;
    // Given: DUE is written as the wall-clock time in this zone with its TZID (and the zone's
    // VTIMEZONE), so the task stays at 09:00 local for apps that show it; the alarm stays an
    // absolute time. None: DUE in UTC.
    std::optional<QTimeZone> dueZone;
};

// A calendar folder as the tools offer it.
struct CalendarCollection {
    QString folder;
    QString title; // "displayname", else the folder's name
    std::optional<QString> colour;
    bool writable = false;
    bool operator==(const CalendarCollection &) const = default;
};

class VdirCalendar final : public EventSource
{
public:
    // Files larger than this are not single events.
    static constexpr qint64 kLargestFile = 4 * 1024 * 1024;
    // Occurrences of repeating events looked at per file, all its events together, before giving
    // up on the rest: a hostile file can't make a read take longer than one such event.
    static constexpr int kMostOccurrences = 20000;
    // Alarm times given to the occurrences of one file, all together; occurrences past it come
    // without their alarms.
    static constexpr qsizetype kMostAlarmTimes = 20000;
    // Single events are kept described between reads while their file stays the same; files
    // with repeating events are kept parsed. Keyed by path, modification time and size.

    // `collections`: the calendar folders; `zone` places floating times and all-day events.
    explicit VdirCalendar(QStringList collections, QTimeZone zone = QTimeZone::systemTimeZone());
    // Every sub-folder of `root` is one calendar (the layout vdirsyncer keeps).
    [[nodiscard]] static VdirCalendar underRoot(const QString &root, QTimeZone zone = QTimeZone::systemTimeZone());

    // Full when at least one calendar folder exists.
    [[nodiscard]] Access access() const override;
    [[nodiscard]] QList<CalendarEvent> events(const QDateTime &from, const QDateTime &to) const override;

    // The events of one calendar file's text overlapping [from, to].
    [[nodiscard]] static QList<CalendarEvent> parse(const QByteArray &data, const QDateTime &from, const QDateTime &to,
                                                    const QTimeZone &zone);

    // The calendar folders, in the order given.
    [[nodiscard]] QList<CalendarCollection> collections() const;
    // The first writable folder holding an event (tasks: a task), else the first writable one.
    [[nodiscard]] std::optional<QString> defaultFolder(bool tasks) const;

    // Every task of every folder, finished ones included, in folder and file-name order.
    [[nodiscard]] QList<CalendarTask> tasks() const;
    // The tasks of one calendar file's text.
    [[nodiscard]] static QList<CalendarTask> parseTasks(const QByteArray &data, const QTimeZone &zone);

    // Writes the item as a new file "<uid>.ics" in `folder` (never over an existing file) and
    // answers its UID; the error says why it couldn't.
    [[nodiscard]] static std::expected<QString, QString> addEvent(const QString &folder, const NewEvent &event,
                                                                  const QTimeZone &zone);
    [[nodiscard]] static std::expected<QString, QString> addTask(const QString &folder, const NewTask &task);
    // Marks the open task with `uid` done at `at`; the error says why it couldn't (gone, unwritable).
    [[nodiscard]] std::expected<void, QString> completeTask(const QString &uid, const QDateTime &at) const;

private:
    QStringList m_collections;
    QTimeZone m_zone;
};

} // namespace mivel
