#include "trips/trip.h"
#include "trips/tripstestsupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <ctime>
#include <functional>

using namespace mivel;
using mivel::test::flight;
using mivel::test::utc;

namespace {

struct IdCase {
    const char *name;
    Trip a;
    Trip b;
    bool same;
};

TEST(TripId, StaysTheSameAcrossSpellingsAndRescheduleWithinTheDay)
{
    const IdCase cases[] = {
        {"spaces", flight("LH1234", "2026-03-14T09:35:00Z"), flight("LH 1234", "2026-03-14T09:35:00Z"), true},
        {"case", flight("lh 1234", "2026-03-14T09:35:00Z"), flight("LH 1234", "2026-03-14T09:35:00Z"), true},
        {"moved four hours", flight("LH 1234", "2026-03-14T09:35:00Z"), flight("LH 1234", "2026-03-14T13:50:00Z"), true},
        {"minutes", flight("LH 1234", "2026-03-14T09:10:00Z"), flight("LH 1234", "2026-03-14T09:50:00Z"), true},
        {"next day", flight("LH 1234", "2026-03-14T09:35:00Z"), flight("LH 1234", "2026-03-15T09:35:00Z"), false},
        {"other flight", flight("LH 1234", "2026-03-14T09:35:00Z"), flight("LH 1235", "2026-03-14T09:35:00Z"), false},
    };
    for (const IdCase &c : cases)
        EXPECT_EQ(c.a.id() == c.b.id(), c.same) << c.name << ": " << c.a.id().toStdString() << " vs "
                                                 << c.b.id().toStdString();
    Trip train = flight("LH 1234", "2026-03-14T09:35:00Z");
    train.kind = Trip::Kind::Train;
    EXPECT_NE(train.id(), flight("LH 1234", "2026-03-14T09:35:00Z").id());
}

TEST(TripId, WithoutANumberTheRouteAndHourName)
{
    Trip t;
    t.kind = Trip::Kind::Train;
    t.from.city = QStringLiteral("Milan");
    t.to.code = QStringLiteral("ZRH");
    t.departs = utc("2026-03-14T09:35:00Z");
    EXPECT_EQ(t.id(), QStringLiteral("train-Milan-ZRH-492633"));
    Trip later = t;
    later.departs = utc("2026-03-14T17:35:00Z");
    EXPECT_NE(later.id(), t.id()); // the evening train on the same route is another train
    Trip bare;
    bare.departs = utc("2026-03-14T09:35:00Z");
    EXPECT_EQ(bare.id(), QStringLiteral("flight---492633"));
}

TEST(TripTitle, NeedsBothEndsForTheToForm)
{
    Trip t = flight("AF 7", "2026-03-14T09:35:00Z", {}, QStringLiteral("Nice"));
    EXPECT_EQ(t.title(), QStringLiteral("Flight AF 7"));
    t.to = {QStringLiteral("NCE"), {}};
    t.from.city = QStringLiteral("Paris");
    EXPECT_EQ(t.title(), QStringLiteral("Flight to NCE"));
    Trip none;
    EXPECT_EQ(none.title(), QStringLiteral("Flight"));
}

TEST(TripProgress, Cases)
{
    Trip t = flight("LH 1", "2026-03-14T09:00:00Z");
    EXPECT_EQ(t.progress(utc("2026-03-14T09:00:00Z")), 0.0);
    EXPECT_NEAR(t.progress(utc("2026-03-14T10:00:00Z")), 1.0 / 3.0, 1e-9);
    t.arrives = t.departs;
    EXPECT_NEAR(t.progress(utc("2026-03-14T09:00:30Z")), 0.5, 1e-9);
    EXPECT_EQ(t.progress(utc("2026-03-14T09:01:00Z")), 1.0);
    EXPECT_EQ(t.progress(utc("2026-03-15T09:01:00Z")), 1.0);
}

TEST(TripMerge, CalendarLiftsAMailFindingOnce)
{
    Trip mail = flight("LH 1", "2026-03-14T09:00:00Z");
    mail.source = QStringLiteral("Mail · Your booking");
    mail.score = 0.6;
    Trip calendar = flight("", "2026-03-14T09:00:00Z", QStringLiteral("FCO"), QStringLiteral("Rome"));
    calendar.source = QStringLiteral("Calendar");
    calendar.score = 0.7;
    calendar.gate = QStringLiteral("B12");
    const Trip once = mail.merged(calendar);
    EXPECT_DOUBLE_EQ(once.score, 0.85);
    EXPECT_EQ(once.source, QStringLiteral("Mail · Your booking · Calendar"));
    EXPECT_EQ(once.to.code, QStringLiteral("FCO"));
    EXPECT_EQ(once.gate, QStringLiteral("B12"));
    EXPECT_EQ(once.number, QStringLiteral("LH 1"));
    const Trip twice = once.merged(calendar);
    EXPECT_EQ(twice.source, once.source);
    EXPECT_DOUBLE_EQ(twice.score, 0.85);
    calendar.score = 1.0;
    EXPECT_DOUBLE_EQ(mail.merged(calendar).score, 1.0);
    calendar.score = 0.4;
    mail.score = 0.8;
    EXPECT_DOUBLE_EQ(calendar.merged(mail).score, 0.8);
}

TEST(TripJson, RoundTripsAndRefusesMissingOrWrongKeys)
{
    Trip t = flight("LH 1234", "2026-03-14T09:35:00Z", QStringLiteral("FCO"), QStringLiteral("Rome"));
    t.confidence = Confidence::Medium;
    t.score = 0.8;
    t.evidence = Evidence{QStringLiteral("Mail"), QStringLiteral("q"), QStringLiteral("e"), {}, t.departs};
    t.sender = QStringLiteral("lufthansa.com");
    const auto bytes = json::encode(QList<Trip>{t});
    ASSERT_TRUE(bytes.has_value());
    const auto back = json::decode<QList<Trip>>(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(back->value(0), t);
    const QJsonObject object = QJsonDocument::fromJson(*bytes).array().at(0).toObject();
    EXPECT_EQ(object.value(QStringLiteral("confidence")).toInt(-1), 1);
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("flight"));
    EXPECT_FALSE(object.contains(QStringLiteral("arrives")));
    EXPECT_FALSE(object.contains(QStringLiteral("seen")));

    const auto broken = [&](const std::function<void(QJsonObject &)> &change) {
        QJsonObject o = object;
        change(o);
        return !json::decode<QList<Trip>>(QJsonDocument(QJsonArray{o}).toJson()).has_value();
    };
    EXPECT_TRUE(broken([](QJsonObject &o) { o.remove(QStringLiteral("gate")); }));
    EXPECT_TRUE(broken([](QJsonObject &o) { o.insert(QStringLiteral("kind"), QStringLiteral("bus")); }));
    EXPECT_TRUE(broken([](QJsonObject &o) { o.insert(QStringLiteral("confidence"), 3); }));
    EXPECT_TRUE(broken([](QJsonObject &o) { o.insert(QStringLiteral("confidence"), QStringLiteral("high")); }));
    EXPECT_TRUE(broken([](QJsonObject &o) { o.insert(QStringLiteral("score"), QStringLiteral("0.8")); }));
    EXPECT_FALSE(broken([](QJsonObject &o) { o.remove(QStringLiteral("sender")); }));
    EXPECT_FALSE(broken([](QJsonObject &o) { o.insert(QStringLiteral("extra"), 1); }));
}

} // namespace

TEST(TripId, TheDayIsTheDepartureAirportsWhateverTheComputersZone)
{
    // 00:30 and 01:40 in Berlin on 15 March: one day there, two days in UTC
    Trip early = flight("LH 1234", "2026-03-14T23:30:00Z");
    early.from = {"BER", "Berlin"};
    Trip moved = early;
    moved.departs = utc("2026-03-15T00:40:00Z");
    EXPECT_EQ(early.id(), moved.id());
    EXPECT_TRUE(early.sameId(moved));
    EXPECT_EQ(early.id(), QStringLiteral("flight-LH1234-") + QString::number(QDate(1970, 1, 1).daysTo(QDate(2026, 3, 15))));
    // the id an earlier version gave (the UTC day) is still known, and only where it differs
    EXPECT_EQ(early.formerId(), QStringLiteral("flight-LH1234-") + QString::number(QDate(1970, 1, 1).daysTo(QDate(2026, 3, 14))));
    EXPECT_EQ(early.ids(), (QStringList{early.id(), *early.formerId()}));
    EXPECT_EQ(moved.formerId(), std::nullopt);
    // an evening flight from New York: its own day, not the next UTC day
    Trip evening = flight("UA 960", "2026-03-16T01:30:00Z"); // 21:30 on the 15th in New York
    evening.from = {"JFK", "New York"};
    EXPECT_EQ(evening.id(), QStringLiteral("flight-UA960-") + QString::number(QDate(1970, 1, 1).daysTo(QDate(2026, 3, 15))));

    // the same ids under any zone of the computer
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    QStringList seen;
    for (const char *zone : {"Europe/Rome", "Pacific/Auckland", "America/Los_Angeles"}) {
        qputenv("TZ", zone);
        ::tzset();
        seen << early.id() + u' ' + evening.id();
    }
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    ::tzset();
    EXPECT_EQ(seen.count(seen.first()), 3);
}
