#include "food/mealglucose.h"

#include "app/statistics.h"
#include "healthcoach/linkwording.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel::food {
namespace {

QString whole(double v)
{
    return QString::number(static_cast<qint64>(std::round(v)));
}

bool byDate(const health::HealthReading &a, const health::HealthReading &b)
{
    return a.date < b.date;
}

// The response over readings sorted by date (stable), finite values only.
std::optional<GlucoseResponse> responseOver(const QDateTime &meal, const QList<health::HealthReading> &sorted)
{
    if (!meal.isValid())
        return std::nullopt;
    const QDateTime from = meal.addSecs(-qint64(kGlucoseBeforeSeconds));
    const QDateTime to = meal.addSecs(qint64(kGlucoseAfterSeconds));
    auto first = std::lower_bound(sorted.begin(), sorted.end(), from,
                                  [](const health::HealthReading &r, const QDateTime &t) { return r.date < t; });
    std::vector<double> before;
    QList<health::HealthReading> after;
    for (auto it = first; it != sorted.end() && it->date <= to; ++it) {
        if (!std::isfinite(it->value))
            continue;
        if (it->date <= meal)
            before.push_back(it->value);
        else
            after.append(*it);
    }
    if (before.empty() || after.size() < kGlucoseLeastAfter)
        return std::nullopt;
    GlucoseResponse r;
    r.baseline = median(before);
    qsizetype peakAt = 0;
    for (qsizetype i = 1; i < after.size(); ++i)
        if (after[i].value > after[peakAt].value)
            peakAt = i;
    r.peak = after[peakAt].value;
    r.peakAfter = double(meal.msecsTo(after[peakAt].date)) / 1000.0;
    for (qsizetype i = peakAt + 1; i < after.size(); ++i)
        if (after[i].date > after[peakAt].date && after[i].value <= r.baseline + 10) {
            r.backAfter = double(meal.msecsTo(after[i].date)) / 1000.0;
            break;
        }
    r.curve.append(GlucosePoint{0, r.baseline});
    for (const health::HealthReading &reading : after)
        r.curve.append(GlucosePoint{double(meal.msecsTo(reading.date)) / 1000.0, reading.value});
    return r;
}

} // namespace

QString GlucoseResponse::sentence() const
{
    QString text = QStringLiteral("Rose ") + whole(rise()) + QStringLiteral(" mg/dL, peaked after ")
                   + health::hoursDeltaText(peakAfter / 3600);
    if (backAfter)
        text += QStringLiteral(", back near where it started in ") + health::hoursDeltaText(*backAfter / 3600);
    else
        text += QStringLiteral(", still above where it started 3 h later");
    return text;
}

QString GlucoseResponse::verdict() const
{
    const double r = rise();
    if (r < 30)
        return QStringLiteral("Steady");
    if (r <= 50)
        return QStringLiteral("A moderate rise");
    return QStringLiteral("A spike");
}

QString GlucoseResponse::verdictColour() const
{
    const double r = rise();
    if (r < 30)
        return QStringLiteral("green");
    if (r <= 50)
        return QStringLiteral("orange");
    return QStringLiteral("red");
}

std::optional<GlucoseResponse> glucoseResponse(const QDateTime &meal, const QList<health::HealthReading> &readings)
{
    QList<health::HealthReading> sorted = readings;
    std::stable_sort(sorted.begin(), sorted.end(), byDate);
    return responseOver(meal, sorted);
}

QList<RankedMeal> rankedByGlucose(const QList<Meal> &meals, QList<health::HealthReading> readings)
{
    // Sorted once; each meal's window is found by a binary search.
    std::stable_sort(readings.begin(), readings.end(), byDate);
    QList<RankedMeal> ranked;
    for (const Meal &meal : meals)
        if (std::optional<GlucoseResponse> response = responseOver(meal.date, readings))
            ranked.append(RankedMeal{meal, std::move(*response)});
    if (ranked.size() <= 5)
        return {};
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedMeal &a, const RankedMeal &b) { return a.response.rise() < b.response.rise(); });
    return ranked;
}

} // namespace mivel::food
