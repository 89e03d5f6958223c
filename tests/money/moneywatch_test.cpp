// The money watch: the balance from statements and from the user, its two files (checked by a JSON
// Schema validator and read back after damage), the payments about to go out, their totals and
// what is left of the balance.

#include "money/moneywatch.h"

#include "moneytestsupport.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;
using MoneyWatch::Balance;
using MoneyWatch::Outgoing;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

MailSense::Reading statement(std::optional<double> balance, std::optional<QString> currency,
                             std::optional<QString> due, const QString &kind = QStringLiteral("statement"))
{
    MailSense::Reading r;
    r.kind = kind;
    r.balance = balance;
    r.currency = std::move(currency);
    r.due = std::move(due);
    return r;
}

QJsonObject fileObject(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// A statement's closing balance replaces the stored one unless that is dated later; the date comes
// from the strict due day, else the newest expense, else now.
TEST(MoneyWatchBalance, StatementRule)
{
    const QDateTime now = at(2026, 4, 5, 9);
    const Balance typedApril2{1200, "EUR", at(2026, 4, 2, 18), "you"};
    const Balance statementMarch31{500, "EUR", at(2026, 3, 31), "statement"};
    const QList<Expense> march = {spend("Shop", -10, at(2026, 3, 3, 9)), spend("Shop", -12, at(2026, 3, 28, 17, 45))};

    struct Case {
        const char *name;
        std::optional<Balance> stored;
        MailSense::Reading reading;
        QList<Expense> expenses;
        std::optional<Balance> after;
    };
    const Case cases[] = {
        {"first statement", std::nullopt, statement(-250.30, "EUR", "2026-03-31"), march,
         Balance{-250.30, "EUR", at(2026, 3, 31, 12), "statement"}},
        {"typed later stays", typedApril2, statement(-250.30, "EUR", "2026-03-31"), march, typedApril2},
        {"same day: the statement wins", statementMarch31, statement(80, "EUR", "2026-03-31"), march,
         Balance{80, "EUR", at(2026, 3, 31, 12), "statement"}},
        {"no due: newest expense", std::nullopt, statement(40, "€", std::nullopt), march,
         Balance{40, "€", at(2026, 3, 28, 17, 45), "statement"}},
        {"not a strict day: newest expense", std::nullopt, statement(40, "EUR", "2026-3-31"), march,
         Balance{40, "EUR", at(2026, 3, 28, 17, 45), "statement"}},
        {"no due, no expenses: now", std::nullopt, statement(40, "EUR", "2026-02-30"), {},
         Balance{40, "EUR", now, "statement"}},
        {"a payment is no statement", std::nullopt, statement(99, "EUR", "2026-03-31", "payment"), march, std::nullopt},
        {"no currency", std::nullopt, statement(99, std::nullopt, "2026-03-31"), march, std::nullopt},
        {"no balance", statementMarch31, statement(std::nullopt, "EUR", "2026-04-01"), march, statementMarch31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        {
            MoneyWatch::Stores stores(dir.path());
            if (c.stored)
                stores.balanceStore().setValue(c.stored);
            ASSERT_TRUE(stores.takeStatementBalance(c.reading, c.expenses, now).has_value());
            EXPECT_EQ(stores.balance(), c.after);
        }
        // What reached the file is what a new run reads.
        MoneyWatch::Stores again(dir.path());
        const bool candidate = MoneyWatch::Balance::fromStatement(c.reading, std::nullopt, now).has_value();
        EXPECT_EQ(QFile::exists(dir.file("balance.json")), candidate);
        if (candidate)
            EXPECT_EQ(again.balance(), c.after);
    }
}

// The balance file is one object with the four keys, 0600, valid against its schema; a file that
// lacks "source" or isn't JSON is set aside and the watch starts without a balance.
TEST(MoneyWatchBalance, FileFormAndDamage)
{
    TempFolder dir;
    {
        MoneyWatch::Stores stores(dir.path());
        ASSERT_TRUE(stores.setTypedBalance(-1234.56, "EUR", at(2026, 3, 1, 10)).has_value());
    }
    const QString path = dir.file("balance.json");
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString schema = R"({"type":"object","additionalProperties":false,
        "required":["amount","currency","date","source"],
        "properties":{"amount":{"type":"number"},"currency":{"type":"string"},
                      "date":{"type":"number"},"source":{"enum":["you","statement"]}}})";
    const QString verdict = python(QStringLiteral("import json,sys,jsonschema\n"
                                                  "jsonschema.validate(json.load(open('%1')), json.loads('''%2'''))\n"
                                                  "print('ok')")
                                       .arg(path, schema));
    EXPECT_EQ(verdict, "ok");
    EXPECT_EQ(fileObject(path).value("date").toDouble(), double(at(2026, 3, 1, 10).toSecsSinceEpoch()));

    const QByteArray damaged[] = {R"({"amount":1,"currency":"EUR","date":1770000000})", "not json", "[1,2]",
                                  R"({"amount":"lots","currency":"EUR","date":1,"source":"you"})"};
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.constData());
        TempFolder bad;
        bad.write("balance.json", bytes);
        MoneyWatch::Stores stores(bad.path());
        EXPECT_EQ(stores.balance(), std::nullopt);
        EXPECT_FALSE(QFile::exists(bad.file("balance.json")));
        EXPECT_EQ(QDir(bad.path()).entryList({"balance.unreadable-*.json"}, QDir::Files).size(), 1);
    }
}

// Acknowledged ids: appended even when present, the newest 2000 kept, the file a JSON array of
// texts; a damaged file is set aside and the list starts empty.
TEST(MoneyWatchAcknowledged, NewestTwoThousandKept)
{
    TempFolder dir;
    {
        MoneyWatch::Stores stores(dir.path());
        QStringList ids;
        for (int i = 0; i < 2000; ++i)
            ids << QStringLiteral("twice|%1").arg(i);
        stores.okStore().setValue(ids);
        ASSERT_TRUE(stores.acknowledge("twice|1999").has_value());
        const QStringList kept = stores.acknowledged();
        ASSERT_EQ(kept.size(), 2000);
        EXPECT_EQ(kept.first(), "twice|1");
        EXPECT_EQ(kept.last(), "twice|1999");
        EXPECT_EQ(kept.count("twice|1999"), 2);
    }
    MoneyWatch::Stores again(dir.path());
    EXPECT_EQ(again.acknowledged().size(), 2000);
    EXPECT_FALSE(again.acknowledged().contains("twice|0"));

    TempFolder bad;
    bad.write("money-flags-ok.json", R"({"ids":[]})");
    MoneyWatch::Stores fresh(bad.path());
    EXPECT_TRUE(fresh.acknowledged().isEmpty());
    EXPECT_EQ(QDir(bad.path()).entryList({"money-flags-ok.unreadable-*.json"}, QDir::Files).size(), 1);
}

// A save that cannot reach the file says so (the card tells the user), and the value stays for the
// rest of the run.
TEST(MoneyWatchAcknowledged, FailedSaveIsReported)
{
    TempFolder dir;
    const QString folder = dir.file("watch");
    MoneyWatch::Stores stores(folder);
    // A plain file where the folder should be: nothing can be written under it.
    dir.write("watch", "in the way");
    const auto saved = stores.acknowledge("first|A");
    ASSERT_FALSE(saved.has_value());
    EXPECT_FALSE(saved.error().isEmpty());
    EXPECT_TRUE(stores.acknowledged().contains("first|A"));
    const auto typed = stores.setTypedBalance(10, "EUR");
    EXPECT_FALSE(typed.has_value());
}

// What the balance editor's text means, in two locales.
TEST(MoneyWatchBalance, TypedText)
{
    struct Case {
        const char *typed;
        QLocale locale;
        std::optional<double> amount;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {"-1.234,56", de, -1234.56},
        {"  -1.234,56", us, -1234.56},
        {"\t-12", us, -12},
        {"1,234", us, 1234},
        {"1,234", de, 1.234},
        {"1.234", de, 1234},
        {"1.234", us, 1.234},
        {"1'234.50", us, 1234.5},
        {"1’234.50", us, 1234.5},
        {"2.500.000", de, 2500000},
        {"€ 80", us, 80},
        {"12.5", us, 12.5},
        {"\u2212" "50", us, -50},
        {"abc", us, std::nullopt},
        {"-", us, std::nullopt},
        {"nan", us, std::nullopt},
        {"inf", us, std::nullopt},
        {"99999999999999999999999", us, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto got = MoneyWatch::typedBalance(QString::fromUtf8(c.typed), c.locale);
        ASSERT_EQ(got.has_value(), c.amount.has_value());
        if (got)
            EXPECT_NEAR(*got, *c.amount, 1e-9);
    }
}

namespace {

Expense bill(const QString &merchant, double amount, const QDateTime &date, const QString &currency = "€")
{
    return spend(merchant, amount, date, currency, ExpenseCategory::Bills);
}

std::optional<Outgoing> expectedFor(const QList<Expense> &expenses, const QDateTime &now)
{
    const QList<Outgoing> list = MoneyWatch::expected(expenses, now, HomeRegion{"IT", std::nullopt});
    if (list.size() != 1)
        return std::nullopt;
    return list.first();
}

} // namespace

// Bills that statements show coming back: the median gap, its three rhythms, the overdue limit and
// the amount from the latest three charges.
TEST(MoneyWatchOutgoing, ExpectedFromStatements)
{
    const QDateTime feb5 = at(2026, 2, 5, 8);
    {
        const QList<Expense> monthly = {bill("SEPA DD ACME ENERGIA 111", -60, at(2025, 11, 5, 8)),
                                        bill("SEPA DD ACME ENERGIA 222", -51.10, at(2025, 12, 5, 8)),
                                        bill("SEPA DD ACME ENERGIA 333", -49.90, at(2026, 1, 5, 8)),
                                        bill("SEPA DD ACME ENERGIA 444", -50, feb5)};
        const auto e = expectedFor(monthly, at(2026, 2, 20));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->date, feb5.addSecs(31 * 86400)); // gaps 30, 31, 31: the median is 31
        EXPECT_EQ(e->date.date(), QDate(2026, 3, 8));
        EXPECT_EQ(e->amount, 50.33);
        EXPECT_EQ(e->currency, "EUR");
        EXPECT_EQ(e->kind, Outgoing::Kind::Expected);
        EXPECT_TRUE(e->id.startsWith("exp:"));
    }
    struct Case {
        const char *name;
        int gapDays;
        int daysSinceExpected; // now = expected date + this
        bool found;
    };
    const Case cases[] = {
        {"two months and a bit", 67, -10, true}, {"forty days", 40, -10, false}, {"quarterly", 91, 0, true},
        {"five days overdue", 30, 5, false},     {"two days overdue", 30, 2, true}, {"seventy days", 70, -10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime second = at(2026, 1, 10, 8);
        const QList<Expense> two = {bill("Water Co", -20, second.addDays(-c.gapDays)), bill("Water Co", -21.02, second)};
        // the gap in real seconds (a daylight-saving change inside it counts)
        const QDateTime due = second.addSecs(second.addDays(-c.gapDays).secsTo(second));
        const auto e = expectedFor(two, due.addDays(c.daysSinceExpected));
        ASSERT_EQ(e.has_value(), c.found);
        if (e) {
            EXPECT_EQ(e->date, due);
            EXPECT_EQ(e->amount, 20.51);
        }
    }
    // Not bills, money in, or older than 200 days: never expected.
    const QDateTime now = at(2026, 2, 1);
    EXPECT_TRUE(MoneyWatch::expected({spend("Gym", -30, at(2026, 1, 1)), spend("Gym", -30, at(2025, 12, 1))}, now, {})
                    .isEmpty());
    EXPECT_TRUE(MoneyWatch::expected({bill("Gym", 30, at(2026, 1, 1)), bill("Gym", 30, at(2025, 12, 1))}, now, {})
                    .isEmpty());
}

// The window, the three sources, the duplicate rule against listed payments and stored bills, the
// currencies and the order.
TEST(MoneyWatchOutgoing, WindowSourcesAndDuplicates)
{
    const QDateTime now = at(2026, 3, 1, 10);
    const QDateTime today = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    const HomeRegion swiss{"CH", QStringLiteral("CHF")};

    MoneyWatch::SubscriptionDue usd{QUuid::createUuid(), "Cloud Box", 9.99, "usd", today.addDays(30), std::nullopt};
    MoneyWatch::SubscriptionDue late{QUuid::createUuid(), "Late", 5, "EUR", today.addDays(30).addSecs(1), std::nullopt};
    MoneyWatch::SubscriptionDue yesterday{QUuid::createUuid(), "Gone", 5, "EUR", today.addSecs(-1), std::nullopt};
    Bill noCurrency;
    noCurrency.id = QUuid::createUuid();
    noCurrency.payee = "Stadtwerke";
    noCurrency.amount = 80;
    noCurrency.due = today.addDays(5);
    Bill paid = noCurrency;
    paid.id = QUuid::createUuid();
    paid.status = Bill::Status::Paid;

    const QList<Outgoing> list =
        MoneyWatch::outgoing(30, now, {}, {usd, late, yesterday}, {noCurrency, paid}, swiss);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "Stadtwerke");
    EXPECT_EQ(list[0].currency, "CHF");
    EXPECT_EQ(list[0].id, "bill:" + noCurrency.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(list[1].name, "Cloud Box");
    EXPECT_EQ(list[1].currency, "USD");
    EXPECT_EQ(list[1].date, today.addDays(30));

    // An expected bill against a stored bill of the same payee: 10 days away it is the same bill
    // (paid or not, in the window or not); 20 days and more it is not.
    const QList<Expense> history = {bill("Acme Energia", -50, at(2026, 1, 20, 8)), bill("Acme Energia", -50, at(2026, 2, 20, 8))};
    const QDateTime next = at(2026, 2, 20, 8).addSecs(31 * 86400); // 23 March
    struct Case {
        const char *name;
        qint64 billOffset; // seconds from the expected date
        bool paidBill;
        bool kept;
    };
    const Case cases[] = {{"10 days, unpaid", 10 * 86400, false, false},
                          {"10 days before, paid", -10 * 86400, true, false},
                          {"exactly 20 days", 20 * 86400, false, true},
                          {"a second under 20 days", 20 * 86400 - 1, true, false},
                          {"25 days", 25 * 86400, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = "ACME Energia S.p.A.";
        b.due = next.addSecs(c.billOffset);
        if (c.paidBill)
            b.status = Bill::Status::Paid;
        const QList<Outgoing> got = MoneyWatch::outgoing(30, now, history, {}, {b}, {"IT", std::nullopt});
        const bool expectedListed = std::any_of(got.begin(), got.end(), [](const Outgoing &o) {
            return o.kind == Outgoing::Kind::Expected;
        });
        EXPECT_EQ(expectedListed, c.kept);
    }
    // A subscription of the same payee 19 days away also stands for it; a subscription and a bill
    // for one service both stay.
    MoneyWatch::SubscriptionDue acme{QUuid::createUuid(), "Acme Energia", 50, "EUR", next.addDays(-19), std::nullopt};
    const QList<Outgoing> withSub = MoneyWatch::outgoing(30, now, history, {acme}, {}, {"IT", std::nullopt});
    ASSERT_EQ(withSub.size(), 1);
    EXPECT_EQ(withSub[0].kind, Outgoing::Kind::Subscription);

    // Equal dates: subscriptions, then bills, then expected, each as gathered.
    Bill sameDay;
    sameDay.id = QUuid::createUuid();
    sameDay.payee = "Landlord";
    sameDay.due = next;
    MoneyWatch::SubscriptionDue subSameDay{QUuid::createUuid(), "Music", 10, "EUR", next, std::nullopt};
    const QList<Outgoing> ordered = MoneyWatch::outgoing(30, now, history, {subSameDay}, {sameDay}, {"IT", std::nullopt});
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0].kind, Outgoing::Kind::Subscription);
    EXPECT_EQ(ordered[1].kind, Outgoing::Kind::Bill);
    EXPECT_EQ(ordered[2].kind, Outgoing::Kind::Expected);

    // A window of no days or fewer: only what falls at the very start of today.
    MoneyWatch::SubscriptionDue atStart{QUuid::createUuid(), "Start", 1, "EUR", today, std::nullopt};
    EXPECT_EQ(MoneyWatch::outgoing(0, now, {}, {atStart, usd}, {}, {}).size(), 1);
    EXPECT_TRUE(MoneyWatch::outgoing(-3, now, {}, {atStart, usd}, {}, {}).isEmpty());
    // A huge window does not overflow: everything ahead is in it.
    EXPECT_EQ(MoneyWatch::outgoing(std::numeric_limits<qint64>::max(), now, {}, {usd, late}, {}, {}).size(), 2);
}

TEST(MoneyWatchOutgoing, TotalsAndLeftAfter)
{
    const QDateTime d = at(2026, 3, 5);
    const auto pay = [&](std::optional<double> amount, const QString &currency, const QDateTime &date = {}) {
        Outgoing o;
        o.amount = amount;
        o.currency = currency;
        o.date = date.isValid() ? date : d;
        return o;
    };
    const auto equal = MoneyWatch::totals({pay(12.5, "EUR"), pay(std::nullopt, "EUR"), pay(20, "USD"), pay(7.5, "EUR")});
    ASSERT_EQ(equal.size(), 2);
    for (const auto &t : equal)
        EXPECT_EQ(t.second, 20);
    const auto larger = MoneyWatch::totals({pay(12.5, "EUR"), pay(30, "USD"), pay(7.5, "EUR"), pay(std::nullopt, "GBP")});
    ASSERT_EQ(larger.size(), 2);
    EXPECT_EQ(larger[0], (std::pair<QString, double>{"USD", 30}));
    EXPECT_EQ(larger[1], (std::pair<QString, double>{"EUR", 20}));
    // One currency written two ways is one total, under its ISO code.
    const auto mixed = MoneyWatch::totals({pay(12.5, "€"), pay(7.5, "EUR"), pay(5, "£")});
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[0], (std::pair<QString, double>{"EUR", 20}));
    EXPECT_EQ(mixed[1], (std::pair<QString, double>{"GBP", 5}));

    const QList<Outgoing> payments = {pay(300, "EUR", at(2026, 3, 12)), pay(50, "EUR", at(2026, 3, 8)),
                                      pay(40, "USD", at(2026, 3, 15)), pay(std::nullopt, "EUR", at(2026, 3, 20))};
    EXPECT_EQ(MoneyWatch::leftAfter(payments, Balance{1000, "EUR", at(2026, 3, 10), "you"}), 700);
    // A statement balance in "€" is the same money as payments in EUR.
    EXPECT_EQ(MoneyWatch::leftAfter(payments, Balance{1000, "€", at(2026, 3, 10), "statement"}, "IT"), 700);
    EXPECT_EQ(MoneyWatch::leftAfter(payments, Balance{100, "USD", at(2026, 3, 1), "you"}), 60);
    EXPECT_EQ(MoneyWatch::leftAfter(payments, std::nullopt), std::nullopt);
}

TEST(MoneyWatchTexts, MoneyString)
{
    EXPECT_EQ(moneyString(120, "EUR"), "€120");
    EXPECT_EQ(moneyString(15.5, "USD"), "$15.50");
    EXPECT_EQ(moneyString(9.999, "€", "IT"), "€10");
    EXPECT_EQ(moneyString(1250, "JPY"), "¥1,250");
    EXPECT_EQ(moneyString(12.34, "CHF"), "12.34 CHF");
    EXPECT_EQ(moneyString(-8.5, "GBP"), "−£8.50");
}

// Record times as numbers agree with Qt's own conversion for every quarter hour of a year, in
// zones with clock changes at different hours, of half an hour, and none; the environment's zone
// is put back afterwards.
TEST(MoneyWatchTimes, EpochTimesMatchTheZone)
{
    const QByteArray before = qgetenv("TZ");
    for (const char *zone : {"Europe/Rome", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata", "Pacific/Apia"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        ::tzset();
        EpochTimes epoch;
        int wrong = 0;
        for (QDateTime t(QDate(2026, 1, 1), QTime(0, 7)); t.date().year() == 2026; t = t.addSecs(900)) {
            const QDateTime local(t.date(), t.time());
            if (epoch(local) != local.toMSecsSinceEpoch())
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        const QDateTime utc(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
        EXPECT_EQ(epoch(utc), utc.toMSecsSinceEpoch());
    }
    qputenv("TZ", before);
    ::tzset();
}
