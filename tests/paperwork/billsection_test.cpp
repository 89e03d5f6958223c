// The bills section: the due pills, the two lists and their orders, the header line, one card's
// parts, and the answers through the real bills list.

#include "app/settingsstore.h"
#include "money/bills.h"
#include "money/subscription.h"
#include "paperwork/billsection.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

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
    EXPECT_EQ(v.subtitle, QStringLiteral("Thu, 12 Mar · Invoice F-12"));
    EXPECT_EQ(v.pillText, QStringLiteral("Due in 2 days"));
    EXPECT_EQ(v.hint, b.paidHint);
    EXPECT_EQ(v.sourceSymbol, QStringLiteral("doc"));
    b.status = Bill::Status::Paid;
    v = billCardView(b, now, {}, QStringLiteral("EUR"));
    EXPECT_TRUE(v.hint.isEmpty());
    EXPECT_FALSE(v.canMarkPaid);
}

// A card whose pill reads "Paid" has nothing left to mark and no payment to guess at: a direct
// debit is taken on its day, so once that day has passed it offers neither.
TEST(BillCardParts, OnlyABillStillToPayOffersMarkPaid)
{
    const QDateTime now = local(2026, 3, 10);
    struct Case {
        const char *name;
        std::optional<QDateTime> due;
        bool autopay;
        std::optional<Bill::Status> status;
        const char *pill;
        bool canMark;
    };
    const Case cases[] = {
        {"debit taken yesterday", local(2026, 3, 9), true, std::nullopt, "Paid", false},
        {"debit taken, status due", local(2026, 2, 1), true, Bill::Status::Due, "Paid", false},
        {"debit taken today", local(2026, 3, 10), true, std::nullopt, "Direct debit", true},
        {"debit to come", local(2026, 3, 20), true, std::nullopt, "Direct debit", true},
        {"marked paid", local(2026, 3, 1), false, Bill::Status::Paid, "Paid", false},
        {"past, no debit", local(2026, 3, 1), false, std::nullopt, "Was due — paid?", true},
    };
    for (const Case &c : cases) {
        Bill b = bill("Enel", c.due, c.status);
        if (c.autopay)
            b.autopay = true;
        b.paidHint = QStringLiteral("A payment to Enel on 9 Mar may be it");
        const BillCardView v = billCardView(b, now, {}, QStringLiteral("EUR"));
        EXPECT_EQ(v.pillText, QString::fromUtf8(c.pill)) << c.name;
        EXPECT_EQ(v.canMarkPaid, c.canMark) << c.name;
        EXPECT_EQ(v.hint.isEmpty(), !c.canMark) << c.name;
    }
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

namespace {

Subscription subscription(const char *name, double amount, const QDateTime &next)
{
    Subscription s;
    s.name = QString::fromUtf8(name);
    s.amount = amount;
    s.currency = QStringLiteral("EUR");
    s.next = next;
    s.note = QStringLiteral("Monthly plan");
    return s;
}

// A bills section whose move offer reads a real subscriptions file and the real settings.
struct MoveOffer {
    test::TempFolder folder;
    QDateTime now = local(2026, 3, 10);
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    Bills bills{folder.file(QStringLiteral("bills"))};
    std::unique_ptr<Subscriptions> subs = std::make_unique<Subscriptions>(folder.file(QStringLiteral("subscriptions.json")));
    std::unique_ptr<BillsSectionModel> section;

    explicit MoveOffer(std::vector<Subscription> list)
    {
        subs->store().modify([&](SubscriptionsKept &k) { k.list = std::move(list); });
        EXPECT_TRUE(subs->store().save());
        section = make();
    }
    std::unique_ptr<BillsSectionModel> make()
    {
        BillsSectionModel::Services s{&bills, {}, [this] { return now; }, [] { return QStringLiteral("EUR"); }, {}};
        s.subscriptions = [this] { return billSubscriptionsOf(subs->current()); };
        // Names of utilities and phone plans count as bills; the streaming service doesn't.
        s.guessesBills = [](const QString &name) { return !name.contains(QStringLiteral("Stream")); };
        s.removeSubscription = [this](const QString &name) {
            QString error;
            subs->removeNamed(name, &error);
            return error.isEmpty();
        };
        s.settings = &settings;
        auto made = std::make_unique<BillsSectionModel>(std::move(s));
        made->reload();
        return made;
    }
    QStringList subscriptionNames() const
    {
        // Read back from the file, as the next start would.
        Subscriptions again(folder.file(QStringLiteral("subscriptions.json")));
        QStringList names;
        for (const Subscription &s : again.current())
            names << s.name;
        return names;
    }
};

} // namespace

TEST(BillsMoveOffer, SixLookingLikeBillsNameTheFirstFourAndMoveIntoDueBills)
{
    // Ahead of today, so the subscriptions' next charges stand as they are.
    const QDateTime next(QDate::currentDate().addDays(10), QTime(12, 0));
    MoveOffer o({subscription("Enel Energia", 80, next), subscription("Acme Stream", 9, next),
                 subscription("Fastweb", 30, next), subscription("Acqua Novara", 20, next),
                 subscription("Iren Gas", 50, next), subscription("TIM Mobile", 10, next),
                 subscription("fastweb", 30, next)});
    EXPECT_EQ(o.section->movableTitle(), QStringLiteral("6 of your subscriptions look like bills"));
    EXPECT_EQ(o.section->movableDetail(),
              QStringLiteral("Enel Energia, Fastweb, Acqua Novara, Iren Gas — move them here to get due-date reminders and paid ticks."));

    // A bill already on the list under the same name keeps its id when its subscription moves.
    Bill stored = bill("Enel Energia", next);
    stored.amount = 80;
    stored.currency = QStringLiteral("EUR");
    ASSERT_TRUE(o.bills.upsert(stored));
    o.section->moveToBills();

    EXPECT_TRUE(o.section->movableTitle().isEmpty()) << "the offer goes once answered";
    EXPECT_TRUE(o.section->message().isEmpty()) << o.section->message().toStdString();
    EXPECT_EQ(o.subscriptionNames(), QStringList{QStringLiteral("Acme Stream")})
        << "both spellings of Fastweb leave with the first move";
    const std::vector<Bill> listed = o.bills.listed();
    QStringList moved;
    for (const Bill &b : listed) {
        moved << b.payee;
        EXPECT_EQ(b.due, next);
        EXPECT_FALSE(b.isPaid());
        EXPECT_EQ(b.source, QStringLiteral("subscription"));
        if (b.payee == QLatin1String("Enel Energia"))
            EXPECT_EQ(b.id, stored.id);
    }
    EXPECT_EQ(moved.count(QStringLiteral("Enel Energia")), 1) << moved.join(u',').toStdString();
    EXPECT_TRUE(moved.contains(QStringLiteral("TIM Mobile")));
    EXPECT_EQ(o.section->open().size(), qsizetype(listed.size()));
    EXPECT_TRUE(o.settings.boolValue(QLatin1String(kBillsMoveAsked)));
    EXPECT_TRUE(o.make()->movableTitle().isEmpty()) << "not asked again after a restart";
}

TEST(BillsMoveOffer, KeepLeavesTheSubscriptionsAndIsNotAskedAgain)
{
    MoveOffer o({subscription("Enel Energia", 80, local(2026, 3, 20))});
    ASSERT_FALSE(o.section->movableTitle().isEmpty());
    o.section->keepAsSubscriptions();
    EXPECT_TRUE(o.section->movableTitle().isEmpty());
    EXPECT_EQ(o.subscriptionNames(), QStringList{QStringLiteral("Enel Energia")});
    EXPECT_TRUE(o.bills.listed().empty());
    EXPECT_TRUE(o.settings.boolValue(QLatin1String(kBillsMoveAsked)));
    EXPECT_TRUE(o.make()->movableTitle().isEmpty());
}

// A subscription that can't leave the subscriptions stays only there, as the message says: its
// new bill goes again, and a bill listed under its name before is left as it was.
TEST(BillsMoveOffer, AMoveThatCantBeSavedSaysSoAndIsOfferedAgain)
{
    MoveOffer o({subscription("Enel Energia", 80, local(2026, 3, 20)), subscription("Fastweb", 30, local(2026, 3, 20))});
    Bill listed = bill("Fastweb", local(2026, 3, 25));
    listed.amount = 29.9;
    listed.currency = QStringLiteral("EUR");
    ASSERT_TRUE(o.bills.upsert(listed));
    // The subscriptions file can't be replaced: a folder stands where it goes.
    QFile::remove(o.folder.file(QStringLiteral("subscriptions.json")));
    ASSERT_TRUE(QDir().mkpath(o.folder.file(QStringLiteral("subscriptions.json"))));
    o.section->moveToBills();
    EXPECT_TRUE(o.section->message().contains(QStringLiteral("Couldn't move Enel Energia, Fastweb")))
        << o.section->message().toStdString();
    EXPECT_TRUE(o.section->failed());
    EXPECT_FALSE(o.settings.boolValue(QLatin1String(kBillsMoveAsked))) << "asked again, not marked answered";
    // Read back from the file, as the next start would.
    Bills again(o.folder.file(QStringLiteral("bills")));
    const std::vector<Bill> kept = again.listed();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().id, listed.id);
    EXPECT_DOUBLE_EQ(kept.front().amount.value_or(0), 29.9);
    EXPECT_EQ(kept.front().due, local(2026, 3, 25));
}
