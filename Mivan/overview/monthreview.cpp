#include "overview/monthreview.h"

#include "app/clocktext.h"
#include "app/skeletondate.h"
#include "healthcoach/linkwording.h"
#include "training/trainingplan.h"

#include <QMap>

#include <cmath>

namespace mivel::overview {
namespace {

using health::DailyMetric;
using health::MetricKind;

const QString kUp = QStringLiteral("\u25B2");
const QString kDown = QStringLiteral("\u25BC");

// W: whole, halves away from zero, no grouping.
QString whole(double x)
{
    return QString::number(std::round(x) + 0.0, 'f', 0);
}

// G: whole, in the locale's grouping.
QString grouped(double x, const QLocale &locale)
{
    const double r = std::round(x);
    if (std::abs(r) < 9.0e15)
        return locale.toString(qint64(r));
    return whole(x);
}

QString hours(double h)
{
    return health::hoursDeltaText(h);
}

bool within(QDate day, QDate from, QDate to)
{
    return day >= from && day < to;
}

// The finite values of `kind` whose day lies in [from, to), in day order.
QList<double> valuesIn(const QList<DailyMetric> &series, const QTimeZone &zone, QDate from, QDate to)
{
    QList<double> values;
    for (const DailyMetric &m : series)
        if (std::isfinite(m.value) && within(m.day.toTimeZone(zone).date(), from, to))
            values << m.value;
    return values;
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

struct Averaged {
    const char *title;
    MetricKind kind;
    double threshold;
    bool lowerIsBetter;
    const char *symbol;
    const char *tint;
};

constexpr Averaged kAveraged[] = {
    {"Sleep", MetricKind::Sleep, 0.17, false, "bed.double.fill", "#6366F1"},
    {"Recovery", MetricKind::Recovery, 2, false, "bolt.heart.fill", "#22C55E"},
    {"HRV", MetricKind::Hrv, 2, false, "waveform.path.ecg", "#8B5CF6"},
    {"Resting heart rate", MetricKind::RestingHR, 1, true, "heart.fill", "#EF4444"},
    {"Steps a day", MetricKind::Steps, 400, false, "figure.walk", "#0EA5E9"},
    {"Mood", MetricKind::Mood, 0.2, false, "face.smiling", "#FACC15"},
};

QString valueText(MetricKind kind, double m, const QLocale &locale)
{
    switch (kind) {
    case MetricKind::Sleep:
        return hours(m);
    case MetricKind::Recovery:
        return whole(m) + u'%';
    case MetricKind::Hrv:
        return whole(m) + QStringLiteral(" ms");
    case MetricKind::RestingHR:
        return whole(m) + QStringLiteral(" bpm");
    case MetricKind::Steps:
        return grouped(m, locale);
    default:
        return QString::asprintf("%.1f / 5", m);
    }
}

QString deltaText(MetricKind kind, double a, const QLocale &locale)
{
    switch (kind) {
    case MetricKind::Sleep:
        return hours(a);
    case MetricKind::Recovery:
        return whole(a) + QStringLiteral(" pts");
    case MetricKind::Hrv:
        return whole(a) + QStringLiteral(" ms");
    case MetricKind::RestingHR:
        return whole(a) + QStringLiteral(" bpm");
    case MetricKind::Steps:
        return grouped(a, locale);
    default:
        return QString::asprintf("%.1f", a);
    }
}

// "23:30", "0:15": hours after midnight on a 24-hour clock.
QString bedtimeText(double hoursAfterMidnight)
{
    const qint64 minutes = qint64(std::llround(hoursAfterMidnight * 60));
    const qint64 h = ((minutes / 60) % 24 + 24) % 24;
    const qint64 m = ((minutes % 60) + 60) % 60;
    return QString::asprintf("%d:%02d", int(h), int(m));
}

QDate dayOf(const QDateTime &at, const QTimeZone &zone)
{
    return at.toTimeZone(zone).date();
}

} // namespace

MonthWindows monthWindows(QDate today)
{
    MonthWindows w;
    w.from = QDate(today.year(), today.month(), 1);
    const int days = std::max(1, int(w.from.daysTo(today)) + 1);
    w.to = today.addDays(1);
    w.previousFrom = w.from.addMonths(-1);
    // As many calendar days, but never past the end of that month: a shorter month is compared
    // whole, not with the first days of this one.
    w.previousTo = std::min(w.previousFrom.addDays(days), w.from);
    return w;
}

QString recoveryBand(double value)
{
    if (value >= 67)
        return QStringLiteral("#30D158");
    if (value >= 34)
        return QStringLiteral("#FF9F0A");
    return QStringLiteral("#FF453A");
}

QString bestMorningTitle(const MonthReview::Best &best, const QLocale &locale)
{
    // The weekday, the day and the month in the locale's words and order.
    const QString day = weekdayDayText(best.day, locale);
    const double cut = std::isfinite(best.recovery) ? std::trunc(best.recovery) : 0;
    return QStringLiteral("Best morning: ") + day + QStringLiteral(" \u00B7 ") + QString::number(cut, 'f', 0) + u'%';
}

QString bestMorningDetail(const MonthReview::Best &best)
{
    if (best.before.isEmpty())
        return QStringLiteral("A good night.");
    return QStringLiteral("After ") + best.before.join(QStringLiteral(", ")) + u'.';
}

MonthReview MonthReview::build(const health::HealthStore &health, const QList<food::Meal> &meals,
                               const QDateTime &now, const std::optional<health::WeightGoal> &goal,
                               const TripClock &clock)
{
    const QTimeZone zone = clock.userZone();
    const QLocale &locale = clock.locale;
    const QDate today = dayOf(now, zone);
    const MonthWindows w = monthWindows(today);

    MonthReview review;
    review.days = std::max(1, int(w.from.daysTo(today)) + 1);
    review.month = locale.standaloneMonthName(w.from.month(), QLocale::LongFormat);
    review.previous = locale.standaloneMonthName(w.previousFrom.month(), QLocale::LongFormat);
    const QString &previous = review.previous;

    // The six averaged figures.
    for (const Averaged &row : kAveraged) {
        const QList<DailyMetric> series = health.series(row.kind, 70, now);
        const QList<double> current = valuesIn(series, zone, w.from, w.to);
        if (current.size() < 3)
            continue;
        const double m = mean(current);
        Figure figure{QString::fromUtf8(row.title), valueText(row.kind, m, locale), std::nullopt, std::nullopt,
                      QString::fromLatin1(row.symbol), QString::fromLatin1(row.tint)};
        const QList<double> before = valuesIn(series, zone, w.previousFrom, w.previousTo);
        if (before.size() >= 3) {
            const double d = m - mean(before);
            const double a = std::abs(d);
            if (a >= row.threshold) {
                figure.change = (d > 0 ? kUp : kDown) + u' ' + deltaText(row.kind, a, locale) + QStringLiteral(" vs ") + previous;
                figure.good = row.lowerIsBetter ? d < 0 : d > 0;
            } else {
                figure.change = QStringLiteral("Same as ") + previous;
            }
        }
        review.figures << figure;
    }

    // Training, from the chosen workouts.
    const std::shared_ptr<const health::Chosen> chosen = health.chosen(now);
    const QList<health::Workout> workouts = chosen ? chosen->workouts : QList<health::Workout>{};
    {
        int current = 0, before = 0;
        double minutes = 0;
        for (const health::Workout &workout : workouts) {
            const QDate day = dayOf(workout.start, zone);
            if (within(day, w.from, w.to)) {
                ++current;
                minutes += std::max<qint64>(0, workout.start.secsTo(workout.end)) / 60.0;
            } else if (within(day, w.previousFrom, w.previousTo)) {
                ++before;
            }
        }
        if (current > 0 || before > 0) {
            Figure figure{QStringLiteral("Training"),
                          QString::number(current) + QStringLiteral(" sessions \u00B7 ") + hours(minutes / 60),
                          std::nullopt, std::nullopt, QStringLiteral("figure.run"), QStringLiteral("#F97316")};
            if (before > 0) {
                if (current == before) {
                    figure.change = QStringLiteral("Same as ") + previous;
                } else {
                    figure.change = (current > before ? kUp : kDown) + u' ' + QString::number(std::abs(current - before))
                                    + QStringLiteral(" vs ") + previous;
                    figure.good = current > before;
                }
            }
            review.figures << figure;
        }
    }

    // Food: the days with meals this month.
    {
        QMap<QDate, food::Nutrients> days;
        for (const food::Meal &meal : meals) {
            const QDate day = dayOf(meal.date, zone);
            if (!meal.date.isValid() || !within(day, w.from, w.to))
                continue;
            const food::Nutrients total = meal.total();
            food::Nutrients &sum = days[day];
            sum.calories += std::isfinite(total.calories) ? total.calories : 0;
            sum.protein += std::isfinite(total.protein) ? total.protein : 0;
        }
        if (days.size() >= 3) {
            double calories = 0, protein = 0;
            for (const food::Nutrients &day : std::as_const(days)) {
                calories += day.calories;
                protein += day.protein;
            }
            const double n = double(days.size());
            review.figures << Figure{QStringLiteral("Food"),
                                     grouped(calories / n, locale) + QStringLiteral(" kcal \u00B7 ") + whole(protein / n)
                                         + QStringLiteral(" g protein"),
                                     QString(QStringLiteral("On ") + QString::number(days.size()) + QStringLiteral(" days logged")),
                                     std::nullopt, QStringLiteral("fork.knife"), QStringLiteral("#F97316")};
        }
    }

    // Weight: the first and the last of the month.
    {
        QList<double> weights;
        for (const DailyMetric &m : health.series(MetricKind::Weight, 40, now))
            if (std::isfinite(m.value) && dayOf(m.day, zone) >= w.from)
                weights << m.value;
        if (weights.size() >= 2) {
            const double d = weights.last() - weights.first();
            Figure figure{QStringLiteral("Weight"), QString::asprintf("%.1f kg", weights.last()),
                          QString((d < 0 ? kDown : kUp) + QString::asprintf(" %.1f kg this month", std::abs(d))), std::nullopt,
                          QStringLiteral("scalemass.fill"), QStringLiteral("#64748B")};
            if (goal)
                figure.good = goal->target < goal->from ? d < 0 : d >= 0;
            review.figures << figure;
        }
    }

    // Recovery day by day, and the best morning.
    for (const DailyMetric &m : health.series(MetricKind::Recovery, 40, now))
        if (std::isfinite(m.value) && dayOf(m.day, zone) >= w.from)
            review.recovery << Day{dayOf(m.day, zone), m.value};
    const Day *top = nullptr;
    for (const Day &day : std::as_const(review.recovery))
        if (!top || day.value > top->value)
            top = &day;
    if (top) {
        Best best{top->day, top->value, {}};
        const QDate before = top->day.addDays(-1);
        for (const DailyMetric &m : health.series(MetricKind::Sleep, 40, now))
            if (std::isfinite(m.value) && dayOf(m.day, zone) == top->day) {
                best.before << hours(m.value) + QStringLiteral(" of sleep");
                break;
            }
        const food::Meal *dinner = nullptr;
        for (const food::Meal &meal : meals) {
            if (!meal.date.isValid())
                continue;
            const QDateTime local = meal.date.toTimeZone(zone);
            if (local.date() == before && local.time().hour() >= 17 && (!dinner || meal.date > dinner->date))
                dinner = &meal;
        }
        if (dinner)
            best.before << QStringLiteral("dinner at ") + clockText(dinner->date, clock);
        for (const DailyMetric &m : health.series(MetricKind::Bedtime, 40, now))
            if (std::isfinite(m.value) && dayOf(m.day, zone) == top->day) {
                best.before << QStringLiteral("asleep by ") + bedtimeText(m.value);
                break;
            }
        bool hard = false;
        for (const health::Workout &workout : workouts)
            if (dayOf(workout.start, zone) == before && health::training::isHard(workout))
                hard = true;
        if (!hard)
            best.before << QStringLiteral("no hard session the day before");
        review.best = best;
    }
    return review;
}

} // namespace mivel::overview
