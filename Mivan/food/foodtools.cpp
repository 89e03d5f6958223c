#include "food/foodtools.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "memory/timephrase.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel::food {
namespace {

template<class F>
auto offMain(QThreadPool *pool, F work) -> QCoro::Task<decltype(work())>
{
    QFuture<decltype(work())> running =
        QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), std::move(work));
    auto result = co_await running;
    co_return result;
}

bool given(const QJsonValue &v) { return !v.isUndefined() && !v.isNull(); }

// A number of `object[key]` within [0, most]: none when absent; an error when it was given and
// isn't a finite number in range.
std::expected<std::optional<double>, ToolError> bounded(const QJsonObject &object, const char *key, double most,
                                                        const QString &food)
{
    const QString k = QLatin1String(key);
    if (!given(object.value(k)))
        return std::nullopt;
    const std::optional<double> v = numberArg(k, object); // finite only
    if (!v || *v < 0 || *v > most)
        return std::unexpected(ToolError{QStringLiteral("\u201C%1\u201D of %2 must be a number from 0 to %3.")
                                             .arg(k, food, QString::number(most))});
    return v;
}

std::expected<QList<FoodItem>, ToolError> readFoods(const ToolArguments &arguments)
{
    const ToolError none{QStringLiteral("Give at least one food with its calories, protein, carbs and fat.")};
    const QJsonValue items = arguments.value(QStringLiteral("items"));
    if (!items.isArray())
        return std::unexpected(none);
    const QJsonArray list = items.toArray();
    if (list.size() > kMostFoods)
        return std::unexpected(ToolError{QStringLiteral("At most %1 foods in one meal.").arg(kMostFoods)});
    QList<FoodItem> foods;
    for (const QJsonValue &entry : list) {
        if (!entry.isObject())
            continue;
        const QJsonObject o = entry.toObject();
        const std::optional<QString> name = stringArg(QStringLiteral("name"), o);
        if (!name || !given(o.value(QStringLiteral("calories"))))
            continue;
        if (name->size() > kMostNameChars)
            return std::unexpected(
                ToolError{QStringLiteral("A food's name can be at most %1 characters.").arg(kMostNameChars)});
        FoodItem food;
        food.name = *name;
        const auto calories = bounded(o, "calories", kMostFoodCalories, *name);
        const auto protein = bounded(o, "protein", kMostFoodGrams, *name);
        const auto carbs = bounded(o, "carbs", kMostFoodGrams, *name);
        const auto fat = bounded(o, "fat", kMostFoodGrams, *name);
        const auto fiber = bounded(o, "fiber", kMostFoodGrams, *name);
        const auto sugar = bounded(o, "sugar", kMostFoodGrams, *name);
        const auto sodium = bounded(o, "sodium_mg", kMostFoodSodium, *name);
        const auto ml = bounded(o, "ml", kMostPortion, *name);
        const auto grams = bounded(o, "grams", kMostPortion, *name);
        for (const auto *read : {&calories, &protein, &carbs, &fat, &fiber, &sugar, &sodium, &ml, &grams})
            if (!*read)
                return std::unexpected(read->error());
        food.calories = calories->value_or(0);
        food.protein = protein->value_or(0);
        food.carbs = carbs->value_or(0);
        food.fat = fat->value_or(0);
        food.fiber = *fiber;
        food.sugar = *sugar;
        food.sodium = *sodium;
        food.ml = *ml;
        if (!food.ml)
            food.grams = *grams;
        foods.append(food);
    }
    if (foods.isEmpty())
        return std::unexpected(none);
    return foods;
}

Meal::Kind kindForHour(const QDateTime &at, const QTimeZone &zone)
{
    const int hour = at.toTimeZone(zone).time().hour();
    if (hour >= 5 && hour <= 10)
        return Meal::Kind::Breakfast;
    if (hour >= 11 && hour <= 14)
        return Meal::Kind::Lunch;
    if (hour >= 18 && hour <= 22)
        return Meal::Kind::Dinner;
    return Meal::Kind::Snack;
}

QJsonObject goalsObject(const NutritionGoals &goals)
{
    return {{QStringLiteral("calories"), static_cast<qint64>(std::trunc(goals.calories))},
            {QStringLiteral("protein_g"), static_cast<qint64>(std::trunc(goals.protein))}};
}

NutritionGoals goalsNow(const SettingsStore *settings, const QDateTime &now)
{
    if (!settings)
        return NutritionGoals{};
    return NutritionGoals::load(*settings, nullptr, UserProfile::load(*settings), now);
}

// ---- log_meal

class LogMeal final : public MivanTool
{
public:
    explicit LogMeal(FoodToolServices s)
        : MivanTool(listedTraits("log_meal",
                             u"Log a meal the user ate, from their description: each food with an estimated portion "
                             u"and its nutrients. Judge portions from what's usual; round sensibly. Drinks go in ml, "
                             u"never grams. Stays on this computer."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        QJsonObject kind = typedProperty("string");
        kind.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("breakfast"), QStringLiteral("lunch"),
                                                       QStringLiteral("dinner"), QStringLiteral("snack")});
        const QJsonObject item = objectSchema(
            {{QStringLiteral("name"), typedProperty("string")},
             {QStringLiteral("grams"), typedProperty("number", QStringLiteral("Food portion in grams"))},
             {QStringLiteral("ml"), typedProperty("number", QStringLiteral("Drinks: the amount in millilitres (then leave grams out)"))},
             {QStringLiteral("calories"), typedProperty("number")},
             {QStringLiteral("protein"), typedProperty("number", QStringLiteral("grams"))},
             {QStringLiteral("carbs"), typedProperty("number", QStringLiteral("grams"))},
             {QStringLiteral("fat"), typedProperty("number", QStringLiteral("grams"))},
             {QStringLiteral("fiber"), typedProperty("number", QStringLiteral("grams"))},
             {QStringLiteral("sugar"), typedProperty("number", QStringLiteral("grams"))},
             {QStringLiteral("sodium_mg"), typedProperty("number")}},
            {QStringLiteral("name"), QStringLiteral("calories"), QStringLiteral("protein"), QStringLiteral("carbs"),
             QStringLiteral("fat")});
        QJsonObject items = typedProperty("array");
        items.insert(QStringLiteral("items"), item);
        return objectSchema({{QStringLiteral("title"), typedProperty("string", QStringLiteral("Short, e.g. \"Chicken shawarma plate\"."))},
                             {QStringLiteral("kind"), kind},
                             {QStringLiteral("at"), typedProperty("string", QStringLiteral("When it was eaten, ISO. Default: now."))},
                             {QStringLiteral("items"), items},
                             {QStringLiteral("note"), typedProperty("string")}},
                            {QStringLiteral("title"), QStringLiteral("items")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        const auto foods = readFoods(arguments);
        if (!foods)
            co_return std::unexpected(foods.error());
        const QDateTime now = m_s.clock.current();
        QDateTime at = now;
        if (const std::optional<QString> text = stringArg(QStringLiteral("at"), arguments)) {
            const std::optional<QDateTime> when = parseWhen(text, now, m_s.clock.zone);
            if (!when)
                co_return std::unexpected(ToolError{
                    QStringLiteral("I couldn't read \u201C%1\u201D as a time; give it as ISO (2026-03-05T13:00), or "
                                   "leave it out for now.")
                        .arg(*text)});
            at = *when;
        }
        Meal meal;
        meal.date = at;
        const std::optional<QString> kindText = stringArg(QStringLiteral("kind"), arguments);
        const std::optional<Meal::Kind> kind = kindText ? Meal::kindFromName(*kindText) : std::nullopt;
        meal.kind = kind.value_or(kindForHour(at, m_s.clock.zone));
        QStringList names;
        for (const FoodItem &f : *foods)
            names << f.name;
        meal.title = stringArg(QStringLiteral("title"), arguments).value_or(names.join(QStringLiteral(", ")));
        meal.note = stringArg(QStringLiteral("note"), arguments).value_or(QString());
        if (meal.title.size() > kMostNameChars || meal.note.size() > kMostNoteChars)
            co_return std::unexpected(ToolError{QStringLiteral("The title can be at most %1 characters and the note %2.")
                                                    .arg(kMostNameChars)
                                                    .arg(kMostNoteChars)});
        meal.items = *foods;

        const auto storeOf = m_s.store;
        auto work = [storeOf, meal]() -> std::expected<Nutrients, QString> {
            MealStore &store = storeOf();
            const auto added = store.add(meal);
            if (!added)
                return std::unexpected(added.error());
            return store.totals(meal.date);
        };
        const auto day = co_await offMain(m_s.pool, std::move(work));
        if (!day)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't save the meal in your food log, so it isn't logged: %1").arg(day.error())});
        co_return jsonReply(QJsonObject{{QStringLiteral("logged"), meal.title},
                                        {QStringLiteral("id"), meal.id.toString(QUuid::WithoutBraces).toUpper()},
                                        {QStringLiteral("meal"), meal.total().jsonFields()},
                                        {QStringLiteral("today"), day->jsonFields()},
                                        {QStringLiteral("goals"), goalsObject(goalsNow(m_s.settings, now))}});
    }

private:
    FoodToolServices m_s;
};

// ---- food_log

class FoodLog final : public MivanTool
{
public:
    explicit FoodLog(FoodToolServices s)
        : MivanTool(listedTraits("food_log", u"What the user ate and its nutrients: today's meals and totals against their "
                                         u"goals, or day by day for the last N days."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("days"), typedProperty("integer", QStringLiteral("1 (today, default) to 30."))}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &) const override
    {
        const int days = static_cast<int>(wholeNumberArg(QStringLiteral("days"), arguments, 1, kMostDays).value_or(1));
        const QDateTime now = m_s.clock.current().toTimeZone(m_s.clock.zone);
        const auto storeOf = m_s.store;
        const QTimeZone zone = m_s.clock.zone;
        auto work = [storeOf, days, now, zone]() -> QJsonObject {
            MealStore &store = storeOf();
            QJsonObject reply;
            if (days == 1) {
                QJsonArray meals;
                for (const Meal &m : store.meals(now))
                    meals.append(QJsonObject{{QStringLiteral("id"), m.id.toString(QUuid::WithoutBraces).toUpper()},
                                             {QStringLiteral("title"), m.title},
                                             {QStringLiteral("kind"), Meal::kindName(m.kind)},
                                             {QStringLiteral("time"), m.date.toTimeZone(zone).toString(QStringLiteral("HH:mm"))},
                                             {QStringLiteral("nutrients"), m.total().jsonFields()}});
                reply.insert(QStringLiteral("meals"), meals);
                reply.insert(QStringLiteral("today"), store.totals(now).jsonFields());
            } else {
                QJsonArray list;
                for (const DayTotal &d : store.dayTotals(days, now)) {
                    QJsonObject o = d.total.jsonFields();
                    o.insert(QStringLiteral("date"), d.day.toTimeZone(zone).date().toString(Qt::ISODate));
                    o.insert(QStringLiteral("meals"), d.meals);
                    list.append(o);
                }
                reply.insert(QStringLiteral("days"), list);
            }
            return reply;
        };
        QJsonObject reply = co_await offMain(m_s.pool, std::move(work));
        reply.insert(QStringLiteral("goals"), goalsObject(goalsNow(m_s.settings, now)));
        co_return jsonReply(reply);
    }

private:
    FoodToolServices m_s;
};

} // namespace

QList<ToolPtr> foodTools(const FoodToolServices &services)
{
    return {std::make_shared<LogMeal>(services), std::make_shared<FoodLog>(services)};
}

} // namespace mivel::food
