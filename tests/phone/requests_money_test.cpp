// The money snapshot: its month is the life page's month (the same ledger and rates give the same
// figures), only categories spent on this month are listed, the bills part follows its switch,
// and every currency leaves as an ISO code the phone can read without guessing a symbol.
#include "requests_support.h"

#include "life/lifemodel.h"
#include "money/lockedfiles.h"
#include "money/rates.h"
#include "phone/requests/moneysnapshot.h"

#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

class FixedRates final : public RateSource
{
public:
    void refreshIfStale(const QDateTime &) override {}
    QList<RatesDay> days() const override { return {RatesDay{QDateTime(QDate(2026, 3, 10), QTime(16, 0)), {{"USD", 1.25}}}}; }
};

Expense spend(const QDateTime &at, const QString &merchant, double amount, ExpenseCategory category,
              const QString &currency = QStringLiteral("€"))
{
    Expense e;
    e.date = at;
    e.merchant = merchant;
    e.amount = amount;
    e.currency = currency;
    e.category = category;
    e.source = QStringLiteral("statement.csv");
    return e;
}

Subscription subscription(const QString &name, double amount, const QString &currency, const QDateTime &next)
{
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.currency = currency;
    s.next = next;
    s.period = Subscription::Period::Monthly;
    return s;
}

// A connection whose every send is taken by the network 300 ms late and then fails.
class SlowFailingConnection final : public mivel::phone::test::MemoryConnection
{
public:
    QCoro::Task<LinkResult<void>> flushed() override
    {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(300);
        co_await timer;
        co_return std::unexpected(NetworkFailure{NetworkFailure::kCancelled, QStringLiteral("gone")});
    }
};

} // namespace

TEST(PhoneMoney, TheAnswersTimeCoversItsSendEvenWhenTheSendFails)
{
    fixture::Stores f;
    PhoneRequests requests(f.stores());
    auto connection = std::make_shared<SlowFailingConnection>();
    auto channel = std::make_shared<LinkChannel>(connection, QByteArray(32, 'c'), QByteArray(32, 'p'));
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Money{}, channel, QUuid::createUuid())));
    const QRegularExpression timing(QStringLiteral("^answered money in (\\d+\\.\\d\\d) s$"));
    QStringList lines;
    for (const QString &line : std::as_const(f.log))
        if (const QRegularExpressionMatch m = timing.match(line); m.hasMatch())
            lines << m.captured(1);
    ASSERT_EQ(lines.size(), 1) << f.log.join(u'\n').toStdString();
    EXPECT_GE(lines.first().toDouble(), 0.30);
}

// A payment the user just logged on the phone is in the month's spending at once, even when the
// phone's clock stamped it a moment ahead of this computer's.
TEST(PhoneMoney, APaymentJustLoggedIsInTheSpending)
{
    fixture::Stores f;
    f.now = QDateTime(QDate(2026, 3, 18), QTime(10, 0, 0, 100));
    PhoneRequests requests(f.stores());
    fixture::Session session;
    LogEntry paid;
    paid.kind = QStringLiteral("payment");
    paid.value = 12.5;
    paid.note = QStringLiteral(R"({"merchant":"Bar Roma","currency":"EUR"})");
    paid.date = Instant::of(f.now.addMSecs(900));
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Log{QUuid::createUuid(), paid}, session.computer, QUuid::createUuid())));
    ASSERT_FALSE(session.events().first().as<event::Finished>()->error);
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Money{}, session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    const auto *money = events.first().as<event::Money>();
    ASSERT_TRUE(money);
    EXPECT_DOUBLE_EQ(money->snapshot.spent, 12.5);
}

TEST(PhoneMoney, TheMonthIsTheLifePagesMonth)
{
    fixture::Stores f;
    const QDateTime now = f.now;
    FixedRates rates;
    ASSERT_TRUE(f.ledger.add({spend(now.addDays(-2), QStringLiteral("Esselunga"), -30, ExpenseCategory::Groceries),
                              spend(now.addDays(-3), QStringLiteral("Trattoria Roma"), -12.5, ExpenseCategory::EatingOut),
                              spend(now.addDays(-4), QStringLiteral("Bar Sport"), -7.5, ExpenseCategory::EatingOut),
                              spend(now.addDays(-5), QStringLiteral("Diner NYC"), -10, ExpenseCategory::EatingOut,
                                    QStringLiteral("$")),
                              spend(now.addDays(-6), QStringLiteral("To savings"), -100, ExpenseCategory::Transfers),
                              spend(now.addDays(-7), QStringLiteral("Salary"), 1000, ExpenseCategory::Income),
                              spend(now.addDays(-31), QStringLiteral("Zara"), -40, ExpenseCategory::Shopping),
                              spend(now.addDays(-30), QStringLiteral("Pizzeria"), -10, ExpenseCategory::EatingOut)}));
    const MoneySnapshot snapshot =
        moneySnapshot(MoneySources{f.ledger, f.bills, f.subscriptions, &rates, &f.documents, true, HomeRegion{"IT", {}}}, now);

    // The life page's own month over the same stores.
    MoneyWatch::Stores watch{QString()};
    LockedFiles locked{std::nullopt, f.dir.filePath(QStringLiteral("unlocked")), nullptr, LockedFiles::Router{}};
    const LifeData life = LifeData::load(LifeSources{f.ledger, f.bills, watch, f.subscriptions, locked, f.life, &rates, {}, {}, {}}, now);
    EXPECT_DOUBLE_EQ(snapshot.spent, life.month.spent);
    EXPECT_DOUBLE_EQ(snapshot.previous, life.month.previous);
    // 30 + 12.5 + 7.5 + $10 at 1.25 a euro; transfers and money in are not spending.
    EXPECT_DOUBLE_EQ(snapshot.spent, 58.0);
    EXPECT_DOUBLE_EQ(snapshot.previous, 50.0);
    EXPECT_EQ(snapshot.currency, QStringLiteral("EUR"));

    // Spent this month only, largest first; shopping was last month's alone.
    ASSERT_EQ(snapshot.categories.size(), 2);
    EXPECT_EQ(snapshot.categories[0].title, QStringLiteral("Groceries"));
    EXPECT_EQ(snapshot.categories[0].tint, QStringLiteral("#FBBF24"));
    EXPECT_EQ(snapshot.categories[0].symbol, QStringLiteral("cart.fill"));
    EXPECT_EQ(snapshot.categories[1].title, QStringLiteral("Eating out"));
    EXPECT_DOUBLE_EQ(snapshot.categories[1].spent, 28.0);
    EXPECT_DOUBLE_EQ(snapshot.categories[1].previous, 10.0);
    EXPECT_EQ(snapshot.merchants.size(), life.month.merchants.size());
}

TEST(PhoneMoney, SpendingNoRateConvertsIsNamedNotCountedAsNothing)
{
    // The month's euros are counted; Egyptian pounds (no rate for them) and, with no rates kept
    // at all, dollars are left out of the total as the life page leaves them, and the page says so.
    fixture::Stores f;
    const QDateTime now = f.now;
    ASSERT_TRUE(f.ledger.add({spend(now.addDays(-1), QStringLiteral("Esselunga"), -30, ExpenseCategory::Groceries),
                              spend(now.addDays(-2), QStringLiteral("Bar Sport"), -7.5, ExpenseCategory::EatingOut),
                              spend(now.addDays(-3), QStringLiteral("Koshary Abou Tarek"), -300, ExpenseCategory::EatingOut,
                                    QStringLiteral("EGP")),
                              spend(now.addDays(-4), QStringLiteral("Diner NYC"), -10, ExpenseCategory::EatingOut,
                                    QStringLiteral("$"))}));
    FixedRates rates;
    struct Case {
        const char *name;
        RateSource *rates;
        double spent;
        QStringList left; // currency codes the note names
    };
    const QList<Case> cases{
        {"the day's rates", &rates, 45.5, {QStringLiteral("EGP")}},
        {"no rates kept", nullptr, 37.5, {QStringLiteral("EGP"), QStringLiteral("$")}},
    };
    for (const Case &c : cases) {
        const MoneySnapshot snapshot =
            moneySnapshot(MoneySources{f.ledger, f.bills, f.subscriptions, c.rates, nullptr, true, HomeRegion{"IT", {}}}, now);
        EXPECT_DOUBLE_EQ(snapshot.spent, c.spent) << c.name;
        const QStringList notes = snapshot.changes.filter(QStringLiteral("Not in the total: "));
        ASSERT_EQ(notes.size(), 1) << c.name << ": " << snapshot.changes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(notes.first().endsWith(QStringLiteral(" (no exchange rate yet)"))) << notes.first().toStdString();
        for (const QString &code : c.left)
            EXPECT_TRUE(notes.first().contains(code)) << c.name << ": " << notes.first().toStdString();
        EXPECT_EQ(notes.first().contains(QStringLiteral("€")), false) << "euros are in the total";
    }
    // All in one currency: nothing to say.
    fixture::Stores euros;
    ASSERT_TRUE(euros.ledger.add({spend(euros.now.addDays(-1), QStringLiteral("Esselunga"), -30, ExpenseCategory::Groceries)}));
    const MoneySnapshot plain =
        moneySnapshot(MoneySources{euros.ledger, euros.bills, euros.subscriptions, nullptr, nullptr, true, HomeRegion{"IT", {}}},
                      euros.now);
    EXPECT_TRUE(plain.changes.filter(QStringLiteral("Not in the total")).isEmpty());
}

TEST(PhoneMoney, APaymentsCurrencyIsTheCodeItsTextNamesInTheHomeRegion)
{
    struct Case {
        const char *text;
        HomeRegion home;
        const char *code;
    };
    const QList<Case> cases{
        {"€", {"IT", {}}, "EUR"},
        {"EUR", {"IT", {}}, "EUR"},
        {"$", {"CA", {}}, "CAD"},
        {"$", {"US", {}}, "USD"},
        {"CHF", {"IT", {}}, "CHF"},
        {"xyz", {"IT", {}}, "XYZ"},              // three letters nothing knows: taken as a code
        {"zorkmids", {"IT", {"GBP"}}, "GBP"},     // else the usual spending currency
        {"zorkmids", {"CH", {}}, "CHF"},          // else the region's
        {"", {"JP", {}}, "JPY"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paymentCurrency(QString::fromUtf8(c.text), c.home), QLatin1String(c.code)) << c.text << " in " << c.home.region.toStdString();
}

TEST(PhoneMoney, BillsFollowTheirSwitchAndEveryCurrencyLeavesAsACode)
{
    fixture::Stores f;
    const QDateTime now = f.now;
    (void)f.subscriptions.upsert(subscription(QStringLiteral("Netflix"), 12.99, QStringLiteral("€"), now.addDays(3)));
    (void)f.subscriptions.upsert(subscription(QStringLiteral("Cloud"), 5, QStringLiteral("US$"), now.addDays(10)));
    (void)f.subscriptions.upsert(subscription(QStringLiteral("Far off"), 5, QStringLiteral("€"), now.addDays(40)));
    const MoneySources off{f.ledger, f.bills, f.subscriptions, nullptr, &f.documents, false, HomeRegion{"IT", {}}};
    EXPECT_FALSE(moneySnapshot(off, now).bills) << "switched off: absent, not empty";
    MoneySources on = off;
    on.billsOn = true;
    ASSERT_TRUE(moneySnapshot(on, now).bills);
    EXPECT_TRUE(moneySnapshot(on, now).bills->isEmpty());

    Bill power;
    power.payee = QStringLiteral("Enel");
    power.amount = 84.2;
    power.currency = QStringLiteral("€");
    power.due = now.addDays(5);
    Bill water;
    water.payee = QStringLiteral("Acea");
    water.amount = 20;
    water.due = now.addDays(8);
    f.bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = {power, water}; });

    const MoneySnapshot snapshot = moneySnapshot(on, now);
    ASSERT_EQ(snapshot.upcoming.size(), 2) << "a charge 40 days off is not upcoming";
    EXPECT_EQ(snapshot.upcoming[0].name, QStringLiteral("Netflix"));
    EXPECT_EQ(snapshot.upcoming[0].currency, std::optional<QString>(QStringLiteral("EUR")));
    EXPECT_EQ(snapshot.upcoming[1].currency, std::optional<QString>(QStringLiteral("USD")));
    ASSERT_EQ(snapshot.bills->size(), 2);
    EXPECT_EQ(snapshot.bills->at(0).currency, std::optional<QString>(QStringLiteral("EUR")));
    EXPECT_FALSE(snapshot.bills->at(1).currency) << "a bill without a currency sends none";

    // The phone's reading of the event, by another JSON parser: codes only, never a symbol.
    const QByteArray json = fixture::eventText(event::Money{snapshot});
    EXPECT_TRUE(fixture::jqHolds(json, QStringLiteral(
        "[.money._0.currency, (.money._0.upcoming[].currency), (.money._0.bills[].currency // empty)] "
        "| length == 4 and all(test(\"^[A-Z]{3}$\"))"))) << json.toStdString();
}

// Sums beyond what a number holds are no figure at all: the phone is sent no money page rather
// than one that reads 0 spent, and the link log says why.
TEST(PhoneMoney, AMonthTooLargeToAddUpIsNotSentAsZero)
{
    fixture::Stores f;
    ASSERT_TRUE(f.ledger.add({spend(f.now.addDays(-1), QStringLiteral("Huge A"), -1e308, ExpenseCategory::Shopping),
                              spend(f.now.addDays(-2), QStringLiteral("Huge B"), -1e308, ExpenseCategory::Shopping)}));
    const MoneySnapshot snapshot =
        moneySnapshot(MoneySources{f.ledger, f.bills, f.subscriptions, nullptr, nullptr, true, HomeRegion{"IT", {}}}, f.now);
    EXPECT_NE(snapshot.spent, 0.0);
    EXPECT_FALSE(sendable(snapshot));

    PhoneRequests requests(f.stores());
    fixture::Session session;
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Money{}, session.computer, QUuid::createUuid())));
    EXPECT_TRUE(session.events().isEmpty());
    EXPECT_TRUE(f.log.contains(QStringLiteral("didn't send \"money\": this month's total is too large to add up")))
        << f.log.join(u'\n').toStdString();
}

TEST(PhoneMoney, AnOrdinaryMonthIsSendable)
{
    fixture::Stores f;
    ASSERT_TRUE(f.ledger.add({spend(f.now.addDays(-1), QStringLiteral("Esselunga"), -30, ExpenseCategory::Groceries)}));
    EXPECT_TRUE(sendable(
        moneySnapshot(MoneySources{f.ledger, f.bills, f.subscriptions, nullptr, nullptr, true, HomeRegion{"IT", {}}}, f.now)));
}
