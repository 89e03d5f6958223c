#include "coach/userprofile.h"

#include "app/jsoncodec.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

#include <pwd.h>
#include <unistd.h>

namespace mivel {

namespace {

struct MovementEntry {
    UserProfile::Movement movement;
    const char *raw;
    const char *name;
    const char *symbol;
    const char *tint;
    int intensity;
};
constexpr std::array kMovements{
    MovementEntry{UserProfile::Movement::Gym, "gym", "Gym", "dumbbell.fill", "#EF4444", 3},
    MovementEntry{UserProfile::Movement::Run, "run", "Run", "figure.run", "#F97316", 3},
    MovementEntry{UserProfile::Movement::Cycling, "cycling", "Bike ride", "figure.outdoor.cycle", "#F59E0B", 2},
    MovementEntry{UserProfile::Movement::Swim, "swim", "Swim", "figure.pool.swim", "#0EA5E9", 3},
    MovementEntry{UserProfile::Movement::Walk, "walk", "Walk", "figure.walk", "#22C55E", 2},
    MovementEntry{UserProfile::Movement::Yoga, "yoga", "Yoga", "figure.yoga", "#8B5CF6", 1},
    MovementEntry{UserProfile::Movement::Mobility, "mobility", "Stretch & mobility", "figure.flexibility", "#14B8A6", 1},
    MovementEntry{UserProfile::Movement::Breathing, "breathing", "Breathing", "wind", "#6366F1", 1},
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

template<class E, std::size_t N>
QString rawOf(const std::array<const char *, N> &names, E value)
{
    const auto at = std::size_t(value);
    return at < N ? QLatin1String(names.data()[at]) : QLatin1String();
}

template<class E, std::size_t N>
std::optional<E> fromRaw(const std::array<const char *, N> &names, const QJsonValue &value)
{
    const QString text = value.toString();
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return E(i);
    return std::nullopt;
}

// A stored list is read when it is an array of texts: each known raw value once, in stored order,
// the other texts dropped (an array of unknown texts is an empty list). Anything else (no key,
// null, no array, an array holding a non-text) leaves `field` as it was: its default.
template<class E, class Read>
void readList(const QJsonValue &value, QList<E> &field, Read read)
{
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    if (std::ranges::any_of(array, [](const QJsonValue &v) { return !v.isString(); }))
        return;
    QList<E> list;
    for (const QJsonValue &v : array)
        if (const std::optional<E> e = read(v.toString()); e && !list.contains(*e))
            list << *e;
    field = list;
}

template<class E, std::size_t N>
QJsonArray rawList(const std::array<const char *, N> &names, const QList<E> &list)
{
    QJsonArray array;
    for (E e : list)
        array << rawOf(names, e);
    return array;
}

constexpr std::array<const char *, 4> kWindows{"beforeWork", "lunch", "afterWork", "flexible"};
constexpr std::array<const char *, 4> kWindowTitles{"Before work", "At lunch", "After work", "Whenever there's time"};
constexpr std::array<const char *, 8> kJobs{"tech", "design", "business", "sales", "health", "education", "trades", "student"};
constexpr std::array<const char *, 8> kJobTitles{"Tech & engineering", "Design & creative", "Business & management",
                                                 "Sales & marketing",  "Health & care",     "Teaching & research",
                                                 "Hands-on work",      "Student"};
constexpr std::array<const char *, 3> kPostureTitles{"Mostly sitting", "A bit of both", "Mostly on my feet"};
constexpr std::array<const char *, 9> kAreaTitles{"Work & focus",    "Email & messages", "Calendar & time",
                                                  "Files & my computer", "Health & fitness", "Learning",
                                                  "Money & bills",   "Home & family",    "Travel"};
constexpr std::array<const char *, 3> kPostures{"desk", "mixed", "onFeet"};
constexpr std::array<const char *, 9> kAreas{"focus", "inbox", "time", "mac", "health", "learning", "money", "home", "travel"};
constexpr std::array<const char *, 3> kTones{"brief", "friendly", "detailed"};

std::optional<bool> optionalBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A whole number in range, else the default.
int wholeIn(const QJsonValue &value, int low, int high, int fallback)
{
    const std::optional<qint64> n = json::exactWhole(value);
    if (!n || *n < low || *n > high)
        return fallback;
    return int(*n);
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
    // The weekdays are read as a whole: one entry that is no whole number keeps the default days.
    // A day outside 1 to 7 names no weekday and is dropped; a repeated one is kept once.
    if (const QJsonValue days = o.value(QLatin1String("workdays")); days.isArray()) {
        QList<int> list;
        bool whole = true;
        for (const QJsonValue &v : days.toArray()) {
            const std::optional<qint64> day = json::exactWhole(v);
            if (!day) {
                whole = false;
                break;
            }
            if (*day >= 1 && *day <= 7 && !list.contains(int(*day)))
                list << int(*day);
        }
        if (whole)
            profile.workdays = list;
    }
    readList(o.value(QLatin1String("activities")), profile.activities,
             [](const QString &raw) { return movementFromRaw(raw); });
    readList(o.value(QLatin1String("goals")), profile.goals, [](const QString &raw) -> std::optional<Goal> {
        for (const GoalEntry &e : kGoals)
            if (raw == QLatin1String(e.raw))
                return e.goal;
        return std::nullopt;
    });
    profile.preferredWindow = fromRaw<Window>(kWindows, o.value(QLatin1String("preferredWindow"))).value_or(profile.preferredWindow);
    profile.onboarded = o.value(QLatin1String("onboarded")).toBool(false);
    profile.job = fromRaw<Job>(kJobs, o.value(QLatin1String("job")));
    profile.posture = fromRaw<Posture>(kPostures, o.value(QLatin1String("posture"))).value_or(profile.posture);
    readList(o.value(QLatin1String("areas")), profile.areas,
             [](const QString &raw) { return fromRaw<LifeArea>(kAreas, QJsonValue(raw)); });
    profile.tone = fromRaw<Tone>(kTones, o.value(QLatin1String("tone"))).value_or(profile.tone);
    profile.hideWeight = optionalBool(o.value(QLatin1String("hideWeight")));
    profile.hideCalories = optionalBool(o.value(QLatin1String("hideCalories")));
    profile.noDiet = optionalBool(o.value(QLatin1String("noDiet")));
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
    QJsonArray dayList;
    for (int day : workdays)
        dayList << day;
    QJsonObject o{{QStringLiteral("name"), name},
                  {QStringLiteral("workStart"), workStart},
                  {QStringLiteral("workEnd"), workEnd},
                  {QStringLiteral("workdays"), dayList},
                  {QStringLiteral("trainingDaysPerWeek"), trainingDaysPerWeek},
                  {QStringLiteral("sessionMinutes"), sessionMinutes},
                  {QStringLiteral("activities"), activityList},
                  {QStringLiteral("goals"), goalList},
                  {QStringLiteral("preferredWindow"), rawValue(preferredWindow)},
                  {QStringLiteral("onboarded"), onboarded},
                  {QStringLiteral("posture"), rawValue(posture)},
                  {QStringLiteral("areas"), rawList(kAreas, areas)},
                  {QStringLiteral("tone"), rawValue(tone)}};
    if (job)
        o.insert(QStringLiteral("job"), rawValue(*job));
    if (hideWeight)
        o.insert(QStringLiteral("hideWeight"), *hideWeight);
    if (hideCalories)
        o.insert(QStringLiteral("hideCalories"), *hideCalories);
    if (noDiet)
        o.insert(QStringLiteral("noDiet"), *noDiet);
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

std::optional<QString> UserProfile::promptText(const QLocale &locale) const
{
    if (!onboarded)
        return std::nullopt;
    // The name goes into every request: no line breaks or other control characters that could
    // start an instruction of their own, and no more than a name's length.
    QString shown;
    for (QChar c : displayName())
        shown += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                     ? QChar(QLatin1Char(' '))
                     : c;
    shown = shown.simplified().left(kPromptNameLimit);

    QList<int> days = workdays;
    std::sort(days.begin(), days.end());
    QStringList dayNames;
    for (int day : days)
        if (day >= 1 && day <= 7)
            dayNames << locale.dayName(qtDayOfWeek(day), QLocale::ShortFormat);

    const auto lowerJoined = [](QStringList titles) { return titles.join(QStringLiteral(", ")).toLower(); };
    QStringList liked;
    for (Movement m : activities)
        liked << shownName(m);
    QStringList goalTitles;
    for (Goal g : goals)
        goalTitles << shownName(g);
    QStringList areaTitles;
    for (LifeArea a : areas)
        areaTitles << title(a);

    QString text = QStringLiteral("About the user: ") + shown;
    if (job)
        text += QStringLiteral(", works in ") + title(*job).toLower();
    text += QStringLiteral(", ") + title(posture).toLower();
    text += QStringLiteral(" at work. Works %1:00–%2:00 on ").arg(workStart).arg(workEnd) + dayNames.join(QStringLiteral(", "));
    text += QStringLiteral(". Trains about %1× a week, ~%2 min, ").arg(trainingDaysPerWeek).arg(sessionMinutes);
    text += QStringLiteral("likes ") + lowerJoined(liked);
    text += QStringLiteral(". Goals: ") + (goalTitles.isEmpty() ? QStringLiteral("not set") : lowerJoined(goalTitles)) + QStringLiteral(". ");
    text += QStringLiteral("Prefers to move ") + title(preferredWindow).toLower();
    text += QStringLiteral(". Wants help with: ") + lowerJoined(areaTitles) + QStringLiteral(". ");
    switch (tone) {
    case Tone::Brief: text += QStringLiteral("Keep answers very short."); break;
    case Tone::Friendly: text += QStringLiteral("Be warm and personal, still brief."); break;
    case Tone::Detailed: text += QStringLiteral("Explain a little more when it helps."); break;
    }
    return text;
}

QString UserProfile::title(Job job)
{
    return QString::fromUtf8(kJobTitles[std::size_t(job)]);
}

QString UserProfile::title(Posture posture)
{
    return QString::fromUtf8(kPostureTitles[std::size_t(posture)]);
}

QString UserProfile::title(LifeArea area)
{
    return QString::fromUtf8(kAreaTitles[std::size_t(area)]);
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

QString UserProfile::symbol(Movement movement)
{
    return QLatin1String(kMovements[std::size_t(movement)].symbol);
}

QString UserProfile::tint(Movement movement)
{
    return QLatin1String(kMovements[std::size_t(movement)].tint);
}

int UserProfile::intensity(Movement movement)
{
    return kMovements[std::size_t(movement)].intensity;
}

std::optional<UserProfile::Movement> UserProfile::movementFromRaw(const QString &raw)
{
    for (const MovementEntry &e : kMovements)
        if (raw == QLatin1String(e.raw))
            return e.movement;
    return std::nullopt;
}

std::optional<UserProfile::Window> UserProfile::windowFromRaw(const QString &raw)
{
    return fromRaw<Window>(kWindows, QJsonValue(raw));
}

QString UserProfile::title(Window window)
{
    const auto at = std::size_t(window);
    return at < kWindowTitles.size() ? QString::fromUtf8(kWindowTitles[at]) : QString();
}

QString UserProfile::rawValue(Window window)
{
    return rawOf(kWindows, window);
}

QString UserProfile::rawValue(Job job)
{
    return rawOf(kJobs, job);
}

QString UserProfile::rawValue(Posture posture)
{
    return rawOf(kPostures, posture);
}

QString UserProfile::rawValue(LifeArea area)
{
    return rawOf(kAreas, area);
}

QString UserProfile::rawValue(Tone tone)
{
    return rawOf(kTones, tone);
}

QString UserProfile::accountFirstName()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return QString();
    const QString full = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
    return full.split(QLatin1Char(' ')).value(0);
}

} // namespace mivel
