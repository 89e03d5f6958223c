#include "healthstore/workoutkind.h"

#include "app/containsany.h"

namespace mivel::training {

WorkoutKind workoutKind(const QString &sport)
{
    const QString s = sport.toLower();
    if (containsAny(s, {"weight", "strength", "functional", "crossfit", "powerlifting", "hiit", "pilates", "boxing", "calisthenics"}))
        return WorkoutKind::Strength;
    if (containsAny(s, {"yoga", "stretch", "mobility", "meditation", "breath"}))
        return WorkoutKind::Mobility;
    if (containsAny(s, {"walk", "hik"}))
        return WorkoutKind::Walk;
    if (containsAny(s, {"tennis", "padel", "football", "soccer", "basketball", "squash", "volleyball", "golf", "climb", "martial"}))
        return WorkoutKind::Sport;
    return WorkoutKind::Cardio;
}

QString workoutSymbol(const QString &sport)
{
    const QString s = sport.toLower();
    if (s.contains(QLatin1String("run")))
        return QStringLiteral("figure.run");
    if (containsAny(s, {"cycl", "bike", "spin"}))
        return QStringLiteral("figure.outdoor.cycle");
    if (s.contains(QLatin1String("swim")))
        return QStringLiteral("figure.pool.swim");
    if (containsAny(s, {"padel", "tennis", "squash"}))
        return QStringLiteral("figure.tennis");
    if (containsAny(s, {"football", "soccer"}))
        return QStringLiteral("figure.indoor.soccer");
    if (s.contains(QLatin1String("yoga")))
        return QStringLiteral("figure.yoga");
    if (s.contains(QLatin1String("hik")))
        return QStringLiteral("figure.hiking");
    switch (workoutKind(sport)) {
    case WorkoutKind::Strength:
        return QStringLiteral("figure.strengthtraining.traditional");
    case WorkoutKind::Sport:
        return QStringLiteral("sportscourt.fill");
    case WorkoutKind::Mobility:
        return QStringLiteral("figure.flexibility");
    case WorkoutKind::Walk:
        return QStringLiteral("figure.walk");
    case WorkoutKind::Cardio:
        break;
    }
    return QStringLiteral("figure.mixed.cardio");
}

QString kindColour(WorkoutKind kind)
{
    switch (kind) {
    case WorkoutKind::Cardio:
        return QStringLiteral("#EA580C");
    case WorkoutKind::Strength:
        return QStringLiteral("#7C3AED");
    case WorkoutKind::Sport:
        return QStringLiteral("#0284C7");
    case WorkoutKind::Mobility:
        return QStringLiteral("#16A34A");
    case WorkoutKind::Walk:
        break;
    }
    return QStringLiteral("#64748B");
}

QString kindTitle(WorkoutKind kind)
{
    switch (kind) {
    case WorkoutKind::Cardio:
        return QStringLiteral("Cardio");
    case WorkoutKind::Strength:
        return QStringLiteral("Strength");
    case WorkoutKind::Sport:
        return QStringLiteral("Sport");
    case WorkoutKind::Mobility:
        return QStringLiteral("Mobility");
    case WorkoutKind::Walk:
        break;
    }
    return QStringLiteral("Walking");
}

} // namespace mivel::training
