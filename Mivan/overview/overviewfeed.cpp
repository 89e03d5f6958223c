#include "overview/overviewfeed.h"

#include "app/settingsstore.h"
#include "coach/userprofile.h"
#include "healthstore/healthstore.h"
#include "memory/memorysettings.h"
#include "money/moneystore.h"

#include <algorithm>

namespace mivel::overview {

Training trainingOf(QList<health::Workout> workouts, const QDateTime &now, const QTimeZone &zone, Qt::DayOfWeek firstDay)
{
    Training training;
    const QDate today = now.toTimeZone(zone).date();
    const int back = (today.dayOfWeek() - int(firstDay) + 7) % 7;
    const QDate weekStart = today.addDays(-back);
    const QDate first = weekStart.addDays(-7 * (kTrainingWeeks - 1));
    training.weeks.resize(kTrainingWeeks);
    std::stable_sort(workouts.begin(), workouts.end(),
                     [](const health::Workout &a, const health::Workout &b) { return a.start > b.start; });
    for (const health::Workout &workout : std::as_const(workouts)) {
        if (!workout.start.isValid() || workout.start > now)
            continue;
        training.recent << Workout{workout.start, workout.sport};
        const QDate day = workout.start.toTimeZone(zone).date();
        if (day < first)
            continue;
        const qint64 index = first.daysTo(day) / 7;
        if (index < 0 || index >= kTrainingWeeks)
            continue;
        const qint64 seconds = workout.end.isValid() ? std::max<qint64>(0, workout.start.secsTo(workout.end)) : 0;
        training.weeks[index].minutes += double(seconds) / 60;
        training.weeks[index].sessions += 1;
    }
    training.thisWeek = training.weeks.last().sessions;
    double sum = 0;
    bool any = false;
    for (int i = kTrainingWeeks - 1 - kUsualWeeks; i < kTrainingWeeks - 1; ++i) {
        sum += training.weeks[i].minutes;
        any = any || training.weeks[i].sessions > 0;
    }
    if (any)
        training.usualMinutes = sum / kUsualWeeks;
    return training;
}

Inputs readStores(const StoreReach &reach, const QDateTime &now, const QList<Trip> &trips)
{
    Inputs in;
    in.now = now;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const UserProfile profile = reach.settings ? UserProfile::load(*reach.settings) : UserProfile{};
    in.hideCalories = profile.hideCalories.value_or(false);
    if (reach.ledger) {
        const auto [from, to] = money::period(std::nullopt, now);
        MoneySummary summary = money::summary(from, to, *reach.ledger, nullptr, std::nullopt, std::nullopt, now);
        // Kept whenever the ledger holds spending, also none this month yet (the 1st, or last
        // month's statement just imported): the card then reads 0 against last month.
        const auto spending = [](const Expense &e) {
            return e.amount < 0 && e.category != Expense::Category::Transfers && e.category != Expense::Category::Income;
        };
        if (summary.count > 0 || std::ranges::any_of(reach.ledger->stored(), spending))
            in.money = std::move(summary);
    }
    if (reach.subscriptions)
        for (const Subscription &subscription : reach.subscriptions->upcoming(kSubscriptionDays, now))
            in.upcoming << subscription;
    if (reach.documents)
        in.documents = reach.documents->all();
    const health::HealthStore *health = reach.health ? reach.health() : nullptr;
    if (health) {
        in.readiness = health::Readiness::assess(*health, now);
        const health::HealthData data = health->data();
        // The recovery week; heart-rate variability's when no recovery was ever kept (a recovery
        // series with nothing this week stays empty).
        const bool recoveryKept = std::ranges::any_of(data.metrics, [](const health::DailyMetric &m) {
            return m.kind == health::MetricKind::Recovery;
        });
        for (const health::DailyMetric &metric :
             health->series(recoveryKept ? health::MetricKind::Recovery : health::MetricKind::Hrv, 6, now))
            if (std::isfinite(metric.value))
                in.recoveryWeek << metric.value;
        in.recoveryWeek = in.recoveryWeek.mid(std::max<qsizetype>(0, in.recoveryWeek.size() - 7));
        const Qt::DayOfWeek firstDay = QLocale().firstDayOfWeek();
        in.training = trainingOf(data.workouts, now, zone, firstDay);
        QList<health::LabMarker> markers = health->latestMarkers();
        std::stable_sort(markers.begin(), markers.end(), [](const health::LabMarker &a, const health::LabMarker &b) {
            return a.group != b.group ? a.group < b.group : a.name < b.name;
        });
        in.markers = markers;
    }
    // Without health kept: 2,000 calories and 100 grams of protein.
    if (health && reach.settings) {
        in.goals = food::NutritionGoals::load(*reach.settings, health, profile, now);
    } else {
        in.goals = food::NutritionGoals{};
        in.goals.protein = 100;
    }
    if (reach.meals) {
        in.meals = reach.meals(now);
        // The newest meal's photo whose file is still there: a deleted one gives way to the next.
        QList<const food::Meal *> pictured;
        for (const food::Meal &meal : std::as_const(in.meals))
            if (meal.photo)
                pictured << &meal;
        std::ranges::stable_sort(pictured, [](const food::Meal *a, const food::Meal *b) { return a->date > b->date; });
        for (const food::Meal *meal : std::as_const(pictured)) {
            if (!reach.photo)
                break;
            if ((in.mealPhoto = reach.photo(*meal->photo)))
                break;
        }
    }
    Q_UNUSED(trips);
    return in;
}

void readDay(const day::TodaySources *sources, const StoreReach &reach, Inputs &in)
{
    in.memoryOn = reach.settings && !reach.settings->boolValue(QLatin1String(MemorySettings::kPausedKey));
    in.healthHolding = reach.healthHolding && reach.healthHolding();
    if (!sources)
        return;
    in.brief = sources->brief();
    in.trips = sources->trips();
    if (sources->brief())
        in.promises = sources->promises();
    in.week = sources->week();
    if (reach.entry && in.trips)
        in.entry = reach.entry(*in.trips, in.now);
}

OverviewPages::OverviewPages(QPointer<day::TodaySources> sources, StoreReach reach,
                             std::function<void(const QUrl &)> openUrl)
    : m_sources(std::move(sources))
    , m_reach(std::make_shared<const StoreReach>(std::move(reach)))
    , m_openUrl(std::move(openUrl))
{
}

OverviewPages::~OverviewPages()
{
    shutDown();
}

OverviewModel *OverviewPages::make(QObject *owner)
{
    m_models.removeAll(nullptr);
    for (const QPointer<OverviewModel> &made : std::as_const(m_models))
        if (made && made->parent() == owner)
            return made.data();
    if (m_down)
        return nullptr;
    Feed feed;
    feed.dayChanges = m_sources;
    feed.day = [sources = m_sources, reach = m_reach](Inputs &in) { readDay(sources.data(), *reach, in); };
    feed.stores = [reach = m_reach](QDateTime now, QList<Trip> trips) { return readStores(*reach, now, trips); };
    feed.openUrl = m_openUrl;
    auto *model = new OverviewModel(std::move(feed), owner);
    m_models << model;
    return model;
}

void OverviewPages::shutDown()
{
    m_down = true;
    for (const QPointer<OverviewModel> &model : std::as_const(m_models))
        if (model)
            model->shutDown();
}

} // namespace mivel::overview
