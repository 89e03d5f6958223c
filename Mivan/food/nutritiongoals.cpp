#include "food/nutritiongoals.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"

#include <cmath>

namespace mivel::food {
namespace {

bool within(double value, double most)
{
    return std::isfinite(value) && value > 0 && value <= most;
}

} // namespace

bool NutritionGoals::isSensible() const
{
    return within(calories, kMostCalories) && within(protein, kMostGrams) && (!carbs || within(*carbs, kMostGrams))
           && (!fat || within(*fat, kMostGrams));
}

NutritionGoals NutritionGoals::load(const SettingsStore &settings, const health::HealthStore *health,
                                    const UserProfile &profile, const QDateTime &now)
{
    const QString stored = settings.stringValue(QLatin1String(kKey));
    if (!stored.isEmpty())
        if (const auto goals = json::decode<NutritionGoals>(stored.toUtf8()); goals && goals->isSensible())
            return *goals;
    return suggested(health, profile, now);
}

std::expected<void, QString> NutritionGoals::save(SettingsStore &settings, const NutritionGoals &goals)
{
    if (!goals.isSensible())
        return std::unexpected(QStringLiteral("Daily goals need numbers above 0 (energy up to 10,000 kcal, grams up to "
                                              "1,000)."));
    const auto text = json::encode(goals);
    if (!text) {
        settings.remove(QLatin1String(kKey));
        return std::unexpected(text.error());
    }
    settings.setValue(QLatin1String(kKey), QString::fromUtf8(*text));
    return {};
}

NutritionGoals NutritionGoals::suggested(const health::HealthStore *health, const UserProfile &profile,
                                         const QDateTime &now)
{
    NutritionGoals goals;
    if (!health)
        return goals;
    const std::shared_ptr<const health::Chosen> chosen = health->chosen(now);
    if (!chosen)
        return goals;
    const health::DailyMetric *latest = nullptr;
    for (const health::DailyMetric &metric : chosen->metrics)
        if (metric.kind == health::MetricKind::Weight && std::isfinite(metric.value) && metric.value > 0
            && (!latest || metric.day > latest->day))
            latest = &metric;
    if (latest)
        goals.protein = std::round(latest->value * (profile.trainingDaysPerWeek >= 3 ? 1.6 : 1.2));
    return goals;
}

} // namespace mivel::food
