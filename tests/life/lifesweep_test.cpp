// The life sweep over the money area's real stores and the ledger's real re-apply of mail
// readings: overlapping passes never run side by side and add nothing twice, bills are settled
// from the ledger, and the page reloads only when something changed while it is on screen.

#include "life/lifesweep.h"
#include "money/billnotices.h"
#include "money/mailexpenses.h"

#include "lifetestsupport.h"

#include <QCoro/QCoroFuture>
#include "platform/signalwait.h"
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto registered = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

MailSense::Reading payment(double amount, const QString &merchant, const QDateTime &when)
{
    MailSense::Reading r;
    r.kind = QStringLiteral("payment");
    r.amount = amount;
    r.merchant = merchant;
    r.certainty = QStringLiteral("sure");
    r.currency = QStringLiteral("EUR");
    r.at = when;
    r.read = when.addSecs(60);
    return r;
}

class LifeSweepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stores.folder.isValid());
        LifeSweepSteps steps;
        steps.reapplyMail = [this](QDateTime now) { return reapply(now); };
        steps.homeCurrency = [] { return QStringLiteral("EUR"); };
        steps.pageVisible = [this] { return visible; };
        steps.reloadPage = [this] { ++reloads; };
        steps.now = [this] { return stores.now; };
        sweep = std::make_unique<LifeSweep>(stores.ledger, stores.bills, steps);
    }
    // The mail re-apply: the stored readings applied to the ledger again, off the main thread,
    // as the ledger's own mail handler does; it yields to the event loop on the way, so a second
    // pass has every chance to start beside it.
    QCoro::Task<void> reapply(QDateTime)
    {
        ++inside;
        most = std::max(most, inside);
        co_await mivel::SignalWait::nextTurn();
        MoneyStore *ledger = &stores.ledger;
        const QList<MailReading> readings = mail;
        QFuture<int> applying = QtConcurrent::run([ledger, readings] { return money::addFromMail(readings, {}, *ledger); });
        co_await applying;
        --inside;
        ++reapplied;
    }
    LifeSweepResult runOnce()
    {
        std::optional<LifeSweepResult> result;
        QCoro::connect(sweep->run(), sweep.get(), [&](const LifeSweepResult &r) { result = r; });
        EXPECT_TRUE(eventually([&] { return result.has_value(); }));
        return result.value_or(LifeSweepResult{});
    }

    LifeStores stores;
    std::unique_ptr<LifeSweep> sweep;
    QList<MailReading> mail{{"m1", payment(12.5, "Bar Centrale", stores.now.addDays(-3))},
                            {"m2", payment(40, "Libreria Roma", stores.now.addDays(-10))}};
    bool visible = true;
    int reloads = 0;
    int inside = 0;
    int most = 0;
    int reapplied = 0;
};

TEST_F(LifeSweepTest, OverlappingPassesRunOneAtATimeAndAddNothingTwice)
{
    int ended = 0;
    QObject::connect(sweep.get(), &LifeSweep::passEnded, [&] { ++ended; });
    // The timer's pass, a second asked for while it runs, and two run by hand at once.
    sweep->sweep();
    sweep->sweep();
    std::optional<LifeSweepResult> a, b;
    QCoro::connect(sweep->run(), sweep.get(), [&](const LifeSweepResult &r) { a = r; });
    QCoro::connect(sweep->run(), sweep.get(), [&](const LifeSweepResult &r) { b = r; });
    ASSERT_TRUE(eventually([&] { return a && b && !sweep->running(); }));
    EXPECT_EQ(most, 1) << "two passes ran side by side";
    EXPECT_GE(ended, 3);
    EXPECT_EQ(reapplied, ended);
    // Each mail's payment is in the ledger once.
    QStringList refs;
    for (const Expense &e : stores.ledger.stored())
        refs << e.ref.value_or(QString());
    refs.sort();
    EXPECT_EQ(refs, (QStringList{"mail:m1", "mail:m2"}));
}

TEST_F(LifeSweepTest, ThePageReloadsOnlyForAChangeItCanShow)
{
    // The first pass adds the mail's payments: the page on screen reloads.
    LifeSweepResult first = runOnce();
    EXPECT_TRUE(first.ledgerChanged);
    EXPECT_TRUE(first.reloaded);
    EXPECT_EQ(reloads, 1);
    // The same readings again: nothing changed, nothing reloads.
    LifeSweepResult second = runOnce();
    EXPECT_FALSE(second.ledgerChanged);
    EXPECT_FALSE(second.billsChanged);
    EXPECT_FALSE(second.reloaded);
    EXPECT_EQ(reloads, 1);
    // A new payment while the page is hidden: stored, not reloaded.
    visible = false;
    mail << MailReading{"m3", payment(7, "Edicola", stores.now.addDays(-1))};
    LifeSweepResult third = runOnce();
    EXPECT_TRUE(third.ledgerChanged);
    EXPECT_FALSE(third.reloaded);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(stores.ledger.stored().size(), 3);
}

TEST_F(LifeSweepTest, BillsAreSettledFromTheLedger)
{
    mail.clear();
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = QStringLiteral("Acme Energia S.p.A.");
    bill.amount = 50;
    bill.currency = QStringLiteral("EUR");
    bill.due = stores.now.addDays(-5);
    bill.issued = stores.now.addDays(-20);
    bill.status = Bill::Status::Due;
    stores.bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = {bill}; });
    stores.bills.list().store().save();
    ASSERT_TRUE(stores.ledger.add({spend("SEPA DD ACME ENERGIA", -50, stores.now.addDays(-4), "€", ExpenseCategory::Bills,
                                         std::nullopt, "/tmp/march.csv")})
                    .has_value());
    const LifeSweepResult result = runOnce();
    EXPECT_EQ(result.settled, 1);
    EXPECT_TRUE(result.billsChanged);
    EXPECT_TRUE(result.reloaded);
    ASSERT_EQ(stores.bills.listed().size(), 1u);
    EXPECT_TRUE(stores.bills.listed().front().isPaid());
    // Settled once: the next pass finds nothing to do.
    const LifeSweepResult again = runOnce();
    EXPECT_EQ(again.settled, 0);
    EXPECT_FALSE(again.billsChanged);
}

// One bill through a pass, as the app tells it (the root hands the sweep the due notices of the
// open bills): whether it is paid by direct debit, past its day, paid in the ledger, and whether
// the bills feature is on decide whether it is settled and what is said of it.
TEST_F(LifeSweepTest, WhatABillSaysDependsOnItsPaymentItsDayAndTheBillsFeature)
{
    mail.clear();
    using K = BillDueState::Kind;
    struct Case {
        const char *what;
        bool directDebit;
        int dueInDays;
        bool paidInLedger;
        bool featureOn;
        bool paidAfter;
        BillDueState::Kind state; // where the bill stands after the pass
        const char *notice;       // the kind of notice told; empty: none
    } cases[] = {
        {"paid in the ledger", false, -5, true, true, true, K::Paid, ""},
        {"past due, no payment", false, -5, false, true, false, K::Overdue, "bill.late|"},
        {"direct debit past its day", true, -5, false, true, false, K::Paid, ""},
        {"direct debit past its day, paid in the ledger", true, -5, true, true, true, K::Paid, ""},
        {"direct debit still to come", true, 1, false, true, false, K::DirectDebit, ""},
        {"due tomorrow", false, 1, false, true, false, K::DueIn, "bill.1|"},
        {"feature off, paid in the ledger", false, -5, true, false, false, K::Overdue, ""},
        {"feature off, past due", false, -5, false, false, false, K::Overdue, ""},
        {"feature off, direct debit past its day", true, -5, false, false, false, K::Paid, ""},
        {"feature off, due tomorrow", false, 1, false, false, false, K::DueIn, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bill bill;
        bill.id = QUuid::createUuid();
        bill.payee = QStringLiteral("Acme Energia S.p.A.");
        bill.amount = 50;
        bill.currency = QStringLiteral("EUR");
        bill.due = stores.now.addDays(c.dueInDays);
        bill.status = Bill::Status::Due;
        if (c.directDebit)
            bill.autopay = true;
        stores.bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = {bill}; });
        stores.bills.list().store().save();
        ASSERT_TRUE(stores.ledger.removeSource(QStringLiteral("/tmp/march.csv")).has_value());
        // The ledger reaches well past the due date either way.
        QList<Expense> ledger{spend("Bar Centrale", -4, stores.now.addDays(-1), "€", ExpenseCategory::EatingOut,
                                    std::nullopt, "/tmp/march.csv")};
        if (c.paidInLedger)
            ledger << spend("SEPA DD ACME ENERGIA", -50, stores.now.addDays(c.dueInDays + 1), "€",
                            ExpenseCategory::Bills, std::nullopt, "/tmp/march.csv");
        ASSERT_TRUE(stores.ledger.add(ledger).has_value());
        QStringList told;
        LifeSweepSteps steps;
        steps.homeCurrency = [] { return QStringLiteral("EUR"); };
        steps.billsOn = [on = c.featureOn] { return on; };
        steps.now = [this] { return stores.now; };
        sweep = std::make_unique<LifeSweep>(stores.ledger, stores.bills, steps);
        sweep->setTellBills([&](QDateTime now, const std::vector<BillExpense> &payments) {
            const BillNoticeTexts texts{QStringLiteral("EUR")};
            for (const BillNotice &n : dueBillNotices(stores.bills.listed(), now, payments, texts))
                told << n.key.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|');
        });
        runOnce();
        ASSERT_EQ(stores.bills.listed().size(), 1u);
        const Bill after = stores.bills.listed().front();
        EXPECT_EQ(after.isPaid(), c.paidAfter);
        EXPECT_EQ(after.dueState(stores.now, stores.ledger.payments()).kind, c.state);
        EXPECT_EQ(told, *c.notice ? QStringList{QString::fromLatin1(c.notice)} : QStringList{});
    }
}

TEST_F(LifeSweepTest, TheBillsAreToldAfterTheyWereSettledWithTheLedgersPayments)
{
    mail.clear();
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = QStringLiteral("Acme Energia S.p.A.");
    bill.amount = 50;
    bill.currency = QStringLiteral("EUR");
    bill.due = stores.now.addDays(-5);
    bill.status = Bill::Status::Due;
    stores.bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = {bill}; });
    stores.bills.list().store().save();
    ASSERT_TRUE(stores.ledger.add({spend("SEPA DD ACME ENERGIA", -50, stores.now.addDays(-4), "€", ExpenseCategory::Bills,
                                         std::nullopt, "/tmp/march.csv")})
                    .has_value());
    int told = 0;
    sweep->setTellBills([&](QDateTime now, const std::vector<BillExpense> &payments) {
        ++told;
        EXPECT_EQ(now, stores.now);
        ASSERT_EQ(payments.size(), 1u);
        EXPECT_DOUBLE_EQ(payments.front().amount, -50);
        // The bill the payment settled is paid before anything is told of it.
        ASSERT_EQ(stores.bills.listed().size(), 1u);
        EXPECT_TRUE(stores.bills.listed().front().isPaid());
    });
    runOnce();
    EXPECT_EQ(told, 1);
}

TEST_F(LifeSweepTest, TheTimerStartsPassesEveryTenMinutes)
{
    EXPECT_EQ(LifeSweep::kInterval, std::chrono::seconds(600));
    sweep->start(std::chrono::milliseconds(0));
    EXPECT_TRUE(sweep->isStarted());
    ASSERT_TRUE(eventually([&] { return sweep->passes() == 1 && !sweep->running(); }));
    sweep->stop();
    EXPECT_FALSE(sweep->isStarted());
}

TEST_F(LifeSweepTest, ACallerWaitingWhenTheSweepGoesStartsNothing)
{
    bool firstEnded = false, secondEnded = false;
    QObject owner;
    QCoro::connect(sweep->run(), &owner, [&](const LifeSweepResult &) { firstEnded = true; });
    QCoro::connect(sweep->run(), &owner, [&](const LifeSweepResult &) { secondEnded = true; });
    ASSERT_TRUE(sweep->running());
    sweep.reset();
    ASSERT_TRUE(eventually([&] { return firstEnded && secondEnded; }));
    QCoreApplication::processEvents();
    // The running pass stopped at its next step (before the mail); the waiting one never began.
    EXPECT_EQ(reapplied, 0);
    EXPECT_EQ(inside, 0);
}

TEST_F(LifeSweepTest, WithoutTheMailStepTheLedgerPassStillRuns)
{
    sweep->setReapplyMail({});
    const LifeSweepResult result = runOnce();
    EXPECT_FALSE(result.ledgerChanged);
    EXPECT_EQ(reapplied, 0);
    EXPECT_EQ(sweep->passes(), 1);
}

} // namespace
