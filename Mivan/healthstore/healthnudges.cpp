#include "healthstore/healthnudges.h"

#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "monitor/monitortexts.h"

#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace mivel::health::HealthNudges {
namespace {

// A stamp: the stored whole number of a day, 0 when missing or not a number.
qint64 stampOf(const SettingsStore &settings, const char *key)
{
    const std::optional<QVariant> stored = settings.object(QLatin1String(key));
    if (!stored)
        return 0;
    switch (stored->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return stored->toLongLong();
    case QMetaType::Double: {
        const double value = stored->toDouble();
        return std::isfinite(value) && std::fabs(value) < 1e15 ? qint64(std::trunc(value)) : 0;
    }
    default:
        return 0;
    }
}

QSet<QString> toldTags(const SettingsStore &settings)
{
    QSet<QString> tags;
    const std::optional<QVariant> stored = settings.object(QLatin1String(kRetestToldKey));
    if (!stored || (stored->typeId() != QMetaType::QVariantList && stored->typeId() != QMetaType::QStringList))
        return tags;
    for (const QVariant &item : stored->toList())
        if (item.typeId() == QMetaType::QString)
            tags.insert(item.toString());
    return tags;
}

HealthQueueNotice healthNotice(QString key, const NoticeText &text)
{
    return HealthQueueNotice{std::move(key), text.title, text.body, std::nullopt};
}

// Posts (the queue delivers what it took) and says whether the key is now told.
bool tell(const Services &services, const HealthQueueNotice &notice, const QDateTime &now)
{
    (void)services.post(notice, now);
    return services.told(notice.key);
}

long long roundedWhole(double value)
{
    return std::llround(value); // halves away from zero; callers pass finite values of a few thousand
}

void retest(const Services &services, const QDateTime &now, qint64 day)
{
    SettingsStore &settings = *services.settings;
    if (!retestsOn(settings) || stampOf(settings, kRetestStampKey) == day || !services.latestMarkers)
        return;
    QSet<QString> told = toldTags(settings);
    const std::optional<LabMarker> marker = retestCandidate(services.latestMarkers(), told, now);
    if (!marker)
        return;
    const QString tag = markerTag(*marker);
    if (!tell(services, healthNotice(QStringLiteral("health:retest:") + tag, retestText(*marker, services.locale)), now))
        return;
    settings.setValue(QLatin1String(kRetestStampKey), day);
    told.insert(tag);
    QStringList list(told.cbegin(), told.cend());
    list.sort();
    settings.setValue(QLatin1String(kRetestToldKey), list);
}

void dinner(const Services &services, const QDateTime &now, qint64 day)
{
    SettingsStore &settings = *services.settings;
    if (!dinnersOn(settings) || !services.meals || !services.goals || stampOf(settings, kDinnerStampKey) == day)
        return;
    const UserProfile profile = UserProfile::load(settings);
    if (profile.noDiet.value_or(false))
        return;
    const std::optional<std::pair<double, double>> goals = services.goals(now);
    if (!goals)
        return;
    std::optional<NoticeText> idea = dinnerIdea(services.meals(now), now, goals->first, goals->second);
    if (!idea)
        return;
    if (profile.hideCalories.value_or(false))
        idea->body = withoutCalories(idea->body);
    HealthQueueNotice notice = healthNotice(QStringLiteral("health:dinner:") + QString::number(day), *idea);
    notice.validUntil = now.addSecs(3600);
    if (tell(services, notice, now))
        settings.setValue(QLatin1String(kDinnerStampKey), day);
}

} // namespace

const std::array<DinnerIdea, 10> &dinnerIdeas()
{
    static constexpr std::array<DinnerIdea, 10> ideas{{
        {"Salmon, rice & greens", 640, 42},
        {"Grilled chicken, quinoa & vegetables", 590, 48},
        {"Lentil & chickpea curry", 560, 26},
        {"Tofu stir-fry with noodles", 610, 30},
        {"Steak, potatoes & salad", 780, 52},
        {"Omelette with feta & bread", 520, 32},
        {"Tuna pasta with tomatoes", 650, 40},
        {"Greek yogurt bowl with nuts", 420, 30},
        {"Shrimp tacos", 560, 34},
        {"Turkey chili", 540, 44},
    }};
    return ideas;
}

bool retestsOn(const SettingsStore &settings)
{
    return settings.storedBool(QLatin1String(kRetestsKey), true);
}

bool dinnersOn(const SettingsStore &settings)
{
    return settings.storedBool(QLatin1String(kDinnersKey), true);
}

bool breaksOn(const SettingsStore &settings)
{
    return settings.storedBool(QLatin1String(kBreaksKey), true);
}

QString markerTag(const LabMarker &marker)
{
    return marker.key + u'|' + QString::number(marker.date.toSecsSinceEpoch());
}

bool outsideRange(const LabMarker &marker)
{
    return (marker.low && marker.value < *marker.low) || (marker.high && marker.value > *marker.high);
}

std::optional<LabMarker> retestCandidate(const QList<LabMarker> &markers, const QSet<QString> &told,
                                         const QDateTime &now)
{
    QList<LabMarker> due;
    for (const LabMarker &marker : markers) {
        if (!marker.date.isValid() || !std::isfinite(marker.value) || !outsideRange(marker))
            continue;
        // Outside its range, a result is worth checking again three calendar months on.
        if (marker.date.toLocalTime().addMonths(3) > now)
            continue;
        if (told.contains(markerTag(marker)))
            continue;
        due.append(marker);
    }
    if (due.isEmpty())
        return std::nullopt;
    std::stable_sort(due.begin(), due.end(), [](const LabMarker &a, const LabMarker &b) { return a.date < b.date; });
    return due.first();
}

NoticeText retestText(const LabMarker &marker, const QLocale &locale)
{
    QString side = QStringLiteral("below");
    if (!(marker.low && marker.value < *marker.low) && marker.high && marker.value > *marker.high)
        side = QStringLiteral("above");
    const QString month = locale.standaloneMonthName(marker.date.toLocalTime().date().month(), QLocale::LongFormat);
    return {QStringLiteral("Time to recheck ") + marker.name + u'?',
            QStringLiteral("It was ") + side + QStringLiteral(" its range in ") + month +
                QStringLiteral(". Three months on, a new test shows whether things moved — Mivel can make a "
                               "summary for your doctor.")};
}

std::optional<NoticeText> dinnerIdea(const QList<Meal> &meals, const QDateTime &now, double calorieGoal,
                                     double proteinGoal)
{
    if (!std::isfinite(calorieGoal) || !std::isfinite(proteinGoal))
        return std::nullopt;
    const int hour = now.toLocalTime().time().hour();
    if (hour != 18 && hour != 19)
        return std::nullopt;
    if (meals.isEmpty())
        return std::nullopt;
    double calories = 0;
    double protein = 0;
    for (const Meal &meal : meals) {
        // A meal from 17:00 on is the dinner already eaten.
        if (!meal.date.isValid() || meal.date.toLocalTime().time().hour() >= 17)
            return std::nullopt;
        for (const MealItem &item : meal.items) {
            if (std::isfinite(item.calories))
                calories += item.calories;
            if (std::isfinite(item.protein))
                protein += item.protein;
        }
    }
    const double shortBy = proteinGoal - protein;
    if (!std::isfinite(shortBy) || shortBy < kProteinShortGrams || shortBy > 1e6)
        return std::nullopt;
    const double remaining = calorieGoal - calories;
    if (!std::isfinite(remaining))
        return std::nullopt;
    const double limit = std::max(remaining + 150, 450.0);
    const DinnerIdea *best = nullptr;
    double bestScore = 0;
    for (const DinnerIdea &idea : dinnerIdeas()) {
        if (idea.kcal > limit)
            continue;
        const double score = std::max(idea.kcal - remaining, 0.0) / 20.0 + std::fabs(idea.protein - shortBy);
        if (!best || score < bestScore) {
            best = &idea;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return NoticeText{QStringLiteral("Dinner idea: ") + QString::fromUtf8(best->name),
                      QStringLiteral("You have ") + QString::number(roundedWhole(shortBy)) +
                          QStringLiteral(" g of protein to go today — this brings about ") +
                          QString::number(best->protein) + QStringLiteral(" g in ") + QString::number(best->kcal) +
                          QStringLiteral(" kcal.")};
}

QString withoutCalories(QString body)
{
    static const QRegularExpression calories(QStringLiteral(" in \\d[\\d,.]* kcal"));
    return body.remove(calories);
}

double continuousMacUse(QList<UseSpan> sessions, const QDateTime &now)
{
    sessions.removeIf([](const UseSpan &s) { return !s.start.isValid() || !s.end.isValid() || s.end <= s.start; });
    if (sessions.isEmpty())
        return 0;
    std::stable_sort(sessions.begin(), sessions.end(), [](const UseSpan &a, const UseSpan &b) { return a.end > b.end; });
    if (double(sessions.first().end.msecsTo(now)) / 1000.0 >= kAwaySeconds)
        return 0;
    QDateTime start = sessions.first().start;
    for (qsizetype i = 1; i < sessions.size(); ++i) {
        if (double(sessions[i].end.msecsTo(start)) / 1000.0 > kBreakGapSeconds)
            break;
        start = std::min(start, sessions[i].start);
    }
    return std::max(0.0, double(start.msecsTo(now)) / 1000.0);
}

QString breakTitle(double seconds)
{
    return hoursDeltaText(seconds / 3600.0) + QStringLiteral(" without a break");
}

qint64 dayOf(const QDateTime &now)
{
    return now.toLocalTime().date().startOfDay().toSecsSinceEpoch();
}

QCoro::Task<void> check(QDateTime now, Services services)
{
    if (!services.settings || !services.post || !services.told)
        co_return;
    const qint64 day = dayOf(now);
    retest(services, now, day);
    dinner(services, now, day);

    SettingsStore &settings = *services.settings;
    if (!breaksOn(settings) || stampOf(settings, kBreakStampKey) == day || !services.sessions)
        co_return;
    if (services.screenLocked && services.screenLocked())
        co_return;
    const std::optional<QList<UseSpan>> sessions = co_await services.sessions(now.addSecs(-kSessionLookBackSeconds), now);
    if (!sessions)
        co_return;
    const double used = continuousMacUse(*sessions, now);
    if (used < kBreakAfterSeconds)
        co_return;
    HealthQueueNotice notice = healthNotice(QStringLiteral("health:break:") + QString::number(day),
                                 {breakTitle(used), QString::fromUtf8(kBreakBody)});
    notice.validUntil = now.addSecs(600);
    if (tell(services, notice, now))
        settings.setValue(QLatin1String(kBreakStampKey), day);
}

} // namespace mivel::health::HealthNudges
