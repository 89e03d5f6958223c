#pragma once

// The week brief: the seven days ahead gathered from the feature stores (trips that leave, bills
// and renewals to pay, parcels on the way and returns to send, documents that run out and upkeep
// that falls due, health appointments and supplements that run out, people waiting for an
// answer) and two lines about the week just gone (spending against the usual, workouts).
//
// `buildWeekBrief(start, inputs)` is a pure function of copied lists; `WeekBriefStores::build`
// copies each store's list under that store's own lock on a worker thread and builds there (the
// trips are awaited first, on the caller's thread). Nothing here writes or caches anything: every
// call builds a fresh brief. The window runs 7 × 24 h from `start`.

#include "app/looseends.h"
#include "healthstore/followups.h"
#include "healthstore/healthrecords.h"
#include "life/lifefeature.h"
#include "money/bill.h"
#include "money/expense.h"
#include "money/subscription.h"
#include "paperwork/document.h"
#include "paperwork/order.h"
#include "paperwork/upkeep.h"
#include "trips/trip.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace mivel {

class Bills;
class DocumentStore;
class LooseEndStore;
class MoneyStore;
class Orders;
class SettingsStore;
class Subscriptions;
class UpkeepStore;
namespace health {
class HealthStore;
}

struct WeekBriefItem {
    QString id;     // "bill:" + UUID, "o:" + UUID, a trip's own id, ...
    QString symbol; // a symbol name ("airplane"); the view maps it to its icon set
    QString title;
    QString detail; // may be empty
    std::optional<QDateTime> date;

    bool operator==(const WeekBriefItem &) const = default;
};

struct WeekBrief {
    using Item = WeekBriefItem;

    static constexpr qint64 kWindowSeconds = 604'800; // 7 × 86,400
    static constexpr int kMostWaiting = 5;

    QDateTime start;
    QList<Item> trips;
    QList<Item> money;   // bills, then renewals
    QList<Item> parcels; // on the way, then returns
    QList<Item> home;    // documents, then upkeep
    QList<Item> health;  // appointments, then supplements that run out
    QList<Item> waiting; // people waiting, at most five
    std::optional<QString> spending;
    std::optional<QString> workouts;

    bool operator==(const WeekBrief &) const = default;

    // The six lists empty and no spending line (a workouts line alone counts as empty).
    [[nodiscard]] bool isEmpty() const;
    // The items of the six lists together.
    [[nodiscard]] int itemCount() const;

    // The four item makers. Day labels are the abbreviated weekday, day and month in `locale`
    // ("Wed 5 Mar"), times the locale's short time in the desktop's clock format; a trip's on
    // its departure airport's clock (its zone named when it differs, as the trip views write
    // it), the others on the computer's.
    [[nodiscard]] static Item tripItem(const Trip &trip, const QLocale &locale = QLocale());
    // `homeCurrency`: the currency of a bill that names none.
    [[nodiscard]] static Item billItem(const Bill &bill, const QString &homeCurrency, const QString &region,
                                       const QLocale &locale = QLocale());
    [[nodiscard]] static Item renewalItem(const Subscription &subscription, const QLocale &locale = QLocale());
    // "a:" + UUID, "stethoscope", the title; the day label, with " at " and the short time only
    // when the appointment is timed.
    [[nodiscard]] static Item appointmentItem(const health::Appointment &appointment, const QLocale &locale = QLocale());

    // Last week's money out in the main currency against the four weeks before: "€320 last week —
    // 25% more than usual"; none with too little to compare. The main currency is the one with the
    // most money-out records; a tie goes to `homeCurrency` when it is among the tied, else to the
    // code first in alphabetical order.
    [[nodiscard]] static std::optional<QString> spendingLine(const QDateTime &start, const QList<Expense> &expenses,
                                                             const QString &homeCurrency = QString());
    // The money out (positive) of `currency` with from <= date < to, transfers and income left out.
    [[nodiscard]] static double moneyOut(const QDateTime &from, const QDateTime &to, const QList<Expense> &records,
                                         const QString &currency);

    // By date, earliest first, undated last; equal dates keep their order.
    static void sortByDate(QList<Item> &items);
};

// When a supplement's current pack runs out, from the logged doses (logs of kind "supplement"
// dated from the pack start whose text names it, case ignored): with more than two doses over at
// least two days, now + what is left at the pace so far; else, with a daily amount, the pack
// start + pack size ÷ daily amount days; none with a stop date, or without pack size or start.
// `logs` should hold only the "supplement" logs (the builder filters them once).
[[nodiscard]] std::optional<QDateTime> supplementRunsOut(const health::Supplement &supplement,
                                                         const QList<health::HealthLog> &logs, const QDateTime &now);

// Everything the builder reads, copied out of the stores, with the switches in effect.
struct WeekBriefInputs {
    QList<Trip> trips;                  // the upcoming trips (60 days, departing after start − 12 h)
    std::vector<Bill> billsDue;         // Bills::dueSoon(7, start)
    std::vector<Subscription> renewals; // Subscriptions::upcoming(7, start)
    std::vector<Order> onTheWay;        // Orders::onTheWay(start)
    std::vector<Order> returnsOpen;     // Orders::returnsOpen(start)
    QList<LifeDocument> documents;
    QList<UpkeepItem> upkeep;
    std::vector<health::Appointment> appointments; // Appointments::upcoming(start)
    QList<health::Supplement> supplements;
    QList<health::HealthLog> logs; // every hand log (the builder keeps the supplement doses)
    QList<LooseEnd> looseEnds;     // open, in their order
    QList<Expense> expenses;
    QList<health::Workout> workouts;
    QString region;       // homeRegion's code
    QString homeCurrency; // regionCurrency of the home region and its usual currency
    bool bills = true;
    bool orders = true;
    bool upkeepOn = true;
    bool followUps = true;
    bool looseEndsOn = true;
};

// The brief of the week from `start`. Pure; never fails.
[[nodiscard]] WeekBrief buildWeekBrief(const QDateTime &start, const WeekBriefInputs &inputs,
                                       const QLocale &locale = QLocale());

// The stores the brief reads; any may be missing (its part of the brief is then empty). Each
// outlives every build started over it.
struct WeekBriefStores {
    SettingsStore *settings = nullptr;
    // The upcoming trips for `now` (60 days, not fresh), on the caller's thread.
    std::function<QCoro::Task<QList<Trip>>(QDateTime now)> trips;
    Bills *bills = nullptr;
    Subscriptions *subscriptions = nullptr;
    Orders *orders = nullptr;
    DocumentStore *documents = nullptr;
    UpkeepStore *upkeep = nullptr;
    // Made on first use by its area: asked for at each build.
    std::function<health::HealthStore *()> health;
    // The health area's appointments found in mail; asked for at each build.
    std::function<const health::Appointments *()> appointments;
    LooseEndStore *looseEnds = nullptr;
    MoneyStore *ledger = nullptr;

    // Copies every list (each under its own store's lock) and reads the switches. Any thread.
    [[nodiscard]] WeekBriefInputs gather(const QDateTime &start, QList<Trip> trips) const;
};

// The builds of one owner: each runs on the owner's worker pool, and the owner's destructor (or
// `stop`) waits for a build under way. A build asked after `stop` gives an empty brief at once.
class WeekBriefBuilder
{
public:
    explicit WeekBriefBuilder(WeekBriefStores stores);
    ~WeekBriefBuilder();
    WeekBriefBuilder(const WeekBriefBuilder &) = delete;
    WeekBriefBuilder &operator=(const WeekBriefBuilder &) = delete;

    void setStores(WeekBriefStores stores);
    [[nodiscard]] const WeekBriefStores &stores() const { return *m_stores; }

    // The brief for `start`: the trips awaited on the calling thread, the rest gathered and built
    // on the worker. The caller must keep the builder alive until the task ends.
    [[nodiscard]] QCoro::Task<WeekBrief> build(QDateTime start);

    // No more builds; waits for the one under way.
    void stop();

private:
    std::shared_ptr<WeekBriefStores> m_stores;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<bool> m_stopped = std::make_shared<bool>(false);
};

} // namespace mivel
