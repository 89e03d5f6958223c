#include "healthstore/healthrecords.h"

#include "healthstore/healthnumbers.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

using K = MetricKind;

constexpr std::array<MetricKindInfo, kMetricKindCount> kKinds{{
    {K::Recovery, "recovery", "Recovery", "%", "bolt.heart.fill", "#22C55E", false, false},
    {K::Hrv, "hrv", "HRV", "ms", "waveform.path.ecg", "#8B5CF6", false, false},
    {K::RestingHR, "restingHR", "Resting heart rate", "bpm", "heart.fill", "#EF4444", false, false},
    {K::Sleep, "sleep", "Sleep", "h", "bed.double.fill", "#6366F1", false, false},
    {K::Strain, "strain", "Strain", "", "flame.fill", "#F97316", false, false},
    {K::Steps, "steps", "Steps", "", "figure.walk", "#0EA5E9", true, false},
    {K::Weight, "weight", "Weight", "kg", "scalemass.fill", "#64748B", false, false},
    {K::Spo2, "spo2", "Blood oxygen", "%", "lungs.fill", "#06B6D4", false, false},
    {K::Vo2max, "vo2max", "VO₂ max", "ml/kg/min", "figure.run", "#EC4899", false, false},
    {K::ActiveEnergy, "activeEnergy", "Active energy", "kcal", "flame", "#FB923C", true, true},
    {K::Exercise, "exercise", "Exercise", "min", "figure.mixed.cardio", "#84CC16", true, true},
    {K::RespiratoryRate, "respiratoryRate", "Breathing rate", "/min", "wind", "#38BDF8", false, false},
    {K::BodyFat, "bodyFat", "Body fat", "%", "percent", "#94A3B8", false, false},
    {K::Water, "water", "Water", "ml", "drop.fill", "#0EA5E9", false, false},
    {K::Caffeine, "caffeine", "Caffeine", "mg", "cup.and.saucer.fill", "#A16207", false, false},
    {K::Mindful, "mindful", "Mindful minutes", "min", "brain.head.profile", "#14B8A6", false, false},
    {K::WristTemp, "wristTemp", "Wrist temperature", "°C", "thermometer.medium", "#F43F5E", false, false},
    {K::DeepSleep, "deepSleep", "Deep sleep", "h", "moon.zzz.fill", "#4F46E5", false, true},
    {K::RemSleep, "remSleep", "REM sleep", "h", "eye.fill", "#A78BFA", false, true},
    {K::Bedtime, "bedtime", "Bedtime", "h", "moon.stars.fill", "#6366F1", false, false},
    {K::Glucose, "glucose", "Glucose", "mg/dL", "chart.line.uptrend.xyaxis", "#F59E0B", false, false},
    {K::Mood, "mood", "Mood", "", "face.smiling", "#FACC15", false, false},
    {K::WalkingHR, "walkingHR", "Walking heart rate", "bpm", "figure.walk.motion", "#F87171", false, true},
    {K::HrRecovery, "hrRecovery", "Heart rate recovery", "bpm", "heart.text.square.fill", "#E11D48", false, true},
    {K::Flights, "flights", "Flights climbed", "", "figure.stairs", "#0EA5E9", true, true},
    {K::StandMinutes, "standMinutes", "Stand time", "min", "figure.stand", "#22D3EE", true, true},
    {K::Daylight, "daylight", "Time in daylight", "min", "sun.max.fill", "#FBBF24", true, true},
    {K::BasalEnergy, "basalEnergy", "Resting energy", "kcal", "flame.circle", "#FDBA74", true, false},
    {K::BreathingDisturbances, "breathingDisturbances", "Breathing disturbances", "/h", "lungs", "#38BDF8", false, true},
    {K::SleepEfficiency, "sleepEfficiency", "Sleep efficiency", "%", "bed.double.circle.fill", "#818CF8", false, true},
    {K::SleepHR, "sleepHR", "Sleeping heart rate", "bpm", "heart.circle.fill", "#F472B6", false, true},
    {K::Wakeups, "wakeups", "Times woken", "", "eye.fill", "#A5B4FC", false, true},
    {K::TotalEnergy, "totalEnergy", "Total calories", "kcal", "bolt.circle.fill", "#EA580C", true, true},
    {K::DayHR, "dayHR", "Day heart rate", "bpm", "waveform.path.ecg.rectangle", "#FB7185", false, true},
    {K::LightSleep, "lightSleep", "Light sleep", "h", "moon.fill", "#93C5FD", false, true},
    {K::SleepPerformance, "sleepPerformance", "Sleep performance", "%", "gauge.with.dots.needle.67percent", "#7C3AED", false, true},
    {K::SleepConsistency, "sleepConsistency", "Sleep consistency", "%", "repeat", "#C084FC", false, true},
    {K::SleepNeed, "sleepNeed", "Sleep need", "h", "hourglass", "#475569", false, true},
    {K::AwakeSleep, "awakeSleep", "Awake in bed", "h", "eye", "#FB923C", false, true},
}};

constexpr bool declaredInOrder()
{
    for (int i = 0; i < kMetricKindCount; ++i)
        if (int(kKinds[i].kind) != i)
            return false;
    return true;
}
static_assert(declaredInOrder(), "the kind table follows the enumeration");

bool finite(double x)
{
    return std::isfinite(x);
}

bool finite(const std::optional<double> &x)
{
    return !x || std::isfinite(*x);
}

bool valid(const QDateTime &d)
{
    return d.isValid();
}

bool valid(const std::optional<QDateTime> &d)
{
    return !d || d->isValid();
}

} // namespace

const std::array<MetricKindInfo, kMetricKindCount> &metricKinds()
{
    return kKinds;
}

const MetricKindInfo &info(MetricKind kind)
{
    return kKinds[std::size_t(kind)];
}

QString metricKey(MetricKind kind)
{
    return QString::fromLatin1(info(kind).key);
}

QString metricTitle(MetricKind kind)
{
    return QString::fromUtf8(info(kind).title);
}

QString metricUnit(MetricKind kind)
{
    return QString::fromUtf8(info(kind).unit);
}

std::optional<MetricKind> metricKindFromKey(const QString &key)
{
    static const QHash<QString, MetricKind> byKey = [] {
        QHash<QString, MetricKind> map;
        for (const MetricKindInfo &k : kKinds)
            map.insert(QString::fromLatin1(k.key), k.kind);
        return map;
    }();
    const auto it = byKey.constFind(key);
    if (it == byKey.cend())
        return std::nullopt;
    return *it;
}

bool isSummedAcrossSources(MetricKind kind)
{
    return kind == K::Water || kind == K::Caffeine || kind == K::Mindful;
}

bool isCumulative(MetricKind kind)
{
    return info(kind).cumulative;
}

bool isDetailMeasure(MetricKind kind)
{
    return info(kind).detail;
}

QString sharedSourceName(const QString &name)
{
    static QMutex lock;
    static QSet<QString> names;
    QMutexLocker locker(&lock);
    const auto it = names.constFind(name);
    if (it != names.cend())
        return *it;
    if (names.size() < 64) // names from outside beyond these are kept as they are
        names.insert(name);
    return name;
}

QDateTime startOfDay(const QDateTime &when, const QTimeZone &zone)
{
    return when.toTimeZone(zone).date().startOfDay(zone);
}

QString rangeText(const LabMarker &marker)
{
    const bool low = marker.low && std::isfinite(*marker.low);
    const bool high = marker.high && std::isfinite(*marker.high);
    if (low && high)
        return numberText(*marker.low) + QStringLiteral("–") + numberText(*marker.high);
    if (high)
        return QStringLiteral("< ") + numberText(*marker.high);
    if (low)
        return QStringLiteral("> ") + numberText(*marker.low);
    return QString();
}

QString reportKey(const LabMarker &marker, const QTimeZone &zone)
{
    const QDateTime day = startOfDay(marker.date, zone);
    const qint64 ms = day.toMSecsSinceEpoch();
    QString seconds;
    if (ms % 1000 == 0)
        seconds = QString::number(ms / 1000) + QStringLiteral(".0");
    else
        seconds = QString::number(double(ms) / 1000.0, 'f', 3);
    return seconds + u'|' + marker.report.value_or(QString());
}

bool isFinite(const DailyMetric &m)
{
    return valid(m.day) && finite(m.value);
}

bool isFinite(const LabMarker &m)
{
    return valid(m.date) && finite(m.value) && finite(m.low) && finite(m.high);
}

bool isFinite(const HealthReading &r)
{
    return valid(r.date) && finite(r.value) && finite(r.second);
}

bool isFinite(const SleepNight &n)
{
    return valid(n.start) && valid(n.end) && n.end >= n.start && finite(n.asleep) && finite(n.deep) && finite(n.rem)
        && finite(n.awake) && finite(n.core) && finite(n.inBed) && finite(n.heartRate) && finite(n.hrv)
        && finite(n.breathing);
}

bool isFinite(const HealthLog &l)
{
    return valid(l.date) && finite(l.value);
}

bool isFinite(const Supplement &s)
{
    return valid(s.started) && valid(s.stopped) && valid(s.packStarted) && finite(s.perDay);
}

bool isFinite(const Workout &w)
{
    if (!valid(w.start) || !valid(w.end) || w.end < w.start)
        return false;
    if (!finite(w.strain) || !finite(w.averageHR) || !finite(w.maxHR) || !finite(w.calories) || !finite(w.distance))
        return false;
    if (w.zones)
        for (double z : *w.zones)
            if (!finite(z))
                return false;
    return true;
}

namespace {
QString doseFolded(const QString &text)
{
    return text.trimmed().toCaseFolded();
}
} // namespace

bool isDoseOf(const HealthLog &log, const Supplement &supplement, const QList<Supplement> &all)
{
    if (log.kind != QLatin1String(kSupplementLog) || !log.note)
        return false;
    const QString note = log.note->trimmed();
    if (const QUuid id = QUuid::fromString(note); !id.isNull())
        return id == supplement.id;
    // A name: only a whole name that no other supplement shares.
    if (doseFolded(note) != doseFolded(supplement.name))
        return false;
    return std::ranges::count_if(all, [&](const Supplement &s) { return doseFolded(s.name) == doseFolded(note); }) <= 1;
}

int dosesSince(const Supplement &supplement, const QList<Supplement> &all, const QList<HealthLog> &logs,
               const QDateTime &since)
{
    return int(std::ranges::count_if(
        logs, [&](const HealthLog &log) { return log.date >= since && isDoseOf(log, supplement, all); }));
}

QMap<QString, QList<Workout>> workoutsBySport(const QList<Workout> &workouts)
{
    QMap<QString, QList<Workout>> bySport;
    for (const Workout &w : workouts)
        bySport[w.sport] << w;
    return bySport;
}

void sportsByCount(QList<std::pair<QString, QList<Workout>>> &sports)
{
    std::ranges::stable_sort(sports, [](const auto &a, const auto &b) { return a.second.size() > b.second.size(); });
}

} // namespace mivel::health
