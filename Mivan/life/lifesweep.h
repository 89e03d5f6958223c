#pragma once

// The life sweep: the background pass that keeps bills and spending current without the user
// asking. Every 600 s (and once soon after start) it runs, one pass at a time, the steps whose
// features the app has:
//   1. the mail re-apply: the understood mail of the last 60 days applied again to the stores
//      derived from it (orders, bills, the ledger), through the mail routing's own pass;
//   2. duplicate bills merged;
//   3. the ledger pass: bills settled against the ledger's payments (off the main thread);
//   4. when any of these changed the bills or the ledger and the life page is on screen, the
//      life model reloads;
//   5. the open bills' notices (due, unpaid, higher than usual) and the money flags' (a charge
//      twice, a first large payment, a refund still missing) go to the notice queue;
//   6. the week brief's weekly offer, and the leave-by pass started without being awaited;
//   7. the life record's step: the travel days of the trips that have left (and the weather where
//      the user is, when its switch is on), awaited so two passes never write it at once.
// A pass asked for while one runs (the timer, or run() by hand) is not started beside it: it
// makes one more pass when the first ends, so two passes never apply the same readings at once.
// Every step is itself idempotent (the ledger de-duplicates, bills merge by identity), so a
// pass applied twice adds nothing twice. The notices go to the notice queue, which tells each
// once and decides when.

#include "money/billexpense.h"
#include "money/moneyflags.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace mivel {

class Bills;
class MoneyStore;
class PassWaiter;

struct LifeSweepSteps {
    // The mail routing's re-apply of the last 60 days (ReadingRouter::applyRecentReadings);
    // empty until the mail area hands it.
    std::function<QCoro::Task<void>(QDateTime now)> reapplyMail;
    // The home currency bills are settled in (regionCurrency of homeRegion).
    std::function<QString()> homeCurrency;
    // Whether the bills feature is on; while it is off no bill is settled from spending and no
    // bill is told. None: on.
    std::function<bool()> billsOn;
    // Whether the life page is on screen, and its model's reload.
    std::function<bool()> pageVisible;
    std::function<void()> reloadPage;
    std::function<QDateTime()> now;
    // After the bills were settled: what the open bills have to say (due, unpaid, higher than
    // usual), given the ledger's payments, newest first. Main thread.
    std::function<void(QDateTime now, const std::vector<BillExpense> &payments)> tellBills;
    // Then what the money flags have to say, awaited (the flags are worked out off the main
    // thread).
    std::function<QCoro::Task<void>(QDateTime now)> tellFlags;
    // Last, on the main thread: the week brief's weekly offer (it starts what it offers and
    // returns) and the leave-by pass, started and never awaited, so a slow route request holds up
    // neither the sweep nor its notices.
    std::function<void(QDateTime now)> checkWeek;
    std::function<void(QDateTime now)> startLeaveBy;
    // The life record's step (the root's); none: the record isn't kept.
    std::function<QCoro::Task<void>(QDateTime now)> recordLife;
};

// What one pass did.
struct LifeSweepResult {
    int merged = 0;   // duplicate bills merged
    int settled = 0;  // bills marked paid from the ledger
    bool billsChanged = false;
    bool ledgerChanged = false;
    bool reloaded = false;
    bool operator==(const LifeSweepResult &) const = default;
};

class LifeSweep : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kInterval{600};

    // `ledger` and `bills` outlive the sweep.
    LifeSweep(MoneyStore &ledger, Bills &bills, LifeSweepSteps steps, QObject *parent = nullptr);
    ~LifeSweep() override;

    void setReapplyMail(std::function<QCoro::Task<void>(QDateTime now)> reapply);
    void setTellBills(std::function<void(QDateTime now, const std::vector<BillExpense> &payments)> tell);
    void setTellFlags(std::function<QCoro::Task<void>(QDateTime now)> tell);
    void setCheckWeek(std::function<void(QDateTime now)> check);
    void setStartLeaveBy(std::function<void(QDateTime now)> start);
    void setRecordLife(std::function<QCoro::Task<void>(QDateTime now)> record);

    // Starts the 600 s timer; the first pass runs after `firstDelay`.
    void start(std::chrono::milliseconds firstDelay = std::chrono::seconds(60));
    void stop();
    [[nodiscard]] bool isStarted() const { return m_timer.isActive(); }

    // Asks for a pass now: starts one, or when one runs, one more after it. Main thread.
    void sweep();
    // One pass, awaited (tests, and sweep()'s road). A pass already running: this one waits for
    // it to end and then runs, never beside it.
    QCoro::Task<LifeSweepResult> run();

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] int passes() const { return m_passes; }

Q_SIGNALS:
    void passEnded(const mivel::LifeSweepResult &result);

private:
    QCoro::Task<LifeSweepResult> pass();

    MoneyStore &m_ledger;
    Bills &m_bills;
    LifeSweepSteps m_steps;
    QTimer m_timer;
    bool m_running = false;
    bool m_again = false;
    int m_passes = 0;
    std::vector<std::shared_ptr<PassWaiter>> m_waiting; // callers of run() waiting for a pass to end
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class MoneyStore;

// The money flags worth telling after a sweep, worked out on a worker: the ledger's records (read
// there: the ledger must outlive the job) and the confirmed `orders` at `now`, without the
// `acknowledged` ones.
[[nodiscard]] QFuture<QList<MoneyWatch::FlagNotice>> sweepFlagNotices(const MoneyStore &ledger,
                                                                      QList<MoneyWatch::OrderState> orders, QDateTime now,
                                                                      QStringList acknowledged, HomeRegion home);

} // namespace mivel
