#pragma once

// When routines start. Time triggers (daily, every, once) are looked at on a coarse timer: a
// routine is due when its next run after its last run (or, never run, after it was made) has
// come. A daily time the clocks skip runs at the moment they change, a time shown twice runs at
// its first showing only; a run missed while the app wasn't running is made up once, late, at
// the first look after the start, never as a burst of every missed time. "When Mivel starts"
// routines run at the start; the context events (Wi-Fi, lock, wake, displays, headphones,
// power) start the routines waiting for them. A free-space routine starts when the disk's free
// space is below its mark (looked at every few minutes, at most one start a day); a
// before-meeting routine starts its lead before each meeting of the calendar, once a meeting.
// Disabled routines never start.
//
//   RoutineScheduler scheduler({routines, [&](const Routine &r, const QString &why) { runner.enqueue(r, why); }});
//   scheduler.start();
//
// The scheduler only decides; the runner runs and stamps the routine's last run. Main thread.

#include "platform/contextevents.h"
#include "platform/inotifywatcher.h"
#include "routines/routines.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class RoutineScheduler : public QObject
{
    Q_OBJECT
public:
    // Hands a routine to the runner, with what started it ("Weekdays at 7:05 AM").
    using Enqueue = std::function<void(const Routine &routine, const QString &reason)>;
    // The bytes the user may still write on their disk; none when they can't be read.
    using FreeSpace = std::function<QCoro::Task<std::optional<qint64>>()>;
    // A meeting of the user's calendars: what tells it apart from every other (its UID and
    // start) and how the run names it ("“Design review” at 10:00", outside text made safe).
    struct Meeting {
        QString key;
        QString text;
        QDateTime start;
    };
    // The meetings due at `now` with a lead of `leadMinutes` (starting at most that far ahead,
    // or less than a minute ago); none without a calendar.
    using Meetings = std::function<QCoro::Task<std::optional<QList<Meeting>>>(QDateTime now, int leadMinutes)>;
    struct Parts {
        Routines &routines;
        Enqueue enqueue;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
        ContextEvents *events = nullptr; // none: no event triggers
        FreeSpace freeSpace;              // none: free-space routines never start
        Meetings meetings;                // none: before-meeting routines never start
        // Watch the folders of the routines waiting for files (inotify) once started; off, the
        // files reach onFilesAdded only from whoever calls it.
        bool watchFiles = true;
    };

    explicit RoutineScheduler(Parts parts, QObject *parent = nullptr);

    // Once (later calls do nothing): the launch routines, a first look at the time triggers,
    // then one every kCheckSeconds, and the context events.
    void start();
    [[nodiscard]] bool started() const { return m_started; }

    // One look at the time triggers at `now`.
    void check(const QDateTime &now);
    // The routines this event starts.
    void onContextEvent(const ContextEvent &event);
    // Files that arrived (made, or moved in) at these paths: each routine waiting for files of
    // its kinds directly in their folder starts once for them, named with them. Hidden files and
    // downloads still under way (".part", ".crdownload", ...) don't count.
    void onFilesAdded(const QStringList &paths);
    // The folders watched for the file routines now.
    [[nodiscard]] QStringList watchedFolders() const { return m_watchedFolders; }

    // When a time routine runs next, as this scheduler sees it (none: not a time routine, or
    // disabled, or nothing ahead).
    [[nodiscard]] std::optional<QDateTime> nextRunOf(const Routine &routine, const QDateTime &now) const;

    static constexpr int kCheckSeconds = 20;
    // A run this far behind its time is a run made up after the app was away.
    static constexpr int kLateSeconds = 120;
    static constexpr auto kLateNote = " (late: Mivel wasn't running then)";
    // The disk is looked at this often while a free-space routine is on; such a routine starts
    // at most once in kDiskRestSeconds.
    static constexpr int kDiskLookSeconds = 300;
    static constexpr int kDiskRestSeconds = 86400;
    // Lead times beyond a day are read as a day.
    static constexpr int kLongestLeadMinutes = 1440;

private:
    [[nodiscard]] std::optional<QDateTime> since(const Routine &routine) const;
    void fire(const Routine &routine, const QString &reason, const QDateTime &now);
    void lookAtDisk(const QDateTime &now, const QList<Routine> &routines);
    void lookAtMeetings(const QDateTime &now, const QList<Routine> &routines);
    void watchFileFolders(const QList<Routine> &routines);
    QCoro::Task<void> readDisk(QDateTime now);
    QCoro::Task<void> readMeetings(QDateTime now, int leadMinutes);

    Parts m_parts;
    QTimer m_timer;
    bool m_started = false;
    // Routines handed to the runner in this run of the app, by id, and when.
    QHash<QUuid, QDateTime> m_fired;
    // Routines first seen without a last run or a creation date, and when.
    QHash<QUuid, QDateTime> m_seen;
    std::optional<QDateTime> m_diskLooked;
    bool m_readingDisk = false;
    bool m_readingMeetings = false;
    // The meetings each before-meeting routine has started for, by routine id.
    QHash<QUuid, QSet<QString>> m_meetingsDone;
    // The file routines' folders and their watch, made again when the folders change.
    QStringList m_watchedFolders;
    std::unique_ptr<InotifyWatcher> m_fileWatch;
};

} // namespace mivel
