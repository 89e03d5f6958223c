// The morning window's money from real stores at fixed dates on Berlin's calendar: the morning
// reads yesterday's spending, the evening today's, each with the month it belongs to; the week's
// payments and the documents to renew; the week's totals kept per currency; the reading on its
// worker, and nothing read once the reader is shut down. Then the card's rows: due days and
// their colour, amounts, the totals line and the finder run one at a time.
#include "money/moneystore.h"
#include "money/subscription.h"
#include "morning/morningmodel.h"
#include "morning/morningmoney.h"
#include "paperwork/document.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::morning;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

Expense spend(const QString &merchant, double amount, const QDateTime &date, ExpenseCategory category,
              const QString &currency = QStringLiteral("€"))
{
    Expense e;
    e.merchant = merchant;
    e.amount = amount;
    e.date = date;
    e.currency = currency;
    e.category = category;
    return e;
}

Subscription subscription(const QString &name, std::optional<double> amount, const QString &currency, const QDateTime &next)
{
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.currency = currency;
    s.next = next;
    s.period = Subscription::Period::Monthly;
    return s;
}

struct Stores {
    Stores()
    {
        // 1 March 2026 is a Sunday; the clocks go forward on the 29th.
        const QList<Expense> expenses{
            spend("Lidl", -40, berlin(2026, 3, 1, 0, 5), ExpenseCategory::Groceries),      // the 1st, just after midnight
            spend("Rewe", -30, berlin(2026, 3, 9, 23, 55), ExpenseCategory::Groceries),    // the day before, late
            spend("Deutsche Bahn", -19.5, berlin(2026, 3, 10, 8), ExpenseCategory::Transport),
            spend("Rewe", -12.25, berlin(2026, 3, 10, 18), ExpenseCategory::Groceries),
            spend("Bakery", -16, berlin(2026, 3, 10, 23, 50), ExpenseCategory::EatingOut),
            spend("Cinema", -9, berlin(2026, 3, 11, 0, 10), ExpenseCategory::Entertainment), // the next day
            spend("Salary", 2500, berlin(2026, 3, 10, 9), ExpenseCategory::Income),
            spend("Rent", -900, berlin(2026, 2, 28, 12), ExpenseCategory::Bills),           // the month before
        };
        EXPECT_TRUE(ledger.add(expenses, kBerlin));
        subscriptions.upsert(subscription("Netflix", 13.99, "€", berlin(2026, 3, 11, 9)));
        subscriptions.upsert(subscription("Spotify", 10.99, "€", berlin(2026, 3, 14, 9)));
        subscriptions.upsert(subscription("GitHub", 4, "$", berlin(2026, 3, 16, 9)));
        subscriptions.upsert(subscription("Gym", std::nullopt, "€", berlin(2026, 3, 15, 9)));
        subscriptions.upsert(subscription("Cloud", 2.99, "€", berlin(2026, 3, 25, 9))); // beyond the week
        LifeDocument passport;
        passport.kind = LifeDocument::Kind::Passport;
        passport.title = QStringLiteral("Passport");
        passport.expires = berlin(2026, 4, 20, 12);
        LifeDocument warranty;
        warranty.kind = LifeDocument::Kind::Warranty;
        warranty.title = QStringLiteral("Kettle warranty");
        warranty.expires = berlin(2029, 1, 1, 12);
        EXPECT_TRUE(documents.upsert(passport));
        EXPECT_TRUE(documents.upsert(warranty));
    }
    MoneyReach reach() { return MoneyReach{&ledger, &subscriptions, &documents, kBerlin}; }

    MoneyStore ledger{std::nullopt};
    Subscriptions subscriptions{std::nullopt, nullptr, [] { return berlin(2026, 3, 11, 7); }, kBerlin};
    DocumentStore documents{std::nullopt};
};

QStringList names(const QList<Subscription> &list)
{
    QStringList out;
    for (const Subscription &s : list)
        out << s.name;
    return out;
}

} // namespace

TEST(MorningMoney, TheMorningReadsYesterdayAndTheEveningTodayOnTheCalendarDay)
{
    Stores stores;
    // The 11th at 07:00: yesterday is the 10th from 00:00 to 24:00 Berlin time, money out only.
    const MoneyPart morning = readMoney(stores.reach(), berlin(2026, 3, 11, 7), false);
    ASSERT_TRUE(morning.spent);
    EXPECT_EQ(morning.spent->label, QStringLiteral("Yesterday"));
    EXPECT_DOUBLE_EQ(morning.spent->amount, 47.75);
    EXPECT_EQ(morning.spent->currency, QStringLiteral("€"));
    EXPECT_EQ(morning.spent->top, QStringLiteral("Transport")) << "19.50 on transport beats 12.25 and 16";
    EXPECT_DOUBLE_EQ(morning.spent->month, 40 + 30 + 47.75) << "the 1st through the 10th; February's rent left out";
    EXPECT_EQ(morning.spent->day, QDate(2026, 3, 10));

    // The 10th at 21:00 in the evening: the same day, read as today.
    const MoneyPart evening = readMoney(stores.reach(), berlin(2026, 3, 10, 21), true);
    ASSERT_TRUE(evening.spent);
    EXPECT_EQ(evening.spent->label, QStringLiteral("Today"));
    EXPECT_DOUBLE_EQ(evening.spent->amount, 47.75);

    // The same instant on another zone's calendar reads another day.
    MoneyReach tokyo = stores.reach();
    tokyo.zone = QTimeZone("Asia/Tokyo");
    const MoneyPart far = readMoney(tokyo, berlin(2026, 3, 11, 7), false); // 15:00 on the 11th in Tokyo
    ASSERT_TRUE(far.spent);
    EXPECT_DOUBLE_EQ(far.spent->amount, 30 + 19.5) << "the 10th in Tokyo runs from 16:00 on the 9th to 16:00 on the 10th in Berlin";

    // A day without money out, and a store left out, give no spending.
    EXPECT_FALSE(readMoney(stores.reach(), berlin(2026, 3, 3, 7), false).spent);
    MoneyReach noLedger = stores.reach();
    noLedger.ledger = nullptr;
    EXPECT_FALSE(readMoney(noLedger, berlin(2026, 3, 11, 7), false).spent);
}

TEST(MorningMoney, OnTheFirstTheMonthIsTheMonthBeforeThroughItsLastDay)
{
    Stores stores;
    const MoneyPart part = readMoney(stores.reach(), berlin(2026, 3, 1, 8), false);
    ASSERT_TRUE(part.spent);
    EXPECT_EQ(part.spent->day, QDate(2026, 2, 28));
    EXPECT_DOUBLE_EQ(part.spent->amount, 900);
    EXPECT_DOUBLE_EQ(part.spent->month, 900) << "not March's 40, which came after the day read";
}

TEST(MorningMoney, TheWeeksPaymentsAndTheDocumentsDueForRenewal)
{
    Stores stores;
    const MoneyPart part = readMoney(stores.reach(), berlin(2026, 3, 11, 7), false);
    ASSERT_TRUE(part.payments);
    EXPECT_EQ(names(*part.payments), (QStringList{"Netflix", "Spotify", "Gym", "GitHub"})) << "earliest first, seven days";
    ASSERT_EQ(part.renewals.size(), 1);
    EXPECT_EQ(part.renewals.first().title, QStringLiteral("Passport"));

    // No subscription store: no payments part at all (the card then shows no section), which
    // differs from a store with nothing due.
    MoneyReach none = stores.reach();
    none.subscriptions = nullptr;
    EXPECT_FALSE(readMoney(none, berlin(2026, 3, 11, 7), false).payments);
    const MoneyPart later = readMoney(stores.reach(), berlin(2026, 5, 30, 7), false);
    ASSERT_TRUE(later.payments);
}

TEST(MorningMoney, TheWeeksTotalsArePerCurrencyAndCountOnlyFiniteAmounts)
{
    const QDateTime when = berlin(2026, 3, 12, 9);
    struct Case {
        const char *name;
        QList<Subscription> list;
        QList<CurrencyTotal> totals;
    } cases[] = {
        {"one currency",
         {subscription("A", 10, "€", when), subscription("B", 2.5, "€", when)},
         {{"€", 12.5}}},
        {"two currencies keep their own totals, in the order they first come",
         {subscription("A", 4, "$", when), subscription("B", 10, "€", when), subscription("C", 1, "$", when)},
         {{"$", 5}, {"€", 10}}},
        {"absent and non-finite amounts count nothing",
         {subscription("A", std::nullopt, "€", when), subscription("B", std::numeric_limits<double>::quiet_NaN(), "€", when),
          subscription("C", std::numeric_limits<double>::infinity(), "£", when), subscription("D", 3, "€", when)},
         {{"€", 3}}},
        {"nothing with an amount", {subscription("A", std::nullopt, "€", when)}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paymentTotals(c.list), c.totals) << c.name;
}

TEST(MorningMoney, TheReadingRunsOnAWorkerAndNothingIsReadAfterTheShutDown)
{
    Stores stores;
    MoneyReader reader(stores.reach());
    const QDateTime now = berlin(2026, 3, 11, 7);
    const MoneyPart part = QCoro::waitFor(reader.read(now, false));
    EXPECT_EQ(part, readMoney(stores.reach(), now, false));
    EXPECT_TRUE(part.spent);

    reader.shutDown();
    const MoneyPart after = QCoro::waitFor(reader.read(now, false));
    EXPECT_EQ(after, MoneyPart{}) << "a reading asked for after the shut-down reads nothing";
}

TEST(MorningMoney, ReadingsAskedForBeforeTheShutDownStillEnd)
{
    // A ledger big enough that the first reading still runs while the second waits its turn.
    MoneyStore ledger{std::nullopt};
    QList<Expense> many;
    for (int i = 0; i < 60000; ++i)
        many << spend(QStringLiteral("Shop %1").arg(i % 500), -1.0 - i % 7, berlin(2026, 3, 1, 0).addSecs(i * 37),
                      ExpenseCategory::Shopping);
    ASSERT_TRUE(ledger.add(many, kBerlin));
    MoneyReader reader(MoneyReach{&ledger, nullptr, nullptr, kBerlin});
    QObject context;
    int ended = 0;
    QList<MoneyPart> parts;
    for (int i = 0; i < 3; ++i)
        QCoro::connect(reader.read(berlin(2026, 3, 20, 7), false), &context, [&](MoneyPart part) {
            ++ended;
            parts << part;
        });
    reader.shutDown();
    ASSERT_TRUE(test::waitUntil([&] { return ended == 3; }, std::chrono::seconds(20)))
        << "a reading still queued at the shut-down leaves its brief waiting";
    for (const MoneyPart &part : std::as_const(parts))
        EXPECT_TRUE(part.spent);
}

namespace {

MorningModel *card(MoneyPart money, QDateTime now, MorningServices services = {})
{
    MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.brief.date = now;
    day.money = std::move(money);
    services.now = [now] { return now; };
    services.clock = [] { return TripClock{kBerlin, QLocale(QLocale::English, QLocale::UnitedKingdom), HourCycle::TwentyFour}; };
    return new MorningModel(std::move(day), std::move(services));
}

QCoro::Task<QString> slowFinder(int *runs, bool *release)
{
    ++*runs;
    while (!*release) {
        QTimer timer;
        timer.start(5);
        co_await timer;
    }
    co_return QStringLiteral("No new subscriptions in your mail or statements.");
}

} // namespace

TEST(MorningMoney, PaymentRowsTellTheDueDayAndTheTotalsLineKeepsCurrenciesApart)
{
    const QDateTime now = berlin(2026, 3, 11, 7); // a Wednesday
    MoneyPart money;
    money.payments = QList<Subscription>{
        subscription("Old", 5, "€", berlin(2026, 3, 10, 9)),     // a day already past
        subscription("Netflix", 13.99, "€", berlin(2026, 3, 11, 23, 30)),
        subscription("Spotify", 10, "€", berlin(2026, 3, 12, 0, 30)),
        subscription("GitHub", 4, "$", berlin(2026, 3, 13, 9)),
        subscription("Gym", std::nullopt, "€", berlin(2026, 3, 14, 9)),
    };
    std::unique_ptr<MorningModel> model(card(money, now));
    const QVariantList rows = model->payments();
    ASSERT_EQ(rows.size(), 5);
    struct Row {
        const char *due;
        bool soon;
        const char *amount;
    } expected[] = {
        {"Tuesday, 10 Mar", true, "€5"}, {"today", true, "€13.99"}, {"tomorrow", true, "€10"},
        {"Friday, 13 Mar", false, "$4"}, {"Saturday, 14 Mar", false, ""},
    };
    for (int i = 0; i < 5; ++i) {
        const QVariantMap row = rows.at(i).toMap();
        EXPECT_EQ(row.value("due").toString(), QString::fromUtf8(expected[i].due)) << i;
        EXPECT_EQ(row.value("soon").toBool(), expected[i].soon) << i;
        EXPECT_EQ(row.value("amount").toString(), QString::fromUtf8(expected[i].amount)) << i;
    }
    EXPECT_EQ(model->paymentTotal(), QStringLiteral("€28.99 \u00B7 $4"));
    EXPECT_TRUE(model->showsPayments());

    // One payment shows no total; neither do two without amounts.
    MoneyPart one;
    one.payments = QList<Subscription>{subscription("Netflix", 13.99, "€", now)};
    EXPECT_EQ(std::unique_ptr<MorningModel>(card(one, now))->paymentTotal(), QString());
    MoneyPart blank;
    blank.payments = QList<Subscription>{subscription("A", std::nullopt, "€", now), subscription("B", std::nullopt, "€", now)};
    EXPECT_EQ(std::unique_ptr<MorningModel>(card(blank, now))->paymentTotal(), QString());
    EXPECT_FALSE(std::unique_ptr<MorningModel>(card(MoneyPart{}, now))->showsPayments());
}

TEST(MorningMoney, TheFinderRunsOnceAtATimeThenOpensTheLifePage)
{
    const QDateTime now = berlin(2026, 3, 11, 7);
    int runs = 0;
    int opened = 0;
    bool release = false;
    MorningServices services;
    services.findSubscriptions = [&runs, &release] { return slowFinder(&runs, &release); };
    services.openMoney = [&opened] { ++opened; };
    MoneyPart money;
    money.payments = QList<Subscription>{};
    std::unique_ptr<MorningModel> model(card(money, now, std::move(services)));
    ASSERT_TRUE(model->canFind());
    model->findSubscriptions();
    model->findSubscriptions();
    model->findSubscriptions();
    EXPECT_TRUE(model->finding());
    EXPECT_EQ(runs, 1) << "presses while a run is under way start none";
    EXPECT_EQ(opened, 0);
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return !model->finding(); }));
    EXPECT_EQ(model->findResult(), QStringLiteral("No new subscriptions in your mail or statements."));
    EXPECT_EQ(opened, 0) << "the life page opens when asked, in front of the card";
    model->openMoney();
    EXPECT_EQ(opened, 1);
    release = false;
    model->findSubscriptions();
    EXPECT_EQ(runs, 2) << "a press after the run ends starts the next";
    // The model going while its run is under way: its end is harmless.
    model.reset();
    release = true;
    QTest::qWait(40);
    EXPECT_EQ(opened, 1);
}

TEST(MorningMoney, TheSpendingCardAndTheRenewalRows)
{
    const QDateTime now = berlin(2026, 3, 11, 7);
    MoneyPart money;
    money.spent = SpentPart{QStringLiteral("Yesterday"), 47.75, QStringLiteral("€"), QStringLiteral("Transport"), 117.75,
                            QDate(2026, 3, 10)};
    LifeDocument passport;
    passport.kind = LifeDocument::Kind::Passport;
    passport.title = QStringLiteral("Passport");
    passport.expires = berlin(2026, 4, 20, 12);
    money.renewals << passport;
    QStringList asked;
    MorningServices services;
    services.ask = [&asked](const QString &request) { asked << request; };
    std::unique_ptr<MorningModel> model(card(money, now, std::move(services)));
    const QVariantMap spent = model->spent();
    EXPECT_EQ(spent.value("title").toString(), QStringLiteral("Spent yesterday"));
    EXPECT_EQ(spent.value("note").toString(), QStringLiteral("mostly transport"));
    EXPECT_EQ(spent.value("monthLabel").toString(), QStringLiteral("March so far"));
    EXPECT_FALSE(spent.value("amount").toString().isEmpty());
    const QVariantList renewals = model->renewals();
    ASSERT_EQ(renewals.size(), 1);
    EXPECT_EQ(renewals.first().toMap().value("title").toString(), QStringLiteral("Passport"));
    EXPECT_FALSE(renewals.first().toMap().value("expiry").toString().isEmpty());
    model->renew(3);
    EXPECT_TRUE(asked.isEmpty()) << "an index out of the list asks nothing";
    model->renew(0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), passport.renewalPrompt(now));
}
