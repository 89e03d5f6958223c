#include "food/foodtools.h"

#include "agent/engines/engineimages.h"
#include "agent/engines/toolhost.h"
#include "agent/tools/listedtraits.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "app/desktopclock.h"
#include "app/offmain.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "coach/userprofile.h"
#include "food/mealcard.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "memory/timephrase.h"
#include "platform/trash.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QJsonArray>

#include <cmath>

namespace mivel::food {
namespace {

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

std::expected<QList<FoodItem>, ToolError>
readFoods(const ToolArguments &arguments,
          const QString &noneText = QStringLiteral("Give at least one food with its calories, protein, carbs and fat."))
{
    const ToolError none{noneText};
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

QJsonObject kindSchema()
{
    QJsonObject kind = typedProperty("string");
    kind.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("breakfast"), QStringLiteral("lunch"),
                                                   QStringLiteral("dinner"), QStringLiteral("snack")});
    return kind;
}

QJsonObject itemsSchema()
{
    const QJsonObject item = MivanTool::objectSchema(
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
    return items;
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

const ToolError kNoSuchMeal{QStringLiteral("No such meal.")};

// The meal "id" names: "last" (the latest by time; equal times, the one added last), else a
// UUID in its 36-character form in either case. Runs off the main thread.
std::optional<QUuid> resolveMeal(const QString &text, MealStore &store)
{
    if (text == QLatin1String("last")) {
        QList<Meal> meals = store.all();
        if (meals.isEmpty())
            return std::nullopt;
        sortMealsByDate(meals);
        return meals.constLast().id;
    }
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

// How long a picture attached in the chat stays the one a logged meal may keep.
constexpr qint64 kRecentPhotoSeconds = 900;

bool isRecent(const std::optional<AttachedPhoto> &p, const QDateTime &now)
{
    return p && p->at.isValid() && p->at.secsTo(now) < kRecentPhotoSeconds && p->at.secsTo(now) >= -60;
}

// The chat's attached picture when it is less than 900 s old, cleared as it is taken so one
// picture goes to one meal; with `only`, only when it is still that picture.
std::optional<AttachedPhoto> takeRecentPhoto(const QDateTime &now, const std::optional<QString> &only = std::nullopt)
{
    return lastAttachedPhoto().update([&](std::optional<AttachedPhoto> &p) -> std::optional<AttachedPhoto> {
        if (!isRecent(p, now) || (only && p->path != *only))
            return std::nullopt;
        return std::exchange(p, std::nullopt);
    });
}

// The same picture without taking it (it is taken when the meal is stored).
std::optional<AttachedPhoto> recentPhoto(const QDateTime &now)
{
    const std::optional<AttachedPhoto> p = lastAttachedPhoto().get();
    return isRecent(p, now) ? p : std::nullopt;
}

QString mealText(const Meal &meal)
{
    const auto text = json::encode(meal);
    return text ? QString::fromUtf8(*text) : QString();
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
                             u"never grams. With \"photo\" true and no items, the foods are read from the attached picture."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("title"), typedProperty("string", QStringLiteral("Short, e.g. \"Chicken shawarma plate\"."))},
                             {QStringLiteral("kind"), kindSchema()},
                             {QStringLiteral("at"), typedProperty("string", QStringLiteral("When it was eaten, ISO. Default: now."))},
                             {QStringLiteral("items"), itemsSchema()},
                             {QStringLiteral("note"), typedProperty("string")},
                             {QStringLiteral("photo"),
                              typedProperty("boolean", QStringLiteral("true when the picture the user attached in this chat "
                                                                      "shows this food: it is kept with it"))}},
                            {QStringLiteral("title"), QStringLiteral("items")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const QDateTime now = m_s.clock.current();
        const bool withPhoto = arguments.value(QStringLiteral("photo")).isBool()
                               && arguments.value(QStringLiteral("photo")).toBool();
        // With the picture and no foods, the picture is read for them through the user's engine;
        // what it says is checked as the model's own foods are.
        std::optional<QString> readPath;
        if (withPhoto && !given(arguments.value(QStringLiteral("items"))) && m_s.readPhoto) {
            const std::optional<AttachedPhoto> attached = recentPhoto(now);
            if (!attached)
                co_return std::unexpected(ToolError{QStringLiteral(
                    "No picture was attached in this chat in the last 15 minutes: ask the user to attach the photo.")});
            QCoro::Task<std::expected<PhotoLook, QString>> reading = m_s.readPhoto(attached->path, now);
            const std::expected<PhotoLook, QString> look = co_await std::move(reading);
            if (!look)
                co_return std::unexpected(ToolError{look.error()});
            if (const auto *notFood = std::get_if<NotFood>(&*look))
                co_return std::unexpected(ToolError{
                    QStringLiteral("The picture doesn't look like food (%1), so nothing is logged.").arg(notFood->what)});
            const auto &seen = std::get<PhotoMeal>(*look);
            arguments.insert(QStringLiteral("items"), seen.items);
            if (!stringArg(QStringLiteral("title"), arguments) && !seen.title.isEmpty())
                arguments.insert(QStringLiteral("title"), seen.title);
            if (!stringArg(QStringLiteral("kind"), arguments) && seen.kind)
                arguments.insert(QStringLiteral("kind"), *seen.kind);
            readPath = attached->path;
        }
        const auto foods = readFoods(arguments);
        if (!foods)
            co_return std::unexpected(foods.error());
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

        // Only the picture attached in the chat, and only when the model says it shows this food
        // (never a file named in the arguments): taken once, copied under the meal's own name.
        const auto storeOf = m_s.store;
        struct Logged {
            Nutrients day;
            bool photo = false;
        };
        auto work = [storeOf, meal, withPhoto, now, readPath]() mutable -> std::expected<Logged, QString> {
            MealStore &store = storeOf();
            const std::optional<AttachedPhoto> attached =
                withPhoto ? takeRecentPhoto(now, readPath) : std::optional<AttachedPhoto>{};
            if (attached)
                meal.photo = store.savePhoto(attached->path, meal.id);
            const auto added = store.add(meal);
            if (!added) {
                if (meal.photo)
                    if (const std::optional<QString> path = store.photoPath(*meal.photo))
                        QFile::remove(*path);
                if (attached) // not used: the next meal may take it
                    lastAttachedPhoto().update([&](std::optional<AttachedPhoto> &p) {
                        if (!p)
                            p = attached;
                    });
                return std::unexpected(added.error());
            }
            return Logged{store.totals(meal.date), meal.photo.has_value()};
        };
        const auto logged = co_await offMain(m_s.pool, std::move(work));
        const std::expected<Nutrients, QString> day =
            logged ? std::expected<Nutrients, QString>(logged->day) : std::unexpected(logged.error());
        if (logged && logged->photo)
            meal.photo = Meal::photoName(meal.id);
        if (!day)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't save the meal in your food log, so it isn't logged: %1").arg(day.error())});
        // Undo takes the new meal out of the log again.
        const QUuid undo = context.journal().recordRecords(
            QStringLiteral("Logged the meal %1").arg(meal.title),
            {UndoJournal::Record{QString::fromLatin1(kMealUndoStore), idText(meal.id), std::nullopt}});
        context.madeUndoEntry(undo);
        if (context.showsCards()) {
            Card shown = mealCard(meal);
            co_await context.show(std::move(shown));
        }
        QJsonObject reply{{QStringLiteral("logged"), meal.title},
                          {QStringLiteral("id"), meal.id.toString(QUuid::WithoutBraces).toUpper()},
                          {QStringLiteral("undo"), undo.toString(QUuid::WithoutBraces)},
                          {QStringLiteral("meal"), meal.total().jsonFields()},
                          {QStringLiteral("today"), day->jsonFields()},
                          {QStringLiteral("goals"), goalsObject(goalsNow(m_s.settings, now))}};
        if (withPhoto)
            reply.insert(QStringLiteral("photo_kept"), meal.photo.has_value());
        co_return jsonReply(reply);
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

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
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
                // The rows of today's card: each meal's title, kind and time, energy.
                QJsonArray rows;
                const QLocale locale = QLocale::system();
                for (const Meal &m : store.meals(now)) {
                    const QDateTime local = m.date.toTimeZone(zone);
                    const QString time = clockText(local.time(), locale);
                    rows.append(QJsonObject{{QStringLiteral("title"), m.title},
                                            {QStringLiteral("subtitle"), kindTitle(m.kind) + QStringLiteral(" \u00B7 ") + time},
                                            {QStringLiteral("trailing"), m.total().jsonFields().value(QStringLiteral("calories")).toInteger()}});
                }
                reply.insert(QStringLiteral("rows"), rows);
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
        const NutritionGoals goals = goalsNow(m_s.settings, now);
        reply.insert(QStringLiteral("goals"), goalsObject(goals));
        const QJsonArray rows = reply.take(QStringLiteral("rows")).toArray();
        if (!rows.isEmpty() && context.showsCards()) {
            // Today's card: the day against the goals, a row per meal.
            const QJsonObject today = reply.value(QStringLiteral("today")).toObject();
            Card::ListCard card;
            card.title = QStringLiteral("Today \u00B7 %1 of %2 kcal")
                             .arg(today.value(QStringLiteral("calories")).toInteger())
                             .arg(goalsObject(goals).value(QStringLiteral("calories")).toInteger());
            card.subtitle = QStringLiteral("%1 of %2 g protein")
                                .arg(today.value(QStringLiteral("protein_g")).toInteger())
                                .arg(goalsObject(goals).value(QStringLiteral("protein_g")).toInteger());
            card.symbol = QStringLiteral("fork.knife");
            for (const QJsonValue &r : rows) {
                const QJsonObject o = r.toObject();
                Card::ListCard::Row row;
                row.title = o.value(QStringLiteral("title")).toString();
                row.subtitle = o.value(QStringLiteral("subtitle")).toString();
                row.trailing = QString::number(o.value(QStringLiteral("trailing")).toInteger()) + QStringLiteral(" kcal");
                row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("fork.knife"), QStringLiteral("#F97316")};
                card.rows.append(row);
            }
            // Named, not a temporary in the awaited call: the compiler's coroutines mishandle those.
            Card shown{card};
            co_await context.show(std::move(shown));
        }
        co_return jsonReply(reply);
    }

private:
    FoodToolServices m_s;
};

// ---- update_meal

class UpdateMeal final : public MivanTool
{
public:
    explicit UpdateMeal(FoodToolServices s)
        : MivanTool(listedTraits("update_meal",
                                 u"Correct a meal already logged, when the user says a portion or a food was wrong: by id, "
                                 u"or \"last\". Give the whole corrected list of foods (each with its portion and "
                                 u"nutrients) \u2014 it replaces the old one; the photo and the time stay."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("title"), typedProperty("string", QStringLiteral("Short, e.g. \"Chicken shawarma plate\"."))},
                             {QStringLiteral("kind"), kindSchema()},
                             {QStringLiteral("items"), itemsSchema()},
                             {QStringLiteral("note"), typedProperty("string")},
                             {QStringLiteral("id"), typedProperty("string", QStringLiteral("The meal's id, or \"last\""))}},
                            {QStringLiteral("id"), QStringLiteral("items")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> idArg = stringArg(QStringLiteral("id"), arguments);
        if (!idArg)
            co_return std::unexpected(kNoSuchMeal);
        const std::optional<QString> title = stringArg(QStringLiteral("title"), arguments);
        const std::optional<QString> note = stringArg(QStringLiteral("note"), arguments);
        const std::optional<QString> kindText = stringArg(QStringLiteral("kind"), arguments);
        const std::optional<Meal::Kind> kind = kindText ? Meal::kindFromName(*kindText) : std::nullopt;
        const auto storeOf = m_s.store;
        const QString which = *idArg;
        // Named, not a temporary in the awaited call: the compiler's coroutines mishandle those.
        auto find = [storeOf, which]() -> std::optional<Meal> {
            MealStore &store = storeOf();
            const std::optional<QUuid> id = resolveMeal(which, store);
            return id ? store.meal(*id) : std::nullopt;
        };
        const std::optional<Meal> found = co_await offMain(m_s.pool, std::move(find));
        if (!found)
            co_return std::unexpected(kNoSuchMeal);
        const auto foods =
            readFoods(arguments, QStringLiteral("Give the corrected foods with their calories, protein, carbs and fat."));
        if (!foods)
            co_return std::unexpected(foods.error());
        if ((title && title->size() > kMostNameChars) || (note && note->size() > kMostNoteChars))
            co_return std::unexpected(ToolError{QStringLiteral("The title can be at most %1 characters and the note %2.")
                                                    .arg(kMostNameChars)
                                                    .arg(kMostNoteChars)});
        Meal changed = *found;
        changed.items = *foods;
        if (title)
            changed.title = *title;
        if (note)
            changed.note = *note;
        if (kind)
            changed.kind = *kind;

        auto work = [storeOf, changed]() -> std::expected<std::optional<Nutrients>, QString> {
            MealStore &store = storeOf();
            const auto replaced = store.replace(changed);
            if (!replaced)
                return std::unexpected(replaced.error());
            if (!*replaced)
                return std::optional<Nutrients>{};
            return std::optional<Nutrients>(store.totals(changed.date));
        };
        const auto day = co_await offMain(m_s.pool, std::move(work));
        if (!day)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't save the corrected meal in your food log, so it stays as it was: %1").arg(day.error())});
        if (!*day) // removed meanwhile
            co_return std::unexpected(kNoSuchMeal);
        const QUuid undo = context.journal().recordRecords(
            QStringLiteral("Corrected the meal %1").arg(changed.title),
            {UndoJournal::Record{QString::fromLatin1(kMealUndoStore), idText(changed.id), mealText(*found)}});
        context.madeUndoEntry(undo);
        if (context.showsCards()) {
            Card shown = mealCard(changed);
            co_await context.show(std::move(shown));
        }
        co_return jsonReply(QJsonObject{{QStringLiteral("updated"), changed.title},
                                        {QStringLiteral("meal"), changed.total().jsonFields()},
                                        {QStringLiteral("today"), (*day)->jsonFields()}});
    }

private:
    FoodToolServices m_s;
};

// ---- remove_meal

class RemoveMeal final : public MivanTool
{
public:
    explicit RemoveMeal(FoodToolServices s)
        : MivanTool(listedTraits("remove_meal", u"Remove a logged meal: by id, or \"last\" for the most recent. It can be "
                                                u"undone."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("id"), typedProperty("string")}}, {QStringLiteral("id")});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        const std::optional<QString> idArg = stringArg(QStringLiteral("id"), arguments);
        if (!idArg)
            co_return std::unexpected(kNoSuchMeal);
        const auto storeOf = m_s.store;
        Trash *trash = m_s.trash;
        const QString which = *idArg;
        auto work = [storeOf, trash, which]() -> std::expected<std::optional<RemovedMeal>, QString> {
            MealStore &store = storeOf();
            const std::optional<QUuid> id = resolveMeal(which, store);
            if (!id)
                return std::optional<RemovedMeal>{};
            return removeMeal(store, trash, *id);
        };
        const auto removed = co_await offMain(m_s.pool, std::move(work));
        if (!removed)
            co_return std::unexpected(ToolError{
                QStringLiteral("Couldn't save your food log, so the meal is still there: %1").arg(removed.error())});
        if (!*removed)
            co_return std::unexpected(kNoSuchMeal);
        const RemovedMeal &gone = **removed;
        UndoJournal::Entry entry;
        entry.title = QStringLiteral("Removed the meal %1").arg(gone.meal.title);
        entry.records = QList<UndoJournal::Record>{
            UndoJournal::Record{QString::fromLatin1(kMealUndoStore), idText(gone.meal.id), mealText(gone.meal)}};
        if (gone.photo)
            entry.moves = {*gone.photo};
        entry.id = QUuid::createUuid();
        entry.date = QDateTime::currentDateTimeUtc();
        const QUuid undo = entry.id;
        context.journal().append(std::move(entry));
        (void)context.journal().save();
        context.madeUndoEntry(undo);
        co_return jsonReply(QJsonObject{{QStringLiteral("removed"), gone.meal.title}});
    }

private:
    FoodToolServices m_s;
};

// ---- set_nutrition_goals

class SetNutritionGoals final : public MivanTool
{
public:
    explicit SetNutritionGoals(FoodToolServices s)
        : MivanTool(listedTraits("set_nutrition_goals",
                                 u"Set the user's daily goals: calories and protein (and carbs or fat if they want)."))
        , m_s(std::move(s))
    {
    }

    QJsonObject schema() const override
    {
        return objectSchema({{QStringLiteral("calories"), typedProperty("number")},
                             {QStringLiteral("protein"), typedProperty("number", QStringLiteral("grams"))},
                             {QStringLiteral("carbs"), typedProperty("number")},
                             {QStringLiteral("fat"), typedProperty("number")}});
    }

    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override
    {
        if (!m_s.settings)
            co_return std::unexpected(ToolError{QStringLiteral("The goals can't be kept here.")});
        const QDateTime now = m_s.clock.current();
        NutritionGoals goals = goalsNow(m_s.settings, now);
        struct Target {
            const char *key;
            double most;
            double *into;
            std::optional<double> *optionalInto;
        };
        double carbs = 0;
        double fat = 0;
        std::optional<double> carbsGiven;
        std::optional<double> fatGiven;
        const Target targets[] = {{"calories", NutritionGoals::kMostCalories, &goals.calories, nullptr},
                                  {"protein", NutritionGoals::kMostGrams, &goals.protein, nullptr},
                                  {"carbs", NutritionGoals::kMostGrams, &carbs, &carbsGiven},
                                  {"fat", NutritionGoals::kMostGrams, &fat, &fatGiven}};
        bool any = false;
        for (const Target &t : targets) {
            const QString key = QLatin1String(t.key);
            if (!given(arguments.value(key)))
                continue;
            const std::optional<double> v = numberArg(key, arguments); // finite only
            if (!v || *v <= 0 || *v > t.most)
                co_return std::unexpected(ToolError{
                    QStringLiteral("The %1 goal must be a number above 0 and at most %2; the goals stay as they were.")
                        .arg(key, QString::number(t.most))});
            *t.into = *v;
            if (t.optionalInto)
                *t.optionalInto = *v;
            any = true;
        }
        if (!any)
            co_return jsonReply(goalsObject(goals));
        if (carbsGiven)
            goals.carbs = carbsGiven;
        if (fatGiven)
            goals.fat = fatGiven;

        SettingsStore &settings = *m_s.settings;
        const QString key = QLatin1String(NutritionGoals::kKey);
        const std::optional<QVariant> before = settings.object(key);
        const auto saved = NutritionGoals::save(settings, goals);
        if (!saved)
            co_return std::unexpected(ToolError{QStringLiteral("The goals stay as they were: %1").arg(saved.error())});
        settings.sync();
        if (const QString failure = settings.writeError(); !failure.isEmpty()) {
            if (before)
                settings.setValue(key, *before);
            else
                settings.remove(key);
            co_return std::unexpected(
                ToolError{QStringLiteral("Couldn't save your goals, so they stay as they were: %1").arg(failure)});
        }
        // Undo writes the text that was there; none (suggested goals) comes back as an empty text,
        // which reads as no goals set.
        const QUuid undo = context.journal().recordSettings(
            QStringLiteral("Set the daily goals"),
            {UndoJournal::SettingRestore{key, before ? before->toString() : QString()}});
        context.madeUndoEntry(undo);
        co_return jsonReply(goalsObject(goals));
    }

private:
    FoodToolServices m_s;
};

} // namespace

std::expected<std::optional<RemovedMeal>, QString> removeMeal(MealStore &store, Trash *trash, const QUuid &id)
{
    const auto removed = store.remove(id, trash ? MealStore::PhotoFate::Keep : MealStore::PhotoFate::Delete);
    if (!removed)
        return std::unexpected(removed.error());
    if (!*removed)
        return std::optional<RemovedMeal>{};
    RemovedMeal out{**removed, std::nullopt};
    if (out.meal.photo && trash)
        if (const std::optional<QString> path = store.photoPath(*out.meal.photo); path && QFile::exists(*path)) {
            if (const auto moved = trash->moveToTrash(*path))
                out.photo = UndoJournal::Move{*path, *moved, std::nullopt};
            else
                QFile::remove(*path); // the meal is gone: its photo doesn't stay behind
        }
    if (out.meal.photo && !out.photo)
        out.meal.photo.reset(); // it comes back without the photo that's gone
    return std::optional<RemovedMeal>(std::move(out));
}

std::expected<void, QString> putBack(MealStore &store, Trash *trash, const RemovedMeal &removed)
{
    Meal meal = removed.meal;
    if (removed.photo) {
        const auto back = trash ? trash->moveBack(removed.photo->to, removed.photo->from)
                                : std::expected<void, QString>(std::unexpected(QStringLiteral("the Trash can't be reached")));
        if (!back)
            meal.photo.reset(); // the meal still comes back, its photo's placeholder shown
    }
    const auto replaced = store.replace(meal);
    if (replaced && *replaced)
        return {};
    const auto saved = replaced ? store.add(meal) : std::expected<void, QString>(std::unexpected(replaced.error()));
    if (!saved)
        return std::unexpected(QStringLiteral("Couldn't save your food log: %1").arg(saved.error()));
    return {};
}

std::expected<void, QString> restoreMeal(MealStore &store, const UndoJournal::Record &record)
{
    const QUuid id = QUuid::fromString(record.id);
    if (id.isNull())
        return std::unexpected(QStringLiteral("The meal to put back has no record of how it was."));
    if (!record.before) { // logged by the change: it goes again
        const auto removed = store.remove(id);
        if (!removed)
            return std::unexpected(QStringLiteral("Couldn't save your food log: %1").arg(removed.error()));
        return {};
    }
    const auto meal = json::decode<Meal>(record.before->toUtf8());
    if (!meal || meal->id != id || !meal->isWritable())
        return std::unexpected(QStringLiteral("The meal as it was couldn't be read back."));
    const auto replaced = store.replace(*meal);
    if (replaced && *replaced)
        return {};
    const auto saved = replaced ? store.add(*meal) : std::expected<void, QString>(std::unexpected(replaced.error()));
    if (!saved)
        return std::unexpected(QStringLiteral("Couldn't save your food log: %1").arg(saved.error()));
    return {};
}

QCoro::Task<std::expected<MealFromPhoto, QString>> readMealPhoto(FoodToolServices services, QString path)
{
    if (!services.readPhoto || !services.store)
        co_return std::unexpected(QStringLiteral("No AI engine is set up to read photos."));
    const QDateTime now = services.clock.current();
    QCoro::Task<std::expected<PhotoLook, QString>> reading = services.readPhoto(path, now);
    const std::expected<PhotoLook, QString> look = co_await std::move(reading);
    if (!look)
        co_return std::unexpected(look.error());
    if (const auto *notFood = std::get_if<NotFood>(&*look))
        co_return MealFromPhoto{*notFood};
    const auto &seen = std::get<PhotoMeal>(*look);
    const auto foods = readFoods(ToolArguments{{QStringLiteral("items"), seen.items}});
    if (!foods)
        co_return std::unexpected(QStringLiteral("Your AI's reading of the photo doesn't hold up, so nothing is logged: ")
                                  + foods.error().message);
    Meal meal;
    meal.date = now;
    meal.items = *foods;
    const std::optional<Meal::Kind> kind = seen.kind ? Meal::kindFromName(*seen.kind) : std::nullopt;
    meal.kind = kind.value_or(kindForHour(now, services.clock.zone));
    QStringList names;
    for (const FoodItem &f : meal.items)
        names << f.name;
    meal.title = seen.title.isEmpty() ? names.join(QStringLiteral(", ")).left(kMostNameChars) : seen.title;
    const auto storeOf = services.store;
    auto work = [storeOf, meal, path]() mutable -> std::expected<Meal, QString> {
        MealStore &store = storeOf();
        meal.photo = store.savePhoto(path, meal.id);
        const auto added = store.add(meal);
        if (!added) {
            if (meal.photo)
                if (const std::optional<QString> kept = store.photoPath(*meal.photo))
                    QFile::remove(*kept);
            return std::unexpected(added.error());
        }
        return meal;
    };
    const auto logged = co_await offMain(services.pool, std::move(work));
    if (!logged)
        co_return std::unexpected(
            QStringLiteral("Couldn't save the meal in your food log, so it isn't logged: %1").arg(logged.error()));
    co_return MealFromPhoto{*logged};
}

QList<ToolPtr> foodTools(const FoodToolServices &services)
{
    return {std::make_shared<LogMeal>(services), std::make_shared<UpdateMeal>(services),
            std::make_shared<FoodLog>(services), std::make_shared<RemoveMeal>(services),
            std::make_shared<SetNutritionGoals>(services)};
}

} // namespace mivel::food
