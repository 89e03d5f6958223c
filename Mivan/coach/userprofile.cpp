#include "coach/userprofile.h"

#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

#include <pwd.h>
#include <unistd.h>

namespace mivel {

namespace {

struct MovementEntry {
    UserProfile::Movement movement;
    const char *raw;
    const char *name;
};
constexpr std::array kMovements{
    MovementEntry{UserProfile::Movement::Gym, "gym", "Gym"},
    MovementEntry{UserProfile::Movement::Run, "run", "Run"},
    MovementEntry{UserProfile::Movement::Cycling, "cycling", "Bike ride"},
    MovementEntry{UserProfile::Movement::Swim, "swim", "Swim"},
    MovementEntry{UserProfile::Movement::Walk, "walk", "Walk"},
    MovementEntry{UserProfile::Movement::Yoga, "yoga", "Yoga"},
    MovementEntry{UserProfile::Movement::Mobility, "mobility", "Stretch & mobility"},
    MovementEntry{UserProfile::Movement::Breathing, "breathing", "Breathing"},
};

struct GoalEntry {
    UserProfile::Goal goal;
    const char *raw;
    const char *name;
};
constexpr std::array kGoals{
    GoalEntry{UserProfile::Goal::Energy, "energy", "More energy"},
    GoalEntry{UserProfile::Goal::Fitness, "fitness", "Get fitter"},
    GoalEntry{UserProfile::Goal::Strength, "strength", "Build strength"},
    GoalEntry{UserProfile::Goal::Weight, "weight", "Lose weight"},
    GoalEntry{UserProfile::Goal::Sleep, "sleep", "Sleep better"},
    GoalEntry{UserProfile::Goal::Stress, "stress", "Less stress"},
    GoalEntry{UserProfile::Goal::Money, "money", "Spend less"},
};

// A whole number in range, else the default.
int wholeIn(const QJsonValue &value, int low, int high, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (d != double(qint64(d)) || d < low || d > high)
        return fallback;
    return int(d);
}

} // namespace

UserProfile UserProfile::load(const SettingsStore &settings)
{
    UserProfile profile;
    const QString text = settings.stringValue(QLatin1String(kProfileKey));
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return profile;
    const QJsonObject o = document.object();
    profile.name = o.value(QLatin1String("name")).toString();
    profile.workStart = wholeIn(o.value(QLatin1String("workStart")), 0, 23, profile.workStart);
    profile.workEnd = wholeIn(o.value(QLatin1String("workEnd")), 1, 24, profile.workEnd);
    profile.trainingDaysPerWeek = wholeIn(o.value(QLatin1String("trainingDaysPerWeek")), 0, 7, profile.trainingDaysPerWeek);
    profile.sessionMinutes = wholeIn(o.value(QLatin1String("sessionMinutes")), 5, 240, profile.sessionMinutes);
    for (const QJsonValue &v : o.value(QLatin1String("activities")).toArray()) {
        for (const MovementEntry &e : kMovements)
            if (v.toString() == QLatin1String(e.raw) && !profile.activities.contains(e.movement))
                profile.activities << e.movement;
    }
    for (const QJsonValue &v : o.value(QLatin1String("goals")).toArray()) {
        for (const GoalEntry &e : kGoals)
            if (v.toString() == QLatin1String(e.raw) && !profile.goals.contains(e.goal))
                profile.goals << e.goal;
    }
    profile.onboarded = o.value(QLatin1String("onboarded")).toBool(false);
    return profile;
}

void UserProfile::save(SettingsStore &settings) const
{
    QJsonArray activityList;
    for (Movement m : activities)
        activityList << rawValue(m);
    QJsonArray goalList;
    for (Goal g : goals)
        goalList << rawValue(g);
    const QJsonObject o{{QStringLiteral("name"), name},
                        {QStringLiteral("workStart"), workStart},
                        {QStringLiteral("workEnd"), workEnd},
                        {QStringLiteral("trainingDaysPerWeek"), trainingDaysPerWeek},
                        {QStringLiteral("sessionMinutes"), sessionMinutes},
                        {QStringLiteral("activities"), activityList},
                        {QStringLiteral("goals"), goalList},
                        {QStringLiteral("onboarded"), onboarded}};
    settings.setValue(QLatin1String(kProfileKey), QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QString UserProfile::displayName() const
{
    if (!name.trimmed().isEmpty())
        return name.trimmed();
    if (const passwd *entry = ::getpwuid(::getuid())) {
        const QString gecos = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!gecos.isEmpty())
            return gecos;
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return QString();
}

QString UserProfile::rawValue(Movement movement)
{
    return QLatin1String(kMovements[std::size_t(movement)].raw);
}

QString UserProfile::rawValue(Goal goal)
{
    return QLatin1String(kGoals[std::size_t(goal)].raw);
}

QString UserProfile::shownName(Movement movement)
{
    return QString::fromUtf8(kMovements[std::size_t(movement)].name);
}

QString UserProfile::shownName(Goal goal)
{
    return QString::fromUtf8(kGoals[std::size_t(goal)].name);
}

} // namespace mivel
