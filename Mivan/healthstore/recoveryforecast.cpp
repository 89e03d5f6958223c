#include "healthstore/recoveryforecast.h"

#include "app/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace mivel::health::RecoveryForecast {

namespace {

constexpr int kColumns = 14;
constexpr int kWeekendColumn = 13;
constexpr std::array<double, 4> kPenalties{0.5, 2, 8, 32};
constexpr double kDefaultPenalty = 8;
constexpr int kMinimumTestPairs = 12;
constexpr double kDriverThreshold = 1.5;
constexpr int kTipThreshold = 3;
constexpr int kMinimumRange = 3;
const QString kMinus = QStringLiteral("\u2212");

using Row = std::array<std::optional<double>, kColumns>;

struct Pair {
    Row row;
    double target = 0;
    double persistence = 0;
    double week = 0;
};

Row rowOf(const ForecastDay &day, std::optional<double> weekendTomorrow)
{
    Row row;
    for (const auto &[input, value] : day.values) {
        const int column = static_cast<int>(input);
        if (column >= 0 && column < kWeekendColumn)
            row[static_cast<std::size_t>(column)] = value;
    }
    row[kWeekendColumn] = weekendTomorrow;
    return row;
}

std::optional<double> recoveryOf(const ForecastDay &day)
{
    const auto it = day.values.find(DayInput::Recovery);
    return it == day.values.end() ? std::nullopt : std::optional<double>(it->second);
}

double meanAbsoluteError(std::span<const double> estimates, std::span<const double> targets)
{
    double total = 0;
    for (std::size_t i = 0; i < targets.size(); ++i)
        total += std::abs(estimates[i] - targets[i]);
    return total / static_cast<double>(targets.size());
}

} // namespace

const std::array<QString, 14> &inputs()
{
    static const std::array<QString, 14> names{
        QStringLiteral("recovery"), QStringLiteral("hrv"),          QStringLiteral("restingHR"),
        QStringLiteral("sleep"),    QStringLiteral("strain"),       QStringLiteral("trainingMinutes"),
        QStringLiteral("hardTraining"), QStringLiteral("lateMeal"), QStringLiteral("lateCaffeine"),
        QStringLiteral("lateScreen"), QStringLiteral("meetings"),   QStringLiteral("steps"),
        QStringLiteral("mood"),     QStringLiteral("weekendTomorrow"),
    };
    return names;
}

QString driverLabel(const QString &name, bool helps)
{
    struct Phrase {
        const char *name;
        const char *helps;
        const char *hurts;
    };
    static constexpr std::array<Phrase, 14> phrases{{
        {"recovery", "A good recovery today", "A low recovery today"},
        {"hrv", "HRV above your usual", "HRV below your usual"},
        {"restingHR", "A calm resting heart rate", "A raised resting heart rate"},
        {"sleep", "Last night's sleep", "A short night"},
        {"strain", "An easy day", "Today's training load"},
        {"trainingMinutes", "An easy day", "Today's training load"},
        {"hardTraining", "An easy day", "Today's training load"},
        {"lateMeal", "An early dinner", "A late dinner"},
        {"lateCaffeine", "No late coffee", "Coffee late in the day"},
        {"lateScreen", "An early night off the computer", "Time on the computer late"},
        {"meetings", "A light meeting day", "A heavy meeting day"},
        {"steps", "An active day", "A quiet day"},
        {"mood", "A good mood", "A low mood"},
        {"weekendTomorrow", "The weekend", "A workday tomorrow"},
    }};
    for (const Phrase &phrase : phrases) {
        if (name == QLatin1String(phrase.name))
            return QString::fromUtf8(helps ? phrase.helps : phrase.hurts);
    }
    return name;
}

const std::array<TipRow, 3> &tipRows()
{
    static constexpr std::array<TipRow, 3> rows{{
        {DayInput::LateScreen, 0, 60, "Off the computer by 11", "a late night on it"},
        {DayInput::LateMeal, 0, 1, "Dinner before 9", "a late dinner"},
        {DayInput::LateCaffeine, 0, 95, "No more coffee today", "a coffee this evening"},
    }};
    return rows;
}

int clampEstimate(double raw)
{
    if (!(raw >= 1)) // also NaN
        return 1;
    return static_cast<int>(std::round(std::min(raw, 99.0)));
}

std::expected<Result, QString> forecast(const QList<ForecastDay> &days, const QLocale &locale)
{
    // Refuse what can't be learned from before anything is counted.
    for (qsizetype i = 0; i < days.size(); ++i) {
        const ForecastDay &day = days[i];
        if (!day.day.isValid())
            return std::unexpected(QStringLiteral("A recorded day has no date, so no forecast was made."));
        if (i > 0 && day.day <= days[i - 1].day)
            return std::unexpected(QStringLiteral("The recorded days are out of order or repeat %1, so no forecast "
                                                  "was made.")
                                       .arg(day.day.toString(Qt::ISODate)));
        for (const auto &[input, value] : day.values) {
            if (!std::isfinite(value))
                return std::unexpected(QStringLiteral("The %1 value of %2 isn't a number, so no forecast was made.")
                                           .arg(inputs()[static_cast<std::size_t>(input)],
                                                day.day.toString(Qt::ISODate)));
        }
        if (day.weekend && !std::isfinite(*day.weekend))
            return std::unexpected(QStringLiteral("The weekend mark of %1 isn't a number, so no forecast was made.")
                                       .arg(day.day.toString(Qt::ISODate)));
    }

    if (days.isEmpty())
        return std::unexpected(QStringLiteral("There are no recorded days yet, so there is no forecast."));
    const ForecastDay &today = days.last();
    if (!recoveryOf(today))
        return std::unexpected(QStringLiteral("Today has no recovery score yet, so there is no forecast."));

    // One pair per consecutive pair of days that both have a recovery.
    std::vector<Pair> pairs;
    for (qsizetype i = 0; i + 1 < days.size(); ++i) {
        const auto recovery = recoveryOf(days[i]);
        const auto next = recoveryOf(days[i + 1]);
        if (!recovery || !next)
            continue;
        Pair pair;
        pair.row = rowOf(days[i], days[i + 1].weekend);
        pair.target = *next;
        pair.persistence = *recovery;
        double total = 0;
        int count = 0;
        for (qsizetype j = std::max<qsizetype>(0, i - 6); j <= i; ++j) {
            if (const auto value = recoveryOf(days[j])) {
                total += *value;
                ++count;
            }
        }
        pair.week = total / count; // entry i itself has a recovery
        pairs.push_back(pair);
    }
    const int n = static_cast<int>(pairs.size());
    if (n < kMinimumPairs)
        return std::unexpected(QStringLiteral("Only %1 of your days have a recovery score followed by another; a "
                                              "forecast needs %2.")
                                   .arg(n)
                                   .arg(kMinimumPairs));

    // Columns present in at least 40 % of the pairs, and each one's fill value.
    std::vector<int> kept;
    std::vector<double> fill;
    for (int column = 0; column < kColumns; ++column) {
        double total = 0;
        int present = 0;
        for (const Pair &pair : pairs) {
            if (const auto value = pair.row[static_cast<std::size_t>(column)]) {
                total += *value;
                ++present;
            }
        }
        if (present * 5 >= n * 2) {
            kept.push_back(column);
            fill.push_back(total / present);
        }
    }
    const auto reduce = [&](const Row &row) {
        std::vector<double> values(kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k)
            values[k] = row[static_cast<std::size_t>(kept[k])].value_or(fill[k]);
        return values;
    };
    Matrix design;
    std::vector<double> targets;
    design.reserve(pairs.size());
    for (const Pair &pair : pairs) {
        design.push_back(reduce(pair.row));
        targets.push_back(pair.target);
    }

    const int split = n * 7 / 10;
    const int inner = split * 8 / 10;
    const auto fitOn = [&](int from, int to, double penalty) {
        const Matrix rows(design.begin() + from, design.begin() + to);
        return ridgeFit(rows, std::span<const double>(targets).subspan(from, to - from), penalty);
    };
    const auto errorOn = [&](const RidgeModel &model, int from, int to) {
        std::vector<double> estimates;
        for (int i = from; i < to; ++i)
            estimates.push_back(ridgePredict(design[static_cast<std::size_t>(i)], model));
        return meanAbsoluteError(estimates, std::span<const double>(targets).subspan(from, to - from));
    };

    // The penalty that does best on the validation days; ties keep the earlier one.
    double penalty = kDefaultPenalty;
    double bestError = std::numeric_limits<double>::infinity();
    for (const double candidate : kPenalties) {
        const auto model = fitOn(0, inner, candidate);
        if (!model || inner >= split)
            continue;
        const double error = errorOn(*model, inner, split);
        if (error < bestError) {
            bestError = error;
            penalty = candidate;
        }
    }

    const auto tested = fitOn(0, split, penalty);
    if (!tested)
        return std::unexpected(QStringLiteral("Your days so far don't give a usable model, so there is no forecast."));
    const int testPairs = n - split;
    if (testPairs < kMinimumTestPairs)
        return std::unexpected(QStringLiteral("Too few of your newest days are left to check a forecast against."));
    const double modelError = errorOn(*tested, split, n);
    std::vector<double> persistence;
    std::vector<double> week;
    for (int i = split; i < n; ++i) {
        persistence.push_back(pairs[static_cast<std::size_t>(i)].persistence);
        week.push_back(pairs[static_cast<std::size_t>(i)].week);
    }
    const auto testTargets = std::span<const double>(targets).subspan(split);
    const double guessError =
        std::min(meanAbsoluteError(persistence, testTargets), meanAbsoluteError(week, testTargets));
    if (!(modelError <= 0.85 * guessError))
        return std::unexpected(QStringLiteral("On your newest days a forecast did no clearly better than going by "
                                              "today's recovery, so there is none."));

    const auto model = fitOn(0, n, penalty);
    if (!model)
        return std::unexpected(QStringLiteral("Your days so far don't give a usable model, so there is no forecast."));

    // Tomorrow's input: today's values, and whether tomorrow is a weekend day by the calendar.
    const bool weekendTomorrow =
        !locale.weekdays().contains(static_cast<Qt::DayOfWeek>(today.day.addDays(1).dayOfWeek()));
    const Row todayRow = rowOf(today, weekendTomorrow ? 1.0 : 0.0);
    const std::vector<double> input = reduce(todayRow);

    Result result;
    result.value = clampEstimate(ridgePredict(input, *model));

    const std::vector<double> contributions =
        ridgeContributions(input, model->coefficients, model->means, model->scales, model->intercept);
    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < kept.size() && k < contributions.size(); ++k) {
        if (todayRow[static_cast<std::size_t>(kept[k])])
            candidates.push_back(k);
    }
    std::ranges::stable_sort(candidates, [&](std::size_t a, std::size_t b) {
        return std::abs(contributions[a]) > std::abs(contributions[b]);
    });
    for (std::size_t c = 0; c < std::min<std::size_t>(2, candidates.size()); ++c) {
        const double contribution = contributions[candidates[c]];
        if (std::abs(contribution) < kDriverThreshold)
            continue;
        result.drivers << driverLabel(inputs()[static_cast<std::size_t>(kept[candidates[c]])], contribution > 0)
                              + QStringLiteral(" (") + (contribution > 0 ? QStringLiteral("+") : kMinus)
                              + QString::number(static_cast<long long>(std::round(std::abs(contribution))))
                              + QStringLiteral(")");
    }

    for (const TipRow &row : tipRows()) {
        const auto at = std::ranges::find(kept, static_cast<int>(row.input));
        if (at == kept.end())
            continue;
        std::vector<double> changed = input;
        const auto k = static_cast<std::size_t>(at - kept.begin());
        changed[k] = row.good;
        const int good = clampEstimate(ridgePredict(changed, *model));
        changed[k] = row.bad;
        const int bad = clampEstimate(ridgePredict(changed, *model));
        if (good - bad >= kTipThreshold && result.tips.size() < 2)
            result.tips << QStringLiteral("%1 \u2192 about %2; %3 \u2192 about %4")
                               .arg(QString::fromUtf8(row.tip))
                               .arg(good)
                               .arg(QString::fromUtf8(row.phrase))
                               .arg(bad);
    }

    const int error = static_cast<int>(std::round(modelError));
    result.range = std::max(error, kMinimumRange);
    result.basis = QStringLiteral("Learned from %1 of your days; on the newest %2 it was off by %3 on average")
                       .arg(n)
                       .arg(testPairs)
                       .arg(error);
    return result;
}

} // namespace mivel::health::RecoveryForecast
