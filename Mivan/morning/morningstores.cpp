#include "morning/morningstores.h"

#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"

#include <cmath>

namespace mivel::morning {

namespace {

// The chosen value of `kind` for the day of `now` (a running total so far); none when there is
// none or it isn't a finite number of at least 0.
std::optional<double> dayValue(const health::HealthStore &health, health::MetricKind kind, const QDateTime &now)
{
    for (const health::DailyMetric &m : health.series(kind, 0, now))
        if (m.day <= now)
            return std::isfinite(m.value) && m.value >= 0 ? std::optional<double>(m.value) : std::nullopt;
    return std::nullopt;
}

} // namespace

void addStores(MorningBrief &day, const health::HealthStore *health, const food::MealStore *meals,
               const SettingsStore &settings, const QDateTime &now)
{
    if (health) {
        day.readiness = health::Readiness::assess(*health, now);
        day.strain = dayValue(*health, health::MetricKind::Strain, now);
        day.steps = dayValue(*health, health::MetricKind::Steps, now);
    }
    if (!meals)
        return;
    const UserProfile profile = UserProfile::load(settings);
    const food::NutritionGoals goals = food::NutritionGoals::load(settings, health, profile, now);
    const bool evening = day.brief.evening.has_value();
    // The morning looks back at yesterday (the log's calendar day before), the evening at today.
    const QDateTime at = evening ? now : now.toTimeZone(meals->zone()).addDays(-1);
    day.food = foodPart(evening ? QStringLiteral("Today") : QStringLiteral("Yesterday"), meals->meals(at), goals,
                        profile.hideCalories.value_or(false));
}

void addMovement(MorningBrief &day, SettingsStore &settings, const health::CoachClock &clock)
{
    if (day.brief.evening || day.sample || day.brief.calendarBlocked)
        return;
    day.move = movementPart(day.brief.events, day.readiness, settings, clock);
    day.moves.clear();
    const QList<CalendarEvent> read = coachEvents(day.brief.events);
    for (qsizetype i = 0; i < read.size(); ++i)
        if (!read[i].allDay && !read[i].free && health::isCoachSession(read[i]))
            day.moves << day.brief.events[i];
}

} // namespace mivel::morning
