// The bill record: its stored form, merging two records, the same-bill test, orders and where a
// bill stands against today, and reading one mail reading for bills.

#include "money/bill.h"
#include "money/bills.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;

namespace {

QDateTime localAt(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

Bill bill(const QString &payee, std::optional<double> amount = {}, std::optional<QDateTime> due = {})
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.due = due;
    return b;
}

TEST(BillRecord, MinimalJsonReadsAndWritesOnlyIdAndPayee)
{
    const QByteArray text = R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","payee":"Acme"})";
    const auto decoded = json::decode<Bill>(text, {});
    ASSERT_TRUE(decoded) << decoded.error().toStdString();
    EXPECT_EQ(decoded->payee, QStringLiteral("Acme"));
    EXPECT_FALSE(decoded->amount || decoded->due || decoded->status || decoded->ref || decoded->autopay);
    const auto encoded = json::encode(*decoded, {});
    ASSERT_TRUE(encoded);
    const QJsonObject object = QJsonDocument::fromJson(*encoded).object();
    EXPECT_EQ(object.keys(), (QStringList{"id", "payee"}));
}

TEST(BillRecord, RejectsBadRecords)
{
    const char *bad[] = {
        R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","payee":"Acme","status":"open"})",
        R"({"payee":"Acme"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF"})",
        R"({"id":"not a uuid","payee":"Acme"})",
    };
    for (const char *text : bad)
        EXPECT_FALSE(json::decode<Bill>(QByteArray(text), {})) << text;
    const auto paid = json::decode<Bill>(
        QByteArray(R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","payee":"Acme","status":"paid","due":1767225600,"amount":null})"),
        {});
    ASSERT_TRUE(paid);
    EXPECT_TRUE(paid->isPaid());
    EXPECT_EQ(paid->due->toSecsSinceEpoch(), 1767225600);
    EXPECT_FALSE(paid->amount);
}

TEST(BillMerge, FillsGapsAndNeverUnpays)
{
    Bill self = bill(QStringLiteral("Acme"));
    self.currency = QStringLiteral("USD");
    Bill other = bill(QStringLiteral("Acme"), 40.0);
    Bill m = self.merged(other);
    EXPECT_EQ(m.amount, 40.0);
    EXPECT_FALSE(m.currency) << "amount and currency come together";
    EXPECT_EQ(m.id, self.id);

    Bill vague = bill(QStringLiteral("Acme"), 10.0, localAt(2026, 3, 1));
    vague.ambiguousDate = true;
    Bill firm = bill(QStringLiteral("Acme"), 10.0, localAt(2026, 3, 5));
    EXPECT_EQ(vague.merged(firm).due, firm.due);
    Bill alsoVague = firm;
    alsoVague.ambiguousDate = true;
    EXPECT_EQ(vague.merged(alsoVague).due, vague.due);

    Bill due = bill(QStringLiteral("Acme"), 10.0);
    due.status = Bill::Status::Due;
    Bill paid = due;
    paid.status = Bill::Status::Paid;
    paid.paidOn = localAt(2026, 3, 2);
    paid.paidWith = QUuid::createUuid();
    const Bill nowPaid = due.merged(paid);
    EXPECT_TRUE(nowPaid.isPaid());
    EXPECT_EQ(nowPaid.paidOn, paid.paidOn);
    EXPECT_EQ(nowPaid.paidWith, paid.paidWith);
    EXPECT_TRUE(paid.merged(due).isPaid());

    Bill debit = due;
    debit.autopay = true;
    EXPECT_EQ(due.merged(debit).autopay, true);
    EXPECT_EQ(debit.merged(due).autopay, true);

    Bill blankRef = due;
    blankRef.ref = QString();
    Bill realRef = due;
    realRef.ref = QStringLiteral("INV-9");
    EXPECT_EQ(blankRef.merged(realRef).ref, QStringLiteral("INV-9"));
}

TEST(SameBill, ToleratesSmallDifferences)
{
    struct Case {
        double a, b;
        int daysApart;
        bool bothDue;
        bool same;
    };
    const Case cases[] = {
        {100.00, 101.00, 0, true, true},  {100.00, 101.01, 0, true, false}, {0.50, 0.505, 0, true, true},
        {0.50, 0.52, 0, true, false},     {50, 50, 5, true, true},          {50, 50, 6, true, false},
        {50, 50, 20, false, true},        {50, 50, 22, false, false},
    };
    for (const Case &c : cases) {
        Bill a = bill(QStringLiteral("Acme Energia"), c.a, localAt(2026, 3, 1));
        Bill b = bill(QStringLiteral("ACME ENERGIA S.p.A."), c.b);
        if (c.bothDue)
            b.due = localAt(2026, 3, 1).addDays(c.daysApart);
        else
            b.issued = localAt(2026, 3, 1).addDays(c.daysApart);
        EXPECT_EQ(Bill::sameBill(a, b), c.same) << c.a << " " << c.b << " " << c.daysApart;
    }
    Bill a = bill(QStringLiteral("Acme"), 50, localAt(2026, 3, 1));
    Bill b = a;
    b.id = QUuid::createUuid();
    a.ref = QStringLiteral("AB12");
    b.ref = QStringLiteral("ab12");
    EXPECT_TRUE(Bill::sameBill(a, b));
    b.ref = QStringLiteral("AB13");
    EXPECT_FALSE(Bill::sameBill(a, b));
    b.ref = QStringLiteral("");
    EXPECT_TRUE(Bill::sameBill(a, b)) << "a blank reference is compared by amount and date";
    b.currency = QStringLiteral("EUR");
    a.currency = QStringLiteral("USD");
    a.ref.reset();
    EXPECT_FALSE(Bill::sameBill(a, b));
    // A currency is the same whichever way it is written.
    const std::pair<const char *, const char *> sameMoney[] = {{"€", "EUR"}, {"eur", "€"}, {"£", "GBP"}, {"$", "USD"}};
    for (const auto &[one, other] : sameMoney) {
        a.currency = QString::fromUtf8(one);
        b.currency = QString::fromUtf8(other);
        EXPECT_TRUE(Bill::sameBill(a, b)) << one << " / " << other;
    }
    a.currency = QStringLiteral("€");
    b.currency = QStringLiteral("GBP");
    EXPECT_FALSE(Bill::sameBill(a, b));
    Bill other = bill(QStringLiteral("Other Power"), 50, localAt(2026, 3, 1));
    EXPECT_FALSE(Bill::sameBill(bill(QStringLiteral("Acme"), 50, localAt(2026, 3, 1)), other));
}

TEST(BillOrders, DueOrderPutsUndatedLastDateOrderFirst)
{
    std::vector<Bill> bills = {bill(QStringLiteral("none")), bill(QStringLiteral("late"), {}, localAt(2026, 3, 10)),
                               bill(QStringLiteral("early"), {}, localAt(2026, 3, 3)), bill(QStringLiteral("none2"))};
    sortByDue(bills);
    QStringList order;
    for (const Bill &b : bills)
        order << b.payee;
    EXPECT_EQ(order, (QStringList{"early", "late", "none", "none2"}));
    EXPECT_TRUE(Bill::dateOrder(bill(QStringLiteral("x")), bills[0]));
}

TEST(BillDueState, StandsAgainstToday)
{
    const QDateTime now = localAt(2026, 3, 10, 15, 0);
    const BillExpense recent{QUuid::createUuid(), -5, QStringLiteral("EUR"), now.addDays(-6), QStringLiteral("shop"), {}};
    const BillExpense old{QUuid::createUuid(), -5, QStringLiteral("EUR"), now.addDays(-11), QStringLiteral("shop"), {}};
    using K = BillDueState::Kind;
    struct Case {
        int dueInDays;
        bool autopay;
        std::vector<BillExpense> ledger;
        BillDueState expected;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, false, {}, {K::DueIn, 0}, "Due today"},
        {1, false, {}, {K::DueIn, 1}, "Due tomorrow"},
        {3, false, {}, {K::DueIn, 3}, "Due in 3 days"},
        {0, true, {}, {K::DirectDebit, 0}, "Direct debit"},
        {-10, false, {recent}, {K::Overdue, 10}, "Overdue by 10 days"},
        {-4, false, {recent}, {K::WasDuePaid, 0}, "Was due — paid?"},
        {-10, false, {old}, {K::WasDuePaid, 0}, "Was due — paid?"},
        {-10, false, {}, {K::WasDuePaid, 0}, "Was due — paid?"},
        // A direct debit is taken on its day: past it, it counts as paid whatever the ledger shows.
        {-10, true, {recent}, {K::Paid, 0}, "Paid"},
        {-1, true, {}, {K::Paid, 0}, "Paid"},
    };
    for (const Case &c : cases) {
        Bill b = bill(QStringLiteral("Acme"), 10, localAt(2026, 3, 10, 9, 0).addDays(c.dueInDays));
        if (c.autopay)
            b.autopay = true;
        const BillDueState state = b.dueState(now, c.ledger);
        EXPECT_EQ(state, c.expected) << c.dueInDays << " " << c.autopay;
        EXPECT_EQ(state.text(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ((BillDueState{K::Overdue, 1}).text(), QStringLiteral("Overdue by 1 day"));
    Bill paid = bill(QStringLiteral("Acme"), 10, now.addDays(-30));
    paid.status = Bill::Status::Paid;
    EXPECT_EQ(paid.dueState(now, {}).kind, K::Paid);
    EXPECT_EQ(bill(QStringLiteral("Acme")).dueState(now, {}).kind, K::NoDueDate);
}

MailSense::Reading reading(const QString &kind)
{
    MailSense::Reading r;
    r.kind = kind;
    r.summary = QStringLiteral("Your March bill");
    r.read = localAt(2026, 3, 4);
    return r;
}

TEST(BillRead, TurnsAReadingIntoAFinding)
{
    const QDateTime received = localAt(2026, 3, 4, 8, 30);
    const QString sender = QStringLiteral("Acme Billing <billing@acme-energia.it>");

    MailSense::Reading r = reading(QStringLiteral("bill"));
    r.due = QStringLiteral("2026-02-30");
    EXPECT_TRUE(Bills::read(r, sender, received).isNone()) << "no amount and no real day";

    r.due = QStringLiteral("2026-03-01");
    BillReading found = Bills::read(r, sender, received);
    ASSERT_TRUE(found.bill());
    EXPECT_FALSE(found.bill()->item.amount);
    EXPECT_EQ(found.bill()->item.due, localAt(2026, 3, 1, 12, 0));
    EXPECT_DOUBLE_EQ(found.bill()->score, 0.8);

    r.amount = 12.3456;
    r.currency = QStringLiteral("EUR");
    r.payee = QStringLiteral("ACME Energia S.p.A.");
    r.invoice = QStringLiteral("");
    r.certainty = QStringLiteral("unsure");
    r.autopay = false;
    found = Bills::read(r, sender, received);
    ASSERT_TRUE(found.bill());
    const Bill &b = found.bill()->item;
    EXPECT_DOUBLE_EQ(*b.amount, 12.35);
    EXPECT_EQ(b.currency, QStringLiteral("EUR"));
    EXPECT_EQ(b.payee, QStringLiteral("ACME Energia S.p.A."));
    EXPECT_FALSE(b.brand);
    EXPECT_FALSE(b.ref) << "a blank invoice is no reference";
    EXPECT_FALSE(b.autopay) << "only a true autopay is kept";
    EXPECT_EQ(b.issued, received);
    EXPECT_EQ(b.source, QStringLiteral("mail"));
    EXPECT_EQ(b.status, Bill::Status::Due);
    EXPECT_DOUBLE_EQ(found.bill()->score, 0.6);
    EXPECT_TRUE(b.evidence->startsWith(QStringLiteral("Acme, "))) << b.evidence->toStdString();
    EXPECT_TRUE(b.evidence->endsWith(QStringLiteral(" — Your March bill")));
    EXPECT_EQ(found.bill()->evidence, *b.evidence);

    r.amount = std::numeric_limits<double>::quiet_NaN();
    r.due.reset();
    EXPECT_TRUE(Bills::read(r, sender, received).isNone()) << "a non-finite amount is no amount";

    MailSense::Reading brandMail = reading(QStringLiteral("bill"));
    brandMail.amount = 9.99;
    const BillReading netflix = Bills::read(brandMail, QStringLiteral("Netflix <info@mailer.netflix.com>"), received);
    ASSERT_TRUE(netflix.bill());
    EXPECT_EQ(netflix.bill()->item.payee, QStringLiteral("Netflix"));
    EXPECT_EQ(netflix.bill()->item.brand, QStringLiteral("netflix"));

    MailSense::Reading payment = reading(QStringLiteral("payment"));
    payment.payee = QStringLiteral("Acme Energia");
    payment.amount = 89.9;
    payment.invoice = QStringLiteral("INV-1");
    const BillReading paid = Bills::read(payment, sender, received);
    ASSERT_TRUE(paid.paid());
    EXPECT_EQ(paid.paid()->payee, QStringLiteral("Acme Energia"));
    EXPECT_EQ(paid.paid()->ref, QStringLiteral("INV-1"));
    EXPECT_EQ(paid.paid()->on, received);

    for (const char *kind : {"receipt", "order", "Bill"}) {
        MailSense::Reading other = reading(QString::fromLatin1(kind));
        other.amount = 5;
        EXPECT_TRUE(Bills::read(other, sender, received).isNone()) << kind;
    }
    EXPECT_TRUE(Bills::read(reading(QStringLiteral("bill")), QString(), received).isNone()) << "no name at all";
}

} // namespace
