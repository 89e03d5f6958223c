// The money ledger: de-duplication across sources, the file (checked with jq), records that
// don't decode, removals, categories and sources.
#include "money/moneystore.h"

#include "moneytestsupport.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

const QTimeZone rome("Europe/Rome");

Expense statementLine(const QString &merchant, double amount, const QDateTime &date)
{
    return spend(merchant, amount, date, "€", ExpenseCategory::Other, std::nullopt, QString("/home/u/statement.csv"));
}

Expense phonePayment(const QString &merchant, double amount, const QDateTime &date)
{
    return spend(merchant, amount, date, "€", ExpenseCategory::Other, QString("phone:%1").arg(merchant),
                 QString("Apple Pay · Visa"));
}

Expense mailReceipt(const QString &key, const QString &merchant, double amount, const QDateTime &date)
{
    return spend(merchant, amount, date, "€", ExpenseCategory::Other, "mail:" + key, QString("Mail"));
}

TEST(LedgerMerge, ImportingTheSameRecordsAgainAddsNothing)
{
    QList<Expense> stored;
    const QList<Expense> statement{statementLine("CAFE ROMA", -3.5, at(2024, 3, 12, 9)),
                                   statementLine("AMAZON EU", -23.99, at(2024, 3, 12, 10)),
                                   statementLine("STIPENDIO", 2000, at(2024, 3, 27))};
    EXPECT_EQ(MoneyStore::merge(statement, stored, rome), 3);
    // The same lines with fresh ids, the merchant written in other letter cases and another time of day.
    QList<Expense> again = statement;
    for (Expense &e : again) {
        e.id = QUuid::createUuid();
        e.merchant = e.merchant.toLower();
        e.date = e.date.addSecs(3600);
    }
    EXPECT_EQ(MoneyStore::merge(again, stored, rome), 0);
    EXPECT_EQ(stored.size(), 3);
}

TEST(LedgerMerge, ExactDuplicateRules)
{
    const struct {
        const char *name;
        QList<Expense> stored;
        QList<Expense> incoming;
        int added;
    } cases[] = {
        {"two identical new lines are both added",
         {},
         {statementLine("BAR", -2, at(2024, 3, 1)), statementLine("BAR", -2, at(2024, 3, 1))},
         2},
        {"one stored line absorbs only one of two identical lines",
         {statementLine("BAR", -2, at(2024, 3, 1))},
         {statementLine("BAR", -2, at(2024, 3, 1)), statementLine("BAR", -2, at(2024, 3, 1))},
         1},
        {"different refs are never duplicates",
         {mailReceipt("A", "Shop", -10, at(2024, 3, 1))},
         {mailReceipt("B", "Shop", -10, at(2024, 3, 1))},
         1},
        {"equal refs are duplicates whatever else differs",
         {mailReceipt("A", "Shop", -10, at(2024, 3, 1))},
         {mailReceipt("A", "Other", -99, at(2024, 5, 1))},
         0},
        {"a refund never matches its charge",
         {statementLine("SHOP", -20, at(2024, 3, 1))},
         {statementLine("SHOP", 20, at(2024, 3, 1))},
         1},
        {"a cent apart is another amount",
         {statementLine("SHOP", -20, at(2024, 3, 1))},
         {statementLine("SHOP", -20.01, at(2024, 3, 1))},
         1},
        {"less than half a cent apart is the same amount",
         {statementLine("SHOP", -20, at(2024, 3, 1))},
         {statementLine("SHOP", -20.004, at(2024, 3, 1))},
         0},
        {"the next calendar day is another day",
         {statementLine("SHOP", -20, at(2024, 3, 1, 23, 30))},
         {statementLine("SHOP", -20, at(2024, 3, 2, 0, 30))},
         1},
        {"the same amount in another currency is other money",
         {spend("SHOP", -20, at(2024, 3, 1), "€")},
         {spend("SHOP", -20, at(2024, 3, 1), "$")},
         1},
        {"a euro code and the euro sign are the same money",
         {spend("SHOP", -20, at(2024, 3, 1), "€")},
         {spend("SHOP", -20, at(2024, 3, 1), "EUR")},
         0},
    };
    for (const auto &c : cases) {
        QList<Expense> stored = c.stored;
        EXPECT_EQ(MoneyStore::merge(c.incoming, stored, rome), c.added) << c.name;
    }
}

TEST(LedgerMerge, TwinsFromOtherSources)
{
    const struct {
        const char *name;
        Expense stored;
        Expense incoming;
        bool twins;
    } cases[] = {
        {"0.50 and 0.505 (floor of a cent)", phonePayment("Bar", -0.50, at(2024, 3, 1)),
         statementLine("BAR", -0.505, at(2024, 3, 2)), true},
        {"0.50 and 0.52", phonePayment("Bar", -0.50, at(2024, 3, 1)), statementLine("BAR", -0.52, at(2024, 3, 2)),
         false},
        {"100.00 and 101.00", phonePayment("Bar", -100, at(2024, 3, 1)), statementLine("BAR", -101, at(2024, 3, 2)),
         true},
        {"100.00 and 101.50", phonePayment("Bar", -100, at(2024, 3, 1)), statementLine("BAR", -101.5, at(2024, 3, 2)),
         false},
        {"exactly four days apart", phonePayment("Bar", -10, at(2024, 3, 1)), statementLine("BAR", -10, at(2024, 3, 5)),
         true},
        {"four days and a second", phonePayment("Bar", -10, at(2024, 3, 1)),
         statementLine("BAR", -10, at(2024, 3, 5, 12, 0, 1)), false},
        {"two statement lines are never twins", statementLine("BAR", -10, at(2024, 3, 1)),
         statementLine("BAR", -10, at(2024, 3, 2)), false},
        {"two mail receipts are never twins", mailReceipt("1", "Bar", -10, at(2024, 3, 1)),
         mailReceipt("2", "Bar", -10, at(2024, 3, 2)), false},
        {"another merchant", phonePayment("Bar Centrale", -10, at(2024, 3, 1)),
         statementLine("TRATTORIA ROMA", -10, at(2024, 3, 2)), false},
        {"another currency", phonePayment("Bar", -10, at(2024, 3, 1)),
         spend("BAR", -10, at(2024, 3, 2), "£", ExpenseCategory::Other, std::nullopt, QString("s.csv")), false},
    };
    for (const auto &c : cases) {
        QList<Expense> stored{c.stored};
        EXPECT_EQ(MoneyStore::merge({c.incoming}, stored, rome), c.twins ? 0 : 1) << c.name;
    }
}

TEST(LedgerMerge, AStatementLineReplacesThePhonePaymentKeepingItsIdAndPlace)
{
    const Expense first = statementLine("OTHER", -1, at(2024, 2, 1));
    const Expense phone = phonePayment("Cafe Roma", -12, at(2024, 3, 1, 8));
    const Expense last = statementLine("LAST", -1, at(2024, 2, 2));
    QList<Expense> stored{first, phone, last};
    const Expense line = statementLine("POS CAFE ROMA 0042", -12, at(2024, 3, 2, 8));
    EXPECT_EQ(MoneyStore::merge({line}, stored, rome), 0);
    ASSERT_EQ(stored.size(), 3);
    Expense expected = line;
    expected.id = phone.id;
    EXPECT_EQ(stored[1], expected);
    EXPECT_EQ(stored[0], first);
    EXPECT_EQ(stored[2], last);

    // A mail receipt of a purchase whose statement line is stored is dropped.
    EXPECT_EQ(MoneyStore::merge({mailReceipt("X", "Cafe Roma", -12, at(2024, 3, 1))}, stored, rome), 0);
    EXPECT_EQ(stored[1], expected);
}

TEST(LedgerMerge, TheSameLineOnThePhonePaymentsDayIsAnExactDuplicate)
{
    const Expense phone = phonePayment("Cafe Roma", -12, at(2024, 3, 1, 8));
    QList<Expense> stored{phone};
    EXPECT_EQ(MoneyStore::merge({statementLine("CAFE ROMA", -12, at(2024, 3, 1, 20))}, stored, rome), 0);
    EXPECT_EQ(stored, QList<Expense>{phone});
}

TEST(LedgerMerge, NearestCandidateWinsThenListOrder)
{
    const Expense far = phonePayment("Bar", -10, at(2024, 3, 7));
    const Expense near = phonePayment("Bar", -10, at(2024, 3, 5));
    QList<Expense> stored{far, near};
    const Expense line = statementLine("BAR", -10, at(2024, 3, 4));
    EXPECT_EQ(MoneyStore::merge({line}, stored, rome), 0);
    EXPECT_EQ(stored[1].id, near.id);
    EXPECT_EQ(stored[1].source, line.source);
    EXPECT_EQ(stored[0], far);

    const Expense before = phonePayment("Bar", -10, at(2024, 3, 3));
    const Expense after = phonePayment("Bar", -10, at(2024, 3, 5));
    QList<Expense> tie{after, before};
    EXPECT_EQ(MoneyStore::merge({line}, tie, rome), 0);
    EXPECT_EQ(tie[0].id, after.id);
    EXPECT_EQ(tie[0].source, line.source);
    EXPECT_EQ(tie[1], before);
}

TEST(LedgerMerge, NumbersThatAreNotFiniteAreNeverTaken)
{
    QList<Expense> stored;
    Expense bad = statementLine("BAR", std::nan(""), at(2024, 3, 1));
    Expense inf = statementLine("BAR", -INFINITY, at(2024, 3, 1));
    Expense undated = statementLine("BAR", -1, QDateTime());
    EXPECT_EQ(MoneyStore::merge({bad, inf, undated, statementLine("OK", -1, at(2024, 3, 1))}, stored, rome), 1);
    EXPECT_EQ(stored.size(), 1);
}

QString jq(const QString &filter, const QString &file)
{
    QProcess p;
    p.start("jq", {"-c", filter, file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(LedgerFile, WritesThePrivateJsonFormAndReadsItBack)
{
    TempFolder folder;
    const QString file = folder.file("money.json");
    {
        MoneyStore store(file);
        Expense e = spend("Cafe Roma", -3.5, QDateTime::fromSecsSinceEpoch(1710230400), "€", ExpenseCategory::EatingOut,
                          std::nullopt, QString("/home/u/a b/estratto.csv"));
        Expense r = spend("Shop", -1, QDateTime::fromSecsSinceEpoch(1710230500), "$", ExpenseCategory::Other,
                          QString("receipt:photo.jpg"));
        ASSERT_EQ(store.add({e, r}), 2);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The keys and types as jq reads them; absent source and ref are left out.
    EXPECT_EQ(jq("[.[] | keys]", file),
              R"([["amount","category","currency","date","id","merchant","source"],["amount","category","currency","date","id","merchant","ref"]])");
    EXPECT_EQ(jq("[.[0].date, .[0].category, .[0].amount, .[1].currency, (.[0].id | test(\"^[0-9A-F-]{36}$\"))]", file),
              R"([1710230400,"eatingOut",-3.5,"$",true])");
    MoneyStore again(file);
    EXPECT_EQ(again.stored().size(), 2);
    EXPECT_EQ(again.stored()[0].source, QString("/home/u/a b/estratto.csv"));
}

TEST(LedgerFile, TheFastWriterWritesWhatTheValueWriterWould)
{
    Ledger ledger;
    const QString tricky = QString::fromUtf8("Caf\u00e9 \"Roma\" \\ / \u00a0\t\n\x01 \xf0\x9f\x8d\x95 \u2028");
    for (double amount : {-3.5, 0.1, -1e-7, 1e21, 1234567.891, 0.0, -0.005})
        ledger.records << spend(tricky, amount, QDateTime::fromMSecsSinceEpoch(1710230400123, Qt::UTC), tricky,
                                ExpenseCategory::Delivery, tricky, tricky);
    ledger.records << spend("Plain", -1, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    ledger.unreadable << QJsonObject{{"category", "pets"}, {"note", tricky}};
    const auto text = json::encode(ledger);
    ASSERT_TRUE(text);
    const auto tree = json::Codec<Ledger>::encode(ledger, {});
    ASSERT_TRUE(tree);
    EXPECT_EQ(json::parse(*text), *tree);
    const auto back = json::decode<Ledger>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, ledger);
    // Python's json reads the same values as Qt's writer gives.
    const QByteArray qtText = QJsonDocument(tree->toArray()).toJson(QJsonDocument::Compact);
    EXPECT_EQ(python("import json,sys; a,b=sys.stdin.read().split('\\n'); print(json.loads(a)==json.loads(b))",
                     *text + "\n" + qtText),
              "True");
    // Not finite: refused, never written.
    ledger.records[0].amount = std::nan("");
    EXPECT_FALSE(json::encode(ledger));
}

TEST(LedgerFile, ARecordThatDoesNotDecodeCostsNothingElse)
{
    TempFolder folder;
    const QString file = folder.write(
        "money.json",
        R"([{"id":"7D4B2C7E-8C4F-4E5B-9C1A-2B3C4D5E6F70","date":1710230400,"merchant":"Bar","amount":-2,"currency":"€","category":"eatingOut"},
            {"id":"7D4B2C7E-8C4F-4E5B-9C1A-2B3C4D5E6F71","date":1710230400,"merchant":"Future","amount":-5,"currency":"€","category":"pets"}])");
    MoneyStore store(file);
    ASSERT_EQ(store.stored().size(), 1);
    EXPECT_EQ(store.stored()[0].merchant, "Bar");
    // A later save keeps the record it couldn't read, untouched.
    ASSERT_EQ(store.add({spend("New", -1, at(2024, 3, 1))}), 1);
    EXPECT_EQ(jq("[.[].merchant]", file), R"(["Bar","New","Future"])");
    EXPECT_EQ(jq(".[2].category", file), R"("pets")");
    EXPECT_TRUE(QDir(folder.path()).entryList({"money.unreadable-*"}).isEmpty());
}

TEST(LedgerFile, AFileThatIsNoListIsSetAsideNotOverwritten)
{
    TempFolder folder;
    const QString file = folder.write("money.json", R"({"not": "a ledger"})");
    MoneyStore store(file);
    EXPECT_TRUE(store.isEmpty());
    const QStringList aside = QDir(folder.path()).entryList({"money.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.file(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(R"({"not": "a ledger"})"));
}

TEST(LedgerFile, AFailedSaveLeavesTheLedgerAsItWas)
{
    TempFolder folder;
    const QString dir = folder.file("data");
    QDir().mkpath(dir);
    MoneyStore store(dir + "/money.json");
    ASSERT_EQ(store.add({spend("Bar", -1, at(2024, 3, 1))}), 1);
    // The data folder becomes a plain file: no save can succeed, even for root.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    folder.write("data", "not a folder");
    const auto added = store.add({spend("Shop", -2, at(2024, 3, 2)), spend("Other", -3, at(2024, 3, 3))});
    ASSERT_FALSE(added.has_value());
    EXPECT_TRUE(added.error().contains("money.json")) << added.error().toStdString();
    ASSERT_EQ(store.stored().size(), 1);
    EXPECT_EQ(store.stored()[0].merchant, "Bar");
    const auto removed = store.removeSource(QString());
    EXPECT_EQ(removed, 0);
}

TEST(Ledger, RemovalsCategoriesAndSources)
{
    MoneyStore store(std::nullopt);
    ASSERT_TRUE(store.add({
        spend("ESSELUNGA 123", -40, at(2024, 3, 1), "€", ExpenseCategory::Other, QString("order:a|1")),
        spend("Esselunga", -15, at(2024, 3, 2), "€", ExpenseCategory::Other, QString("order:a|2")),
        spend("Esselunga", 15, at(2024, 3, 3), "€", ExpenseCategory::Other, QString("mail:x"), QString("Mail")),
        spend("Esselunga", -9, at(2024, 3, 4), "€", ExpenseCategory::Health, QString("mail:y"), QString("Mail")),
        spend("Cinema", -9, at(2024, 3, 5), "€", ExpenseCategory::Other, std::nullopt, QString("/s.csv")),
    }));
    const std::map<QString, ExpenseCategory> categories = categoryMap(
        {{"ESSELUNGA", {{"category", "groceries"}}}, {"Cinema", {{"category", "Fun"}}}, {"Bar", {{"name", "x"}}}});
    EXPECT_EQ(categories.size(), 1u);
    // Only money out in "other" changes: the refund and the health record stay.
    EXPECT_EQ(store.applyCategories(categories), 2);
    const QList<Expense> all = store.stored();
    EXPECT_EQ(all[0].category, ExpenseCategory::Groceries);
    EXPECT_EQ(all[1].category, ExpenseCategory::Groceries);
    EXPECT_EQ(all[2].category, ExpenseCategory::Other);
    EXPECT_EQ(all[3].category, ExpenseCategory::Health);

    const QList<MoneyStore::Source> sources = store.sources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0], (MoneyStore::Source{"/s.csv", 1, at(2024, 3, 5)}));
    EXPECT_EQ(sources[1], (MoneyStore::Source{"Mail", 2, at(2024, 3, 4)}));

    EXPECT_EQ(store.removeRefs("order:", {"order:a|2"}), 1);
    EXPECT_EQ(store.removeRef("mail:x"), 1);
    EXPECT_EQ(store.removeRef("mail:"), 0);
    EXPECT_EQ(store.removeSource("/s.csv"), 1);
    QStringList left;
    for (const Expense &e : store.stored())
        left << *e.ref;
    EXPECT_EQ(left, (QStringList{"order:a|2", "mail:y"}));
    // Newest first.
    EXPECT_EQ(store.all()[0].ref, QString("mail:y"));
    EXPECT_EQ(store.expenses(at(2024, 3, 2), at(2024, 3, 4)).size(), 1);
}

// Charges stored in "other" before their subscription was tracked read as the subscription's
// once it is; money in, other categories and other merchants stay as they are.
TEST(Ledger, PastChargesOfATrackedSubscriptionReadAsSubscriptions)
{
    QStringList tracked;
    MoneyLookups lookups;
    lookups.subscriptionNames = [&tracked] { return tracked; };
    MoneyStore store(std::nullopt, lookups);
    ASSERT_TRUE(store.add({
        spend("NETFLIX.COM 866-579", -15.99, at(2026, 1, 5)),
        spend("Netflix", -15.99, at(2026, 2, 5)),
        spend("Netflix refund", 15.99, at(2026, 2, 6)),
        spend("Netflix gift card", -25, at(2026, 2, 7), "€", ExpenseCategory::Shopping),
        spend("Netflixer Bar", -4, at(2026, 2, 8)),
    }));
    const auto categories = [](const QList<Expense> &list) {
        std::map<QString, ExpenseCategory> byMerchant;
        for (const Expense &e : list)
            byMerchant[e.merchant] = e.category;
        return byMerchant;
    };
    using C = ExpenseCategory;
    EXPECT_EQ(categories(store.all()).at("Netflix"), C::Other) << "not tracked yet";
    tracked = {"Netflix"};
    for (const QList<Expense> &read : {store.all(), store.expenses(at(2026, 1, 1), at(2026, 3, 1))}) {
        const auto got = categories(read);
        EXPECT_EQ(got.at("NETFLIX.COM 866-579"), C::Subscriptions);
        EXPECT_EQ(got.at("Netflix"), C::Subscriptions);
        EXPECT_EQ(got.at("Netflix refund"), C::Other);
        EXPECT_EQ(got.at("Netflix gift card"), C::Shopping);
        EXPECT_EQ(got.at("Netflixer Bar"), C::Other);
    }
    // The file keeps what was stored: stopping tracking it gives the records back their own.
    tracked.clear();
    EXPECT_EQ(categories(store.all()).at("Netflix"), C::Other);
}

} // namespace
