#include "food/meals.h"

#include <cmath>

namespace mivel::food {
namespace {

// Whole, halves away from zero, as text; a value that isn't finite as 0.
QString wholeText(double value)
{
    return QString::number(std::isfinite(value) ? std::round(value) + 0.0 : 0.0, 'f', 0);
}

double whole(double value)
{
    return std::isfinite(value) ? std::round(value) + 0.0 : 0.0;
}

bool finite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

void scaleNutrients(FoodItem &item, double factor)
{
    item.calories *= factor;
    item.protein *= factor;
    item.carbs *= factor;
    item.fat *= factor;
    for (std::optional<double> *value : {&item.fiber, &item.sugar, &item.sodium})
        if (*value)
            **value *= factor;
}

} // namespace

std::optional<QString> FoodItem::portion() const
{
    if (ml)
        return wholeText(*ml) + QStringLiteral(" ml");
    if (grams)
        return wholeText(*grams) + QStringLiteral(" g");
    return std::nullopt;
}

FoodItem FoodItem::scaled(double amount) const
{
    FoodItem item = *this;
    std::optional<double> old;
    if (ml) {
        old = ml;
        item.ml = amount;
    } else if (grams) {
        old = grams;
        item.grams = amount;
    } else {
        item.grams = amount;
        return item;
    }
    if (*old > 0 && std::isfinite(amount) && amount >= 0)
        scaleNutrients(item, amount / *old);
    return item;
}

bool FoodItem::isFinite() const
{
    return finite(grams) && finite(ml) && std::isfinite(calories) && std::isfinite(protein) && std::isfinite(carbs)
           && std::isfinite(fat) && finite(fiber) && finite(sugar) && finite(sodium);
}

Nutrients &Nutrients::operator+=(const Nutrients &other)
{
    calories += other.calories;
    protein += other.protein;
    carbs += other.carbs;
    fat += other.fat;
    fiber += other.fiber;
    sugar += other.sugar;
    sodium += other.sodium;
    return *this;
}

Nutrients Nutrients::total(const QList<FoodItem> &items)
{
    Nutrients sum;
    for (const FoodItem &item : items) {
        sum.calories += item.calories;
        sum.protein += item.protein;
        sum.carbs += item.carbs;
        sum.fat += item.fat;
        sum.fiber += item.fiber.value_or(0);
        sum.sugar += item.sugar.value_or(0);
        sum.sodium += item.sodium.value_or(0);
    }
    return sum;
}

QJsonObject Nutrients::jsonFields() const
{
    return QJsonObject{{QStringLiteral("calories"), whole(calories)}, {QStringLiteral("protein_g"), whole(protein)},
                       {QStringLiteral("carbs_g"), whole(carbs)},     {QStringLiteral("fat_g"), whole(fat)},
                       {QStringLiteral("fiber_g"), whole(fiber)},     {QStringLiteral("sugar_g"), whole(sugar)},
                       {QStringLiteral("sodium_mg"), whole(sodium)}};
}

std::optional<Meal> Meal::applyingEdits(const QList<MealEdit> &edits) const
{
    QList<FoodItem> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FoodItem &food = items[i];
        if (i >= edits.size()) {
            kept.append(food);
            continue;
        }
        const MealEdit &edit = edits[i];
        if (edit.removed.value_or(false))
            continue;
        const std::optional<int> given = food.ml ? (edit.ml ? edit.ml : edit.grams) : (edit.grams ? edit.grams : edit.ml);
        if (!given || *given < 0) {
            kept.append(food);
            continue;
        }
        FoodItem changed = food;
        const auto amount = double(*given);
        std::optional<double> old;
        if (food.ml) {
            old = food.ml;
            changed.ml = amount;
        } else {
            old = food.grams;
            changed.grams = amount;
        }
        if (old && *old > 0)
            scaleNutrients(changed, amount / *old);
        kept.append(changed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    Meal meal = *this;
    meal.items = std::move(kept);
    return meal;
}

bool Meal::isWritable() const
{
    if (!date.isValid() || id.isNull())
        return false;
    for (const FoodItem &item : items)
        if (!item.isFinite())
            return false;
    return true;
}

QString Meal::kindName(Kind kind)
{
    return json::enumName(kind);
}

std::optional<Meal::Kind> Meal::kindFromName(const QString &name)
{
    return json::enumFromName<Kind>(name);
}

QString Meal::photoName(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".jpg");
}

} // namespace mivel::food

namespace mivel::json {

Result<QJsonValue> Codec<food::MealLog>::encode(const food::MealLog &log, const Options &o)
{
    QJsonArray array;
    for (const food::Meal &meal : log.meals) {
        Result<QJsonValue> value = Codec<food::Meal>::encode(meal, o);
        if (!value)
            return std::unexpected(value.error());
        array.append(*value);
    }
    for (const QJsonValue &raw : log.unread)
        array.append(raw);
    return QJsonValue(array);
}

Result<food::MealLog> Codec<food::MealLog>::decode(const QJsonValue &v, const Options &o)
{
    if (!v.isArray())
        return std::unexpected(QStringLiteral("expected a list"));
    food::MealLog log;
    for (const QJsonValue &raw : v.toArray()) {
        Result<food::Meal> meal = Codec<food::Meal>::decode(raw, o);
        if (meal)
            log.meals.append(std::move(*meal));
        else
            log.unread.append(raw);
    }
    return log;
}

} // namespace mivel::json
