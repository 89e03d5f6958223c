#pragma once

// Tomorrow morning's recovery score, learned afresh on every call from the user's own recorded
// days: a ridge fit (app/statistics.h) of each day's measures and habits, and whether the next
// day is a weekend day, against the next day's recovery. Beside the value it gives a
// plus-or-minus range, up to two drivers, up to two what-if tips and a sentence on how it was
// learned. Pure: no state, callable from any thread.
//
//   QList<ForecastDay> days = ...;                 // one per calendar day, oldest first, today last
//   auto forecast = RecoveryForecast::forecast(days);
//   if (forecast) show(forecast->value, forecast->range);  // else forecast.error() says why none
//
// There is never a made-up number: too short a history, a fit that fails, or a model that isn't
// clearly better (15 %) than "same as today" and "the last seven days' mean" gives no forecast,
// with a sentence saying why. A value that isn't a finite number refuses the whole day table.

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <expected>
#include <map>
#include <optional>

namespace mivel::health {

// A day's measures and habits, in the forecast's column order. Units are the day table's own:
// minutes of training and of late computer use, 1 for a late dinner or a hard session (0 for none),
// milligrams of late caffeine, a count of meetings and steps.
enum class DayInput {
    Recovery,
    Hrv,
    RestingHR,
    Sleep,
    Strain,
    TrainingMinutes,
    HardTraining,
    LateMeal,
    LateCaffeine,
    LateScreen,
    Meetings,
    Steps,
    Mood,
};

struct ForecastDay {
    QDate day;
    std::map<DayInput, double> values; // an input without a value is left out
    std::optional<double> weekend;     // 1 on a weekend day, 0 on a workday; none when not known
};

namespace RecoveryForecast {

struct Result {
    int value = 0;        // 1...99
    int range = 0;        // the plus-or-minus width; at least 3
    QStringList drivers;  // 0 to 2, strongest first: "HRV above your usual (+4)"
    QStringList tips;     // 0 to 2, in the tip table's order
    QString basis;        // "Learned from 96 of your days; on the newest 29 it was off by 6 on average"

    friend bool operator==(const Result &, const Result &) = default;
};

// The fewest usable day pairs (today and its tomorrow, both with a recovery) a forecast needs.
inline constexpr int kMinimumPairs = 40;

// The column names, in column order: the 13 day inputs, then "weekendTomorrow".
[[nodiscard]] const std::array<QString, 14> &inputs();

// The phrase of one input column; `helps` is true when it raises tomorrow's estimate. A name
// not in the table is its own phrase.
[[nodiscard]] QString driverLabel(const QString &name, bool helps);

struct TipRow {
    DayInput input;
    double good;
    double bad;
    const char *tip;
    const char *phrase;
};
// Off the computer by 11, dinner before 9, no more coffee today.
[[nodiscard]] const std::array<TipRow, 3> &tipRows();

// Tomorrow's forecast from `days` (one per calendar day, oldest first, today last). `locale`
// decides which days are weekend days (its working days are not). The error is a sentence for
// the user saying why there is no forecast.
[[nodiscard]] std::expected<Result, QString> forecast(const QList<ForecastDay> &days,
                                                      const QLocale &locale = QLocale());

// Value of a raw estimate: 1 below 1 (or not a number), else at most 99, rounded half away from zero.
[[nodiscard]] int clampEstimate(double raw);

} // namespace RecoveryForecast
} // namespace mivel::health
