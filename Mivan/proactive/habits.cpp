#include "proactive/habits.h"

#include "app/skeletondate.h"
#include "app/wallclock.h"
#include "proactive/distractions.h"
#include "proactive/proactivesettings.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdlib>

namespace mivel {
namespace {

constexpr qint64 kShortestUseSeconds = 30;
constexpr int kMinimumDays = 4;
constexpr int kCloseMinutes = 45;
constexpr double kShareOfOwnDays = 0.6;
constexpr double kShareOfActiveDays = 0.5;
constexpr int kLeadMinutes = 5;
constexpr int kQuarter = 15;

bool weekend(const QDate &date)
{
    return date.dayOfWeek() >= Qt::Saturday;
}

QString groupKey(const HabitUse &use)
{
    if (use.document)
        return *use.document;
    if (use.url) {
        if (const std::optional<QString> host = writtenHost(*use.url))
            return use.appId + QLatin1Char('|') + *host;
    }
    return use.appId;
}

Habit habitFrom(const QString &key, const HabitUse &last)
{
    Habit habit;
    habit.key = key;
    habit.app = last.app;
    habit.appId = last.appId;
    std::optional<QString> host;
    if (last.url)
        host = writtenHost(*last.url);
    if (last.document)
        habit.what = QFileInfo(*last.document).fileName();
    else if (host)
        habit.what = *host;
    else
        habit.what = last.app;
    if (last.document)
        habit.target = last.document;
    else if (last.url)
        habit.target = last.url;
    return habit;
}

} // namespace

QList<Habit> detectHabits(const QList<HabitUse> &uses, const QTimeZone &zone)
{
    struct Group {
        QHash<QDate, QDateTime> firstUse; // day → earliest start that day
        const HabitUse *last = nullptr;
    };
    QSet<QDate> activeDays;
    QHash<QString, Group> groups;
    QStringList order; // groups in the order first met, so equal counts keep a stable order
    for (const HabitUse &use : uses) {
        if (!use.start.isValid() || !use.end.isValid() || use.start.secsTo(use.end) < kShortestUseSeconds)
            continue;
        const QDateTime local = use.start.toTimeZone(zone);
        const QDate day = local.date();
        activeDays.insert(day);
        const QString key = groupKey(use);
        auto found = groups.find(key);
        if (found == groups.end()) {
            found = groups.insert(key, Group{});
            order << key;
        }
        Group &group = *found;
        auto first = group.firstUse.find(day);
        if (first == group.firstUse.end())
            group.firstUse.insert(day, local);
        else if (local < *first)
            *first = local;
        // The most recent use: the last one read (uses come by start).
        group.last = &use;
    }

    int activeWeekdays = 0;
    for (const QDate &day : std::as_const(activeDays))
        if (!weekend(day))
            ++activeWeekdays;

    QList<Habit> habits;
    for (const QString &key : std::as_const(order)) {
        const Group &group = groups[key];
        const int useDays = int(group.firstUse.size());
        if (useDays < kMinimumDays)
            continue;
        QList<int> minutes;
        minutes.reserve(useDays);
        bool weekdaysOnly = true;
        for (auto it = group.firstUse.cbegin(); it != group.firstUse.cend(); ++it) {
            minutes.append(it->time().hour() * 60 + it->time().minute());
            if (weekend(it.key()))
                weekdaysOnly = false;
        }
        std::sort(minutes.begin(), minutes.end());
        const int median = minutes[minutes.size() / 2];
        int close = 0;
        for (int m : std::as_const(minutes))
            if (std::abs(m - median) <= kCloseMinutes)
                ++close;
        int base = weekdaysOnly ? activeWeekdays : int(activeDays.size());
        if (base == 0)
            base = 1;
        if (close < kMinimumDays || double(close) / useDays < kShareOfOwnDays
            || double(close) / base < kShareOfActiveDays)
            continue;
        Habit habit = habitFrom(key, *group.last);
        const int suggested = std::max(0, ((median - kLeadMinutes) / kQuarter) * kQuarter);
        habit.hour = suggested / 60;
        habit.minute = suggested % 60;
        habit.days = close;
        habit.weekdaysOnly = weekdaysOnly;
        habits.append(habit);
    }
    std::stable_sort(habits.begin(), habits.end(), [](const Habit &a, const Habit &b) { return a.days > b.days; });
    return habits;
}

QString habitTimeText(const Habit &habit, const QDateTime &now, const QTimeZone &zone, const QLocale &locale,
                      HourCycle hours)
{
    const QTime time(habit.hour, habit.minute);
    if (!time.isValid())
        return QString();
    const std::optional<QDateTime> when = wallClockTime(now.toTimeZone(zone).date(), time, zone);
    if (!when)
        return QString();
    return clockText(when->toTimeZone(zone).time(), locale, hours);
}

Habits::Habits(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
}

QCoro::Task<QList<Habit>> Habits::spotted()
{
    if (!m_parts.settings.habitSuggestions() || !m_parts.readUses)
        co_return QList<Habit>();
    const QDateTime now = m_parts.clock();
    QList<Habit> found;
    if (m_cache && m_cache->at.secsTo(now) < kCacheSeconds && m_cache->at <= now) {
        found = m_cache->habits;
    } else {
        QCoro::Task<std::optional<QList<HabitUse>>> reading = m_parts.readUses(now.addSecs(-kWindowSeconds), now);
        const std::optional<QList<HabitUse>> uses = co_await std::move(reading);
        if (!uses)
            co_return QList<Habit>();
        const QTimeZone zone = m_parts.zone;
        QFuture<QList<Habit>> detecting = QtConcurrent::run([uses = *uses, zone] { return detectHabits(uses, zone); });
        found = co_await detecting;
        m_cache = Cached{now, found};
    }
    // Filtered on every call, so a routine made a moment ago hides its habit at once.
    const QString covered = m_parts.instructions ? m_parts.instructions().join(QLatin1Char(' ')) : QString();
    QList<Habit> offered;
    for (const Habit &habit : std::as_const(found))
        if (!covered.contains(habit.what, Qt::CaseSensitive))
            offered.append(habit);
    co_return offered;
}

} // namespace mivel
