// The household cards' rules: the home jobs due first (three at most, the rest counted, undated
// ones last), the region's jobs to follow while none is followed, Follow and Done kept through
// the store and shown on the same card, a failed write said; the parcels' status words and bars.
#include "home/household.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace mivel;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::systemTimeZone());

UpkeepItem job(const char *title, std::optional<int> months, std::optional<QDateTime> lastDone, const char *area = "home")
{
    UpkeepItem item;
    item.area = QString::fromLatin1(area);
    item.title = QString::fromLatin1(title);
    item.everyMonths = months;
    item.lastDone = lastDone;
    return item;
}

QStringList titles(const Household::UpkeepCard &card)
{
    QStringList list;
    for (const auto &row : card.rows)
        list << row.title;
    return list;
}

// An upkeep store in memory, changed by the paperwork's own follow and markDone.
struct Store {
    QList<UpkeepItem> items;
    std::optional<QString> failWith;
    HouseholdSources sources()
    {
        HouseholdSources s;
        s.upkeep = [this] { return items; };
        s.follow = [this](const upkeep::Template &t, const QDateTime &now) -> std::expected<void, QString> {
            upkeep::follow(items, t, now);
            if (failWith)
                return std::unexpected(*failWith);
            return {};
        };
        s.markDone = [this](const QUuid &id, const QDateTime &now) -> std::expected<void, QString> {
            upkeep::markDone(items, id, now);
            if (failWith)
                return std::unexpected(*failWith);
            return {};
        };
        s.region = [] { return QStringLiteral("GB"); };
        return s;
    }
};

Order parcel(const char *merchant, std::optional<Order::Status> status, std::optional<QDateTime> eta = {})
{
    Order o;
    o.merchant = QString::fromLatin1(merchant);
    o.status = status;
    o.eta = eta;
    return o;
}

} // namespace

TEST(Household, TheThreeJobsDueFirstShowAndTheRestAreCounted)
{
    const QList<UpkeepItem> three{job("Gutters", 12, kNow.addMonths(-11)), job("Boiler", 12, kNow.addMonths(-13)),
                                  job("Chimney", std::nullopt, std::nullopt)};
    const auto card = Household::upkeepCard(three, kNow, QStringLiteral("GB"));
    EXPECT_EQ(titles(card), (QStringList{"Boiler", "Gutters", "Chimney"})) << "overdue first, undated last";
    EXPECT_TRUE(card.more.isEmpty());
    QList<UpkeepItem> five = three;
    five.prepend(job("Windows", std::nullopt, std::nullopt));
    five << job("Filter", 1, kNow.addDays(-40));
    const auto more = Household::upkeepCard(five, kNow, QStringLiteral("GB"));
    EXPECT_EQ(titles(more), (QStringList{"Boiler", "Filter", "Gutters"}));
    EXPECT_EQ(more.more, "and 2 more");
    EXPECT_EQ(Household::upkeepCard(five.mid(1, 4), kNow, QStringLiteral("GB")).more, "and 1 more");
    // Only area "home" exactly.
    const QList<UpkeepItem> mixed{job("Tyres", 6, kNow, "car"), job("Loft", 6, kNow, "Home"), job("Drains", 6, kNow)};
    ASSERT_EQ(Household::homeItems(mixed).size(), 1);
    EXPECT_EQ(Household::homeItems(mixed)[0].title, "Drains");
}

TEST(Household, FollowingAJobTurnsTheTemplatesIntoItsRowAndDoneKeepsItsNewDate)
{
    Store store;
    store.items << job("Service", 12, kNow.addYears(-2), "car");
    HouseholdCards cards(store.sources(), kNow);
    ASSERT_TRUE(cards.hasUpkeep());
    ASSERT_FALSE(cards.upkeep().rows.isEmpty());
    for (const auto &row : cards.upkeep().rows)
        EXPECT_FALSE(row.item) << "no home job followed: the region's templates";
    QStringList ids;
    for (const auto &row : cards.upkeep().rows)
        ids << row.id;
    EXPECT_TRUE(ids.contains("boiler") && ids.contains("smoke")) << ids.join(',').toStdString();
    cards.follow(QStringLiteral("smoke"));
    ASSERT_EQ(cards.upkeep().rows.size(), 1);
    EXPECT_TRUE(cards.upkeep().rows[0].item);
    EXPECT_EQ(cards.upkeep().rows[0].due, "done recently");
    ASSERT_EQ(store.items.size(), 2) << "kept in the store";
    cards.follow(QStringLiteral("smoke"));
    EXPECT_EQ(store.items.size(), 2) << "a job already followed is not added twice";

    // Done on an overdue job: the same card shows its new due text.
    store.items << job("Boiler", 12, kNow.addMonths(-14));
    HouseholdCards again(store.sources(), kNow);
    ASSERT_EQ(again.upkeep().rows[0].title, "Boiler");
    EXPECT_TRUE(again.upkeep().rows[0].due.startsWith(QStringLiteral("overdue")));
    again.done(again.upkeep().rows[0].id);
    QStringList dues;
    for (const auto &row : again.upkeep().rows)
        dues << row.title + ": " + row.due;
    EXPECT_TRUE(dues.contains(QStringLiteral("Boiler: done recently"))) << dues.join(" | ").toStdString();
    EXPECT_TRUE(again.problem().isEmpty());
    again.done(QUuid::createUuid().toString());
    EXPECT_EQ(again.upkeep().rows.size(), 2) << "Done for a job no longer kept changes nothing";
}

TEST(Household, AFailedWriteIsSaidNotShownAsDone)
{
    Store store;
    store.items << job("Boiler", 12, kNow.addMonths(-14));
    store.failWith = QStringLiteral("Couldn't save upkeep.json: the disk is full.");
    HouseholdCards cards(store.sources(), kNow);
    cards.done(cards.upkeep().rows[0].id);
    EXPECT_EQ(cards.problem(), *store.failWith);
}

TEST(Household, ACardWithoutItsSourceIsLeftOut)
{
    HouseholdSources none;
    HouseholdCards cards(none, kNow);
    EXPECT_FALSE(cards.hasUpkeep());
    EXPECT_TRUE(cards.upkeepRows().isEmpty());
    EXPECT_TRUE(cards.parcels().isEmpty());
}

TEST(Household, ParcelsSayWhereTheyAreAndOnlyTheFirstTwoShow)
{
    const Order today = parcel("Shop A", Order::Status::InTransit, kNow.addSecs(3600));
    const Order shipped = parcel("Shop B", Order::Status::Shipped);
    QSet<QUuid> arriving{today.id};
    const std::vector<Order> five{today, shipped, parcel("C", Order::Status::Ordered), parcel("D", {}), parcel("E", {})};
    const QList<Household::ParcelRow> rows = Household::parcelRows(five, arriving, kNow);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, "Arrives today");
    EXPECT_TRUE(rows[0].today);
    EXPECT_EQ(rows[1].status, "Shipped");
    EXPECT_FALSE(rows[1].today);
    EXPECT_DOUBLE_EQ(rows[1].progress, 0.25);
    // Off today's list: the eta's own words, not in orange.
    const Order later = parcel("Shop F", Order::Status::InTransit, kNow.addDays(3));
    ASSERT_TRUE(later.etaText(kNow));
    EXPECT_EQ(Household::statusText(later, false, kNow), *later.etaText(kNow));
    EXPECT_FALSE(Household::parcelRows({today}, {}, kNow)[0].today) << "not on the shared list: not arriving today";
    struct Case {
        std::optional<Order::Status> status;
        const char *text;
        double fraction;
    };
    const Case cases[] = {
        {Order::Status::Ordered, "Ordered", 0.08},        {Order::Status::Shipped, "Shipped", 0.25},
        {Order::Status::InTransit, "On the way", 0.5},    {Order::Status::OutForDelivery, "Out for delivery", 0.75},
        {Order::Status::Delivered, "Delivered", 1.0},     {Order::Status::Returned, "Returned", 0.08},
        {Order::Status::Cancelled, "Cancelled", 0.08},    {std::nullopt, "On the way", 0.08},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Household::statusText(parcel("X", c.status), false, kNow), c.text);
        EXPECT_DOUBLE_EQ(Household::progress(c.status), c.fraction);
    }
}

// With the life feature Orders off, a parcel on its way shows no card; the upkeep card stays.
TEST(Household, WithOrdersOffNoParcelIsShown)
{
    for (const bool on : {true, false}) {
        Store store;
        store.items = {job("Boiler service", 12, kNow.addMonths(-11))};
        HouseholdSources sources = store.sources();
        const Order coming = parcel("Shop A", Order::Status::InTransit, kNow.addDays(2));
        sources.comingUp = [coming](const QDateTime &) { return std::vector<Order>{coming}; };
        sources.arrivingToday = [](const QDateTime &) { return std::vector<Order>{}; };
        sources.ordersOn = [on] { return on; };
        HouseholdCards cards(sources, kNow);
        EXPECT_EQ(cards.parcels().size(), on ? 1 : 0) << (on ? "on" : "off");
        EXPECT_EQ(cards.upkeepRows().size(), 1) << (on ? "on" : "off");
    }
}

// Orders switched while the cards are up: read again, the parcel goes and comes back with it.
TEST(Household, ReadAgainFollowsOrdersSwitchedLater)
{
    Store store;
    store.items = {job("Boiler service", 12, kNow.addMonths(-11))};
    HouseholdSources sources = store.sources();
    const Order coming = parcel("Shop A", Order::Status::InTransit, kNow.addDays(2));
    sources.comingUp = [coming](const QDateTime &) { return std::vector<Order>{coming}; };
    sources.arrivingToday = [](const QDateTime &) { return std::vector<Order>{}; };
    bool on = true;
    sources.ordersOn = [&on] { return on; };
    HouseholdCards cards(sources, kNow);
    ASSERT_EQ(cards.parcels().size(), 1);
    int changed = 0;
    QObject::connect(&cards, &HouseholdCards::changed, [&changed] { ++changed; });
    on = false;
    cards.read(kNow.addSecs(60));
    EXPECT_TRUE(cards.parcels().isEmpty()) << "Orders off: no parcel card";
    EXPECT_EQ(cards.upkeepRows().size(), 1);
    EXPECT_EQ(changed, 1);
    on = true;
    cards.read(kNow.addSecs(120));
    EXPECT_EQ(cards.parcels().size(), 1);
}
