#include "food/mealcard.h"

#include <QJsonDocument>

#include <cmath>

namespace mivel::food {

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
    const double kcal = meal.total().calories;
    const QString energy = QString::number(std::isfinite(kcal) ? std::round(kcal) + 0.0 : 0.0, 'f', 0);
    return Card{Card::Area{QString::fromLatin1(kMealCardKind), payload,
                           Card::Note{QStringLiteral("fork.knife"), meal.title,
                                      kindTitle(meal.kind) + QStringLiteral(" \u00B7 ") + energy + QStringLiteral(" kcal")}}};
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
