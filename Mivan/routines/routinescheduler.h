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
// An app routine starts when its app opens: the first time a process of that app comes to the
// front, when the process started after the scheduler did (an app already open at the start, or
// switched back to, doesn't open it again). Disabled routines never start.
//
//   RoutineScheduler scheduler({routines, [&](const Routine &r, const QString &why) { runner.enqueue(r, why); }});
//   scheduler.start();
//
// The scheduler only decides; the runner runs and stamps the routine's last run. While `held`
// says so, what comes due waits for `release`. Main thread.

#include "platform/appactivationwatch.h"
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
    // The app in front: its desktop-file id (empty when it has none), its name, its process and
    // when that process started (none when that can't be read).
    struct FrontProcess {
        QString appId;
        QString name;
        qint32 pid = 0;
        std::optional<QDateTime> started;
    };
    // None when no app (or this one) is in front.
    using Front = std::function<QCoro::Task<std::optional<FrontProcess>>()>;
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
        // Says when another window comes to the front, and which app that is; either none: app
        // routines never start.
        AppActivationWatch *activations = nullptr;
        Front front = {};
        // While it says so (the first-run window is open), a routine that comes due is kept, once
        // however often it comes due, and handed to the runner by `release`; none: never held.
        std::function<bool()> held = {};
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
    // An app came to the front: the routines waiting for it start when this process of it hasn't
    // been in front before and started after the scheduler did.
    void onAppActivated(const FrontProcess &front);
    // Hands the routines kept while held to the runner, in the order they came due, each with
    // what started it first; one disabled or taken out since stays out.
    void release();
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
    // A process that started this long before the scheduler still counts as opened after it (the
    // clocks of the kernel and of Qt differ by a little).
    static constexpr int kStartSlackSeconds = 2;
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
    QCoro::Task<void> readFront();

    Parts m_parts;
    QTimer m_timer;
    bool m_started = false;
    // Routines handed to the runner in this run of the app (or kept for it while held), by id,
    // and when.
    QHash<QUuid, QDateTime> m_fired;
    // Routines that came due while held, with what started them, in that order.
    QList<std::pair<QUuid, QString>> m_held;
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
    // When start() ran, and the app processes already seen in front (pid and start).
    std::optional<QDateTime> m_startedAt;
    QSet<QString> m_frontSeen;
    bool m_readingFront = false;
    bool m_frontAgain = false;
};

// When process `pid` started, read from "<procRoot>/<pid>/stat" and "<procRoot>/stat" (the
// boot time); none when either can't be read.
[[nodiscard]] std::optional<QDateTime> processStarted(qint32 pid, const QString &procRoot = QStringLiteral("/proc"));
// Whether an app in front is the one an app trigger names: by desktop-file id (any letter case,
// ".desktop" or not), or by name when the trigger has no id.
[[nodiscard]] bool sameApp(const Trigger &trigger, const QString &appId, const QString &name);

} // namespace mivel
