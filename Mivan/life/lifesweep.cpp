#include "life/lifesweep.h"

#include "money/billexpense.h"
#include "money/bills.h"
#include "money/moneystore.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QtConcurrent/QtConcurrent>

#include <vector>

namespace mivel {

// Resumes one caller of run() once the pass before it has ended.
class PassWaiter : public QObject
{
    Q_OBJECT
public:
    bool resumed = false;
    void resume()
    {
        resumed = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

namespace {

// What the sweep compares before and after its steps.
struct Snapshot {
    QList<Expense> ledger;
    std::vector<Bill> bills;
    std::vector<Bill> maybes;
};

Snapshot snapshot(const MoneyStore &ledger, const Bills &bills)
{
    return Snapshot{ledger.stored(), bills.listed(), bills.maybes()};
}

} // namespace

LifeSweep::LifeSweep(MoneyStore &ledger, Bills &bills, LifeSweepSteps steps, QObject *parent)
    : QObject(parent)
    , m_ledger(ledger)
    , m_bills(bills)
    , m_steps(std::move(steps))
{
    m_timer.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kInterval));
    connect(&m_timer, &QTimer::timeout, this, &LifeSweep::sweep);
}

LifeSweep::~LifeSweep()
{
    *m_alive = false;
    // Nobody waits forever for a pass that will not end here.
    for (const auto &waiter : std::exchange(m_waiting, {}))
        waiter->resume();
}

void LifeSweep::setReapplyMail(std::function<QCoro::Task<void>(QDateTime now)> reapply)
{
    m_steps.reapplyMail = std::move(reapply);
}

void LifeSweep::start(std::chrono::milliseconds firstDelay)
{
    m_timer.start();
    QTimer::singleShot(firstDelay, this, &LifeSweep::sweep);
}

void LifeSweep::stop()
{
    m_timer.stop();
}

void LifeSweep::sweep()
{
    if (m_running) {
        m_again = true;
        return;
    }
    QCoro::connect(run(), this, [](const LifeSweepResult &) {});
}

QCoro::Task<LifeSweepResult> LifeSweep::run()
{
    QPointer self(this);
    // Cleared when the sweep goes: a caller resumed by its destructor starts nothing.
    const std::shared_ptr<bool> alive = m_alive;
    while (m_running) {
        auto waiter = std::make_shared<PassWaiter>();
        m_waiting.push_back(waiter);
        co_await qCoro(waiter.get(), &PassWaiter::done);
        if (!self || !*alive)
            co_return LifeSweepResult{};
    }
    m_running = true;
    LifeSweepResult result = co_await pass();
    if (!self)
        co_return result;
    ++m_passes;
    m_running = false;
    Q_EMIT passEnded(result);
    // One waiting caller goes next; the others wait for its pass in turn.
    if (!m_waiting.empty()) {
        const std::shared_ptr<PassWaiter> next = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        next->resume();
    } else if (std::exchange(m_again, false)) {
        sweep();
    }
    co_return result;
}

void LifeSweep::setTellBills(std::function<void(QDateTime now, const std::vector<BillExpense> &payments)> tell)
{
    m_steps.tellBills = std::move(tell);
}

void LifeSweep::setTellFlags(std::function<QCoro::Task<void>(QDateTime now)> tell)
{
    m_steps.tellFlags = std::move(tell);
}

void LifeSweep::setCheckWeek(std::function<void(QDateTime now)> check)
{
    m_steps.checkWeek = std::move(check);
}

void LifeSweep::setStartLeaveBy(std::function<void(QDateTime now)> start)
{
    m_steps.startLeaveBy = std::move(start);
}

void LifeSweep::setRecordLife(std::function<QCoro::Task<void>(QDateTime now)> record)
{
    m_steps.recordLife = std::move(record);
}

QCoro::Task<LifeSweepResult> LifeSweep::pass()
{
    QPointer self(this);
    MoneyStore *ledger = &m_ledger;
    Bills *bills = &m_bills;
    const QDateTime now = m_steps.now ? m_steps.now() : QDateTime::currentDateTime();
    LifeSweepResult result;

    QFuture<Snapshot> takingBefore = QtConcurrent::run([ledger, bills] { return snapshot(*ledger, *bills); });
    const Snapshot before = co_await takingBefore;
    if (!self)
        co_return result;

    // The understood mail of the last 60 days, applied again by the routing's own pass.
    if (m_steps.reapplyMail) {
        QCoro::Task<void> reapplying = m_steps.reapplyMail(now);
        co_await std::move(reapplying);
        if (!self)
            co_return result;
    }

    // Duplicate bills merged, then bills settled against the ledger's payments, off the main
    // thread; each store takes its own lock.
    const QString home = m_steps.homeCurrency ? m_steps.homeCurrency() : QStringLiteral("EUR");
    struct Settled {
        int merged = 0;
        int settled = 0;
        std::vector<BillExpense> payments;
    };
    const bool settle = !m_steps.billsOn || m_steps.billsOn();
    QFuture<Settled> settling = QtConcurrent::run([ledger, bills, home, settle] {
        Settled done;
        done.merged = bills->list().mergeDuplicateBills();
        done.payments = ledger->payments();
        if (settle)
            done.settled = bills->settleFromSpending(done.payments, home);
        return done;
    });
    const Settled counts = co_await settling;
    if (!self)
        co_return result;
    result.merged = counts.merged;
    result.settled = counts.settled;

    QFuture<Snapshot> takingAfter = QtConcurrent::run([ledger, bills] { return snapshot(*ledger, *bills); });
    const Snapshot after = co_await takingAfter;
    if (!self)
        co_return result;
    result.ledgerChanged = before.ledger != after.ledger;
    result.billsChanged = before.bills != after.bills || before.maybes != after.maybes;

    if ((result.ledgerChanged || result.billsChanged) && m_steps.pageVisible && m_steps.pageVisible()
        && m_steps.reloadPage) {
        m_steps.reloadPage();
        result.reloaded = true;
    }
    if (m_steps.tellBills && settle)
        m_steps.tellBills(now, counts.payments);
    if (m_steps.tellFlags) {
        QCoro::Task<void> telling = m_steps.tellFlags(now);
        co_await std::move(telling);
        if (!self)
            co_return result;
    }
    if (m_steps.checkWeek)
        m_steps.checkWeek(now);
    if (m_steps.startLeaveBy)
        m_steps.startLeaveBy(now);
    if (m_steps.recordLife) {
        QCoro::Task<void> recording = m_steps.recordLife(now);
        co_await std::move(recording);
    }
    co_return result;
}

QFuture<QList<MoneyWatch::FlagNotice>> sweepFlagNotices(const MoneyStore &ledger, QList<MoneyWatch::OrderState> orders,
                                                      QDateTime now, QStringList acknowledged, HomeRegion home)
{
    return QtConcurrent::run([ledger = &ledger, orders = std::move(orders), now, acknowledged = std::move(acknowledged),
                              home = std::move(home)] {
        return MoneyWatch::flagNotices(MoneyWatch::flags(ledger->all(), orders, now, acknowledged, home), now);
    });
}

} // namespace mivel

#include "lifesweep.moc"
