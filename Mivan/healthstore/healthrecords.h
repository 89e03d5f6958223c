#pragma once

// The plain records the health store keeps: one number per day and kind (DailyMetric), one lab
// result (LabMarker), one timed reading (HealthReading), one night of sleep (SleepNight), one
// value logged by hand (HealthLog), one supplement or medicine (Supplement) and one workout
// (Workout). Each lists its JSON keys once (app/jsoncodec.h); dates are seconds since 1970 in
// "health.json". Optional members are written only when set.
//
// Every number of a record must be finite: `isFinite` says whether one is, and the store refuses
// a record that isn't wherever it enters (a merge, a hand log, the file).

#include "app/jsoncodec.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>

namespace mivel::health {

// The daily measures, in the order views list them.
enum class MetricKind {
    Recovery,
    Hrv,
    RestingHR,
    Sleep,
    Strain,
    Steps,
    Weight,
    Spo2,
    Vo2max,
    ActiveEnergy,
    Exercise,
    RespiratoryRate,
    BodyFat,
    Water,
    Caffeine,
    Mindful,
    WristTemp,
    DeepSleep,
    RemSleep,
    Bedtime,
    Glucose,
    Mood,
    WalkingHR,
    HrRecovery,
    Flights,
    StandMinutes,
    Daylight,
    BasalEnergy,
    BreathingDisturbances,
    SleepEfficiency,
    SleepHR,
    Wakeups,
    TotalEnergy,
    DayHR,
    LightSleep,
    SleepPerformance,
    SleepConsistency,
    SleepNeed,
    AwakeSleep,
};

inline constexpr int kMetricKindCount = 39;

// What a kind is: its stored key, title, unit ("" for none), symbol name, tint and flags.
struct MetricKindInfo {
    MetricKind kind;
    const char *key;
    const char *title; // UTF-8
    const char *unit;  // UTF-8
    const char *symbol;
    const char *tint;
    bool cumulative; // a total that grows during the day (counted up to some time today)
    bool detail;     // a further measure the health page lists below the main ones
};

// Every kind in declaration order.
[[nodiscard]] const std::array<MetricKindInfo, kMetricKindCount> &metricKinds();
[[nodiscard]] const MetricKindInfo &info(MetricKind kind);
[[nodiscard]] QString metricKey(MetricKind kind);
[[nodiscard]] QString metricTitle(MetricKind kind);
[[nodiscard]] QString metricUnit(MetricKind kind);
// The kind stored as `key` (exact); none for any other text.
[[nodiscard]] std::optional<MetricKind> metricKindFromKey(const QString &key);
// Water, caffeine and mindful minutes: several sources' values of one day are added up.
[[nodiscard]] bool isSummedAcrossSources(MetricKind kind);
[[nodiscard]] bool isCumulative(MetricKind kind);
[[nodiscard]] bool isDetailMeasure(MetricKind kind);

// Source names the app writes; "Several" marks a sum of more than one source in the per-day
// view and is never stored.
inline constexpr auto kAppleHealth = "Apple Health";
inline constexpr auto kWhoop = "WHOOP";
inline constexpr auto kFitbit = "Fitbit";
inline constexpr auto kMivel = "Mivel";
inline constexpr auto kSeveral = "Several";

// One shared copy of each source name (a handful of them, on a quarter of a million records):
// equal names then share their text, which the per-day choice compares by address first.
[[nodiscard]] QString sharedSourceName(const QString &name);

// The start of the calendar day of `when` in `zone`.
[[nodiscard]] QDateTime startOfDay(const QDateTime &when, const QTimeZone &zone);

// One value of one kind for one day from one source. `day` is the start of that day.
struct DailyMetric {
    QDateTime day;
    MetricKind kind = MetricKind::Recovery;
    double value = 0;
    QString source;

    bool operator==(const DailyMetric &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("day", &DailyMetric::day), json::field("kind", &DailyMetric::kind),
                          json::field("value", &DailyMetric::value), json::field("source", &DailyMetric::source)};
    }
};

// One result of one lab test; `key` groups the results of one test across reports.
struct LabMarker {
    QUuid id = QUuid::createUuid();
    QString key;
    QString name;
    double value = 0;
    QString unit;
    std::optional<double> low;
    std::optional<double> high;
    QDateTime date;
    QString group;
    std::optional<QString> report;
    std::optional<QString> lab;
    // "<" or ">" when the lab printed the result as a bound ("< 0.5": below 0.5); none for a
    // measured value.
    std::optional<QString> bound;
    // "H" or "L" when the lab flagged the result high or low; it decides the status over the range.
    std::optional<QString> flag;

    bool operator==(const LabMarker &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &LabMarker::id),         json::field("key", &LabMarker::key),
                          json::field("name", &LabMarker::name),     json::field("value", &LabMarker::value),
                          json::field("unit", &LabMarker::unit),     json::field("low", &LabMarker::low),
                          json::field("high", &LabMarker::high),     json::field("date", &LabMarker::date),
                          json::field("group", &LabMarker::group),   json::field("report", &LabMarker::report),
                          json::field("lab", &LabMarker::lab),       json::field("bound", &LabMarker::bound),
                          json::field("flag", &LabMarker::flag)};
    }
};

// The reference range as shown: "3.5–5.1", "< 5", "> 2" or "".
[[nodiscard]] QString rangeText(const LabMarker &marker);
// The key that groups the markers of one report: the start of the marker's day in `zone` as
// seconds since 1970 with a fraction ("1767225600.0"), "|", the report's name.
[[nodiscard]] QString reportKey(const LabMarker &marker, const QTimeZone &zone);

// Kinds of timed readings.
inline constexpr auto kGlucoseReading = "glucose";             // value in mg/dL
inline constexpr auto kBloodPressureReading = "bloodPressure"; // value systolic, second diastolic
inline constexpr auto kMenstruationReading = "menstruation";

// One timed measurement that is not a daily total.
struct HealthReading {
    QString kind;
    QDateTime date;
    double value = 0;
    std::optional<double> second;
    QString source;

    bool operator==(const HealthReading &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("kind", &HealthReading::kind), json::field("date", &HealthReading::date),
                          json::field("value", &HealthReading::value), json::field("second", &HealthReading::second),
                          json::field("source", &HealthReading::source)};
    }
};

// One main sleep period from one source; hours unless said. It belongs to the day it ends on.
struct SleepNight {
    QDateTime start;
    QDateTime end;
    double asleep = 0;
    std::optional<double> deep;
    std::optional<double> rem;
    std::optional<double> awake;
    QString source;
    std::optional<double> core;
    std::optional<double> inBed;
    std::optional<qint64> wakeups;
    std::optional<double> heartRate; // bpm
    std::optional<double> hrv;       // ms
    std::optional<double> breathing; // breaths a minute

    bool operator==(const SleepNight &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("start", &SleepNight::start),       json::field("end", &SleepNight::end),
                          json::field("asleep", &SleepNight::asleep),     json::field("deep", &SleepNight::deep),
                          json::field("rem", &SleepNight::rem),           json::field("awake", &SleepNight::awake),
                          json::field("source", &SleepNight::source),     json::field("core", &SleepNight::core),
                          json::field("inBed", &SleepNight::inBed),       json::field("wakeups", &SleepNight::wakeups),
                          json::field("heartRate", &SleepNight::heartRate), json::field("hrv", &SleepNight::hrv),
                          json::field("breathing", &SleepNight::breathing)};
    }
};

// Kinds of hand logs the store turns into daily values.
inline constexpr auto kCaffeineLog = "caffeine"; // milligrams
inline constexpr auto kWaterLog = "water";       // millilitres
inline constexpr auto kMoodLog = "mood";         // a score

// One value the user logged by hand.
struct HealthLog {
    QUuid id = QUuid::createUuid();
    QString kind;
    double value = 0;
    std::optional<QString> note;
    QDateTime date;

    bool operator==(const HealthLog &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &HealthLog::id), json::field("kind", &HealthLog::kind),
                          json::field("value", &HealthLog::value), json::field("note", &HealthLog::note),
                          json::field("date", &HealthLog::date)};
    }
};

// A supplement or medicine the user takes or took.
struct Supplement {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<QString> dose;
    QDateTime started;
    std::optional<QDateTime> stopped; // none while still taken
    std::optional<QString> marker;    // the key of the lab marker it is meant to move
    std::optional<qint64> remindHour;
    std::optional<double> perDay;
    std::optional<qint64> packSize;
    std::optional<QDateTime> packStarted;
    std::optional<bool> medicine;

    bool operator==(const Supplement &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Supplement::id),
                          json::field("name", &Supplement::name),
                          json::field("dose", &Supplement::dose),
                          json::field("started", &Supplement::started),
                          json::field("stopped", &Supplement::stopped),
                          json::field("marker", &Supplement::marker),
                          json::field("remindHour", &Supplement::remindHour),
                          json::field("perDay", &Supplement::perDay),
                          json::field("packSize", &Supplement::packSize),
                          json::field("packStarted", &Supplement::packStarted),
                          json::field("medicine", &Supplement::medicine)};
    }
};

// One workout as a service recorded it; `id` is its identity across imports ("Fitbit:<logId>").
struct Workout {
    QString id;
    QString sport;
    QDateTime start;
    QDateTime end;
    QString source;
    std::optional<double> strain;
    std::optional<double> averageHR;
    std::optional<double> maxHR;
    std::optional<double> calories;
    std::optional<double> distance;
    std::optional<QList<double>> zones;

    bool operator==(const Workout &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Workout::id),           json::field("sport", &Workout::sport),
                          json::field("start", &Workout::start),     json::field("end", &Workout::end),
                          json::field("source", &Workout::source),   json::field("strain", &Workout::strain),
                          json::field("averageHR", &Workout::averageHR), json::field("maxHR", &Workout::maxHR),
                          json::field("calories", &Workout::calories), json::field("distance", &Workout::distance),
                          json::field("zones", &Workout::zones)};
    }
};

// Whether every number and date of a record can be written: finite numbers, valid dates (and a
// workout's end not before its start, a night's end not before its start).
[[nodiscard]] bool isFinite(const DailyMetric &metric);
[[nodiscard]] bool isFinite(const LabMarker &marker);
[[nodiscard]] bool isFinite(const HealthReading &reading);
[[nodiscard]] bool isFinite(const SleepNight &night);
[[nodiscard]] bool isFinite(const HealthLog &log);
[[nodiscard]] bool isFinite(const Supplement &supplement);
[[nodiscard]] bool isFinite(const Workout &workout);

// The kind of hand log a supplement's dose is. A dose's note is the supplement's id; doses are
// counted by supplement, never by a name inside a note ("Vitamin D" never counts a dose of
// "Vitamin D3"). A note that is a name (written before doses carried the id) counts only when it
// is that supplement's whole name, ignoring case, and no other supplement has that name.
inline constexpr auto kSupplementLog = "supplement";
// Whether `log` is a dose of `supplement` among `all` the supplements.
[[nodiscard]] bool isDoseOf(const HealthLog &log, const Supplement &supplement, const QList<Supplement> &all);
// The doses of `supplement` in `logs` taken at or after `since`.
[[nodiscard]] int dosesSince(const Supplement &supplement, const QList<Supplement> &all, const QList<HealthLog> &logs,
                             const QDateTime &since);

// Each sport with its workouts in their input order; the sports in string order.
[[nodiscard]] QMap<QString, QList<Workout>> workoutsBySport(const QList<Workout> &workouts);

// Sorts (sport, workouts) pairs so that the one with more workouts comes first; pairs with as
// many workouts keep their order.
void sportsByCount(QList<std::pair<QString, QList<Workout>>> &sports);

} // namespace mivel::health

namespace mivel::json {
template<>
struct EnumNames<mivel::health::MetricKind> {
    static constexpr std::pair<mivel::health::MetricKind, const char *> values[] = {
        {mivel::health::MetricKind::Recovery, "recovery"},
        {mivel::health::MetricKind::Hrv, "hrv"},
        {mivel::health::MetricKind::RestingHR, "restingHR"},
        {mivel::health::MetricKind::Sleep, "sleep"},
        {mivel::health::MetricKind::Strain, "strain"},
        {mivel::health::MetricKind::Steps, "steps"},
        {mivel::health::MetricKind::Weight, "weight"},
        {mivel::health::MetricKind::Spo2, "spo2"},
        {mivel::health::MetricKind::Vo2max, "vo2max"},
        {mivel::health::MetricKind::ActiveEnergy, "activeEnergy"},
        {mivel::health::MetricKind::Exercise, "exercise"},
        {mivel::health::MetricKind::RespiratoryRate, "respiratoryRate"},
        {mivel::health::MetricKind::BodyFat, "bodyFat"},
        {mivel::health::MetricKind::Water, "water"},
        {mivel::health::MetricKind::Caffeine, "caffeine"},
        {mivel::health::MetricKind::Mindful, "mindful"},
        {mivel::health::MetricKind::WristTemp, "wristTemp"},
        {mivel::health::MetricKind::DeepSleep, "deepSleep"},
        {mivel::health::MetricKind::RemSleep, "remSleep"},
        {mivel::health::MetricKind::Bedtime, "bedtime"},
        {mivel::health::MetricKind::Glucose, "glucose"},
        {mivel::health::MetricKind::Mood, "mood"},
        {mivel::health::MetricKind::WalkingHR, "walkingHR"},
        {mivel::health::MetricKind::HrRecovery, "hrRecovery"},
        {mivel::health::MetricKind::Flights, "flights"},
        {mivel::health::MetricKind::StandMinutes, "standMinutes"},
        {mivel::health::MetricKind::Daylight, "daylight"},
        {mivel::health::MetricKind::BasalEnergy, "basalEnergy"},
        {mivel::health::MetricKind::BreathingDisturbances, "breathingDisturbances"},
        {mivel::health::MetricKind::SleepEfficiency, "sleepEfficiency"},
        {mivel::health::MetricKind::SleepHR, "sleepHR"},
        {mivel::health::MetricKind::Wakeups, "wakeups"},
        {mivel::health::MetricKind::TotalEnergy, "totalEnergy"},
        {mivel::health::MetricKind::DayHR, "dayHR"},
        {mivel::health::MetricKind::LightSleep, "lightSleep"},
        {mivel::health::MetricKind::SleepPerformance, "sleepPerformance"},
        {mivel::health::MetricKind::SleepConsistency, "sleepConsistency"},
        {mivel::health::MetricKind::SleepNeed, "sleepNeed"},
        {mivel::health::MetricKind::AwakeSleep, "awakeSleep"},
    };
};
} // namespace mivel::json
