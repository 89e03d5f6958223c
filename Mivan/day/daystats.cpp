#include "day/daystats.h"

#include "proactive/distractions.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace mivel::day {
namespace {

QList<StatItem> ranked(const QHash<QString, StatItem> &byName)
{
    QList<StatItem> items = byName.values();
    std::ranges::sort(items, [](const StatItem &a, const StatItem &b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.name < b.name;
    });
    return items;
}

void addHours(std::array<double, 24> &hours, QDateTime from, const QDateTime &to, const QTimeZone &zone)
{
    while (from < to) {
        const QDateTime local = from.toTimeZone(zone);
        // The next wall-clock hour boundary (the clock change itself on a changing hour).
        QDateTime next = QDateTime::fromSecsSinceEpoch((from.toSecsSinceEpoch() / 3600 + 1) * 3600, zone);
        if (const int offset = local.offsetFromUtc(); offset % 3600 != 0) {
            const qint64 shifted = from.toSecsSinceEpoch() + offset;
            next = QDateTime::fromSecsSinceEpoch((shifted / 3600 + 1) * 3600 - offset, zone);
        }
        const QDateTime stop = std::min(next, to);
        hours[size_t(local.time().hour())] += double(from.secsTo(stop));
        from = stop;
    }
}

} // namespace

DayStats computeStats(QList<MemorySession> sessions, const QDateTime &from, const QDateTime &to,
                      const QStringList &distractions, const QTimeZone &zone)
{
    DayStats stats;
    QList<MemorySession> cut;
    for (MemorySession s : sessions) {
        s.start = std::max(s.start, from);
        s.end = std::min(s.end, to);
        if (s.end > s.start)
            cut << s;
    }
    std::ranges::stable_sort(cut, [](const MemorySession &a, const MemorySession &b) { return a.start < b.start; });

    QHash<QString, StatItem> apps;
    QHash<QString, StatItem> projects;
    QHash<QString, StatItem> lost;
    QDateTime covered = from; // active time so far ends here (overlaps count once)
    QString lastApp;
    std::optional<QDateTime> runStart;
    QDateTime runEnd;
    auto closeRun = [&] {
        if (runStart) {
            const double length = double(runStart->secsTo(runEnd));
            if (length >= double(kFocusSeconds)) {
                stats.focus += length;
                stats.longestFocus = std::max(stats.longestFocus, length);
            }
        }
        runStart.reset();
    };
    for (const MemorySession &s : std::as_const(cut)) {
        const QDateTime start = std::max(s.start, covered);
        if (s.end > start) {
            const double seconds = double(start.secsTo(s.end));
            stats.active += seconds;
            addHours(stats.hours, start, s.end, zone);
            covered = s.end;
            const QString appName = s.app.isEmpty() ? s.desktopId : s.app;
            StatItem &app = apps[appName];
            app.name = appName;
            app.seconds += seconds;
            if (!s.desktopId.isEmpty())
                app.bundleID = s.desktopId;
            if (s.document && !s.document->isEmpty()) {
                const QString project = QFileInfo(*s.document).dir().dirName();
                if (!project.isEmpty()) {
                    StatItem &p = projects[project];
                    p.name = project;
                    p.seconds += seconds;
                }
            }
            const bool distracting = isDistraction(s.desktopId, s.url, distractions);
            if (distracting) {
                stats.distracted += seconds;
                const QString name = s.url ? writtenHost(*s.url).value_or(appName) : appName;
                StatItem &d = lost[name.toLower()];
                d.name = name.toLower();
                d.seconds += seconds;
                closeRun();
            } else {
                if (runStart && runEnd.secsTo(start) > kFocusGapSeconds)
                    closeRun();
                if (!runStart)
                    runStart = start;
                runEnd = s.end;
            }
        }
        const QString id = s.desktopId.isEmpty() ? s.app : s.desktopId;
        if (!lastApp.isEmpty() && id != lastApp)
            ++stats.switches;
        lastApp = id;
    }
    closeRun();
    stats.apps = ranked(apps);
    stats.projects = ranked(projects);
    stats.distractions = ranked(lost);
    return stats;
}

QList<WorkDay> lastDays(int count, const QDateTime &end, const SessionReader &read, const QStringList &distractions,
                        const QTimeZone &zone)
{
    QList<WorkDay> days;
    const QDate last = localDate(end, zone);
    for (int i = 0; i < count; ++i) {
        const QDate date = last.addDays(i - count + 1);
        const QDateTime from = dayStart(date, zone);
        const QDateTime to = i == count - 1 ? end : dayStart(date.addDays(1), zone);
        WorkDay day{from, std::nullopt};
        if (read && to > from) {
            if (const auto sessions = read(from, to)) {
                DayStats stats = computeStats(*sessions, from, to, distractions, zone);
                if (stats.active > 60)
                    day.stats = std::move(stats);
            }
        }
        days << day;
    }
    return days;
}

} // namespace mivel::day
