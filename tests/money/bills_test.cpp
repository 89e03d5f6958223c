// The bills store: findings merged into the list, bills and payments from mail with their saved
// copies, paid notes, settling by mail and by the ledger, and the user's own bills.

#include "money/bills.h"
#include "money/billsubscriptions.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <thread>

using namespace mivel;

namespace {

QDateTime localAt(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

const QDateTime kNow = localAt(2026, 3, 10, 15, 0);

Bill makeBill(const QString &payee, std::optional<double> amount, std::optional<QDateTime> due,
              std::optional<QString> ref = {})
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.currency = QStringLiteral("EUR");
    b.due = due;
    b.ref = ref;
    b.status = Bill::Status::Due;
    return b;
}

struct Fixture {
    test::TempFolder dir;
    QStringList withdrawn;
    std::unique_ptr<Bills> bills;

    Fixture()
    {
        bills = std::make_unique<Bills>(dir.path(), [] { return kNow; });
        bills->setNoticeWithdrawal([this](const QStringList &keys) { withdrawn += keys; });
    }
    void list(const std::vector<Bill> &bs)
    {
        bills->list().store().modify([&](FoundKept<Bill> &k) { k.list = bs; });
        bills->list().store().save();
    }
    Bill stored(const QUuid &id) const
    {
        for (const Bill &b : bills->listed())
            if (b.id == id)
                return b;
        return {};
    }
};

MailItem billMail(const QString &sender, const QString &messageID, MailSense::Reading reading)
{
    MailItem item;
    item.header.sender = sender;
    item.header.messageID = messageID;
    item.header.received = localAt(2025, 3, 4, 9, 0);
    item.sense = std::move(reading);
    return item;
}

MailSense::Reading billReading(double amount, const QString &due, std::optional<QString> invoice = {})
{
    MailSense::Reading r;
    r.kind = QStringLiteral("bill");
    r.summary = QStringLiteral("Electricity, March");
    r.payee = QStringLiteral("Acme Energia S.p.A.");
    r.amount = amount;
    r.currency = QStringLiteral("EUR");
    r.due = due;
    r.invoice = invoice;
    r.read = localAt(2025, 3, 4);
    return r;
}

TEST(BillsAddFindings, SameBillFindingsMergeAndRaiseTheScore)
{
    Fixture f;
    Bill first = makeBill(QStringLiteral("Acme Energia"), 50.0, localAt(2026, 3, 20));
    Bill second = makeBill(QStringLiteral("ACME ENERGIA S.p.A."), 50.0, localAt(2026, 3, 21), QStringLiteral("INV-7"));
    second.evidence = QStringLiteral("second");
    // 0.6 and 0.7 combine to 0.75: listed, carrying the referenced record's values.
    const auto result = f.bills->addFindings({{first, 0.6, QStringLiteral("first")}, {second, 0.7, QStringLiteral("second")}});
    ASSERT_EQ(result.added.size(), 1u);
    EXPECT_EQ(result.added[0].id, second.id);
    EXPECT_EQ(result.added[0].ref, QStringLiteral("INV-7"));
    EXPECT_EQ(result.added[0].due, second.due);
    EXPECT_EQ(f.bills->listed().size(), 1u);

    // The same bill read again without its reference is matched to the listed one by sameBill,
    // though its key differs: no second bill.
    Bill again = makeBill(QStringLiteral("Acme Energia"), 50.2, localAt(2026, 3, 19));
    const auto later = f.bills->addFindings({{again, 0.8, {}}});
    EXPECT_TRUE(later.added.empty());
    ASSERT_EQ(f.bills->listed().size(), 1u);
    EXPECT_EQ(f.bills->listed()[0].id, second.id);
}

TEST(BillsAddFindings, ScoresDecideListMaybeOrNothing)
{
    struct Case {
        double score;
        size_t listed, maybes;
    };
    for (const Case &c : {Case{0.49, 0, 0}, Case{0.5, 0, 1}, Case{0.75, 1, 0}, Case{1.0, 1, 0}}) {
        Fixture f;
        f.bills->addFindings({{makeBill(QStringLiteral("Acme"), 10, localAt(2026, 4, 1)), c.score, {}}});
        EXPECT_EQ(f.bills->listed().size(), c.listed) << c.score;
        EXPECT_EQ(f.bills->maybes().size(), c.maybes) << c.score;
    }
    Fixture f;
    std::vector<Finding<Bill>> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back({makeBill(QStringLiteral("Company %1").arg(QChar(u'a' + i)).repeated(1) + QStringLiteral("x"), 10 + i, localAt(2026, 4, 1)),
                         0.5 + i * 0.03, {}});
    const auto result = f.bills->addFindings(seven);
    ASSERT_EQ(result.maybes.size(), 5u);
    EXPECT_EQ(result.maybes.front().payee, QStringLiteral("Company gx"));
    for (const Bill &b : f.bills->maybes())
        EXPECT_NE(b.payee, QStringLiteral("Company ax"));
}

TEST(BillsDueSoon, KeepsOpenListedBillsInTheWindow)
{
    Fixture f;
    const QDateTime startOfToday = kNow.date().startOfDay();
    Bill midnight = makeBill(QStringLiteral("a"), 1, startOfToday);
    Bill yesterday = makeBill(QStringLiteral("b"), 1, startOfToday.addSecs(-60));
    Bill edge = makeBill(QStringLiteral("c"), 1, kNow.addDays(7));
    Bill past = makeBill(QStringLiteral("d"), 1, kNow.addDays(7).addSecs(60));
    Bill paid = makeBill(QStringLiteral("e"), 1, kNow.addDays(1));
    paid.status = Bill::Status::Paid;
    Bill soon = makeBill(QStringLiteral("f"), 1, kNow.addDays(2));
    f.list({edge, midnight, yesterday, past, paid, soon});
    f.bills->list().store().modify([&](FoundKept<Bill> &k) { k.maybes = {makeBill(QStringLiteral("g"), 1, kNow.addDays(1))}; });
    QStringList payees;
    for (const Bill &b : f.bills->dueSoon(7, kNow))
        payees << b.payee;
    EXPECT_EQ(payees, (QStringList{"a", "f", "c"}));
}

TEST(BillsFromMail, ListsTheBillAndKeepsItsFirstPdfPrivately)
{
    Fixture f;
    MailItem item = billMail(QStringLiteral("Acme Billing <billing@acme-energia.it>"), QStringLiteral("<M1@acme>"),
                             billReading(89.9, QStringLiteral("2025-03-20"), QStringLiteral("INV-1")));
    item.files = {{QStringLiteral("note.txt"), "text"},
                  {QStringLiteral("a/b:c.PDF"), "%PDF-1.4 first"},
                  {QStringLiteral("second.pdf"), "%PDF-1.4 second"}};
    std::vector<Bill> added;
    EXPECT_EQ(f.bills->fromMail(item, kNow, &added), 1);
    ASSERT_EQ(added.size(), 1u);
    const Bill &b = added[0];
    EXPECT_EQ(b.sender, QStringLiteral("acme-energia.it"));
    ASSERT_TRUE(b.file);
    const QString expectedName = QStringLiteral("2025-03-04-bill-%1-a-b-c.PDF").arg(fnv1a(QStringLiteral("m1@acme")) % 1000000);
    EXPECT_EQ(QFileInfo(*b.file).fileName(), expectedName);
    EXPECT_EQ(QFileInfo(*b.file).absolutePath(), f.dir.path() + QStringLiteral("/mail-files"));
    QFile copy(*b.file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 first"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*b.file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Reading the same mail again: the same bill and the same copy, nothing doubled.
    EXPECT_EQ(f.bills->fromMail(item, kNow), 0);
    EXPECT_EQ(f.bills->listed().size(), 1u);
    EXPECT_EQ(QDir(f.dir.path() + QStringLiteral("/mail-files")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(fnv1a(QStringLiteral("a"), 0xcbf29ce484222325ULL), 0xaf63dc4c8601ec8cULL);
}

TEST(BillsFromMail, CopyNamesAreCleanedAndBounded)
{
    const QDateTime when = localAt(2025, 3, 4);
    const QString n = QString::number(fnv1a(QStringLiteral("k")) % 1000000);
    EXPECT_EQ(mailCopyName(when, QStringLiteral("k"), QStringLiteral("Fattura marzo.pdf")),
              QStringLiteral("2025-03-04-bill-") + n + QStringLiteral("-Fattura marzo.pdf"));
    EXPECT_EQ(mailCopyName(when, QStringLiteral("k"), QStringLiteral("../..\u0000x\n.pdf")),
              QStringLiteral("2025-03-04-bill-") + n + QStringLiteral("--..-x-.pdf"));
    const QString longName = mailCopyName(when, QStringLiteral("k"), QString(300, QChar(u'é')) + QStringLiteral(".pdf"));
    EXPECT_LE(longName.toUtf8().size(), 255);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".pdf")));
}

TEST(BillsFromMail, ForwardedAndUnreadMail)
{
    Fixture f;
    MailItem none = billMail(QStringLiteral("x@acme.it"), QStringLiteral("<n@x>"), billReading(1, QStringLiteral("2025-03-20")));
    none.sense.reset();
    EXPECT_EQ(f.bills->fromMail(none, kNow), 0);
    EXPECT_FALSE(QFile::exists(f.dir.file(QStringLiteral("bills.json"))));

    MailItem fwd = billMail(QStringLiteral("Me <me@gmail.com>"), QStringLiteral("<f@x>"), billReading(70, QStringLiteral("2025-03-20")));
    fwd.sense->payee.reset();
    fwd.forwardedFrom = QStringLiteral("Fastweb Fatturazione <fatture@fastweb.it>");
    std::vector<Bill> added;
    f.bills->fromMail(fwd, kNow, &added);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].payee, QStringLiteral("Fastweb"));
    EXPECT_TRUE(added[0].evidence->startsWith(QStringLiteral("Fastweb, ")));
    EXPECT_FALSE(added[0].sender) << "a forwarded sender never vouches for payment mails";
}

MailSense::Reading paymentReading(double amount, std::optional<QString> verified, std::optional<QString> invoice = {})
{
    MailSense::Reading r;
    r.kind = QStringLiteral("payment");
    r.payee = QStringLiteral("Acme Energia");
    r.amount = amount;
    r.invoice = invoice;
    r.verifiedFrom = verified;
    r.read = localAt(2025, 3, 25);
    return r;
}

TEST(BillsSettleByMail, OnlyTheBillsOwnSignedDomainMarksItPaid)
{
    struct Case {
        std::optional<QString> verified;
        const char *sender;
        bool paid;
        const char *hint;
    };
    const Case cases[] = {
        {QStringLiteral("acme-energia.it"), "Acme <pay@mail.acme-energia.it>", true, nullptr},
        {std::nullopt, "Acme <pay@acme-energia.it>", false, "An email from acme-energia.it says this is paid."},
        {QStringLiteral("other.it"), "Acme <pay@other.it>", false, "An email from other.it says this is paid."},
        // A signature for the bill's domain on a mail from somewhere else vouches for nothing.
        {QStringLiteral("acme-energia.it"), "Acme <pay@phish.example>", false, "An email from phish.example says this is paid."},
    };
    for (const Case &c : cases) {
        Fixture f;
        Bill b = makeBill(QStringLiteral("Acme Energia S.p.A."), 89.9, localAt(2025, 3, 20));
        b.sender = QStringLiteral("acme-energia.it");
        b.issued = localAt(2025, 3, 4);
        f.list({b});
        MailItem mail = billMail(QString::fromLatin1(c.sender), QStringLiteral("<p@x>"), paymentReading(89.9, c.verified));
        mail.header.received = localAt(2025, 3, 25, 10, 0);
        EXPECT_EQ(f.bills->fromMail(mail, kNow), 0);
        const Bill after = f.stored(b.id);
        EXPECT_EQ(after.isPaid(), c.paid) << c.sender;
        if (c.paid) {
            EXPECT_EQ(after.paidOn, mail.header.received);
            EXPECT_EQ(f.withdrawn, billNoticeKeys(b.key()));
        } else {
            EXPECT_EQ(after.paidHint, QString::fromLatin1(c.hint));
            EXPECT_TRUE(f.withdrawn.isEmpty());
        }
        EXPECT_TRUE(f.bills->paidNotes().value().empty()) << "a fitting payment leaves no note";
    }

    // A shared mail provider's signature vouches for nobody.
    Fixture f;
    Bill b = makeBill(QStringLiteral("Landlord"), 800, localAt(2025, 3, 20));
    b.sender = QStringLiteral("gmail.com");
    f.list({b});
    EXPECT_FALSE(f.bills->settleOrHint(b, kNow, QStringLiteral("gmail.com"), QStringLiteral("gmail.com")));
    EXPECT_FALSE(f.stored(b.id).isPaid());

    // A bill without a sender is only ever hinted.
    Bill anonymous = makeBill(QStringLiteral("Acme"), 5, localAt(2025, 3, 20));
    f.list({anonymous});
    EXPECT_FALSE(f.bills->settleOrHint(anonymous, kNow, {}, QStringLiteral("acme.it")));
    EXPECT_EQ(f.stored(anonymous.id).paidHint, QStringLiteral("An email says this is paid."));
}

TEST(BillsNoticeKeys, WithdrawalNamesExactKeys)
{
    const QStringList keys = billNoticeKeys(QStringLiteral("acme|ref:inv-1"));
    EXPECT_EQ(keys, (QStringList{"bill.new|acme|ref:inv-1", "bill.1|acme|ref:inv-1", "bill.3|acme|ref:inv-1",
                                 "bill.late|acme|ref:inv-1", "bill.high|acme|ref:inv-1"}));

    // Paying invoice INV-1 withdraws its own notices and none of INV-12's, listed beside it.
    Fixture f;
    const Bill one = makeBill(QStringLiteral("Acme"), 30, localAt(2026, 4, 1), QStringLiteral("INV-1"));
    const Bill twelve = makeBill(QStringLiteral("Acme"), 30, localAt(2026, 4, 1), QStringLiteral("INV-12"));
    f.list({one, twelve});
    ASSERT_TRUE(f.bills->markPaid(one, kNow));
    EXPECT_EQ(f.withdrawn, billNoticeKeys(one.key()));
    for (const QString &k : std::as_const(f.withdrawn))
        EXPECT_FALSE(k.endsWith(QStringLiteral("inv-12"))) << k.toStdString();
    EXPECT_FALSE(f.stored(twelve.id).isPaid());
}

TEST(BillsPaidNotes, FitByReferenceOrAmount)
{
    struct Case {
        std::optional<double> noteAmount;
        std::optional<QString> noteRef;
        std::optional<double> billAmount;
        std::optional<QString> billRef;
        bool fits;
    };
    const Case cases[] = {
        {999, QStringLiteral("A-1"), 10, QStringLiteral("a-1"), true},
        {10, QStringLiteral("A-2"), 10, QStringLiteral("A-1"), false},
        {10, QStringLiteral("A-2"), 10, std::nullopt, true},
        {100.00, std::nullopt, 100.90, std::nullopt, true},
        {100.00, std::nullopt, 101.10, std::nullopt, false},
        {0.30, std::nullopt, 0.305, std::nullopt, true},
        {0.30, std::nullopt, 0.32, std::nullopt, false},
        {std::nullopt, std::nullopt, 10, std::nullopt, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        Bill b = makeBill(QStringLiteral("Acme"), c.billAmount, localAt(2025, 3, 20), c.billRef);
        f.list({b});
        const PaidNote note{QStringLiteral("ACME"), c.noteAmount, c.noteRef, localAt(2025, 3, 21), {}, {}};
        EXPECT_EQ(f.bills->applyPaidNote(note), c.fits) << c.noteAmount.value_or(-1) << " " << c.billAmount.value_or(-1);
    }

    Fixture f;
    Bill later = makeBill(QStringLiteral("Acme"), 10, localAt(2025, 3, 20));
    Bill earlier = makeBill(QStringLiteral("Acme"), 10, localAt(2025, 3, 10));
    Bill undated = makeBill(QStringLiteral("Acme"), 10, std::nullopt);
    Bill issuedAfter = makeBill(QStringLiteral("Acme"), 10, localAt(2025, 3, 1));
    issuedAfter.issued = localAt(2025, 3, 23, 12, 1);
    f.list({undated, later, issuedAfter, earlier});
    EXPECT_TRUE(f.bills->applyPaidNote({QStringLiteral("Acme"), 10.0, {}, localAt(2025, 3, 21), {}, {}}));
    EXPECT_TRUE(f.stored(earlier.id).paidHint);
    EXPECT_FALSE(f.stored(later.id).paidHint);
    EXPECT_FALSE(f.stored(undated.id).paidHint);
    EXPECT_FALSE(f.stored(issuedAfter.id).paidHint);
}

TEST(BillsPaidNotes, WaitForTheirBillAndExpire)
{
    Fixture f;
    MailItem payment = billMail(QStringLiteral("Acme <pay@acme-energia.it>"), QStringLiteral("<p@x>"),
                                paymentReading(89.9, QStringLiteral("acme-energia.it")));
    payment.header.received = localAt(2026, 3, 5, 10, 0);
    f.bills->fromMail(payment, kNow);
    ASSERT_EQ(f.bills->paidNotes().value().size(), 1u);
    const PaidNote stale{QStringLiteral("Other"), 5.0, {}, kNow.addDays(-121), {}, {}};
    f.bills->paidNotes().update([&](std::vector<PaidNote> &n) { n.push_back(stale); });

    // The bill arrives after its payment: the note settles it and leaves; the stale note goes.
    MailItem bill = billMail(QStringLiteral("Acme <bills@acme-energia.it>"), QStringLiteral("<b@x>"),
                             billReading(89.9, QStringLiteral("2026-03-06")));
    bill.header.received = localAt(2026, 3, 1, 9, 0);
    std::vector<Bill> added;
    f.bills->fromMail(bill, kNow, &added);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(f.stored(added[0].id).isPaid());
    EXPECT_TRUE(f.bills->paidNotes().value().empty());

    // At most 200 notes are kept, the newest.
    Fixture g;
    for (int i = 0; i < 205; ++i) {
        MailSense::Reading r = paymentReading(1000 + i, {});
        r.payee = QStringLiteral("Nobody %1").arg(i);
        g.bills->fromMail(billMail(QStringLiteral("x@y.it"), QStringLiteral("<%1@x>").arg(i), r), kNow);
    }
    const std::vector<PaidNote> notes = g.bills->paidNotes().value();
    ASSERT_EQ(notes.size(), 200u);
    EXPECT_EQ(notes.front().payee, QStringLiteral("Nobody 5"));
}

TEST(BillsApply, PaymentMailsSettleAndStaleHintsGo)
{
    Fixture f;
    Bill b = makeBill(QStringLiteral("Acme Energia"), 89.90, localAt(2026, 2, 20));
    b.sender = QStringLiteral("acme.it");
    b.issued = localAt(2026, 2, 1);
    Bill other = makeBill(QStringLiteral("Acme Energia"), 89.99, localAt(2026, 4, 20));
    other.issued = localAt(2026, 3, 28);
    other.sender = QStringLiteral("acme.it");
    Bill hinted = makeBill(QStringLiteral("Gas Co"), 30, localAt(2026, 3, 15));
    hinted.issued = localAt(2026, 3, 5);
    hinted.paidHint = QStringLiteral("An email says this is paid.");
    Bill oldHint = makeBill(QStringLiteral("Water Co"), 30, localAt(2026, 3, 15));
    oldHint.issued = localAt(2026, 2, 1);
    oldHint.paidHint = QStringLiteral("An email says this is paid.");
    f.list({b, other, hinted, oldHint});

    MailSense::Reading pay;
    pay.kind = QStringLiteral("payment");
    pay.payee = QStringLiteral("ACME ENERGIA SPA");
    pay.amount = 89.90;
    pay.verifiedFrom = QStringLiteral("acme.it");
    pay.at = localAt(2026, 3, 1);
    pay.read = localAt(2026, 3, 1);
    MailSense::Reading near = pay;
    near.amount = 89.99;
    near.at = localAt(2026, 3, 2);
    // Linked to the April bill, but paid before it was issued: dropped, nothing else tried.
    MailSense::Reading early = pay;
    early.paysBill = other.id.toString(QUuid::WithoutBraces).toUpper();
    early.at = localAt(2026, 3, 24);
    EXPECT_EQ(f.bills->apply({near, pay, early}), 1);
    EXPECT_TRUE(f.stored(b.id).isPaid());
    EXPECT_FALSE(f.stored(other.id).isPaid());
    EXPECT_FALSE(f.stored(other.id).paidHint);
    EXPECT_FALSE(f.stored(hinted.id).paidHint) << "issued inside the readings' span, not confirmed again";
    EXPECT_TRUE(f.stored(oldHint.id).paidHint);
}

BillExpense spend(double amount, const QDateTime &date, const QString &merchant, const QString &currency = QStringLiteral("EUR"),
                  std::optional<QString> ref = {})
{
    return {QUuid::createUuid(), amount, currency, date, merchant, ref};
}

TEST(BillsSettleFromSpending, PairsBillsWithTheirPayments)
{
    Bill base = makeBill(QStringLiteral("Acme Energia S.p.A."), 50.00, localAt(2026, 2, 20));
    base.issued = localAt(2026, 2, 5);
    struct Case {
        const char *what;
        BillExpense expense;
        bool pays;
    };
    const Case cases[] = {
        {"two days before issue", spend(-49.99, localAt(2026, 2, 3), QStringLiteral("SEPA DD ACME ENERGIA")), true},
        {"four days before issue", spend(-49.99, localAt(2026, 2, 1), QStringLiteral("SEPA DD ACME ENERGIA")), false},
        {"nine days after due", spend(-50, localAt(2026, 3, 1), QStringLiteral("SEPA DD ACME ENERGIA")), true},
        {"eleven days after due", spend(-50, localAt(2026, 3, 3), QStringLiteral("SEPA DD ACME ENERGIA")), false},
        {"refund", spend(50, localAt(2026, 2, 20), QStringLiteral("ACME ENERGIA")), false},
        {"from a mail", spend(-50, localAt(2026, 2, 20), QStringLiteral("ACME ENERGIA"), QStringLiteral("EUR"), QStringLiteral("mail:x")), false},
        {"other currency", spend(-50, localAt(2026, 2, 20), QStringLiteral("ACME ENERGIA"), QStringLiteral("USD")), false},
        {"symbol", spend(-50, localAt(2026, 2, 20), QStringLiteral("ACME ENERGIA"), QStringLiteral("€")), true},
        {"1% off", spend(-50.51, localAt(2026, 2, 20), QStringLiteral("ACME ENERGIA")), false},
        {"other merchant", spend(-50, localAt(2026, 2, 20), QStringLiteral("GROCERY STORE")), false},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.list({base});
        EXPECT_EQ(f.bills->settleFromSpending({c.expense}, QStringLiteral("EUR")), c.pays ? 1 : 0) << c.what;
        const Bill after = f.stored(base.id);
        EXPECT_EQ(after.isPaid(), c.pays) << c.what;
        if (c.pays) {
            EXPECT_EQ(after.paidWith, c.expense.id);
            EXPECT_EQ(after.paidOn, c.expense.date);
            EXPECT_EQ(f.withdrawn, billNoticeKeys(base.key()));
        }
    }

    Bill withRef = makeBill(QStringLiteral("Power Company"), 20, localAt(2026, 2, 20), QStringLiteral("FT-123456"));
    EXPECT_TRUE(Bills::matchesMerchant(spend(-20, localAt(2026, 2, 20), QStringLiteral("BONIFICO 123456 XX")), withRef));
    withRef.ref = QStringLiteral("FT-1234");
    EXPECT_FALSE(Bills::matchesMerchant(spend(-20, localAt(2026, 2, 20), QStringLiteral("BONIFICO 1234 XX")), withRef));
}

TEST(BillsSettleFromSpending, OneExpenseProvesOneBill)
{
    Fixture f;
    Bill jan = makeBill(QStringLiteral("Acme Energia"), 40, localAt(2026, 1, 20));
    Bill feb = makeBill(QStringLiteral("Acme Energia"), 40, localAt(2026, 2, 20));
    f.list({feb, jan});
    const BillExpense pJan = spend(-40, localAt(2026, 1, 21), QStringLiteral("ACME ENERGIA"));
    const BillExpense pFeb = spend(-40, localAt(2026, 2, 19), QStringLiteral("ACME ENERGIA"));
    EXPECT_EQ(f.bills->settleFromSpending({pFeb, pJan}, QStringLiteral("EUR")), 2);
    EXPECT_EQ(f.stored(jan.id).paidWith, pJan.id);
    EXPECT_EQ(f.stored(feb.id).paidWith, pFeb.id);

    // An expense already proving a bill is not used again.
    Fixture g;
    Bill paid = jan;
    paid.status = Bill::Status::Paid;
    paid.paidWith = pJan.id;
    Bill open = makeBill(QStringLiteral("Acme Energia"), 40, localAt(2026, 1, 22));
    g.list({paid, open});
    EXPECT_EQ(g.bills->settleFromSpending({pJan}, QStringLiteral("EUR")), 0);
}

TEST(BillsUpsert, TellingAboutABillAgainKeepsWhatIsKnown)
{
    Fixture f;
    Bill first = makeBill(QStringLiteral("Acme"), 30, localAt(2026, 4, 1));
    first.file = QStringLiteral("/copy.pdf");
    first.evidence = QStringLiteral("from mail");
    first.status = Bill::Status::Paid;
    first.paidOn = localAt(2026, 3, 30);
    f.list({first});
    Bill again = makeBill(QStringLiteral("ACME"), 31, localAt(2026, 4, 1, 9, 0));
    again.source = QStringLiteral("you");
    const Bill stored = f.bills->upsert(again).value();
    ASSERT_EQ(f.bills->listed().size(), 1u);
    EXPECT_EQ(stored.id, first.id);
    EXPECT_EQ(stored.amount, 31);
    EXPECT_EQ(stored.file, first.file);
    EXPECT_EQ(stored.evidence, first.evidence);
    EXPECT_TRUE(stored.isPaid());
    f.bills->upsert(makeBill(QStringLiteral("Acme"), 30, localAt(2026, 5, 1)));
    EXPECT_EQ(f.bills->listed().size(), 2u);
}

TEST(BillsStore, FileIsPrivateJsonAndABadFileIsSetAside)
{
    test::TempFolder dir;
    {
        Bills bills(dir.path());
        Bill minimal;
        minimal.id = QUuid::createUuid();
        minimal.payee = QStringLiteral("Acme");
        bills.upsert(minimal);
    }
    const QString path = dir.file(QStringLiteral("bills.json"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess check;
        check.start(python, {QStringLiteral("-c"),
                             QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                            "assert sorted(d)==['dismissed','list','maybes'], d; "
                                            "assert sorted(d['list'][0])==['id','payee'], d; print('ok')"),
                             path});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.readAllStandardOutput().trimmed(), QByteArray("ok")) << check.readAllStandardError().toStdString();
    }
    // One bill that doesn't read: the others stay listed, and the file as it was is kept aside.
    const QByteArray damaged = R"({"list":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","payee":"Acme","status":"open"},)"
                               R"({"id":"7F9619FF-8B86-D011-B42D-00CF4FC964FF","payee":"Gas Co","status":"due"}],)"
                               R"("maybes":[{"payee":"no id"}],"dismissed":["x|—"]})";
    {
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(damaged);
    }
    {
        Bills reopened(dir.path());
        ASSERT_EQ(reopened.listed().size(), 1u);
        EXPECT_EQ(reopened.listed()[0].payee, QStringLiteral("Gas Co"));
        EXPECT_TRUE(reopened.maybes().empty());
        EXPECT_EQ(reopened.list().store().value().dismissed, QStringList{QStringLiteral("x|—")});
    }
    QStringList aside = QDir(dir.path()).entryList({QStringLiteral("bills.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << "the file as it was is kept aside";
    QFile kept(dir.file(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    QFile::remove(dir.file(aside[0]));

    // Not JSON at all: the store sets it aside and starts empty, never writing over it.
    {
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("{not json");
    }
    Bills reopened(dir.path());
    EXPECT_TRUE(reopened.listed().empty());
    aside = QDir(dir.path()).entryList({QStringLiteral("bills.unreadable-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << "the unreadable file is kept aside, never written over";
}

} // namespace

namespace {

TEST(BillSubscriptions, PhonePlansAndUtilitiesMoveIntoBillsOnce)
{
    test::TempFolder dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    Bills bills(dir.path());
    const QDateTime fifth = localAt(2026, 4, 5);
    const std::vector<BillSubscription> subscriptions = {
        {QStringLiteral("Acme Mobile"), 9.99, QStringLiteral("eur"), fifth, BillSubscription::Period::Monthly,
         QStringLiteral("SIM plan"), std::nullopt},
        {QStringLiteral("Netflix"), 12.99, QStringLiteral("EUR"), fifth, BillSubscription::Period::Monthly, {}, QStringLiteral("netflix")},
        {QStringLiteral("Vodafone"), 20, QStringLiteral("EUR"), fifth, BillSubscription::Period::Once, {}, std::nullopt},
        {QStringLiteral("Mein Tarif"), 15, QStringLiteral("EUR"), fifth, BillSubscription::Period::Monthly, {}, QStringLiteral("vodafone")},
    };
    const auto guessesBills = [](const QString &name) { return name.contains(QStringLiteral("Mobile")); };
    const std::vector<BillSubscription> movable = movableSubscriptions(subscriptions, settings, guessesBills);
    ASSERT_EQ(movable.size(), 2u);
    EXPECT_EQ(movable[0].name, QStringLiteral("Acme Mobile"));
    EXPECT_EQ(movable[1].name, QStringLiteral("Mein Tarif"));

    QStringList removed;
    moveSubscriptionsIntoBills(bills, {movable[0]}, QStringLiteral("GBP"),
                               [&](const QString &name) { removed << name; return true; }, settings);
    ASSERT_EQ(bills.listed().size(), 1u);
    const Bill b = bills.listed()[0];
    EXPECT_EQ(b.payee, QStringLiteral("Acme Mobile"));
    EXPECT_EQ(b.currency, QStringLiteral("EUR"));
    EXPECT_EQ(b.due, fifth);
    EXPECT_EQ(b.source, QStringLiteral("subscription"));
    EXPECT_EQ(b.evidence, QStringLiteral("SIM plan"));
    EXPECT_FALSE(b.isPaid());
    EXPECT_EQ(removed, QStringList{QStringLiteral("Acme Mobile")});
    EXPECT_TRUE(settings.boolValue(QLatin1String(kBillsMoveAsked)));
    EXPECT_TRUE(movableSubscriptions(subscriptions, settings, guessesBills).empty()) << "asked once";
}

} // namespace

namespace {

// Mail passes, the tools and the views change bills at the same time: every change is made on
// the stored bill found by its id under the lock, so none is lost to another's older copy.
TEST(BillsConcurrency, ChangesFromSeveralThreadsAreAllKept)
{
    test::TempFolder dir;
    Bills bills(dir.path(), [] { return kNow; });
    std::vector<Bill> listed;
    for (int i = 0; i < 60; ++i)
        listed.push_back(makeBill(QStringLiteral("Payee %1").arg(i), 10 + i, kNow.addDays(i % 20)));
    bills.list().store().update([&](FoundKept<Bill> &k) { k.list = listed; });

    std::thread hinting([&] {
        for (int i = 0; i < 30; ++i)
            bills.settleOrHint(listed[std::size_t(i)], kNow, QStringLiteral("x.it"), std::nullopt);
    });
    std::thread paying([&] {
        for (int i = 30; i < 60; ++i)
            bills.markPaid(listed[std::size_t(i)], kNow);
    });
    std::thread adding([&] {
        for (int i = 0; i < 20; ++i)
            bills.addFindings({{makeBill(QStringLiteral("Shop%1 Lights").arg(i), 5, kNow.addDays(40)), 0.9, {}}});
    });
    hinting.join();
    paying.join();
    adding.join();

    const std::vector<Bill> after = bills.listed();
    ASSERT_EQ(after.size(), 80u);
    for (int i = 0; i < 60; ++i) {
        const Bill &b = after[std::size_t(i)];
        EXPECT_EQ(b.paidHint.has_value(), i < 30) << i;
        EXPECT_EQ(b.isPaid(), i >= 30) << i;
    }
    Bills reread(dir.path());
    EXPECT_EQ(reread.listed(), after) << "the last save holds every change";
}

} // namespace

namespace {

// A one-page PDF with one line of text, its cross-reference table worked out.
QByteArray onePagePdf(const QByteArray &line)
{
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + line + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The saved copy is the bill's document as it came: poppler reads it back.
TEST(BillsFromMail, SavedCopyIsTheDocumentPopplerReads)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_FAIL() << "pdftotext is not installed";
    Fixture f;
    MailItem item = billMail(QStringLiteral("Acme <bills@acme-energia.it>"), QStringLiteral("<pdf@acme>"),
                             billReading(89.9, QStringLiteral("2025-03-20"), QStringLiteral("F-2025-0042")));
    item.files = {{QStringLiteral("Fattura marzo.pdf"), onePagePdf("Fattura F-2025-0042 totale 89,90 EUR")}};
    std::vector<Bill> added;
    f.bills->fromMail(item, kNow, &added);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_TRUE(added[0].file);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    run.setProcessEnvironment(env);
    run.start(pdftotext, {QStringLiteral("-layout"), *added[0].file, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(run.readAllStandardOutput().contains("Fattura F-2025-0042 totale 89,90 EUR"));
}

} // namespace

namespace {

// The bill with `id` as jq reads it from the file, keys sorted; empty when jq can't read it.
QString jqBill(const QString &folder, const QUuid &id)
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-cS"), QStringLiteral(".list[] | select(.id == $id)"),
                                   QStringLiteral("--arg"), QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper(),
                                   QDir(folder).filePath(QStringLiteral("bills.json"))});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A bill marked paid by its id (the palette's way) and taken back: the bill, in the list and in
// the file, is exactly what it was, down to fields "paid" never touches and a status it never had.
TEST(BillsMarkPaidById, TheUndoPutsBackExactlyWhatWasThere)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("jq")).isEmpty()) << "jq reads the file";
    Fixture f;
    Bill open = makeBill(QStringLiteral("Acme"), 42.5, localAt(2026, 3, 12), QStringLiteral("INV-9"));
    open.status.reset(); // read from mail: no status yet
    open.paidHint = QStringLiteral("An email says this is paid.");
    open.paidOn = localAt(2026, 2, 1); // an old date from an earlier reading
    const Bill other = makeBill(QStringLiteral("Gas Co"), 30, localAt(2026, 3, 14));
    f.list({open, other});
    const QString fileBefore = jqBill(f.dir.path(), open.id);
    ASSERT_FALSE(fileBefore.isEmpty());

    const auto marked = f.bills->markPaid(open.id, kNow);
    ASSERT_TRUE(marked) << marked.error().toStdString();
    EXPECT_EQ(marked->before, open);
    EXPECT_TRUE(f.stored(open.id).isPaid());
    EXPECT_EQ(f.stored(open.id).paidOn, kNow);
    EXPECT_EQ(marked->after, f.stored(open.id));
    EXPECT_EQ(f.withdrawn, billNoticeKeys(open.key()));
    EXPECT_TRUE(jqBill(f.dir.path(), open.id).contains(QStringLiteral(R"("status":"paid")"))) << "saved";

    ASSERT_TRUE(f.bills->undoPaid(*marked));
    EXPECT_EQ(f.stored(open.id), open);
    EXPECT_EQ(jqBill(f.dir.path(), open.id), fileBefore);
    EXPECT_EQ(Bills(f.dir.path()).listed(), (std::vector<Bill>{open, other})) << "the file read afresh";
    // Taken back once: a second undo finds a bill that isn't the one it left.
    EXPECT_FALSE(f.bills->undoPaid(*marked));
    EXPECT_EQ(f.stored(open.id), open);
}

// A bill that isn't there or is paid already isn't marked; one that changed after it was marked
// (a mail, the ledger or the user touched it) isn't put back: the change since would be lost.
TEST(BillsMarkPaidById, RefusesWhatItCannotDoWithASentenceAndChangesNothing)
{
    Fixture f;
    Bill paid = makeBill(QStringLiteral("Water Co"), 20, localAt(2026, 3, 11));
    paid.status = Bill::Status::Paid;
    paid.paidOn = localAt(2026, 3, 1);
    f.list({paid});
    const auto gone = f.bills->markPaid(QUuid::createUuid(), kNow);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), QStringLiteral("That bill isn't in your bills any more."));
    const auto again = f.bills->markPaid(paid.id, kNow);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), QStringLiteral("Water Co is already marked paid."));
    EXPECT_EQ(f.stored(paid.id), paid) << "its paid date stays";
    EXPECT_TRUE(f.withdrawn.isEmpty());

    struct Case {
        const char *name;
        std::function<void(Bills &, const Bill &)> since;
        QString error;
        bool listedAfter;
    };
    const QString changed = QStringLiteral("Acme has changed since it was marked paid, so it's left as it is.");
    const Case cases[] = {
        {"a mail left a hint", [](Bills &b, const Bill &bill) { b.settleOrHint(bill, kNow, QStringLiteral("x.it"), {}); },
         changed, true},
        {"the user told a new amount",
         [](Bills &b, const Bill &bill) {
             Bill told = bill;
             told.amount = 50;
             b.upsert(told);
         },
         changed, true},
        {"the ledger's payment was tied to it",
         [](Bills &b, const Bill &) {
             b.list().store().update([](FoundKept<Bill> &k) { k.list[0].paidWith = QUuid::createUuid(); });
         },
         changed, true},
        {"it left the list", [](Bills &b, const Bill &) { b.list().store().update([](FoundKept<Bill> &k) { k.list.clear(); }); },
         QStringLiteral("That bill isn't in your bills any more."), false},
    };
    for (const Case &c : cases) {
        Fixture g;
        const Bill open = makeBill(QStringLiteral("Acme"), 42.5, localAt(2026, 3, 12));
        g.list({open});
        const auto marked = g.bills->markPaid(open.id, kNow);
        ASSERT_TRUE(marked) << c.name;
        c.since(*g.bills, g.stored(open.id));
        const std::vector<Bill> before = g.bills->listed();
        const auto undone = g.bills->undoPaid(*marked);
        ASSERT_FALSE(undone) << c.name;
        EXPECT_EQ(undone.error(), c.error) << c.name;
        EXPECT_EQ(g.bills->listed(), before) << c.name;
        EXPECT_EQ(Bills(g.dir.path()).listed(), before) << c.name << ": the file as well";
        EXPECT_EQ(!before.empty(), c.listedAfter) << c.name;
    }
}

// Where the bills file should be, a folder: nothing can be saved over it.
void blockBillSaves(const Fixture &f)
{
    const QString path = QDir(f.dir.path()).filePath(QStringLiteral("bills.json"));
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/held")));
}

// A change that can't be saved never looks done: marking leaves the bill open with its notices,
// and an undo leaves it paid, each saying why.
TEST(BillsMarkPaidById, ChangesThatCannotBeSavedAreNotShownAsDone)
{
    Fixture f;
    const Bill open = makeBill(QStringLiteral("Acme"), 42.5, localAt(2026, 3, 12));
    f.list({open});
    blockBillSaves(f);
    const auto marked = f.bills->markPaid(open.id, kNow);
    ASSERT_FALSE(marked);
    EXPECT_TRUE(marked.error().startsWith(QStringLiteral("Couldn't save your bills, so Acme isn't marked paid: ")))
        << marked.error().toStdString();
    EXPECT_EQ(f.stored(open.id), open);
    EXPECT_TRUE(f.withdrawn.isEmpty());

    Fixture g;
    g.list({open});
    const auto paid = g.bills->markPaid(open.id, kNow);
    ASSERT_TRUE(paid);
    blockBillSaves(g);
    const auto undone = g.bills->undoPaid(*paid);
    ASSERT_FALSE(undone);
    EXPECT_TRUE(undone.error().startsWith(QStringLiteral("Couldn't save your bills, so Acme is still marked paid: ")))
        << undone.error().toStdString();
    EXPECT_EQ(g.stored(open.id), paid->after) << "the list says what the file says";
}

} // namespace
