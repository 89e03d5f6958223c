#include "healthui/bodyfigures.h"

#include "app/skeletondate.h"
#include "food/cycle.h"
#include "food/mealglucose.h"
#include "food/mealstore.h"
#include "healthcoach/bodynumbers.h"

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

QList<HealthReading> finiteByDate(const QList<HealthReading> &readings)
{
    QList<HealthReading> kept;
    kept.reserve(readings.size());
    for (const HealthReading &r : readings)
        if (std::isfinite(r.value) && r.date.isValid())
            kept << r;
    std::stable_sort(kept.begin(), kept.end(), [](const HealthReading &a, const HealthReading &b) { return a.date < b.date; });
    return kept;
}

// A rise cut to whole mg/dL with its sign: "+12", "−3".
QString riseText(double rise)
{
    const long long whole = static_cast<long long>(std::trunc(rise));
    return whole < 0 ? QStringLiteral("\u2212") + QString::number(-whole) : u'+' + QString::number(whole);
}

} // namespace

QVariantMap cycleCard(const QList<HealthReading> &readings, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const std::optional<food::CycleNow> cycle = food::cycleNow(readings, now, zone);
    if (!cycle)
        return {};
    const QDate next = cycle->next.toTimeZone(zone).date();
    const QString nextText = skeletonText(next, QTime(), "dMMMM", locale).value_or(locale.toString(next, QStringLiteral("d MMMM")));
    QString detail = QStringLiteral("Next period around %1, estimated from your last cycles.").arg(nextText);
    if (cycle->phase == QLatin1String("Luteal phase"))
        detail += QStringLiteral(" Recovery often runs a little lower now; lighter sessions are fine.");
    return {{QStringLiteral("title"), QStringLiteral("Day %1 of about %2 \u00B7 %3").arg(cycle->day).arg(cycle->length).arg(cycle->phase)},
            {QStringLiteral("detail"), detail}};
}

std::optional<QString> mealRiseLine(const QList<food::Meal> &meals, const QList<HealthReading> &readings, const QDateTime &now)
{
    const QDateTime since = now.addSecs(-kMealRiseMealSeconds);
    QList<food::Meal> month;
    for (const food::Meal &meal : meals)
        if (meal.date.isValid() && meal.date > since)
            month << meal;
    food::sortMealsByDate(month);
    const QDateTime readFrom = now.addSecs(-kMealRiseReadingSeconds);
    QList<HealthReading> window;
    for (const HealthReading &r : readings)
        if (r.date >= readFrom)
            window << r;
    const QList<food::RankedMeal> ranked = food::rankedByGlucose(month, std::move(window));
    if (ranked.isEmpty())
        return std::nullopt;
    const food::RankedMeal &steadiest = ranked.first();
    const food::RankedMeal &biggest = ranked.last();
    if (biggest.response.rise() - steadiest.response.rise() < kMealRiseSpread)
        return std::nullopt;
    return QStringLiteral("Steadiest: %1 (%2) \u00B7 biggest rise: %3 (%4)")
        .arg(steadiest.meal.title, riseText(steadiest.response.rise()), biggest.meal.title, riseText(biggest.response.rise()));
}

std::optional<QDateTime> nearestGlucoseReading(const QDateTime &date, const QList<HealthReading> &slice)
{
    std::optional<QDateTime> kept;
    qint64 best = 0;
    for (const HealthReading &r : slice) {
        const qint64 apart = std::abs(r.date.msecsTo(date));
        if (!kept || apart < best) {
            kept = r.date;
            best = apart;
        }
    }
    return kept;
}

QString GlucoseChart::path(double width, double height) const
{
    if (slice.size() < 2 || !(width > 0) || !(height > 0))
        return {};
    QString d;
    d.reserve(int(slice.size()) * 16);
    for (qsizetype i = 0; i < slice.size(); ++i) {
        const double value = std::clamp(slice[i].value, kGlucoseChartLow, kGlucoseChartHigh);
        const double y = height * (kGlucoseChartHigh - value) / (kGlucoseChartHigh - kGlucoseChartLow);
        d += (i == 0 ? u'M' : u'L') + QString::number(xOf(width, slice[i].date), 'f', 2) + u' ' + QString::number(y, 'f', 2) + u' ';
    }
    return d.trimmed();
}

double GlucoseChart::xOf(double width, const QDateTime &date) const
{
    if (slice.isEmpty())
        return std::nan("");
    const qint64 span = slice.first().date.msecsTo(slice.last().date);
    if (span <= 0)
        return width / 2;
    return width * double(slice.first().date.msecsTo(date)) / double(span);
}

std::optional<QDateTime> GlucoseChart::snap(double width, double x) const
{
    if (slice.isEmpty() || !(width > 0) || !(x >= 0) || x > width)
        return std::nullopt;
    const qint64 span = slice.first().date.msecsTo(slice.last().date);
    const QDateTime at = slice.first().date.addMSecs(qint64(std::llround(double(span) * x / width)));
    return nearestGlucoseReading(at, slice);
}

QVariantMap GlucoseChart::bubble(const QDateTime &date, const QTimeZone &zone, const QLocale &locale) const
{
    for (const HealthReading &r : slice) {
        if (r.date != date)
            continue;
        const QDateTime local = r.date.toTimeZone(zone);
        const QString title = skeletonText(local.date(), local.time(), "EEEdjmm", locale)
                                  .value_or(locale.toString(local, QStringLiteral("ddd d HH:mm")));
        const QVariantMap row{{QStringLiteral("color"), QStringLiteral("#F59E0B")},
                              {QStringLiteral("label"), QStringLiteral("Glucose")},
                              {QStringLiteral("value"), QString::number(std::lround(r.value)) + QStringLiteral(" mg/dL")}};
        return {{QStringLiteral("title"), title}, {QStringLiteral("rows"), QVariantList{row}}};
    }
    return {};
}

QVariantMap glucoseCard(const QList<HealthReading> &recent, const QList<HealthReading> &monthReadings,
                        const QList<food::Meal> &meals, const QDateTime &now, GlucoseChart *chart)
{
    const QList<HealthReading> readings = finiteByDate(recent);
    const std::optional<double> share = glucoseTimeInRange(readings);
    if (!share) {
        if (chart)
            chart->slice.clear();
        return {};
    }
    double sum = 0;
    for (const HealthReading &r : readings)
        sum += r.value;
    QVariantMap card{{QStringLiteral("percent"), int(std::lround(*share * 100))},
                     {QStringLiteral("colour"), *share >= 0.85 ? QStringLiteral("#30D158") : QStringLiteral("#FF9F0A")},
                     {QStringLiteral("average"), QStringLiteral("Average %1 mg/dL \u00B7 each meal's rise is on the meal")
                                                     .arg(std::llround(sum / double(readings.size())))}};
    if (const std::optional<QString> line = mealRiseLine(meals, finiteByDate(monthReadings), now))
        card.insert(QStringLiteral("mealLine"), *line);
    if (chart)
        chart->slice = readings.mid(std::max<qsizetype>(0, readings.size() - kGlucoseChartPoints));
    return card;
}

} // namespace mivel::health
