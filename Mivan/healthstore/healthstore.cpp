#include "healthstore/healthstore.h"

#include "app/log.h"
#include "app/settingsstore.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace mivel::health {

Merged &Merged::operator+=(const Merged &other)
{
    added += other.added;
    replaced += other.replaced;
    removed += other.removed;
    refused += other.refused;
    return *this;
}

namespace {

// The key of a stored daily value: its source with its kind and day.
struct MetricSlot {
    QString source;
    qint64 dayKind; // day in ms × 64 + kind
    bool operator==(const MetricSlot &) const = default;
};

size_t qHash(const MetricSlot &slot, size_t seed = 0)
{
    return qHashMulti(seed, slot.source, slot.dayKind);
}

qint64 dayKind(const QDateTime &day, MetricKind kind)
{
    return day.toMSecsSinceEpoch() * 64 + qint64(kind);
}

template<class T>
void stableSortBy(QList<T> &list, QDateTime T::*member)
{
    std::stable_sort(list.begin(), list.end(), [member](const T &a, const T &b) { return a.*member < b.*member; });
}

// Adds `values` (days already at their start) to `metrics`, one per kind, source and day.
Merged mergeMetrics(QList<DailyMetric> &metrics, const QList<DailyMetric> &values)
{
    Merged merged;
    if (values.isEmpty())
        return merged;
    // Only the stored values within the batch's days can match: index those.
    qint64 first = values.first().day.toMSecsSinceEpoch();
    qint64 last = first;
    for (const DailyMetric &v : values) {
        first = std::min(first, v.day.toMSecsSinceEpoch());
        last = std::max(last, v.day.toMSecsSinceEpoch());
    }
    QHash<MetricSlot, qsizetype> at;
    for (qsizetype i = 0; i < metrics.size(); ++i) {
        const qint64 ms = metrics[i].day.toMSecsSinceEpoch();
        if (ms < first || ms > last)
            continue;
        const MetricSlot slot{metrics[i].source, dayKind(metrics[i].day, metrics[i].kind)};
        if (!at.contains(slot))
            at.insert(slot, i);
    }
    for (const DailyMetric &v : values) {
        const MetricSlot slot{v.source, dayKind(v.day, v.kind)};
        const auto found = at.constFind(slot);
        if (found != at.cend()) {
            DailyMetric &stored = metrics[*found];
            if (stored.value != v.value) {
                stored.value = v.value;
                ++merged.replaced;
            }
            continue;
        }
        at.insert(slot, metrics.size());
        metrics.push_back(v);
        metrics.back().source = sharedSourceName(v.source);
        ++merged.added;
    }
    return merged;
}

} // namespace

// ---- HealthEdit ----

Merged HealthEdit::addMetrics(const QList<DailyMetric> &values)
{
    Merged merged;
    QList<DailyMetric> kept;
    kept.reserve(values.size());
    for (DailyMetric v : values) {
        if (!isFinite(v)) {
            ++merged.refused;
            continue;
        }
        v.day = startOfDay(v.day, m_zone);
        kept.push_back(std::move(v));
    }
    merged += mergeMetrics(m_data.metrics, kept);
    if (merged.added || merged.replaced)
        m_changed = true;
    return merged;
}

Merged HealthEdit::replaceMetrics(const QString &source, const QDateTime &from, const QDateTime &to,
                                  const QList<DailyMetric> &values)
{
    Merged merged;
    QList<DailyMetric> kept;
    for (DailyMetric v : values) {
        if (!isFinite(v) || v.source != source) {
            ++merged.refused;
            continue;
        }
        v.day = startOfDay(v.day, m_zone);
        kept.push_back(std::move(v));
    }
    // Values of the window the new ones don't bring again go; the others are merged in place.
    QSet<qint64> brought;
    for (const DailyMetric &v : kept)
        brought.insert(dayKind(v.day, v.kind));
    const qsizetype before = m_data.metrics.size();
    m_data.metrics.removeIf([&](const DailyMetric &m) {
        return m.source == source && m.day >= from && m.day < to && !brought.contains(dayKind(m.day, m.kind));
    });
    merged.removed = int(before - m_data.metrics.size());
    merged += mergeMetrics(m_data.metrics, kept);
    if (merged.added || merged.replaced || merged.removed)
        m_changed = true;
    return merged;
}

Merged HealthEdit::mergeWorkouts(const QList<Workout> &workouts)
{
    Merged merged;
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < m_data.workouts.size(); ++i)
        if (!at.contains(m_data.workouts[i].id))
            at.insert(m_data.workouts[i].id, i);
    for (const Workout &w : workouts) {
        if (!isFinite(w)) {
            ++merged.refused;
            continue;
        }
        const auto found = at.constFind(w.id);
        if (found != at.cend()) {
            if (!(m_data.workouts[*found] == w)) {
                m_data.workouts[*found] = w;
                ++merged.replaced;
            }
            continue;
        }
        at.insert(w.id, m_data.workouts.size());
        m_data.workouts.push_back(w);
        m_data.workouts.back().source = sharedSourceName(w.source);
        ++merged.added;
    }
    if (merged.added || merged.replaced)
        m_changed = true;
    return merged;
}

Merged HealthEdit::importMarkers(const QList<LabMarker> &markers)
{
    Merged merged;
    for (const LabMarker &marker : markers) {
        if (!isFinite(marker)) {
            ++merged.refused;
            continue;
        }
        const QDate day = marker.date.toTimeZone(m_zone).date();
        auto it = std::find_if(m_data.markers.begin(), m_data.markers.end(), [&](const LabMarker &stored) {
            return stored.key == marker.key && stored.date.toTimeZone(m_zone).date() == day;
        });
        if (it != m_data.markers.end()) {
            if (!(*it == marker)) {
                *it = marker;
                ++merged.replaced;
            }
            continue;
        }
        m_data.markers.push_back(marker);
        ++merged.added;
    }
    if (merged.added || merged.replaced)
        m_changed = true;
    return merged;
}

Merged HealthEdit::removeReport(const QString &key, QList<LabMarker> *removed)
{
    Merged merged;
    const auto gone = std::remove_if(m_data.markers.begin(), m_data.markers.end(), [&](const LabMarker &m) {
        if (reportKey(m, m_zone) != key)
            return false;
        if (removed)
            *removed << m;
        ++merged.removed;
        return true;
    });
    m_data.markers.erase(gone, m_data.markers.end());
    if (merged.removed)
        m_changed = true;
    return merged;
}

Merged HealthEdit::restoreMarkers(const QList<LabMarker> &markers)
{
    Merged merged;
    QSet<QUuid> stored;
    for (const LabMarker &m : std::as_const(m_data.markers))
        stored.insert(m.id);
    for (const LabMarker &marker : markers) {
        if (!isFinite(marker)) {
            ++merged.refused;
            continue;
        }
        if (stored.contains(marker.id))
            continue;
        stored.insert(marker.id);
        m_data.markers.push_back(marker);
        ++merged.added;
    }
    if (merged.added)
        m_changed = true;
    return merged;
}

Merged HealthEdit::upsertSupplement(const Supplement &supplement)
{
    Merged merged;
    if (!isFinite(supplement)) {
        merged.refused = 1;
        return merged;
    }
    auto it = std::find_if(m_data.supplements.begin(), m_data.supplements.end(),
                           [&](const Supplement &s) { return s.id == supplement.id; });
    if (it == m_data.supplements.end()) {
        m_data.supplements.push_back(supplement);
        merged.added = 1;
    } else if (!(*it == supplement)) {
        *it = supplement;
        merged.replaced = 1;
    }
    if (merged.added || merged.replaced)
        m_changed = true;
    return merged;
}

Merged HealthEdit::removeSupplement(const QUuid &id)
{
    Merged merged;
    merged.removed = int(m_data.supplements.removeIf([&](const Supplement &s) { return s.id == id; }));
    if (merged.removed)
        m_changed = true;
    return merged;
}

Merged HealthEdit::importAppleHealth(const AppleBatch &batch, const QDateTime &now)
{
    Merged merged;
    QList<HealthReading> incoming;
    for (const HealthReading &r : batch.readings) {
        if (isFinite(r))
            incoming.push_back(r);
        else
            ++merged.refused;
    }
    if (!incoming.isEmpty()) {
        // Kind, source and whole second; every stored reading is finite with a valid date.
        const auto keyOf = [](const HealthReading &r) {
            const qint64 ms = r.date.toMSecsSinceEpoch();
            return r.kind + u'|' + r.source + u'|' + QString::number(ms / 1000);
        };
        QHash<QString, qsizetype> at;
        at.reserve(m_data.readings.size() + incoming.size());
        for (qsizetype i = 0; i < m_data.readings.size(); ++i) {
            const QString key = keyOf(m_data.readings[i]);
            if (!at.contains(key))
                at.insert(key, i);
        }
        for (const HealthReading &r : incoming) {
            const QString key = keyOf(r);
            const auto found = at.constFind(key);
            if (found != at.cend()) {
                if (!(m_data.readings[*found] == r)) {
                    m_data.readings[*found] = r;
                    ++merged.replaced;
                }
                continue;
            }
            at.insert(key, m_data.readings.size());
            m_data.readings.push_back(r);
            ++merged.added;
        }
        const QDateTime oldest = now.addSecs(-kReadingsKeptSeconds);
        const qsizetype before = m_data.readings.size();
        m_data.readings.removeIf([&](const HealthReading &r) { return r.date < oldest; });
        merged.removed += int(before - m_data.readings.size());
    }
    for (const SleepNight &night : batch.nights) {
        if (!isFinite(night)) {
            ++merged.refused;
            continue;
        }
        const QDate day = night.end.toTimeZone(m_zone).date();
        auto it = std::find_if(m_data.nights.begin(), m_data.nights.end(), [&](const SleepNight &stored) {
            return stored.source == night.source && stored.end.toTimeZone(m_zone).date() == day;
        });
        if (it == m_data.nights.end()) {
            m_data.nights.push_back(night);
            ++merged.added;
        } else if (!(*it == night)) {
            *it = night;
            ++merged.replaced;
        }
    }
    if (batch.through && batch.through->isValid()
        && (!m_data.phoneThrough || *batch.through > *m_data.phoneThrough || *m_data.phoneThrough > now)) {
        m_data.phoneThrough = *batch.through;
        m_changed = true;
    }
    for (const DayThrough &mark : batch.dayMarks) {
        if (!mark.day.isValid() || !mark.through.isValid()) {
            ++merged.refused;
            continue;
        }
        auto it = std::find_if(m_data.appleDays.begin(), m_data.appleDays.end(),
                               [&](const DayThrough &stored) { return stored.day == mark.day; });
        if (it == m_data.appleDays.end()) {
            m_data.appleDays.push_back(mark);
            m_changed = true;
        } else if (mark.through > it->through) {
            it->through = mark.through;
            m_changed = true;
        }
    }
    const qsizetype marks = m_data.appleDays.size();
    m_data.appleDays.removeIf([&](const DayThrough &d) { return d.day.secsTo(now) > kDayMarksKeptSeconds; });
    if (m_data.appleDays.size() != marks)
        m_changed = true;
    if (merged.added || merged.replaced || merged.removed)
        m_changed = true;
    return merged;
}

void HealthEdit::setWhoopOpen(const std::optional<DayThrough> &open)
{
    if (open && (!open->day.isValid() || !open->through.isValid()))
        return;
    if (m_data.whoopOpen == open)
        return;
    m_data.whoopOpen = open;
    m_changed = true;
}

// ---- HealthStore ----

namespace {

std::optional<QString> sweptFirst(std::optional<QString> file)
{
    if (file)
        sweepInterruptedSaves(*file);
    return file;
}

} // namespace

HealthStore::HealthStore(std::optional<QString> file, SettingsStore *settings, QTimeZone zone)
    : m_store(sweptFirst(std::move(file)), HealthData{})
    , m_settings(settings)
    , m_zone(std::move(zone))
{
    // Equal source names share one text (the per-day choice compares them by address first).
    m_store.modify([](HealthData &d) {
        for (DailyMetric &m : d.metrics)
            m.source = sharedSourceName(m.source);
        for (Workout &w : d.workouts)
            w.source = sharedSourceName(w.source);
    });
    const qsizetype unread = m_store.read([](const HealthData &d) { return d.unreadableCount(); });
    if (unread > 0 && m_store.file())
        logLine(QStringLiteral("%1: %2 record(s) couldn't be read and are kept as they were")
                    .arg(QFileInfo(*m_store.file()).fileName())
                    .arg(unread));
}

HealthStore::~HealthStore() = default;

HealthData HealthStore::data() const
{
    return m_store.value();
}

QList<LabMarker> HealthStore::markers(const QString &key) const
{
    QList<LabMarker> all = m_store.read([](const HealthData &d) { return d.markers; });
    all.removeIf([&](const LabMarker &m) { return m.key != key; });
    stableSortBy(all, &LabMarker::date);
    return all;
}

QList<LabMarker> HealthStore::latestMarkers() const
{
    const QList<LabMarker> all = m_store.read([](const HealthData &d) { return d.markers; });
    QHash<QString, qsizetype> best;
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto it = best.find(all[i].key);
        if (it == best.end())
            best.insert(all[i].key, i);
        else if (all[i].date > all[*it].date)
            *it = i;
    }
    QList<LabMarker> out;
    out.reserve(best.size());
    for (qsizetype i : std::as_const(best))
        out.push_back(all[i]);
    return out;
}

QList<DailyMetric> HealthStore::series(MetricKind kind, int days, const QDateTime &now) const
{
    const QDateTime start = startOfDay(now.addSecs(-qint64(days) * 86400), m_zone);
    const std::shared_ptr<const Chosen> view = chosen(now);
    QList<DailyMetric> out;
    for (const DailyMetric &m : view->metrics)
        if (m.kind == kind && m.day >= start)
            out.push_back(m);
    stableSortBy(out, &DailyMetric::day);
    return out;
}

QList<HealthReading> HealthStore::readings(const QString &kind, const QDateTime &from, const QDateTime &to) const
{
    QList<HealthReading> all = m_store.read([](const HealthData &d) { return d.readings; });
    all.removeIf([&](const HealthReading &r) { return r.kind != kind || r.date < from || r.date > to; });
    stableSortBy(all, &HealthReading::date);
    return all;
}

namespace {

QList<HealthLog> logsOn(const QList<HealthLog> &all, const QString &kind, const QDate &day, const QTimeZone &zone)
{
    QList<HealthLog> out;
    for (const HealthLog &l : all)
        if (l.kind == kind && l.date.toTimeZone(zone).date() == day)
            out.push_back(l);
    std::stable_sort(out.begin(), out.end(), [](const HealthLog &a, const HealthLog &b) { return a.date < b.date; });
    return out;
}

// Brings the day's values derived from hand logs in step with the logs: sums of caffeine and
// water, the average of mood, source "Mivel"; a kind without logs that day loses its value.
Merged refreshLogged(HealthData &data, const QDateTime &when, const QTimeZone &zone)
{
    struct Row {
        const char *log;
        MetricKind kind;
        bool average;
    };
    static constexpr Row rows[] = {
        {kCaffeineLog, MetricKind::Caffeine, false},
        {kWaterLog, MetricKind::Water, false},
        {kMoodLog, MetricKind::Mood, true},
    };
    const QDate date = when.toTimeZone(zone).date();
    const QDateTime day = date.startOfDay(zone);
    QList<DailyMetric> made;
    QList<MetricKind> empty;
    for (const Row &row : rows) {
        const QList<HealthLog> logs = logsOn(data.logs, QLatin1String(row.log), date, zone);
        if (logs.isEmpty()) {
            empty << row.kind;
            continue;
        }
        double sum = 0;
        for (const HealthLog &l : logs)
            sum += l.value;
        const double value = row.average ? sum / double(logs.size()) : sum;
        if (std::isfinite(value))
            made << DailyMetric{day, row.kind, value, QString::fromLatin1(kMivel)};
    }
    Merged merged;
    const qsizetype before = data.metrics.size();
    data.metrics.removeIf([&](const DailyMetric &m) {
        return m.source == QLatin1String(kMivel) && m.day == day && empty.contains(m.kind);
    });
    merged.removed = int(before - data.metrics.size());
    merged += mergeMetrics(data.metrics, made);
    return merged;
}

} // namespace

QList<HealthLog> HealthStore::logs(const QString &kind, const QDateTime &on) const
{
    const QList<HealthLog> all = m_store.read([](const HealthData &d) { return d.logs; });
    return logsOn(all, kind, on.toTimeZone(m_zone).date(), m_zone);
}

QList<Supplement> HealthStore::supplements() const
{
    return m_store.read([](const HealthData &d) { return d.supplements; });
}

std::expected<HealthLog, QString> HealthStore::addLog(const HealthLog &log)
{
    if (!isFinite(log))
        return std::unexpected(QStringLiteral("A logged value must be a finite number with a valid time."));
    bool stored = false;
    m_store.modify([&](HealthData &d) {
        if (std::any_of(d.logs.cbegin(), d.logs.cend(), [&](const HealthLog &l) { return l.id == log.id; }))
            return;
        d.logs.push_back(log);
        refreshLogged(d, log.date, m_zone);
        ++m_version;
        stored = true;
    });
    if (!stored)
        return log;
    if (auto saved = m_store.save(); !saved)
        return std::unexpected(saved.error());
    return log;
}

std::expected<bool, QString> HealthStore::removeLog(const QUuid &id)
{
    bool removed = false;
    m_store.modify([&](HealthData &d) {
        const auto it = std::find_if(d.logs.begin(), d.logs.end(), [&](const HealthLog &l) { return l.id == id; });
        if (it == d.logs.end())
            return;
        const QDateTime when = it->date;
        d.logs.erase(it);
        refreshLogged(d, when, m_zone);
        ++m_version;
        removed = true;
    });
    if (!removed)
        return false;
    if (auto saved = m_store.save(); !saved)
        return std::unexpected(saved.error());
    return true;
}

std::expected<Merged, QString> HealthStore::change(const std::function<Merged(HealthEdit &)> &edit)
{
    Merged merged;
    bool changed = false;
    m_store.modify([&](HealthData &d) {
        HealthEdit step(d, m_zone);
        merged = edit(step);
        changed = step.changed();
        if (changed)
            ++m_version;
    });
    // After a save that failed, the next change saves even when it brings nothing new (an import
    // tried again): what the failed save held reaches the file then.
    if (!changed && !m_unsaved.load())
        return merged;
    if (auto saved = m_store.save(); !saved) {
        m_unsaved = true;
        return std::unexpected(saved.error());
    }
    m_unsaved = false;
    return merged;
}

std::expected<Merged, QString> HealthStore::importMarkers(const QList<LabMarker> &markers)
{
    return change([&](HealthEdit &edit) { return edit.importMarkers(markers); });
}

std::expected<Merged, QString> HealthStore::importWorkouts(const QList<Workout> &workouts)
{
    return change([&](HealthEdit &edit) { return edit.mergeWorkouts(workouts); });
}

std::shared_ptr<const Chosen> HealthStore::chosen(const QDateTime &now) const
{
    const QDateTime day = startOfDay(now, m_zone);
    SourcePicks picks = m_settings ? sources::picks(*m_settings) : SourcePicks{};
    {
        QMutexLocker locker(&m_cacheLock);
        if (m_cached && m_cached->version == m_version.load() && m_cached->day == day && m_cached->picks == picks)
            return m_cached;
    }
    QList<DailyMetric> metrics;
    QList<Workout> workouts;
    qint64 version = 0;
    m_store.read([&](const HealthData &d) {
        version = m_version.load();
        metrics = d.metrics; // shared until written: no copy of the elements
        workouts = d.workouts;
    });
    auto result = std::make_shared<Chosen>();
    result->version = version;
    result->day = day;
    result->picks = std::move(picks);
    result->primaries = sources::primaries(metrics, workouts, result->picks, now);
    result->metrics = sources::pickMetrics(metrics, result->primaries);
    const auto workoutsPrimary = result->primaries.find(SourceCategory::Workouts);
    result->workouts = sources::pickWorkouts(
        workouts, workoutsPrimary == result->primaries.end() ? std::nullopt : std::optional(workoutsPrimary->second));
    {
        QMutexLocker locker(&m_cacheLock);
        if (m_version.load() == version)
            m_cached = result;
    }
    return result;
}

std::optional<QDateTime> HealthStore::countedThrough(const DailyMetric &metric) const
{
    if (!isCumulative(metric.kind))
        return std::nullopt;
    const QDate date = metric.day.toTimeZone(m_zone).date();
    const QDateTime day = date.startOfDay(m_zone);
    if (metric.source == QLatin1String(kWhoop)) {
        return m_store.read([&](const HealthData &d) -> std::optional<QDateTime> {
            if (d.whoopOpen && d.whoopOpen->day == day)
                return d.whoopOpen->through;
            return std::nullopt;
        });
    }
    if (metric.source == QLatin1String(kAppleHealth)) {
        const std::optional<QDateTime> through = m_store.read([&](const HealthData &d) -> std::optional<QDateTime> {
            for (const DayThrough &mark : d.appleDays)
                if (mark.day == day)
                    return mark.through;
            return std::nullopt;
        });
        const QDateTime next = date.addDays(1).startOfDay(m_zone);
        if (!through || !next.isValid())
            return std::nullopt;
        if (*through < next.addSecs(-600))
            return through;
        return std::nullopt;
    }
    return std::nullopt;
}

void HealthStore::setOnChange(std::function<void()> onChange)
{
    m_store.setOnChange(std::move(onChange));
}

} // namespace mivel::health
