#include "food/mealcard.h"

#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace mivel::food {

namespace {

// A total rounded to the nearest whole number, halves away from zero; none when it isn't finite
// or doesn't fit a 64-bit whole number.
std::optional<qint64> wholeTotal(double total)
{
    if (!std::isfinite(total))
        return std::nullopt;
    const double rounded = std::round(total);
    if (rounded < -0x1p63 || rounded >= 0x1p63)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

} // namespace

QString kindTitle(Meal::Kind kind)
{
    QString name = Meal::kindName(kind);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

Card mealCard(const Meal &meal)
{
    QJsonObject payload;
    if (const auto value = json::toValue(meal))
        payload.insert(QStringLiteral("meal"), *value);
    // The one line a saved chat keeps: "640 kcal · 32 g protein".
    const Nutrients total = meal.total();
    const std::optional<qint64> kcal = wholeTotal(total.calories);
    const std::optional<qint64> protein = wholeTotal(total.protein);
    const QString detail = kcal && protein ? QString::number(*kcal) + QStringLiteral(" kcal \u00B7 ")
                                                 + QString::number(*protein) + QStringLiteral(" g protein")
                                           : QStringLiteral("Nutrition totals unavailable");
    return Card{Card::Area{QString::fromLatin1(kMealCardKind), payload,
                           Card::Note{QStringLiteral("fork.knife"), meal.title, detail}}};
}

std::optional<Meal> mealOfPayload(const QJsonObject &payload)
{
    const auto meal = json::fromValue<Meal>(payload.value(QStringLiteral("meal")));
    if (!meal || !meal->isWritable())
        return std::nullopt;
    return *meal;
}

std::optional<Meal> mealOfPayload(const QVariant &value)
{
    return mealOfPayload(QJsonObject::fromVariantMap(value.toMap()));
}

} // namespace mivel::food
