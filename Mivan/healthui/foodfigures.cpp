#include "healthui/foodfigures.h"

#include "app/jsoncodec.h"
#include "app/skeletondate.h"
#include "food/mealcard.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

constexpr auto kFoodTint = "#F97316";
constexpr double kBiggest = 1e15; // past this a whole number no longer means anything here

double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Every number finite, a missing one 0 (as `Nutrients::total` counts them).
food::Nutrients cleaned(food::Nutrients n)
{
    for (double *v : {&n.calories, &n.protein, &n.carbs, &n.fat, &n.fiber, &n.sugar, &n.sodium})
        *v = finiteOr0(*v);
    return n;
}

QString plain(qint64 value)
{
    return QString::number(value);
}

QString grouped(qint64 value, const QLocale &locale)
{
    return locale.toString(value);
}

QString weekdayName(QDate day, const QLocale &locale)
{
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
}

} // namespace

qint64 roundedWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::llround(std::clamp(value, -kBiggest, kBiggest));
}

qint64 truncatedWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    return qint64(std::trunc(std::clamp(value, -kBiggest, kBiggest)));
}

FoodScale foodScale(double highest)
{
    FoodScale scale;
    const double top = std::isfinite(highest) && highest > 0 ? std::min(highest, kBiggest) : 1.0;
    // A round step (1, 2, 2.5 or 5 times a power of ten) giving at most five steps to the top.
    const double magnitude = std::pow(10.0, std::floor(std::log10(top / 4.0)));
    double step = magnitude * 10;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (top / (m * magnitude) <= 5.0) {
            step = m * magnitude;
            break;
        }
    step = std::max(step, 1.0); // whole kilocalories
    const int steps = std::max(1, int(std::ceil(top / step - 1e-9)));
    scale.top = steps * step;
    for (int i = 0; i <= steps; ++i)
        scale.ticks << i * step;
    return scale;
}

QVariantMap foodFigures(const FoodInput &input, const QLocale &locale)
{
    QVariantMap out;
    const QDate today = input.now.toTimeZone(input.zone).date();
    const food::NutritionGoals &goals = input.goals;
    const double calorieGoal = finiteOr0(goals.calories);

    // Today's totals over every food of every meal of today.
    food::Nutrients total;
    for (const food::Meal &meal : input.today)
        total += cleaned(meal.total());
    total = cleaned(total);

    const qsizetype n = input.today.size();
    out.insert(QStringLiteral("hasMeals"), n > 0);
    out.insert(QStringLiteral("hasWeek"), !input.week.isEmpty());
    out.insert(QStringLiteral("detail"), n > 0 ? QStringLiteral("Today \u00b7 %1 meal%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"))
                                               : QStringLiteral("Snap what you eat"));

    out.insert(QStringLiteral("ring"),
               QVariantMap{{QStringLiteral("calories"), plain(roundedWhole(total.calories))},
                           {QStringLiteral("goal"), QStringLiteral("of %1 kcal").arg(truncatedWhole(calorieGoal))},
                           {QStringLiteral("fraction"), total.calories / std::max(calorieGoal, 1.0)},
                           {QStringLiteral("over"), total.calories > calorieGoal * 1.1},
                           {QStringLiteral("tint"), QString::fromLatin1(kFoodTint)}});

    const struct {
        const char *name;
        const char *colour;
        double value;
        std::optional<double> goal;
        double fallback;
    } rows[] = {
        {"Protein", "#8B5CF6", total.protein, goals.protein, finiteOr0(goals.protein)},
        {"Carbs", "#F59E0B", total.carbs, goals.carbs, calorieGoal * 0.5 * 0.25},
        {"Fat", "#0EA5E9", total.fat, goals.fat, calorieGoal * 0.3 / 9.0},
    };
    QVariantList macros;
    for (const auto &row : rows) {
        const std::optional<double> goal = row.goal && std::isfinite(*row.goal) ? row.goal : std::nullopt;
        const double against = std::max(goal ? *goal : row.fallback, 1.0);
        const QString amount = goal ? QStringLiteral("%1 / %2 g").arg(roundedWhole(row.value)).arg(truncatedWhole(*goal))
                                    : QStringLiteral("%1 g").arg(roundedWhole(row.value));
        macros << QVariantMap{{QStringLiteral("name"), QString::fromLatin1(row.name)},
                              {QStringLiteral("colour"), QString::fromLatin1(row.colour)},
                              {QStringLiteral("amount"), amount},
                              {QStringLiteral("fill"), std::clamp(row.value / against, 0.0, 1.0)}};
    }
    out.insert(QStringLiteral("macros"), macros);

    // Sugar alone doesn't show the line.
    if (total.fiber > 0 || total.sodium > 0)
        out.insert(QStringLiteral("extras"),
                   QStringLiteral("Fiber %1 g \u00b7 sugar %2 g \u00b7 salt %3 g")
                       .arg(roundedWhole(total.fiber))
                       .arg(roundedWhole(total.sugar))
                       .arg(QString::asprintf("%.1f", std::min(total.sodium * 2.5 / 1000.0, kBiggest))));
    else
        out.insert(QStringLiteral("extras"), QString());

    // The week: one bar per day with meals, in the slot of its calendar day (today the last).
    QVariantList week;
    QStringList spoken;
    double highest = calorieGoal;
    double sumCalories = 0, sumProtein = 0;
    int counted = 0;
    for (const food::DayTotal &entry : input.week) {
        const QDate day = entry.day.toTimeZone(input.zone).date();
        const qint64 back = day.daysTo(today);
        if (!day.isValid() || back < 0 || back > 6)
            continue;
        const food::Nutrients t = cleaned(entry.total);
        highest = std::max(highest, t.calories);
        sumCalories += t.calories;
        sumProtein += t.protein;
        ++counted;
        const QString weekday = weekdayName(day, locale);
        const QString title = skeletonText(day, QTime(12, 0), "EEEEdMMM", locale)
                                  .value_or(locale.toString(day, QStringLiteral("dddd d MMM")));
        const QVariantList bubbleRows{
            QVariantMap{{QStringLiteral("color"), QString::fromLatin1(kFoodTint)}, {QStringLiteral("label"), QStringLiteral("Calories")},
                        {QStringLiteral("value"), grouped(roundedWhole(t.calories), locale) + QStringLiteral(" kcal")}},
            QVariantMap{{QStringLiteral("color"), QStringLiteral("#FB7185")}, {QStringLiteral("label"), QStringLiteral("Protein")},
                        {QStringLiteral("value"), plain(roundedWhole(t.protein)) + QStringLiteral(" g")}},
            QVariantMap{{QStringLiteral("color"), QStringLiteral("#FBBF24")}, {QStringLiteral("label"), QStringLiteral("Carbs")},
                        {QStringLiteral("value"), plain(roundedWhole(t.carbs)) + QStringLiteral(" g")}},
            QVariantMap{{QStringLiteral("color"), QStringLiteral("#2DD4BF")}, {QStringLiteral("label"), QStringLiteral("Fat")},
                        {QStringLiteral("value"), plain(roundedWhole(t.fat)) + QStringLiteral(" g")}},
        };
        week << QVariantMap{
            {QStringLiteral("slot"), int(6 - back)},
            {QStringLiteral("weekday"), weekday},
            {QStringLiteral("calories"), t.calories},
            {QStringLiteral("today"), back == 0},
            {QStringLiteral("header"), QStringLiteral("%1 \u00b7 %2 kcal \u00b7 %3 g protein")
                                           .arg(weekday, grouped(roundedWhole(t.calories), locale))
                                           .arg(roundedWhole(t.protein))},
            {QStringLiteral("title"), title},
            {QStringLiteral("rows"), bubbleRows},
        };
        spoken << weekday + u' ' + plain(truncatedWhole(t.calories)) + QStringLiteral(" kilocalories");
    }
    out.insert(QStringLiteral("week"), week);
    out.insert(QStringLiteral("spoken"), spoken.join(QStringLiteral(", ")));
    QVariantList axis;
    for (int slot = 0; slot < 7; ++slot)
    {
        // The narrow weekday ("M", "T") as ICU writes it for the locale; Qt's C locale gives digits.
        const QDate day = today.addDays(slot - 6);
        axis << skeletonText(day, QTime(12, 0), "EEEEE", locale).value_or(locale.dayName(day.dayOfWeek(), QLocale::NarrowFormat));
    }
    out.insert(QStringLiteral("axis"), axis);

    const FoodScale scale = foodScale(highest);
    QVariantList ticks;
    for (double tick : scale.ticks)
        ticks << QVariantMap{{QStringLiteral("value"), tick}, {QStringLiteral("label"), grouped(roundedWhole(tick), locale)}};
    out.insert(QStringLiteral("scale"), QVariantMap{{QStringLiteral("top"), scale.top}, {QStringLiteral("ticks"), ticks}});
    out.insert(QStringLiteral("goal"), calorieGoal);
    out.insert(QStringLiteral("goalLabel"), QStringLiteral("goal ") + grouped(truncatedWhole(calorieGoal), locale));
    out.insert(QStringLiteral("average"),
               counted >= 2 ? QStringLiteral("Averaging %1 kcal and %2 g protein a day")
                                  .arg(grouped(truncatedWhole(sumCalories / counted), locale))
                                  .arg(truncatedWhole(sumProtein / counted))
                            : QString());

    QVariantList meals;
    for (const food::Meal &meal : input.today) {
        const food::Nutrients t = cleaned(meal.total());
        QJsonObject card;
        if (const auto value = json::toValue(meal))
            card.insert(QStringLiteral("meal"), *value);
        meals << QVariantMap{{QStringLiteral("id"), meal.id.toString(QUuid::WithoutBraces)},
                             {QStringLiteral("title"), meal.title},
                             {QStringLiteral("detail"), QStringLiteral("%1 \u00b7 %2 kcal \u00b7 %3 g protein")
                                                            .arg(food::kindTitle(meal.kind))
                                                            .arg(roundedWhole(t.calories))
                                                            .arg(roundedWhole(t.protein))},
                             {QStringLiteral("card"), card.toVariantMap()}};
    }
    out.insert(QStringLiteral("meals"), meals);
    return out;
}

} // namespace mivel::health
