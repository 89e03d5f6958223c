#include "healthcoach/markernotes.h"

#include "app/skeletondate.h"
#include "healthcoach/linkwording.h"
#include "healthcoach/supplementlinks.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace mivel::health {
namespace {

struct ExplanationRow {
    const char *key;
    const char *what;
    const char *moves;
};

// General descriptions only: what each test measures and the everyday things known to move it.
constexpr ExplanationRow kExplanations[] = {
    {"hemoglobin", "The protein in red blood cells that carries oxygen.",
     "Iron, B12 and folate intake; altitude; blood loss; endurance training can lower it slightly."},
    {"hematocrit", "The share of blood made of red cells.", "Hydration on the day, iron status, altitude."},
    {"rbc", "How many red blood cells carry oxygen.", "Iron, B12, folate; hydration; altitude."},
    {"wbc", "White blood cells, the immune system's first responders.",
     "A recent infection or hard training can raise it for a few days; it varies with sleep and stress."},
    {"platelets", "Cells that help blood clot.", "Recent illness, iron levels and some medicines."},
    {"glucose", "Sugar in the blood after an overnight fast.",
     "The evening meal, sleep, stress, activity — and a fast that wasn't quite 8 hours."},
    {"hba1c", "Average blood sugar over about three months.",
     "Overall diet quality, refined carbs, activity, weight and sleep over months."},
    {"insulin", "The hormone that moves sugar into cells.", "Recent meals, body fat, activity and sleep."},
    {"total_cholesterol", "All cholesterol carried in the blood.",
     "Saturated fat, fibre, weight, activity and family history."},
    {"ldl", "Cholesterol carried by LDL particles — the one most tied to heart risk.",
     "Saturated and trans fat, soluble fibre (oats, beans), weight, genetics; it usually responds over 6–12 weeks."},
    {"hdl", "Cholesterol carried back to the liver.",
     "Aerobic exercise, not smoking, weight; very hard to raise with food alone."},
    {"triglycerides", "Fat circulating in the blood.",
     "Sugar, refined carbs and alcohol, a meal close to the test, weight; omega-3 and exercise bring it down."},
    {"alt", "A liver enzyme.",
     "Alcohol, some medicines and supplements, weight, and a very hard workout in the days before."},
    {"ast", "An enzyme in the liver and muscles.", "Hard exercise in the days before the test, alcohol, some medicines."},
    {"ggt", "A liver enzyme sensitive to alcohol.", "Alcohol, weight, some medicines."},
    {"alp", "An enzyme from liver and bone.", "Bone growth and healing, liver health, vitamin D."},
    {"bilirubin", "A by-product of old red cells, cleared by the liver.",
     "Fasting, illness; a mildly high value is often a harmless family trait (Gilbert's)."},
    {"albumin", "The main protein in blood plasma.", "Protein intake, hydration, liver function."},
    {"creatinine", "A waste product from muscle, cleared by the kidneys.",
     "Muscle mass, hydration, creatine supplements and a high-protein meal before the test."},
    {"urea", "A waste product from protein, cleared by the kidneys.", "Protein intake and hydration."},
    {"egfr", "An estimate of how well the kidneys filter.",
     "Worked out from creatinine, so hydration, muscle mass and creatine affect it."},
    {"uric_acid", "A by-product of purines.",
     "Alcohol (beer especially), red meat, seafood, sugary drinks, hydration."},
    {"sodium", "A salt that balances the body's water.", "Hydration and some medicines; food salt barely moves it."},
    {"potassium", "A mineral for muscles and heart rhythm.",
     "Fruit and vegetables, some medicines; a hard blood draw can raise the reading."},
    {"tsh", "The signal from the brain telling the thyroid how hard to work.",
     "Time of day, illness, biotin supplements (stop a few days before testing)."},
    {"ft4", "The thyroid's main hormone, free in the blood.", "Thyroid health, biotin supplements, some medicines."},
    {"ft3", "The active thyroid hormone.", "Thyroid health, calorie restriction, illness."},
    {"vitamin_d", "Vitamin D stored in the body.",
     "Sun on the skin, season, supplements (D3) — it rises over 8–12 weeks."},
    {"vitamin_b12", "A vitamin for nerves and red blood cells.",
     "Animal foods or supplements; some medicines lower absorption."},
    {"folate", "A B vitamin for making new cells.", "Leafy greens, beans, fortified foods, alcohol."},
    {"ferritin", "The body's iron store.",
     "Iron in food, blood loss, endurance training; it also rises with inflammation."},
    {"iron", "Iron in the blood right now.", "The day's meals and time of day — ferritin says more about stores."},
    {"calcium", "Calcium in the blood.", "Kept steady by the body; vitamin D and the parathyroid glands set it."},
    {"magnesium", "A mineral for muscles, nerves and sleep.", "Nuts, seeds, greens, whole grains; alcohol lowers it."},
    {"testosterone", "The main male sex hormone (women have it too).",
     "Sleep, body fat, training, stress, the time of day (highest in the morning)."},
    {"cortisol", "The body's stress hormone.", "Time of day (highest in the morning), stress, sleep, illness."},
    {"crp", "A sign of inflammation.",
     "A recent infection or hard training raises it for days; weight, sleep and smoking over time."},
    {"esr", "Another, slower sign of inflammation.", "Infection, anaemia, age."},
};

const QHash<QString, MarkerExplanation> &explanationTable()
{
    static const QHash<QString, MarkerExplanation> table = [] {
        QHash<QString, MarkerExplanation> t;
        for (const ExplanationRow &row : kExplanations)
            t.insert(QString::fromLatin1(row.key), {QString::fromUtf8(row.what), QString::fromUtf8(row.moves)});
        return t;
    }();
    return table;
}

constexpr qint64 kWindowSeconds = 7776000;     // 90 days
constexpr qint64 kMonthPeriodSeconds = 2592000; // 30 days
constexpr double kWeeksInWindow = 90.0 / 7.0;
constexpr int kEnoughDays = 20;
constexpr int kEnoughWeighIns = 4;
// Differences are compared with a little slack, so that 82.4 − 81.4 counts as the 1.0 it reads as.
constexpr double kSlack = 1e-9;

struct Window {
    QDateTime from;
    QDateTime to;
    [[nodiscard]] bool holds(const QDateTime &t) const { return t >= from && t <= to; }
};

Window testWindow(const QDateTime &date)
{
    return {date.addSecs(-kWindowSeconds), date};
}

struct Average {
    int count = 0;
    double mean = 0;
};

Average dailyAverage(const Chosen &chosen, MetricKind kind, const Window &window)
{
    Average a;
    double sum = 0;
    for (const DailyMetric &m : chosen.metrics)
        if (m.kind == kind && std::isfinite(m.value) && window.holds(m.day)) {
            sum += m.value;
            ++a.count;
        }
    if (a.count > 0)
        a.mean = sum / a.count;
    return a;
}

double workoutsPerWeek(const Chosen &chosen, const Window &window)
{
    qsizetype count = 0;
    for (const Workout &w : chosen.workouts)
        count += window.holds(w.start);
    return double(count) / kWeeksInWindow;
}

enum class Nutrient { Fiber, Sugar, Protein };

Average dailyNutrientTotals(const QList<MealNutrients> &meals, const Window &window, Nutrient nutrient,
                            const QTimeZone &zone)
{
    QMap<QDate, double> days;
    for (const MealNutrients &meal : meals) {
        if (!window.holds(meal.date))
            continue;
        const double amount = nutrient == Nutrient::Fiber ? meal.fiber
                              : nutrient == Nutrient::Sugar ? meal.sugar
                                                            : meal.protein;
        days[meal.date.toTimeZone(zone).date()] += std::isfinite(amount) ? amount : 0;
    }
    Average a;
    a.count = int(days.size());
    double sum = 0;
    for (double total : std::as_const(days))
        sum += total;
    if (a.count > 0)
        a.mean = sum / a.count;
    return a;
}

QString wholeText(double x)
{
    return QString::number(qint64(std::round(x)));
}

QString perDayText(double x, const QLocale &locale)
{
    return locale.toString(qint64(std::round(x))) + QStringLiteral("/day");
}

QString monthName(const QDateTime &when, const QTimeZone &zone, const QLocale &locale)
{
    return locale.monthName(when.toTimeZone(zone).date().month(), QLocale::LongFormat);
}

QString dayAndMonth(const QDateTime &when, const QTimeZone &zone, const QLocale &locale)
{
    const QDate day = when.toTimeZone(zone).date();
    return skeletonText(day, QTime(), "MMMd", locale).value_or(locale.toString(day, QStringLiteral("d MMM")));
}

bool moved(double a, double b, double by)
{
    return std::abs(a - b) + kSlack >= by;
}

} // namespace

std::optional<MarkerExplanation> markerExplanation(const QString &key)
{
    const auto &table = explanationTable();
    const auto it = table.constFind(key);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

QStringList explainedMarkerKeys()
{
    QStringList keys;
    for (const ExplanationRow &row : kExplanations)
        keys << QString::fromLatin1(row.key);
    return keys;
}

bool outsideRange(const LabMarker &marker)
{
    return (marker.low && marker.value < *marker.low) || (marker.high && marker.value > *marker.high);
}

bool withinRange(const LabMarker &marker)
{
    return !outsideRange(marker) && (marker.low || marker.high);
}

QDateTime recheckDate(const LabMarker &marker, const QTimeZone &zone)
{
    return marker.date.toTimeZone(zone).addMonths(outsideRange(marker) ? 3 : 12);
}

QString recheckText(const LabMarker &marker, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDateTime due = recheckDate(marker, zone);
    if (due <= now) {
        const QString reason =
            outsideRange(marker)
                ? QStringLiteral("it was outside its range %1 months ago").arg(marker.date.secsTo(now) / kMonthPeriodSeconds)
                : QStringLiteral("it's been a year");
        return QStringLiteral("Due for a recheck — ") + reason + QStringLiteral(". Or as your doctor advises.");
    }
    const QDate day = due.toTimeZone(zone).date();
    return QStringLiteral("Worth rechecking around ")
           + skeletonText(day, QTime(), "yMMMM", locale).value_or(locale.toString(day, QStringLiteral("MMMM yyyy")))
           + QStringLiteral(", or as your doctor advises.");
}

QStringList changesBetweenTests(const QDateTime &from, const QDateTime &to, const Chosen &chosen,
                                const QList<Supplement> &supplements, const QList<MealNutrients> &meals,
                                const QTimeZone &zone, const QLocale &locale)
{
    const Window before = testWindow(from), after = testWindow(to);
    QStringList lines;

    const Average sleepBefore = dailyAverage(chosen, MetricKind::Sleep, before);
    const Average sleepAfter = dailyAverage(chosen, MetricKind::Sleep, after);
    if (sleepBefore.count >= kEnoughDays && sleepAfter.count >= kEnoughDays
        && moved(sleepAfter.mean, sleepBefore.mean, 0.33))
        lines << QStringLiteral("Sleep ") + hoursDeltaText(sleepAfter.mean) + QStringLiteral(" (was ")
                     + hoursDeltaText(sleepBefore.mean) + u')';

    const Average stepsBefore = dailyAverage(chosen, MetricKind::Steps, before);
    const Average stepsAfter = dailyAverage(chosen, MetricKind::Steps, after);
    if (stepsBefore.count >= kEnoughDays && stepsAfter.count >= kEnoughDays
        && moved(stepsAfter.mean, stepsBefore.mean, 1500))
        lines << QStringLiteral("Steps ") + perDayText(stepsAfter.mean, locale) + QStringLiteral(" (was ")
                     + perDayText(stepsBefore.mean, locale) + u')';

    const double trainingBefore = workoutsPerWeek(chosen, before), trainingAfter = workoutsPerWeek(chosen, after);
    if (moved(trainingAfter, trainingBefore, 0.75))
        lines << QStringLiteral("Training ") + QString::asprintf("%.1f", trainingAfter) + QStringLiteral("×/week (was ")
                     + QString::asprintf("%.1f", trainingBefore) + u')';

    const std::pair<Nutrient, const char *> nutrients[] = {
        {Nutrient::Fiber, "Fibre "}, {Nutrient::Sugar, "Sugar "}, {Nutrient::Protein, "Protein "}};
    for (const auto &[nutrient, title] : nutrients) {
        const Average b = dailyNutrientTotals(meals, before, nutrient, zone);
        const Average a = dailyNutrientTotals(meals, after, nutrient, zone);
        if (b.count >= kEnoughDays && a.count >= kEnoughDays && moved(a.mean, b.mean, 6))
            lines << QString::fromLatin1(title) + wholeText(a.mean) + QStringLiteral(" g/day (was ") + wholeText(b.mean)
                         + u')';
    }

    QList<DailyMetric> weights;
    for (const DailyMetric &m : chosen.metrics)
        if (m.kind == MetricKind::Weight && std::isfinite(m.value) && m.day >= from && m.day <= to)
            weights << m;
    std::ranges::stable_sort(weights, {}, &DailyMetric::day);
    if (weights.size() >= kEnoughWeighIns) {
        const double first = weights.first().value, last = weights.last().value;
        if (moved(last, first, 1.0))
            lines << QStringLiteral("Weight ") + (last < first ? QStringLiteral("−") : QStringLiteral("+"))
                         + QString::asprintf("%.1f", std::abs(last - first)) + QStringLiteral(" kg");
    }

    for (const Supplement &s : supplements)
        if (s.started > from && s.started <= to)
            lines << QStringLiteral("Started ") + s.name + QStringLiteral(" in ") + monthName(s.started, zone, locale);
    return lines;
}

QList<MarkerNote> markerNotes(const LabMarker &marker, const QList<LabMarker> &history,
                              const QList<Supplement> &supplements, const Chosen &chosen,
                              const QList<MealNutrients> &meals, const QDateTime &now, const QTimeZone &zone,
                              const QLocale &locale)
{
    const QStringList changes = history.size() >= 2 ? changesBetweenTests(history.at(history.size() - 2).date,
                                                                          marker.date, chosen, supplements, meals, zone,
                                                                          locale)
                                                    : QStringList();
    return markerNotes(marker, history, supplements, changes, now, zone, locale);
}

QList<MarkerNote> markerNotes(const LabMarker &marker, const QList<LabMarker> &history,
                              const QList<Supplement> &supplements, const QStringList &changes, const QDateTime &now,
                              const QTimeZone &zone, const QLocale &locale)
{
    QList<MarkerNote> notes;
    if (const auto explained = markerExplanation(marker.key))
        notes << MarkerNote{QStringLiteral("info.circle.fill"), QStringLiteral("#8B5CF6"), explained->what,
                            explained->moves};
    notes << MarkerNote{QStringLiteral("calendar.badge.clock"), withinRange(marker) ? QString() : QStringLiteral("#FF9F0A"),
                        QStringLiteral("Next test"), recheckText(marker, now, zone, locale)};
    if (history.size() >= 2 && !changes.isEmpty())
        notes << MarkerNote{QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("#30D158"),
                            QStringLiteral("Alongside this change, in the months before"),
                            changes.join(QStringLiteral(" · "))};
    for (const Supplement &s : supplements) {
        if (s.marker != marker.key)
            continue;
        QString text;
        if (const auto effect = supplementEffect(s, history, zone, locale))
            text = *effect;
        else if (s.stopped)
            text = QStringLiteral("Taken from ") + dayAndMonth(s.started, zone, locale) + QStringLiteral(" to ")
                   + dayAndMonth(*s.stopped, zone, locale) + u'.';
        else
            text = QStringLiteral("Taken since ") + dayAndMonth(s.started, zone, locale)
                   + QStringLiteral(" — the next test will show if it moved ") + marker.name + u'.';
        notes << MarkerNote{QStringLiteral("pills.fill"), QStringLiteral("#14B8A6"),
                            s.dose ? s.name + QStringLiteral(" · ") + *s.dose : s.name, text};
    }
    return notes;
}

} // namespace mivel::health
