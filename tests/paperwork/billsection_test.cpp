// The bills section: the due pills, the two lists and their orders, the header line, one card's
// parts, and the answers through the real bills list.

#include "money/bills.h"
#include "paperwork/billsection.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using K = BillDueState::Kind;

namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

Bill bill(const char *payee, std::optional<QDateTime> due = std::nullopt, std::optional<Bill::Status> status = std::nullopt)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = QString::fromLatin1(payee);
    b.due = due;
    b.status = status;
    return b;
}

QStringList payees(const std::vector<Bill> &bills)
{
    QStringList names;
    for (const Bill &b : bills)
        names << b.payee;
    return names;
}

} // namespace

TEST(BillPills, SymbolsAndTints)
{
    EXPECT_EQ(billPill({K::DueIn, 3}), (BillPill{QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("#F97316")}));
    EXPECT_EQ(billPill({K::DueIn, 4}), (BillPill{QStringLiteral("calendar"), QStringLiteral("#64748B")}));
    EXPECT_EQ(billPill({K::Overdue, 2}).tint, QStringLiteral("#EF4444"));
    EXPECT_EQ(billPill({K::Paid, 0}).symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(billPill({K::DirectDebit, 0}).tint, QStringLiteral("#6366F1"));
    EXPECT_EQ(billPill({K::WasDuePaid, 0}).tint, QStringLiteral("#F59E0B"));
    EXPECT_EQ(billPill({K::NoDueDate, 0}).symbol, QStringLiteral("calendar.badge.exclamationmark"));
}

TEST(BillLists, OpenByDueUndatedLastAndPaidWithinSixtyDays)
{
    const QDateTime now = local(2026, 3, 10);
    const std::vector<Bill> bills{bill("Undated A"), bill("Late", local(2026, 3, 20)), bill("Soon", local(2026, 3, 12)),
                                  bill("Same", local(2026, 3, 12)), bill("Undated B"),
                                  bill("Paid", local(2026, 3, 1), Bill::Status::Paid)};
    EXPECT_EQ(payees(openBillsOf(bills)), (QStringList{"Soon", "Same", "Late", "Undated A", "Undated B"}));

    Bill recent = bill("Recent", std::nullopt, Bill::Status::Paid);
    recent.paidOn = now.addDays(-59);
    Bill old = bill("Old", std::nullopt, Bill::Status::Paid);
    old.paidOn = now.addDays(-61);
    Bill byDue = bill("ByDue", now.addDays(-10), Bill::Status::Paid);
    Bill dateless = bill("Dateless", std::nullopt, Bill::Status::Paid);
    EXPECT_EQ(payees(recentlyPaidOf({recent, old, byDue, dateless}, now)), (QStringList{"ByDue", "Recent"}));
}

TEST(BillLists, TheHeaderLine)
{
    EXPECT_EQ(billsSummary({}, QStringLiteral("EUR")), QStringLiteral("Found in your mail and files, kept on this computer"));
    Bill a = bill("A"), b = bill("B"), c = bill("C");
    a.amount = 10;
    a.currency = QStringLiteral("EUR");
    b.amount = 5;
    b.currency = QStringLiteral("€");
    const QString line = billsSummary({a, b, c}, QStringLiteral("EUR"));
    EXPECT_TRUE(line.endsWith(QStringLiteral(" due in 30 days · 3 to pay"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" + "))) << "EUR and € are two groups";
    EXPECT_EQ(billsSummary({c}, QStringLiteral("EUR")), QStringLiteral("1 to pay"));
}

TEST(BillCardParts, SubtitlePillAmountHintAndSource)
{
    const QDateTime now = local(2026, 3, 10);
    Bill b = bill("Enel");
    BillCardView v = billCardView(b, now, {}, QStringLiteral("EUR"));
    EXPECT_EQ(v.subtitle, QStringLiteral("Bill"));
    EXPECT_EQ(v.pillText, QStringLiteral("No due date"));
    EXPECT_EQ(v.amount, QStringLiteral("—"));
    EXPECT_TRUE(v.canMarkPaid);
    b.ref = QStringLiteral("F-12");
    b.due = local(2026, 3, 12);
    b.paidHint = QStringLiteral("A payment to Enel on 9 Mar may be it");
    b.evidence = QStringLiteral("Enel, 1 Mar — your bill");
    b.source = QStringLiteral("file");
    v = billCardView(b, now, {}, QStringLiteral("EUR"), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(v.subtitle, QStringLiteral("Thu 12 Mar · Invoice F-12"));
    EXPECT_EQ(v.pillText, QStringLiteral("Due in 2 days"));
    EXPECT_EQ(v.hint, b.paidHint);
    EXPECT_EQ(v.sourceSymbol, QStringLiteral("doc"));
    b.status = Bill::Status::Paid;
    v = billCardView(b, now, {}, QStringLiteral("EUR"));
    EXPECT_TRUE(v.hint.isEmpty());
    EXPECT_FALSE(v.canMarkPaid);
}

TEST(BillsSectionAnswers, MarkPaidForgetAndConfirm)
{
    test::TempFolder folder;
    Bills bills(folder.file(QStringLiteral("bills")));
    QDateTime now = local(2026, 3, 10);
    BillsSectionModel section({&bills, {}, [&now] { return now; }, [] { return QStringLiteral("EUR"); }, {}});
    Bill due = bill("Enel", local(2026, 3, 12));
    Bill unsure = bill("Maybe");
    bills.list().add({{due, 0.9, {}}, {unsure, 0.6, {}}});
    section.reload();
    ASSERT_EQ(section.open().size(), 1);
    ASSERT_EQ(section.maybes().size(), 1);
    section.markPaid(section.open()[0].toMap().value(QStringLiteral("id")).toString());
    EXPECT_TRUE(section.open().isEmpty());
    ASSERT_EQ(section.paid().size(), 1);
    EXPECT_EQ(section.paid()[0].toMap().value(QStringLiteral("pillText")).toString(), QStringLiteral("Paid"));
    section.confirm(section.maybes()[0].toMap().value(QStringLiteral("id")).toString());
    EXPECT_TRUE(section.maybes().isEmpty());
    EXPECT_EQ(section.open().size(), 1);
    section.forget(section.open()[0].toMap().value(QStringLiteral("id")).toString());
    EXPECT_TRUE(section.open().isEmpty());
}
