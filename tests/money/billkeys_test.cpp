// Payee, merchant and sender keys, and the identity key of a bill.

#include "money/bill.h"
#include "money/billkeys.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace mivel;

namespace {

struct TextCase {
    const char *input;
    const char *expected;
};

TEST(PayeeKey, KeepsTheFirstTwoTellingWords)
{
    const TextCase cases[] = {
        {"ACME Energia S.p.A.", "acme energia"},
        {"  Café Müller GmbH  ", "cafe muller"},
        {"The Customer Service Team", "the customer service team"},
        {"A", "a"},
        {"Acme Energia Servizi Italia", "acme energia"},
        {"Acme\u00a0Energia", "acme energia"},
        {"Acme\u202fEnergia srl", "acme energia"},
        {"ENEL ENERGIA s.r.l. - Servizio Clienti", "enel energia"},
        {"L\u2019Oréal S.A.", "oreal"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(payeeKey(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
    EXPECT_EQ(payeeKey(QStringLiteral("Acme Energia")), payeeKey(QStringLiteral("Acme\u00a0Energia")));
}

TEST(MerchantKey, DropsDebitWordsNumbersAndShortWords)
{
    const TextCase cases[] = {
        {"SEPA DD ACME ENERGIA 123456 RIF 7", "acme energia"},
        {"POS 4U2 SHOP 0042", "4u2 shop"},
        {"SEPA DD 123456 RIF 7 DIRECT DEBIT", ""},
        {"Addebito diretto Lastschrift ACME", "diretto acme"},
        {"Pagamento carta CAFFÈ NERO", "caffe nero"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(merchantKey(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(SenderName, ReadsACompanyNameFromTheFromLine)
{
    const TextCase cases[] = {
        {"Acme Billing <billing@acme.it>", "Acme"},
        {"\"Servizio Clienti Acme\" <info@acme.it>", "Acme"},
        {"noreply <noreply@mail.acme-energia.co.uk>", "Acme-Energia"},
        {"no-reply@notifications.enel.it", "Enel"},
        {"Do Not Reply <x@fastweb.it>", "Fastweb"},
        {"", ""},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(senderName(QString::fromUtf8(c.input)).toStdString(), c.expected) << c.input;
}

TEST(BillKey, IsPayeeThenReferenceOrDay)
{
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = QStringLiteral("ACME Energia S.p.A.");
    bill.ref = QStringLiteral("INV-42");
    EXPECT_EQ(bill.key(), QStringLiteral("acme energia|ref:inv-42"));

    bill.ref.reset();
    for (const char *zone : {"Pacific/Honolulu", "Europe/Rome", "Asia/Tokyo", "UTC"}) {
        bill.due = QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone(zone));
        EXPECT_EQ(bill.key(), QStringLiteral("acme energia|on:20468")) << zone;
    }
    bill.due.reset();
    bill.issued = QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(bill.key(), QStringLiteral("acme energia|on:20468"));
    bill.issued.reset();
    EXPECT_EQ(bill.key(), QStringLiteral("acme energia|—"));

    // A blank reference is no reference: it must not make every later bill of the payee one bill.
    bill.ref = QStringLiteral("  ");
    EXPECT_EQ(bill.key(), QStringLiteral("acme energia|—"));
    bill.ref = QString();
    bill.due = QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(bill.key(), QStringLiteral("acme energia|on:20468"));
}

TEST(BillKey, BrandsHeadTheKey)
{
    Bill bill;
    bill.payee = QStringLiteral("NETFLIX.COM");
    bill.ref = QStringLiteral("A1");
    EXPECT_EQ(bill.key(), QStringLiteral("netflix|ref:a1"));
    bill.brand = QStringLiteral("nosuchbrand");
    EXPECT_EQ(bill.key(), QStringLiteral("nosuchbrand|ref:a1"));
    ASSERT_TRUE(bill.catalogBrand());
    EXPECT_EQ(bill.catalogBrand()->id, QStringLiteral("netflix"));

    Bill a = bill, b = bill;
    a.brand.reset();
    b.brand.reset();
    b.ref = QStringLiteral("A2");
    EXPECT_NE(a.key(), b.key());
}

} // namespace
