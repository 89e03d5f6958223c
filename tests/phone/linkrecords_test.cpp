// The JSON form of link messages and payloads as the phone writes and reads them.
#include "phone/linkhandshake.h"
#include "phone/linkmessages.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::phone;

namespace {

QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

template<class T>
QJsonObject written(const T &value)
{
    const auto text = encodeLink(value);
    EXPECT_TRUE(text) << (text ? "" : text.error().toStdString());
    return text ? objectOf(*text) : QJsonObject{};
}

TodaySnapshot minimalToday()
{
    TodaySnapshot t;
    t.greeting = QStringLiteral("Hi");
    t.date = Instant(1767225600.75);
    t.calorieGoal = 2000;
    t.proteinGoal = 90;
    t.currency = QStringLiteral("€");
    return t;
}

TEST(LinkMessages, KeyedFormReadsExactlyOneKnownCase)
{
    EXPECT_TRUE(decodeLink<LinkRequest>(R"({"today":{}})")->as<request::Today>());
    EXPECT_TRUE(decodeLink<LinkRequest>(R"({"today":{},"later":{"x":1}})")->as<request::Today>());
    for (const char *text : {"{}", R"({"today":{},"health":{}})", R"({"Today":{}})"}) {
        const auto r = decodeLink<LinkRequest>(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), QStringLiteral("Invalid number of keys found, expected one.")) << text;
    }
    for (const char *text : {R"({"today":true})", R"([{"today":{}}])", R"("today")", R"({"ask":{"text":"hi"}})",
                             R"({"today":{}} trailing)"})
        EXPECT_FALSE(decodeLink<LinkRequest>(text)) << text;
    EXPECT_FALSE(decodeLink<LinkEvent>(R"({"today":{}})")) << "a today event needs its snapshot";
}

TEST(LinkMessages, OptionalValuesAreLeftOutAndReadAsAbsentWhenNull)
{
    const QUuid id = QUuid::fromString(QStringLiteral("1e9c3c54-79b0-4b8e-9d2e-5f0a1b2c3d4e"));
    LinkRequest ask = request::Ask{id, QStringLiteral("Hi"), {}};
    const QJsonObject inner = written(ask).value(QLatin1String("ask")).toObject();
    EXPECT_FALSE(inner.contains(QLatin1String("photo")));
    EXPECT_EQ(inner.value(QLatin1String("id")).toString(), QStringLiteral("1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E"));
    const auto read = decodeLink<LinkRequest>(R"({"ask":{"id":"1e9c3c54-79b0-4b8e-9d2e-5f0a1b2c3d4e","text":"Hi","photo":null}})");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, ask);

    const QByteArray photo("\x00\xff\x10 jpeg", 9);
    LinkRequest withPhoto = request::Ask{id, QStringLiteral("Hi"), Bytes(photo)};
    EXPECT_NE(withPhoto, ask);
    EXPECT_EQ(decodeLink<LinkRequest>(*encodeLink(withPhoto))->as<request::Ask>()->photo->data, photo);

    LinkEvent done = event::Finished{id, {}};
    EXPECT_EQ(written(done).value(QLatin1String("finished")).toObject().keys(), QStringList{QStringLiteral("id")});
    LinkEvent failed = event::Finished{id, QStringLiteral("No.")};
    EXPECT_EQ(written(failed).value(QLatin1String("finished")).toObject().keys(),
              (QStringList{QStringLiteral("error"), QStringLiteral("id")}));

    LinkRequest edit = request::EditMeal{id, id, {}};
    EXPECT_EQ(decodeLink<LinkRequest>(*encodeLink(edit)), edit);
    MealEdit removed;
    removed.removed = true;
    EXPECT_EQ(written(removed), (QJsonObject{{QStringLiteral("removed"), true}}));
    EXPECT_EQ(*decodeLink<MealEdit>("{}"), MealEdit{});
}

// Values of the wrong form fail the whole message; nothing is converted.
TEST(LinkMessages, ValuesAreReadExactly)
{
    const char *bad[] = {
        R"({"editMeal":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","meal":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","items":[{"grams":1.5}]}})",
        R"({"editMeal":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","meal":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","items":[{"grams":9223372036854775808}]}})",
        R"({"editMeal":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","meal":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","items":[{"grams":"12"}]}})",
        R"({"unlog":{"id":"{1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E}","log":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E"}})",
        R"({"unlog":{"id":"1E9C3C5479B04B8E9D2E5F0A1B2C3D4E","log":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E"}})",
        R"({"photo":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","image":"AAA"}})",
        R"({"photo":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","image":"AA-_"}})",
        R"({"photo":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","image":"AB=="}})",
        R"({"photo":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","image":"A=AA"}})",
        R"({"log":{"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","entry":{"kind":"water","value":1,"date":"2026-01-01T00:00:00Z"}}})",
        R"({"answer":{"confirm":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","yes":1}})",
    };
    for (const char *text : bad)
        EXPECT_FALSE(decodeLink<LinkRequest>(text)) << text;
    const auto exact = decodeLink<MealEdit>(R"({"grams":9223372036854775807,"ml":-9223372036854775808})");
    ASSERT_TRUE(exact);
    EXPECT_EQ(qint64(*exact->grams), std::numeric_limits<qint64>::max());
    EXPECT_EQ(qint64(*exact->ml), std::numeric_limits<qint64>::min());
    EXPECT_EQ(decodeLink<request::Photo>(R"({"id":"1E9C3C54-79B0-4B8E-9D2E-5F0A1B2C3D4E","image":"AA=="})")->image.data,
              QByteArray(1, '\0'));
}

TEST(LinkSnapshots, AMinimalTodaySnapshotHasTheNineRequiredKeys)
{
    const QJsonObject o = written(minimalToday());
    QStringList keys = o.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"calorieGoal", "currency", "date", "evening", "events", "greeting", "proteinGoal", "renewals", "todo"}));
    EXPECT_EQ(o.value(QLatin1String("date")).toDouble(), 1767225600.75);
    const auto back = decodeLinkValue<TodaySnapshot>(o);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, minimalToday());
}

TEST(LinkSnapshots, TodaySnapshotReadingRules)
{
    QJsonObject o = written(minimalToday());
    o.insert(QStringLiteral("weather"), QJsonValue::Null);
    o.insert(QStringLiteral("fromTheFuture"), 3);
    EXPECT_FALSE(decodeLinkValue<TodaySnapshot>(o)->weather);
    for (const char *key : {"greeting", "currency"}) {
        QJsonObject broken = o;
        broken.insert(QLatin1String(key), QJsonValue::Null);
        EXPECT_FALSE(decodeLinkValue<TodaySnapshot>(broken)) << key;
        broken.remove(QLatin1String(key));
        EXPECT_FALSE(decodeLinkValue<TodaySnapshot>(broken)) << key;
    }
    QJsonObject textDate = o;
    textDate.insert(QStringLiteral("date"), QStringLiteral("2026-01-01T00:00:00Z"));
    EXPECT_FALSE(decodeLinkValue<TodaySnapshot>(textDate));
    QJsonObject nested = o;
    nested.insert(QStringLiteral("trip"), QJsonObject{{"symbol", "airplane"}, {"title", "t"}, {"detail", "d"}, {"extra", 1}});
    EXPECT_TRUE(decodeLinkValue<TodaySnapshot>(nested)->trip);
    nested.insert(QStringLiteral("trip"), QJsonObject{{"symbol", "airplane"}, {"title", "t"}});
    EXPECT_FALSE(decodeLinkValue<TodaySnapshot>(nested)) << "a nested record missing a required key fails the snapshot";
}

TEST(LinkSnapshots, AbsentAndEmptyAreDifferentValues)
{
    TodaySnapshot a = minimalToday();
    TodaySnapshot b = minimalToday();
    b.parcels = QList<TodaySnapshot::Line>{};
    EXPECT_NE(a, b);
    TodaySnapshot::DayItem item{"k", "s", "t", "w", "#6366F1", {}};
    TodaySnapshot::DayItem notDone = item;
    notDone.done = false;
    EXPECT_NE(item, notDone);
    TodaySnapshot::BoardingPass pass{"p", "t", "d", {}, "qr", "c", Bytes(QByteArray())};
    EXPECT_EQ(written(pass).value(QLatin1String("wallet")).toString(), QString(""));
    TodaySnapshot::BoardingPass noWallet = pass;
    noWallet.wallet.reset();
    EXPECT_NE(*decodeLinkValue<TodaySnapshot::BoardingPass>(written(pass)), noWallet);
}

TEST(LinkSnapshots, NotANumberEqualsNothingAndCantBeWritten)
{
    TodaySnapshot t = minimalToday();
    t.sleepHours = std::nan("");
    EXPECT_NE(t, t);
    EXPECT_FALSE(encodeLink(t));
    LinkEvent e = event::Today{t};
    EXPECT_FALSE(encodeLink(e));
    NoteToday n{Identifier(QUuid::createUuid()), "water", std::nan(""), Instant(1)};
    EXPECT_NE(n, n);
    TodaySnapshot order = minimalToday();
    order.events = {TodaySnapshot::Event{"1", "a", Instant(1), Instant(2), false, "", {}},
                    TodaySnapshot::Event{"2", "b", Instant(3), Instant(4), false, "", {}}};
    TodaySnapshot swapped = order;
    std::swap(swapped.events[0], swapped.events[1]);
    EXPECT_NE(order, swapped);
}

TEST(LinkSnapshots, HealthAndMoneyHaveNoDefaultsWhenRead)
{
    const HealthSnapshot fresh;
    EXPECT_EQ(qint64(fresh.calorieGoal), 2000);
    QJsonObject h = written(fresh);
    h.remove(QStringLiteral("calorieGoal"));
    EXPECT_FALSE(decodeLinkValue<HealthSnapshot>(h));
    EXPECT_EQ(*decodeLinkValue<HealthSnapshot>(written(fresh)), fresh);

    MoneySnapshot money;
    QJsonObject m = written(money);
    EXPECT_FALSE(m.contains(QLatin1String("bills")));
    money.bills = QList<MoneySnapshot::Payment>{};
    EXPECT_TRUE(written(money).value(QLatin1String("bills")).isArray());
    m.remove(QStringLiteral("currency"));
    EXPECT_FALSE(decodeLinkValue<MoneySnapshot>(m));
}

TEST(LinkSnapshots, HealthBatchNeedsItsFourListsAndKeepsFractionalDates)
{
    const QByteArray batch = R"({"days":[{"day":1767225600.001,"values":{"steps":812.6,"stepsWalked":3}}],"readings":[],
        "nights":[],"workouts":[],"source":"Health"})";
    const auto read = decodeLink<HealthBatch>(batch);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->days.at(0).day.seconds, 1767225600.001);
    EXPECT_EQ(read->days.at(0).values.size(), 2u);
    EXPECT_FALSE(read->taken);
    EXPECT_FALSE(decodeLink<HealthBatch>(R"({"days":[],"readings":[],"workouts":[],"source":"s"})"));
    EXPECT_FALSE(decodeLink<HealthBatch>(R"({"days":[{"day":1,"values":{"steps":"812"}}],"readings":[],"nights":[],"workouts":[],"source":"s"})"));
}

TEST(LinkHandshakeRecords, AWelcomeWithAndWithoutADeviceKey)
{
    handshake::Welcome w{QStringLiteral("Desk"), Identifier(QUuid::createUuid()), {}};
    EXPECT_FALSE(written(w).contains(QLatin1String("deviceKey")));
    w.deviceKey = Bytes(QByteArray(32, 'k'));
    EXPECT_EQ(written(w).value(QLatin1String("deviceKey")).toString().size(), 44);
}

} // namespace
