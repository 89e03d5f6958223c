// The bills' hand-off as the mail routing calls it: new mail, old mail, and the re-apply of the
// last readings with the bills switched on and off.

#include "money/billsmail.h"

#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QDateTime kPass(QDate(2026, 3, 10), QTime(15, 0));

MailItem billMail(double amount)
{
    MailItem item;
    item.header.sender = QStringLiteral("Acme <bills@acme-energia.it>");
    item.header.messageID = QStringLiteral("<h1@acme>");
    item.header.received = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    MailSense::Reading r;
    r.kind = QStringLiteral("bill");
    r.summary = QStringLiteral("March");
    r.payee = QStringLiteral("Acme Energia");
    r.amount = amount;
    r.due = QStringLiteral("2026-03-20");
    r.read = kPass;
    item.sense = r;
    return item;
}

TEST(BillsMailHandler, NewMailListsAndTellsOldMailOnlyLists)
{
    test::TempFolder dir;
    Bills bills(dir.path(), [] { return kPass; });
    std::vector<Bill> told;
    BillsMailHandler handler(bills, [&](const std::vector<Bill> &added) { told = added; });

    const HandOffResult first = test::await(handler.takeFromMail(billMail(89.9), false, kPass));
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].payee, QStringLiteral("Acme Energia"));

    told.clear();
    const HandOffResult again = test::await(handler.takeFromMail(billMail(89.9), false, kPass));
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "the same mail again changes nothing";
    EXPECT_TRUE(told.empty());

    MailItem old = billMail(40);
    old.header.messageID = QStringLiteral("<h2@acme>");
    old.sense->due = QStringLiteral("2026-02-20");
    const HandOffResult oldResult = test::await(handler.takeFromMail(old, true, kPass));
    ASSERT_TRUE(oldResult);
    EXPECT_TRUE(*oldResult);
    EXPECT_TRUE(told.empty()) << "old mail is listed without telling";
    EXPECT_EQ(bills.listed().size(), 2u);

    MailItem unread = billMail(10);
    unread.sense.reset();
    EXPECT_FALSE(*test::await(handler.takeFromMail(unread, false, kPass)));
}

TEST(BillsMailHandler, ReapplySettlesOnlyWhileSwitchedOn)
{
    test::TempFolder dir;
    Bills bills(dir.path(), [] { return kPass; });
    BillsMailHandler handler(bills);
    test::await(handler.takeFromMail(billMail(89.9), false, kPass));

    MailSense::Reading payment;
    payment.kind = QStringLiteral("payment");
    payment.payee = QStringLiteral("ACME ENERGIA");
    payment.amount = 89.9;
    payment.from = QStringLiteral("pay@acme-energia.it");
    payment.verifiedFrom = QStringLiteral("acme-energia.it");
    payment.at = QDateTime(QDate(2026, 3, 8), QTime(10, 0));
    payment.read = kPass;
    const QList<StoredReading> readings = {{QStringLiteral("k1"), payment}};

    EXPECT_FALSE(*test::await(handler.applyRecent(readings, kPass, false)));
    EXPECT_FALSE(bills.listed()[0].isPaid());
    EXPECT_TRUE(*test::await(handler.applyRecent(readings, kPass, true)));
    EXPECT_TRUE(bills.listed()[0].isPaid());
    EXPECT_FALSE(*test::await(handler.applyRecent(readings, kPass, true))) << "idempotent";
}

} // namespace
