// Expenses from mail and orders: stable refs, repeated passes, bookings by code, larger
// amounts replacing smaller ones, superseded refs and the duplicate test.
#include "money/mailexpenses.h"
#include "money/moneystore.h"

#include "moneytestsupport.h"
#include "support/coro.h"

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

MailSense::Reading reading(const QString &kind, std::optional<double> amount, const QString &merchant,
                           const QDateTime &when = at(2024, 3, 1))
{
    MailSense::Reading r;
    r.kind = kind;
    r.amount = amount;
    r.merchant = merchant;
    r.certainty = "sure";
    r.currency = "EUR";
    r.at = when;
    r.read = when.addDays(1);
    return r;
}

QStringList refs(const MoneyStore &store)
{
    QStringList out;
    for (const Expense &e : store.stored())
        out << e.ref.value_or("-") + "=" + QString::number(e.amount);
    return out;
}

TEST(MailExpenses, PassingTheSameInputsAgainChangesNothing)
{
    MoneyStore store(std::nullopt);
    LedgerOrder order{"Amazon EU S.a.r.l.", "402-1234", 30.5, QString("EUR"), at(2024, 3, 10), std::nullopt, std::nullopt};
    const QList<MailReading> readings{{"m1", reading("receipt", 12.344, "Bar Centrale")},
                                      {"m2", reading("payment", 0.125, "Kiosk")}};
    EXPECT_EQ(money::addFromMail(readings, {order}, store), 3);
    const QList<Expense> first = store.stored();
    EXPECT_EQ(money::addFromMail(readings, {order}, store), 0);
    EXPECT_EQ(store.stored(), first);
    EXPECT_EQ(refs(store), (QStringList{"mail:m1=-12.34", "mail:m2=-0.13", "order:amazon eu|402-1234=-30.5"}));
    EXPECT_EQ(first[0].source, QString("Mail"));
    EXPECT_EQ(first[0].currency, QString::fromUtf8("€"));
}

TEST(MailExpenses, ReadingsThatDoNotCount)
{
    auto unsure = reading("payment", 10, "Shop");
    unsure.certainty = "unsure";
    auto noCertainty = reading("payment", 10, "Shop");
    noCertainty.certainty.reset();
    auto other = reading("payment", 10, "Shop");
    other.owner = "other";
    auto refund = reading("payment", 10, "Shop");
    refund.refund = true;
    auto blank = reading("receipt", 10, "");
    blank.payee = "  ";
    auto zero = reading("receipt", 0, "Shop");
    auto nan = reading("receipt", std::nan(""), "Shop");
    auto unpaid = reading("booking", 10, "Hotel");
    unpaid.paid = false;
    auto bill = reading("bill", 10, "Power");
    for (const auto &r : {unsure, noCertainty, other, refund, blank, zero, nan, unpaid, bill}) {
        MoneyStore store(std::nullopt);
        EXPECT_EQ(money::addFromMail({{"m", r}}, {}, store), 0) << r.kind.toStdString();
        EXPECT_TRUE(store.isEmpty());
    }
    // A payee wins over the merchant; a category that is no raw value is "other".
    auto named = reading("receipt", 10, "Amazon");
    named.category = "Groceries";
    MoneyStore store(std::nullopt);
    EXPECT_EQ(money::addFromMail({{"m", named}}, {}, store), 1);
    EXPECT_EQ(store.stored()[0].merchant, "Amazon");
    EXPECT_EQ(store.stored()[0].category, ExpenseCategory::Other);
}

TEST(MailExpenses, BookingsKeepTheLargestTotalPerCode)
{
    for (const auto &[a, b] : {std::pair{300.0, 450.0}, std::pair{450.0, 300.0}}) {
        MoneyStore store(std::nullopt);
        auto first = reading("booking", a, "Hotel Roma");
        first.reference = "ABC123";
        auto second = reading("booking", b, "Hotel Roma");
        second.reference = "ABC123";
        EXPECT_EQ(money::addFromMail({{"m1", first}, {"m2", second}}, {}, store), 1);
        EXPECT_EQ(refs(store), QStringList{"booking:ABC123=-450"});
        EXPECT_EQ(store.stored()[0].category, ExpenseCategory::Travel);
    }
}

TEST(MailExpenses, NewerReadingsOfTheSameMailReplaceOlderRecords)
{
    MoneyStore store(std::nullopt);
    // Read first as a payment, later as a booking without a code, then with its code.
    ASSERT_EQ(money::addFromMail({{"X", reading("payment", 200, "Hotel Roma")}}, {}, store), 1);
    EXPECT_EQ(refs(store), QStringList{"mail:X=-200"});
    ASSERT_EQ(money::addFromMail({{"X", reading("booking", 200, "Hotel Roma")}}, {}, store), 1);
    EXPECT_EQ(refs(store), QStringList{"booking:X=-200"});
    auto coded = reading("booking", 200, "Hotel Roma");
    coded.reference = "ZQ77";
    ASSERT_EQ(money::addFromMail({{"X", coded}}, {}, store), 1);
    EXPECT_EQ(refs(store), QStringList{"booking:ZQ77=-200"});

    // A larger amount replaces the smaller record; a smaller one leaves it.
    MoneyStore amounts(std::nullopt);
    ASSERT_EQ(money::addFromMail({{"Y", reading("receipt", 20, "Shop")}}, {}, amounts), 1);
    EXPECT_EQ(money::addFromMail({{"Y", reading("receipt", 18, "Shop")}}, {}, amounts), 0);
    EXPECT_EQ(refs(amounts), QStringList{"mail:Y=-20"});
    EXPECT_EQ(money::addFromMail({{"Y", reading("receipt", 25, "Shop")}}, {}, amounts), 1);
    EXPECT_EQ(refs(amounts), QStringList{"mail:Y=-25"});
}

TEST(MailExpenses, SameExpensePointsAtAnotherRecord)
{
    MoneyStore store(std::nullopt);
    ASSERT_EQ(money::addFromMail({{"A", reading("receipt", 10, "Shop")}}, {}, store), 1);
    const QString id = store.stored()[0].id.toString(QUuid::WithoutBraces).toUpper();
    auto elsewhere = reading("payment", 40, "Other shop");
    elsewhere.sameExpense = id; // the money is already in the ledger under mail A
    EXPECT_EQ(money::addFromMail({{"B", elsewhere}}, {}, store), 0);
    auto missing = reading("payment", 40, "Other shop");
    missing.sameExpense = "00000000-0000-0000-0000-000000000000";
    EXPECT_EQ(money::addFromMail({{"C", missing}}, {}, store), 0);
    auto own = reading("receipt", 12, "Shop");
    own.sameExpense = id; // its own record: a larger amount replaces it
    EXPECT_EQ(money::addFromMail({{"A", own}}, {}, store), 1);
    EXPECT_EQ(refs(store), QStringList{"mail:A=-12"});
}

TEST(MailExpenses, OrdersComeAndGo)
{
    MoneyStore store(std::nullopt);
    LedgerOrder order{"Zalando SE", "A-1", 59.9, QString("EUR"), std::nullopt, at(2024, 3, 3), std::nullopt};
    LedgerOrder noDate{"Shop", "B-2", 10, QString("EUR"), std::nullopt, std::nullopt, std::nullopt};
    ASSERT_EQ(money::addFromMail({}, {order, noDate}, store), 1);
    // Losing its total keeps the record; being cancelled or leaving the list withdraws it.
    LedgerOrder noTotal = order;
    noTotal.total.reset();
    EXPECT_EQ(money::addFromMail({}, {noTotal}, store), 0);
    EXPECT_EQ(store.stored().size(), 1);
    LedgerOrder cancelled = order;
    cancelled.status = MailSense::OrderStatus::Cancelled;
    EXPECT_EQ(money::addFromMail({}, {cancelled}, store), 0);
    EXPECT_TRUE(store.isEmpty());
    // An order total of 0.125 is kept as written.
    LedgerOrder tiny{"Shop", "C-3", 0.125, QString("EUR"), at(2024, 3, 3), std::nullopt, std::nullopt};
    EXPECT_EQ(money::addFromMail({}, {tiny}, store), 1);
    EXPECT_DOUBLE_EQ(store.stored()[0].amount, -0.125);
}

TEST(MailExpenses, DuplicateTest)
{
    const Expense receipt = spend("Amazon", -30, at(2024, 3, 1), "€", ExpenseCategory::Other, QString("mail:r"));
    const struct {
        const char *name;
        Expense stored;
        Expense candidate;
        bool duplicate;
    } cases[] = {
        {"an order within 1% of a receipt two days before", receipt,
         spend("AMAZON EU", -30.20, at(2024, 3, 3), "€", ExpenseCategory::Other, QString("order:amazon|1")), true},
        {"an order 0.40 off", receipt,
         spend("AMAZON EU", -30.40, at(2024, 3, 3), "€", ExpenseCategory::Other, QString("order:amazon|1")), false},
        {"booking codes in other letter cases",
         spend("Hotel", -100, at(2024, 3, 1), "€", ExpenseCategory::Travel, QString("booking:abc")),
         spend("Hotel", -100, at(2024, 3, 1), "€", ExpenseCategory::Travel, QString("booking:ABC")), true},
        {"different booking codes never",
         spend("Hotel", -100, at(2024, 3, 1), "€", ExpenseCategory::Travel, QString("booking:ABC")),
         spend("Hotel", -100, at(2024, 3, 1), "€", ExpenseCategory::Travel, QString("booking:XYZ")), false},
        {"a message id as code falls back to the money",
         spend("Hotel", -100, at(2024, 3, 1), "€", ExpenseCategory::Travel, QString("booking:a@b")),
         spend("Hotel", -100, at(2024, 3, 2), "€", ExpenseCategory::Travel, QString("booking:XYZ")), true},
        {"more than five days apart", receipt,
         spend("Amazon", -30, at(2024, 3, 6, 12, 0, 1), "€", ExpenseCategory::Other, QString("order:x")), false},
        {"another currency", receipt, spend("Amazon", -30, at(2024, 3, 2), "$", ExpenseCategory::Other, QString("order:x")),
         false},
        {"a refund", receipt, spend("Amazon", 30, at(2024, 3, 2), "€", ExpenseCategory::Other, QString("order:x")),
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(money::isDuplicate(c.candidate, {c.stored}, {}), c.duplicate) << c.name;
}

TEST(MailExpenses, CategoriesOfUncategorisedSpendingFromTheAi)
{
    MoneyStore store(std::nullopt);
    QList<Expense> records;
    for (int i = 0; i < 150; ++i)
        records << spend(QString("Shop%1").arg(i, 3, 10, QChar('0')), -1 - i, at(2024, 3, 1));
    records << spend("Refund Place", 15, at(2024, 3, 1));
    records << spend("Known Bar", -5, at(2024, 3, 1), "€", ExpenseCategory::EatingOut);
    ASSERT_TRUE(store.add(records));
    QStringList asked;
    int timeLimit = 0;
    const money::MerchantReader reader = [&](QStringList names, int seconds)
        -> QCoro::Task<std::map<QString, std::map<QString, QString>>> {
        asked = names;
        timeLimit = seconds;
        co_return std::map<QString, std::map<QString, QString>>{{"Shop000", {{"category", "groceries"}}},
                                                               {"Shop001", {{"category", "income"}}},
                                                               {"Shop002", {{"category", "other"}}},
                                                               {"Shop003", {{"category", "Groceries"}}}};
    };
    EXPECT_EQ(test::await(money::categorizeOther(store, [] { return false; }, reader)), 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(test::await(money::categorizeOther(store, [] { return true; }, reader)), 1);
    ASSERT_EQ(asked.size(), 120);
    EXPECT_EQ(asked.first(), "Shop000");
    EXPECT_EQ(asked.last(), "Shop119");
    EXPECT_FALSE(asked.contains("Refund Place"));
    EXPECT_FALSE(asked.contains("Known Bar"));
    EXPECT_EQ(timeLimit, 40);
    EXPECT_EQ(store.stored()[0].category, ExpenseCategory::Groceries);
    EXPECT_EQ(store.stored()[1].category, ExpenseCategory::Other);
}

TEST(MailExpenses, TheRoutingsReApplyFeedsTheLedgerOnce)
{
    MoneyStore store(std::nullopt);
    LedgerOrder order{"Zalando SE", "A-1", 59.9, QString("EUR"), at(2024, 3, 3), std::nullopt, std::nullopt};
    MailExpenses handler(store, [&] { return QList<LedgerOrder>{order}; });
    const QDateTime pass = at(2024, 3, 20);
    auto stale = reading("receipt", 9, "Old Shop", at(2023, 12, 1));
    stale.read = at(2023, 12, 1); // read more than 60 days before the pass
    const QList<StoredReading> readings{{"k1", reading("receipt", 12.5, "Bar Centrale", at(2024, 3, 10))},
                                        {"k1#1", reading("payment", 30, "Hotel Roma", at(2024, 3, 11))},
                                        {"k2", stale}};
    MailItem mail;
    mail.sense = readings[0].reading;
    EXPECT_EQ(test::await(handler.takeFromMail(mail, false, pass)), false);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(test::await(handler.applyRecent(readings, pass, true)), true);
    EXPECT_EQ(refs(store), (QStringList{"mail:k1=-12.5", "mail:k1#1=-30", "order:zalando se|a-1=-59.9"}));
    EXPECT_EQ(test::await(handler.applyRecent(readings, pass, true)), false);
    EXPECT_EQ(store.stored().size(), 3);
    const QList<KnownPayment> known = MailExpenses::knownPayments(store);
    ASSERT_EQ(known.size(), 3);
    EXPECT_EQ(known[0].merchant, "Hotel Roma"); // newest first
}

TEST(MailExpenses, PayeeKeys)
{
    const struct {
        const char *name;
        const char *key;
    } cases[] = {{"ACME Energia S.p.A.", "acme energia"},
                 {"  Café Müller GmbH ", "cafe muller"},
                 {"The Customer Service Team", "the customer service team"},
                 {"A", "a"},
                 {"Acme Energia Servizi Italia", "acme energia"},
                 {"Acme\u00a0Energia", "acme energia"}};
    for (const auto &c : cases)
        EXPECT_EQ(money::payeeKey(QString::fromUtf8(c.name)), QString::fromUtf8(c.key)) << c.name;
}

} // namespace
