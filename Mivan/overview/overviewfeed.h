#pragma once

// Where the overview's inputs come from: the day's sources (brief, trips, promises, work days,
// read on the main thread) and the stores the root hands in (the money ledger and the
// subscriptions, the documents, the health store, today's meals, the trips' entry flags), read on
// a worker, each store under its own lock. A store not handed in leaves its part at its default,
// so its tile says how to get data. `OverviewPages` makes one model per page owner (the dashboard
// window's holder of the today page) and stops them all at the shut-down.

#include "overview/overviewmodel.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace mivel {
class DocumentStore;
class MoneyStore;
class SettingsStore;
class Subscriptions;
namespace health {
class HealthStore;
}
} // namespace mivel

namespace mivel::overview {

struct StoreReach {
    const SettingsStore *settings = nullptr; // the profile (calories or protein), the goals, the memory
    const MoneyStore *ledger = nullptr;
    const Subscriptions *subscriptions = nullptr;
    const DocumentStore *documents = nullptr;
    // Asked on the worker at each read; null: no health kept.
    std::function<const health::HealthStore *()> health;
    // Today's meals as of a time (any thread); none: no food log.
    std::function<QList<food::Meal>(QDateTime)> meals;
    // The photo file of a meal's photo name; none: no photos.
    std::function<std::optional<QUrl>(const QString &photo)> photo;
    // The entry flags of the trips by trip id (main thread, from the answers stored); none: no
    // visa check.
    std::function<QHash<QString, VisaCheck::EntryFlag>(QList<Trip>, QDateTime)> entry;
    // Whether the wearables' latest readings are still being fetched (main thread); none: no
    // wearables.
    std::function<bool()> healthHolding;
};

inline constexpr int kTrainingWeeks = 8;
inline constexpr int kUsualWeeks = 4;
inline constexpr int kSubscriptionDays = 30;

// The weekly training of the last eight weeks ending with the week of `now` (weeks start on
// `firstDay`, calendar days in `zone`): minutes and sessions per week, the workouts most recent
// first, this week's count, and the usual weekly minutes (the mean of the four weeks before,
// when one of them has a session).
[[nodiscard]] Training trainingOf(QList<health::Workout> workouts, const QDateTime &now, const QTimeZone &zone,
                                  Qt::DayOfWeek firstDay);
// The stores' part of the inputs as of `now` (a worker).
[[nodiscard]] Inputs readStores(const StoreReach &reach, const QDateTime &now, const QList<Trip> &trips);
// The day's part, copied from the sources (main thread): the brief, the trips and the week once
// loaded, the promises once the brief is (they come with it), whether the screen memory records,
// whether the latest health readings are still on their way, and the trips' entry flags.
void readDay(const day::TodaySources *sources, const StoreReach &reach, Inputs &in);

class OverviewPages
{
public:
    OverviewPages(QPointer<day::TodaySources> sources, StoreReach reach, std::function<void(const QUrl &)> openUrl);
    ~OverviewPages();
    // The model of the page `owner` holds (made once per owner, parented to it).
    [[nodiscard]] OverviewModel *make(QObject *owner);
    void shutDown();

private:
    QPointer<day::TodaySources> m_sources;
    std::shared_ptr<const StoreReach> m_reach;
    std::function<void(const QUrl &)> m_openUrl;
    QList<QPointer<OverviewModel>> m_models;
    bool m_down = false;
};

} // namespace mivel::overview
