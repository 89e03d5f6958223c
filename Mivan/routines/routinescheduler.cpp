#include "routines/routinescheduler.h"

#include "platform/procfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mivel {

namespace {

bool isTimeTrigger(Trigger::Kind kind)
{
    return kind == Trigger::Kind::Daily || kind == Trigger::Kind::Every || kind == Trigger::Kind::Once;
}

std::optional<Trigger::Kind> triggerFor(ContextEvent::Kind kind)
{
    switch (kind) {
    case ContextEvent::Kind::WifiJoined:
        return Trigger::Kind::WifiJoined;
    case ContextEvent::Kind::WifiLeft:
        return Trigger::Kind::WifiLeft;
    case ContextEvent::Kind::HeadphonesConnected:
        return Trigger::Kind::HeadphonesConnected;
    case ContextEvent::Kind::ScreenUnlocked:
        return Trigger::Kind::ScreenUnlocked;
    case ContextEvent::Kind::ScreenLocked:
        return Trigger::Kind::ScreenLocked;
    case ContextEvent::Kind::Wake:
        return Trigger::Kind::Wake;
    case ContextEvent::Kind::DisplayConnected:
        return Trigger::Kind::DisplayConnected;
    case ContextEvent::Kind::DisplayDisconnected:
        return Trigger::Kind::DisplayDisconnected;
    case ContextEvent::Kind::PowerConnected:
        return Trigger::Kind::PowerConnected;
    case ContextEvent::Kind::OnBattery:
        return Trigger::Kind::OnBattery;
    }
    return std::nullopt;
}

} // namespace

RoutineScheduler::RoutineScheduler(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    m_timer.setInterval(std::chrono::seconds(kCheckSeconds));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(m_parts.clock()); });
}

void RoutineScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    const QDateTime now = m_parts.clock();
    m_startedAt = now;
    for (const Routine &routine : m_parts.routines.routines())
        if (routine.enabled && routine.trigger.kind == Trigger::Kind::AtLaunch)
            fire(routine, whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}), now);
    check(now);
    m_timer.start();
    if (m_parts.events) {
        QPointer<RoutineScheduler> self(this);
        m_parts.events->addListener([self](const ContextEvent &event) {
            if (self)
                self->onContextEvent(event);
        });
        m_parts.events->start();
    }
    if (m_parts.activations && m_parts.front)
        connect(m_parts.activations, &AppActivationWatch::activated, this, [this] {
            // Only while an app routine is on is the app in front read at all.
            const QList<Routine> routines = m_parts.routines.routines();
            if (std::none_of(routines.cbegin(), routines.cend(), [](const Routine &r) {
                    return r.enabled && r.trigger.kind == Trigger::Kind::AppOpened;
                }))
                return;
            if (m_readingFront) {
                m_frontAgain = true;
                return;
            }
            m_readingFront = true;
            QCoro::connect(readFront(), this, [] {});
        });
}

QCoro::Task<void> RoutineScheduler::readFront()
{
    QPointer<RoutineScheduler> self(this);
    Front front = m_parts.front;
    for (;;) {
        QCoro::Task<std::optional<FrontProcess>> reading = front();
        const std::optional<FrontProcess> app = co_await std::move(reading);
        if (!self)
            co_return;
        if (app)
            onAppActivated(*app);
        if (!m_frontAgain)
            break;
        m_frontAgain = false;
    }
    m_readingFront = false;
}

void RoutineScheduler::onAppActivated(const FrontProcess &front)
{
    if (!m_startedAt || !front.started || front.pid <= 0)
        return;
    const QString key = QString::number(front.pid) + QLatin1Char('@') + QString::number(front.started->toSecsSinceEpoch());
    if (m_frontSeen.contains(key))
        return;
    if (m_frontSeen.size() >= 4096)
        m_frontSeen.clear();
    m_frontSeen.insert(key);
    // Open before the scheduler started: it was already open, not opened now.
    if (front.started->secsTo(*m_startedAt) > kStartSlackSeconds)
        return;
    const QDateTime now = m_parts.clock();
    for (const Routine &routine : m_parts.routines.routines())
        if (routine.enabled && routine.trigger.kind == Trigger::Kind::AppOpened
            && sameApp(routine.trigger, front.appId, front.name))
            fire(routine, whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}), now);
}

std::optional<QDateTime> RoutineScheduler::since(const Routine &routine) const
{
    std::optional<QDateTime> base = routine.lastRun;
    if (const auto fired = m_fired.constFind(routine.id); fired != m_fired.constEnd() && (!base || *base < *fired))
        base = *fired;
    if (!base && routine.created.isValid())
        base = routine.created;
    if (!base)
        if (const auto seen = m_seen.constFind(routine.id); seen != m_seen.constEnd())
            base = *seen;
    return base;
}

std::optional<QDateTime> RoutineScheduler::nextRunOf(const Routine &routine, const QDateTime &now) const
{
    if (!routine.enabled || !isTimeTrigger(routine.trigger.kind))
        return std::nullopt;
    const QDateTime base = since(routine).value_or(now);
    return nextRun(routine.trigger, base, m_parts.zone);
}

void RoutineScheduler::check(const QDateTime &now)
{
    const QList<Routine> routines = m_parts.routines.routines();
    if (m_started && m_parts.watchFiles)
        watchFileFolders(routines);
    lookAtDisk(now, routines);
    lookAtMeetings(now, routines);
    for (const Routine &routine : routines) {
        if (!routine.enabled || !isTimeTrigger(routine.trigger.kind))
            continue;
        if (!since(routine)) {
            // Never run and no date it was made: it counts from the first time it is seen.
            m_seen.insert(routine.id, now);
            continue;
        }
        const std::optional<QDateTime> next = nextRunOf(routine, now);
        if (!next || *next > now)
            continue;
        QString reason = whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale});
        if (next->secsTo(now) > kLateSeconds)
            reason += QLatin1String(kLateNote);
        fire(routine, reason, now);
    }
}

void RoutineScheduler::onContextEvent(const ContextEvent &event)
{
    const std::optional<Trigger::Kind> kind = triggerFor(event.kind);
    if (!kind)
        return;
    const QDateTime now = m_parts.clock();
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || routine.trigger.kind != *kind)
            continue;
        const bool wifi = *kind == Trigger::Kind::WifiJoined || *kind == Trigger::Kind::WifiLeft;
        if (wifi && !routine.trigger.ssid.isEmpty() && routine.trigger.ssid != event.name)
            continue;
        fire(routine, whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}), now);
    }
}

void RoutineScheduler::lookAtDisk(const QDateTime &now, const QList<Routine> &routines)
{
    if (!m_parts.freeSpace || m_readingDisk)
        return;
    if (std::none_of(routines.cbegin(), routines.cend(),
                     [](const Routine &r) { return r.enabled && r.trigger.kind == Trigger::Kind::DiskBelow; }))
        return;
    if (m_diskLooked && m_diskLooked->secsTo(now) < kDiskLookSeconds && m_diskLooked->secsTo(now) >= 0)
        return;
    m_diskLooked = now;
    m_readingDisk = true;
    QCoro::connect(readDisk(now), this, [] {});
}

QCoro::Task<void> RoutineScheduler::readDisk(QDateTime now)
{
    QPointer<RoutineScheduler> self(this);
    FreeSpace freeSpace = m_parts.freeSpace;
    QCoro::Task<std::optional<qint64>> reading = freeSpace();
    const std::optional<qint64> free = co_await std::move(reading);
    if (!self)
        co_return;
    m_readingDisk = false;
    if (!free || *free < 0)
        co_return;
    const double gb = double(*free) / 1e9;
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || routine.trigger.kind != Trigger::Kind::DiskBelow)
            continue;
        // A mark that is no number (or none) never starts it.
        if (!std::isfinite(routine.trigger.gb) || !(gb < routine.trigger.gb))
            continue;
        std::optional<QDateTime> last = routine.lastRun;
        if (const auto fired = m_fired.constFind(routine.id); fired != m_fired.constEnd() && (!last || *last < *fired))
            last = *fired;
        if (last && last->secsTo(now) < kDiskRestSeconds && last->secsTo(now) >= 0)
            continue;
        fire(routine, QStringLiteral("Only %1 GB free").arg(std::llround(gb)), now);
    }
}

void RoutineScheduler::lookAtMeetings(const QDateTime &now, const QList<Routine> &routines)
{
    if (!m_parts.meetings || m_readingMeetings)
        return;
    int lead = -1;
    for (const Routine &routine : routines)
        if (routine.enabled && routine.trigger.kind == Trigger::Kind::BeforeMeeting)
            lead = std::max(lead, int(std::clamp<qint64>(routine.trigger.minutes, 0, kLongestLeadMinutes)));
    if (lead < 0)
        return;
    m_readingMeetings = true;
    QCoro::connect(readMeetings(now, lead), this, [] {});
}

QCoro::Task<void> RoutineScheduler::readMeetings(QDateTime now, int leadMinutes)
{
    QPointer<RoutineScheduler> self(this);
    Meetings meetings = m_parts.meetings;
    QCoro::Task<std::optional<QList<Meeting>>> reading = meetings(now, leadMinutes);
    const std::optional<QList<Meeting>> due = co_await std::move(reading);
    if (!self)
        co_return;
    m_readingMeetings = false;
    if (!due)
        co_return;
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || routine.trigger.kind != Trigger::Kind::BeforeMeeting)
            continue;
        QSet<QString> &done = m_meetingsDone[routine.id];
        QStringList names;
        for (const Meeting &meeting : *due) {
            // Each routine's own lead: a routine with a shorter one waits for its time.
            if (now.secsTo(meeting.start) > qint64(std::clamp<qint64>(routine.trigger.minutes, 0, kLongestLeadMinutes)) * 60)
                continue;
            if (done.contains(meeting.key))
                continue;
            done.insert(meeting.key);
            names << meeting.text;
        }
        if (!names.isEmpty())
            fire(routine, names.join(QStringLiteral("; ")), now);
    }
}

void RoutineScheduler::onFilesAdded(const QStringList &paths)
{
    static const QStringList kUnderWay{QStringLiteral("part"), QStringLiteral("crdownload"), QStringLiteral("download"),
                                       QStringLiteral("partial"), QStringLiteral("tmp"), QStringLiteral("opdownload")};
    const QDateTime now = m_parts.clock();
    for (const Routine &routine : m_parts.routines.routines()) {
        if (!routine.enabled || routine.trigger.kind != Trigger::Kind::FileAdded || routine.trigger.folder.isEmpty())
            continue;
        const QString folder = QDir::cleanPath(routine.trigger.folder);
        QStringList names;
        for (const QString &path : paths) {
            const QFileInfo file(path);
            if (QDir::cleanPath(file.absolutePath()) != folder)
                continue;
            const QString name = file.fileName();
            const QString suffix = file.suffix().toLower();
            if (name.startsWith(QLatin1Char('.')) || kUnderWay.contains(suffix))
                continue;
            if (!routine.trigger.extensions.isEmpty()
                && std::none_of(routine.trigger.extensions.begin(), routine.trigger.extensions.end(),
                                [&](const QString &e) { return e.compare(suffix, Qt::CaseInsensitive) == 0; }))
                continue;
            if (!names.contains(name))
                names << name;
        }
        if (names.isEmpty())
            continue;
        QString reason = whenText(routine.trigger, now, Calendar{m_parts.zone, m_parts.locale}) + QStringLiteral(": ")
                         + names.mid(0, 5).join(QStringLiteral(", "));
        if (names.size() > 5)
            reason += QStringLiteral(" and %1 more").arg(names.size() - 5);
        fire(routine, reason, now);
    }
}

void RoutineScheduler::watchFileFolders(const QList<Routine> &routines)
{
    QStringList folders;
    for (const Routine &routine : routines)
        if (routine.enabled && routine.trigger.kind == Trigger::Kind::FileAdded && !routine.trigger.folder.isEmpty()) {
            const QString folder = QDir::cleanPath(routine.trigger.folder);
            if (!folders.contains(folder))
                folders << folder;
        }
    std::sort(folders.begin(), folders.end());
    if (folders == m_watchedFolders)
        return;
    m_watchedFolders = folders;
    m_fileWatch.reset();
    if (folders.isEmpty())
        return;
    // Only what lands directly in a folder counts: the folders below are left unwatched.
    const QStringList roots = folders;
    m_fileWatch = std::make_unique<InotifyWatcher>(
        folders, [roots](const QString &folder) { return !roots.contains(QDir::cleanPath(folder)); },
        std::chrono::milliseconds(1500));
    connect(m_fileWatch.get(), &InotifyWatcher::changed, this, [this](const QList<FileChange> &batch) {
        QStringList arrived;
        for (const FileChange &change : batch)
            if (change.flags & (FileChange::Created | FileChange::Renamed))
                arrived << change.path;
        if (!arrived.isEmpty())
            onFilesAdded(arrived);
    });
    m_fileWatch->start();
}

void RoutineScheduler::fire(const Routine &routine, const QString &reason, const QDateTime &now)
{
    m_fired.insert(routine.id, now);
    if (m_parts.held && m_parts.held()) {
        if (std::none_of(m_held.cbegin(), m_held.cend(), [&](const auto &kept) { return kept.first == routine.id; }))
            m_held.append({routine.id, reason});
        return;
    }
    if (m_parts.enqueue)
        m_parts.enqueue(routine, reason);
}

void RoutineScheduler::release()
{
    const QList<std::pair<QUuid, QString>> held = std::exchange(m_held, {});
    const QList<Routine> routines = m_parts.routines.routines();
    for (const auto &[id, reason] : held) {
        const auto found = std::find_if(routines.cbegin(), routines.cend(), [&id](const Routine &r) { return r.id == id; });
        if (found != routines.cend() && found->enabled && m_parts.enqueue)
            m_parts.enqueue(*found, reason);
    }
}

std::optional<QDateTime> processStarted(qint32 pid, const QString &procRoot)
{
    if (pid <= 0)
        return std::nullopt;
    QFile statFile(procRoot + QStringLiteral("/%1/stat").arg(pid));
    QFile kernelFile(procRoot + QStringLiteral("/stat"));
    if (!statFile.open(QIODevice::ReadOnly) || !kernelFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<ProcStat> stat = parseProcStat(statFile.read(4096));
    const KernelStat kernel = parseKernelStat(kernelFile.read(1 << 20));
    const long hz = sysconf(_SC_CLK_TCK);
    if (!stat || kernel.bootTime <= 0 || hz <= 0)
        return std::nullopt;
    const qint64 ms = kernel.bootTime * 1000 + qint64(stat->startTime * 1000 / std::uint64_t(hz));
    return QDateTime::fromMSecsSinceEpoch(ms);
}

bool sameApp(const Trigger &trigger, const QString &appId, const QString &name)
{
    const auto bare = [](QString id) {
        id = id.trimmed();
        if (id.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
            id.chop(8);
        return id;
    };
    const QString wanted = bare(trigger.bundleID);
    if (!wanted.isEmpty())
        return wanted.compare(bare(appId), Qt::CaseInsensitive) == 0;
    return !trigger.name.trimmed().isEmpty() && trigger.name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace mivel
