#include "trips/tripautopilot.h"
#include "trips/tripstestsupport.h"
#include "platform/desktopnotifications.h"

#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"
#include "support/zone.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <QFile>
#include <QJsonDocument>

using namespace mivel;
using namespace mivel::TripAutopilot;
using mivel::test::utc;

namespace {

Trip leg(const QString &number, const char *from, const char *to, const char *departs, const char *arrives = nullptr)
{
    Trip t;
    t.number = number;
    t.from.code = QString::fromLatin1(from);
    t.to.code = QString::fromLatin1(to);
    t.departs = utc(departs);
    if (arrives)
        t.arrives = utc(arrives);
    t.confidence = Confidence::High;
    return t;
}

TravelDocument passportUntil(const char *expires, const char *country = "DE")
{
    return TravelDocument{true, utc(expires), QString::fromLatin1(country)};
}

// ---- check-in ----

TEST(CheckIn, OpensByTheAirlinesLeadTime)
{
    struct Case {
        const char *number;
        const char *departs;
        const char *opens; // nullptr: none
        const char *code;
        bool page;
    } cases[] = {
        {"LH 1234", "2026-06-05T10:00:00Z", "2026-06-04T11:00:00Z", "LH", true},
        {"LH1234", "2026-06-05T10:00:00Z", "2026-06-04T11:00:00Z", "LH", true},
        {"lh 1234", "2026-06-05T10:00:00Z", "2026-06-04T11:00:00Z", "LH", true},
        {"EZY 8123", "2026-06-05T10:00:00Z", "2026-06-04T10:00:00Z", "EZ", false},
        {"4U 123", "2026-06-05T10:00:00Z", "2026-06-04T10:00:00Z", "4U", false},
        {"U2 8123", "2026-05-31T09:00:00Z", "2026-05-01T09:00:00Z", "U2", true},
        {"SK 1", "2026-06-05T10:00:00Z", "2026-06-04T12:00:00Z", "SK", true},
        {"", "2026-06-05T10:00:00Z", nullptr, "", false},
    };
    for (const Case &c : cases) {
        Trip t = leg(QString::fromLatin1(c.number), "FRA", "FCO", c.departs);
        EXPECT_EQ(airlineCode(t), QString::fromLatin1(c.code)) << c.number;
        if (c.opens)
            EXPECT_EQ(checkInOpens(t), utc(c.opens)) << c.number;
        else
            EXPECT_FALSE(checkInOpens(t)) << c.number;
        EXPECT_EQ(checkInPage(t).has_value(), c.page) << c.number;
    }
}

TEST(CheckIn, ATrainHasNoneEvenWithAnAirlinesNumber)
{
    Trip t = leg(QStringLiteral("LH 1234"), "FRA", "MUC", "2026-06-05T10:00:00Z");
    t.kind = Trip::Kind::Train;
    EXPECT_FALSE(airlineCode(t));
    EXPECT_FALSE(checkInOpens(t));
    EXPECT_FALSE(checkInPage(t));
}

TEST(CheckIn, EveryPageIsAnHttpsPageOfItsAirline)
{
    ASSERT_EQ(checkInAirlines().size(), 30);
    for (auto it = checkInAirlines().cbegin(); it != checkInAirlines().cend(); ++it) {
        const QUrl url(it->page);
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << it.key().toStdString();
        EXPECT_FALSE(url.host().isEmpty()) << it.key().toStdString();
    }
    EXPECT_EQ(checkInPage(leg(QStringLiteral("W6 1"), "BUD", "FCO", "2026-06-05T10:00:00Z"))->path(), QString());
}

// ---- passport ----

TEST(Passport, ChecksAgainstTheEndOfTheJourneyPlusSixMonths)
{
    const Trip out = leg(QStringLiteral("LH 400"), "FRA", "JFK", "2026-05-01T10:00:00Z", "2026-05-01T18:00:00Z");
    const Trip back = leg(QStringLiteral("LH 401"), "JFK", "FRA", "2026-05-14T20:00:00Z", "2026-05-15T08:00:00Z");
    const QList<Trip> all{out, back};
    // Six months after 15 May 08:00 is 15 November 08:00.
    EXPECT_EQ(passportCheck(out, all, {passportUntil("2026-11-15T08:00:00Z")})->kind, PassportCheck::Kind::Fine);
    EXPECT_EQ(passportCheck(out, all, {passportUntil("2026-11-15T07:59:00Z")})->kind, PassportCheck::Kind::ExpiresSoon);
    // The longest-lasting passport counts.
    EXPECT_EQ(passportCheck(out, all, {passportUntil("2027-01-10T00:00:00Z"), passportUntil("2031-05-01T00:00:00Z")})->kind,
              PassportCheck::Kind::Fine);
    // The way back has no check of its own.
    EXPECT_FALSE(passportCheck(back, all, {}));
    // An identity card is no passport.
    EXPECT_EQ(passportCheck(out, all, {TravelDocument{false, utc("2035-01-01T00:00:00Z"), {}}})->kind,
              PassportCheck::Kind::Missing);
}

TEST(Passport, DomesticAndUnknownAirports)
{
    const Trip domestic = leg(QStringLiteral("LH 1"), "FRA", "MUC", "2026-05-01T10:00:00Z");
    EXPECT_FALSE(passportCheck(domestic, {domestic}, {}));
    const Trip unknown = leg(QStringLiteral("XX 1"), "QQQ", "ZZZ", "2026-05-01T10:00:00Z");
    EXPECT_FALSE(passportCheck(unknown, {unknown}, {}));
    const auto soon = passportCheck(unknown, {unknown}, {passportUntil("2026-07-01T00:00:00Z")});
    ASSERT_TRUE(soon);
    EXPECT_EQ(soon->kind, PassportCheck::Kind::ExpiresSoon);
    EXPECT_EQ(soon->expiry, utc("2026-07-01T00:00:00Z"));
    Trip train = unknown;
    train.kind = Trip::Kind::Train;
    EXPECT_FALSE(passportCheck(train, {train}, {passportUntil("2026-07-01T00:00:00Z")}));
}

// ---- packing store ----

TEST(PackingStoreFile, OptionalKeysStayOutAndAMissingRequiredKeySetsTheFileAside)
{
    test::TempFolder folder;
    const QString path = folder.path() + QStringLiteral("/packing.json");
    {
        PackingStore store(path, {});
        store.modify([](PackingLists &lists) {
            lists[QStringLiteral("t1")] = Packing{{PackingItem{QStringLiteral("p0"), QStringLiteral("Passport"), std::nullopt}},
                                                  std::nullopt, utc("2026-05-01T00:00:00Z"), std::nullopt};
        });
        ASSERT_TRUE(store.save());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("checked"));
    EXPECT_FALSE(bytes.contains("weather"));
    EXPECT_FALSE(bytes.contains("nights"));
    file.close();
    PackingStore again(path, {});
    EXPECT_EQ(again.value().at(QStringLiteral("t1")).items.size(), 1);

    // A line without a title makes the whole file unreadable: it is set aside, not lost.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write(R"({"t1": {"items": [{"id": "p0"}], "made": 1}})");
    broken.close();
    PackingStore fresh(path, {});
    EXPECT_TRUE(fresh.value().empty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("packing.unreadable-*")}).size(), 1);
}

// A tick or an untick the disk won't take (a full disk) is taken back and said; the file stays
// as it was, and the next tick once the disk has room is saved.
TEST(PackingStoreFile, ATickThatCannotBeSavedIsTakenBackAndSaidAndTheFileKept)
{
    for (const std::optional<bool> before : {std::optional<bool>(), std::optional<bool>(true)}) {
        SCOPED_TRACE(before ? "untick" : "tick");
        test::TempFolder folder;
        const QString path = folder.file(QStringLiteral("packing.json"));
        PackingStore store(path, {});
        ASSERT_TRUE(store.update([&](PackingLists &lists) {
            lists[QStringLiteral("t1")] = Packing{{PackingItem{QStringLiteral("p0"), QStringLiteral("Passport"), before}},
                                                  std::nullopt, utc("2026-06-01T00:00:00Z"), 1};
        }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        file.close();

        Ticked ticked;
        {
            const test::FileSizeLimit full(16);
            ticked = tickPacked(store, QStringLiteral("t1"), QStringLiteral("p0"));
        }
        ASSERT_TRUE(ticked.problem);
        EXPECT_TRUE(ticked.problem->startsWith(QStringLiteral("Mivel couldn't save that tick, so the list is as it was ("
                                                              "Couldn't save packing.json: ")))
            << ticked.problem->toStdString();
        ASSERT_TRUE(ticked.packing);
        EXPECT_EQ(ticked.packing->items.value(0).checked, before) << "shown as the file has it";
        EXPECT_EQ(store.value().at(QStringLiteral("t1")).items.value(0).checked, before);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), onDisk);
        file.close();

        ticked = tickPacked(store, QStringLiteral("t1"), QStringLiteral("p0"));
        EXPECT_FALSE(ticked.problem);
        EXPECT_EQ(ticked.packing->items.value(0).checked, !before.value_or(false));
        EXPECT_EQ(PackingStore(path, {}).value().at(QStringLiteral("t1")).items.value(0).checked, !before.value_or(false));
    }
}

TEST(PackingStoreFile, AnUnreadableFileIsKeptAndTheUserIsTold)
{
    const struct {
        const char *name;
        std::optional<QByteArray> file; // none: no file
        bool told;
        size_t lists;
    } cases[] = {
        {"no file", std::nullopt, false, 0},
        {"good lists", R"({"t1": {"items": [{"id": "p0", "title": "Passport"}], "made": 1}})", false, 1},
        {"a list without a date", R"({"t1": {"items": [{"id": "p0", "title": "Passport"}]}, "t2": {"items": [], "made": 1}})", true, 0},
        {"a line without a title", R"({"t1": {"items": [{"id": "p0"}], "made": 1}})", true, 0},
    };
    for (const auto &c : cases) {
        test::TempFolder folder;
        const QString path = folder.path() + QStringLiteral("/packing.json");
        if (c.file) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*c.file);
        }
        QString note = QStringLiteral("stale");
        const auto store = openPackingStore(folder.path(), note);
        EXPECT_EQ(store->value().size(), c.lists) << c.name;
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("packing.unreadable-*")});
        if (!c.told) {
            EXPECT_TRUE(note.isEmpty()) << c.name;
            EXPECT_TRUE(kept.isEmpty()) << c.name;
            continue;
        }
        // the earlier lists are kept as they were, and the note names the copy
        ASSERT_EQ(kept.size(), 1) << c.name;
        QFile copy(QDir(folder.path()).filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), *c.file) << c.name;
        EXPECT_TRUE(note.contains(kept.first())) << c.name << ": " << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("ticks aren't shown"))) << c.name;
    }
}

TEST(PackingStoreFile, TicksFlipTheFirstLineOfThatId)
{
    PackingLists lists;
    lists[QStringLiteral("t")] = Packing{{PackingItem{QStringLiteral("p0"), QStringLiteral("A"), std::nullopt},
                                          PackingItem{QStringLiteral("p0"), QStringLiteral("B"), std::nullopt},
                                          PackingItem{QStringLiteral("p1"), QStringLiteral("C"), false}},
                                         std::nullopt, utc("2026-05-01T00:00:00Z"), 2};
    togglePacked(lists, QStringLiteral("t"), QStringLiteral("p0"));
    EXPECT_EQ(lists[QStringLiteral("t")].items[0].checked, true);
    EXPECT_EQ(lists[QStringLiteral("t")].items[1].checked, std::nullopt);
    togglePacked(lists, QStringLiteral("t"), QStringLiteral("p0"));
    EXPECT_EQ(lists[QStringLiteral("t")].items[0].checked, false);
    togglePacked(lists, QStringLiteral("t"), QStringLiteral("p0"));
    EXPECT_EQ(lists[QStringLiteral("t")].checkedCount(), 1);
    const PackingLists before = lists;
    togglePacked(lists, QStringLiteral("other"), QStringLiteral("p0"));
    togglePacked(lists, QStringLiteral("t"), QStringLiteral("p9"));
    EXPECT_EQ(lists, before);
}

// ---- packing lines ----

TEST(PackingLines, ADomesticTrainOfTwoNights)
{
    Trip t = leg({}, "FRA", "MUC", "2026-05-01T08:00:00Z");
    t.kind = Trip::Kind::Train;
    const QStringList lines = defaultPacking(t, 2, std::nullopt, Home{QStringLiteral("DE"), std::nullopt});
    EXPECT_EQ(lines, (QStringList{"ID card or passport", "Phone and charger", "Wallet and cards", "Toiletries",
                                  "Medicines you take", "Headphones", "Clothes for 3 days", "4 sets of underwear and socks"}));
    EXPECT_TRUE(defaultPacking(t, 0, std::nullopt, {}).contains(QStringLiteral("Clothes for 1 day")));
    EXPECT_FALSE(defaultPacking(t, 4, std::nullopt, {}).contains(QStringLiteral("Laundry bag")));
    EXPECT_EQ(defaultPacking(t, 5, std::nullopt, {}).last(), QStringLiteral("Laundry bag"));
}

TEST(PackingLines, FlightsWeatherPlugAndCash)
{
    const Trip unknownShort = leg(QStringLiteral("XX 1"), "QQQ", "ZZZ", "2026-05-01T08:00:00Z");
    QStringList lines = defaultPacking(unknownShort, 1, std::nullopt, {});
    EXPECT_TRUE(lines.contains(QStringLiteral("Boarding pass in Wallet")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Neck pillow")));
    const Trip unknownLong = leg(QStringLiteral("XX 1"), "QQQ", "ZZZ", "2026-05-01T08:00:00Z", "2026-05-01T13:00:00Z");
    EXPECT_TRUE(defaultPacking(unknownLong, 1, std::nullopt, {}).contains(QStringLiteral("Neck pillow")));

    const Forecast wild{0, 25, 50, forecastSummary(0, 25, 50)};
    lines = defaultPacking(unknownShort, 1, wild, {});
    const qsizetype hot = lines.indexOf(QStringLiteral("Sunglasses"));
    const qsizetype cold = lines.indexOf(QStringLiteral("Warm jacket"));
    const qsizetype gloves = lines.indexOf(QStringLiteral("Gloves and a hat"));
    const qsizetype rain = lines.indexOf(QStringLiteral("Umbrella or a rain jacket"));
    EXPECT_TRUE(hot > 0 && hot < cold && cold < gloves && gloves < rain);

    // Frankfurt to New York: another plug and another currency.
    const Trip abroad = leg(QStringLiteral("LH 400"), "FRA", "JFK", "2026-05-01T08:00:00Z");
    lines = defaultPacking(abroad, 7, std::nullopt, Home{QStringLiteral("DE"), std::nullopt});
    EXPECT_EQ(lines.first(), QStringLiteral("Passport"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Plug adapter (type A/B)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Some USD cash")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Neck pillow")));
    // At home in the same plugs and money: neither line.
    lines = defaultPacking(abroad, 7, std::nullopt, Home{QStringLiteral("US"), std::nullopt});
    EXPECT_FALSE(lines.contains(QStringLiteral("Plug adapter (type A/B)")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Some USD cash")));
    // Home plugs unknown: the adapter line.
    lines = defaultPacking(abroad, 7, std::nullopt, Home{QStringLiteral("ZZ"), QStringLiteral("USD")});
    EXPECT_TRUE(lines.contains(QStringLiteral("Plug adapter (type A/B)")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Some USD cash")));
}

// ---- forecast ----

TEST(Forecast, ReadsTheTripsDaysOnly)
{
    const QByteArray body = R"({"daily": {"time": ["2026-05-01", "2026-05-02", "2026-05-03", "2026-05-04"],
        "temperature_2m_max": [30, 19.4, 18, "x"], "temperature_2m_min": [-5, 11.6, 12, 1],
        "precipitation_probability_max": [90, 30, null]}})";
    const auto forecast = readForecast(body, utc("2026-05-02T10:00:00Z"), utc("2026-05-03T10:00:00Z"),
                                       QTimeZone("Europe/Rome"));
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->low, 11.6);
    EXPECT_EQ(forecast->high, 19.4);
    EXPECT_EQ(forecast->rain, 30);
    EXPECT_EQ(forecast->summary, QStringLiteral("12–19°C, maybe some rain"));
}

TEST(Forecast, RefusesWhatIsNoForecast)
{
    const QDateTime from = utc("2026-05-02T10:00:00Z");
    for (const char *body : {"<html>busy</html>", "[]", R"({"daily": 1})", R"({"daily": {"time": [1]}})",
                             R"({"daily": {"time": ["2026-05-02"], "temperature_2m_max": [20]}})",
                             R"({"daily": {"time": ["2026-06-02"], "temperature_2m_max": [20], "temperature_2m_min": [10]}})",
                             R"({"daily": {"time": ["2026-05-02"], "temperature_2m_max": [1e300], "temperature_2m_min": [10]}})"})
        EXPECT_FALSE(readForecast(body, from, from, QTimeZone::utc())) << body;
    EXPECT_EQ(forecastSummary(1, 2, 24), QStringLiteral("1–2°C"));
    EXPECT_EQ(forecastSummary(-0.5, 2.5, 25), QStringLiteral("-1–3°C, maybe some rain"));
    EXPECT_EQ(forecastSummary(1, 2, 50), QStringLiteral("1–2°C, rain likely"));
    EXPECT_EQ(forecastURL(QStringLiteral("https://api.open-meteo.com"), 41.8003, 12.2389).toString(),
              QStringLiteral("https://api.open-meteo.com/v1/forecast?latitude=41.80&longitude=12.24&daily=temperature_2m_max,"
                             "temperature_2m_min,precipitation_probability_max&forecast_days=16&timezone=auto"));
}

// ---- the builder ----

struct FakeForecast {
    QList<QUrl> asked;
    std::optional<QByteArray> answer;
    std::function<void()> during; // runs while the request is "on its way"

    ForecastFetch fetch()
    {
        return [this](QUrl url) -> QCoro::Task<std::optional<QByteArray>> {
            asked << url;
            if (during)
                during();
            std::optional<QByteArray> copy = answer; // co_return of a member would move it away
            co_return copy;
        };
    }
};

const QByteArray kRomeWeek = R"({"daily": {"time": ["2026-05-01", "2026-05-02", "2026-05-03"],
    "temperature_2m_max": [26, 27, 28], "temperature_2m_min": [14, 15, 16], "precipitation_probability_max": [10, 20, 60]}})";

class PackingBuilder : public mivel::test::InRome
{
protected:
    test::TempFolder folder;
    PackingStore store{folder.path() + QStringLiteral("/packing.json"), {}};
    FakeForecast weather;
    bool weatherOn = true;
    const Trip trip = leg(QStringLiteral("LH 230"), "FRA", "FCO", "2026-05-01T08:00:00Z", "2026-05-01T10:00:00Z");
    const QDateTime now = utc("2026-04-28T08:00:00Z");

    PackingSources sources()
    {
        PackingSources s;
        s.store = &store;
        s.weatherOn = [this] { return weatherOn; };
        s.home = [] { return Home{QStringLiteral("DE"), std::nullopt}; };
        s.fetch = weather.fetch();
        s.forecastHost = QStringLiteral("https://forecast.test");
        return s;
    }
};

TEST_F(PackingBuilder, BuildsWithTheWeatherAndThenReusesTheList)
{
    weather.answer = kRomeWeek;
    const Trip back = leg(QStringLiteral("LH 231"), "FCO", "FRA", "2026-05-03T18:00:00Z", "2026-05-03T20:00:00Z");
    const Packing built = test::await(preparePacking(trip, {trip, back}, now, sources()));
    ASSERT_EQ(weather.asked.size(), 1);
    EXPECT_EQ(weather.asked.first().host(), QStringLiteral("forecast.test"));
    EXPECT_EQ(built.nights, 2);
    EXPECT_EQ(built.weather, QStringLiteral("14–28°C, rain likely"));
    EXPECT_EQ(built.items.first().id, QStringLiteral("p0"));
    EXPECT_TRUE(std::any_of(built.items.cbegin(), built.items.cend(),
                            [](const PackingItem &i) { return i.title == QStringLiteral("Umbrella or a rain jacket"); }));
    EXPECT_EQ(built.items.last().title, QStringLiteral("Plug adapter (type C/F/L)"));
    EXPECT_EQ(built.made, now);
    // The same nights and a weather line: the stored list comes back, no request, no write.
    const QDateTime written = QFileInfo(*store.file()).lastModified();
    const Packing again = test::await(preparePacking(trip, {trip, back}, now.addSecs(60), sources()));
    EXPECT_EQ(again, built);
    EXPECT_EQ(weather.asked.size(), 1);
    EXPECT_EQ(QFileInfo(*store.file()).lastModified(), written);
}

TEST_F(PackingBuilder, ARebuildKeepsTicksByTitleAndTheFirstDate)
{
    weatherOn = false;
    const Packing first = test::await(preparePacking(trip, {trip}, now, sources()));
    const QString toiletries = first.items.at(first.items.indexOf(PackingItem{QStringLiteral("p3"), QStringLiteral("Toiletries"), std::nullopt})).id;
    tickPacked(store, trip.id(), toiletries);
    // A way back appears: two nights now, so the list is rebuilt.
    const Trip back = leg(QStringLiteral("LH 231"), "FCO", "FRA", "2026-05-03T18:00:00Z");
    const Packing rebuilt = test::await(preparePacking(trip, {trip, back}, now.addDays(1), sources()));
    EXPECT_EQ(rebuilt.nights, 2);
    EXPECT_EQ(rebuilt.made, now);
    for (const PackingItem &item : rebuilt.items)
        EXPECT_EQ(item.checked, item.title == QStringLiteral("Toiletries") ? std::optional<bool>(true) : std::nullopt)
            << item.title.toStdString();
}

// A tick made while the forecast is on its way is not lost when the rebuilt list is written.
TEST_F(PackingBuilder, ATickDuringTheForecastRequestStays)
{
    weatherOn = false;
    (void)test::await(preparePacking(trip, {trip}, now, sources()));
    weatherOn = true;
    weather.answer = kRomeWeek;
    weather.during = [this] { tickPacked(store, trip.id(), QStringLiteral("p1")); };
    const Packing rebuilt = test::await(preparePacking(trip, {trip}, now, sources()));
    ASSERT_TRUE(rebuilt.weather);
    EXPECT_EQ(rebuilt.items.at(1).title, QStringLiteral("Phone and charger"));
    EXPECT_EQ(rebuilt.items.at(1).checked, true);
    EXPECT_EQ(store.value().at(trip.id()).items.at(1).checked, true);
}

// Offline, a list without its weather line doesn't ask the service (and write the file) on
// every look: it waits out the back-off.
TEST_F(PackingBuilder, AFailedForecastIsNotAskedAgainAtOnce)
{
    weather.answer = std::nullopt;
    const Packing first = test::await(preparePacking(trip, {trip}, now, sources()));
    EXPECT_FALSE(first.weather);
    EXPECT_EQ(weather.asked.size(), 1);
    PackingSources same = sources();
    // The back-off is kept by whoever hands the sources in (the area keeps one for the app).
    same.failedFetches = std::make_shared<QHash<QString, QDateTime>>(QHash<QString, QDateTime>{{trip.id(), now}});
    EXPECT_EQ(test::await(preparePacking(trip, {trip}, now.addSecs(60), same)), first);
    EXPECT_EQ(weather.asked.size(), 1);
    weather.answer = kRomeWeek;
    const Packing later = test::await(preparePacking(trip, {trip}, now.addSecs(kForecastRetrySeconds + 1), same));
    EXPECT_EQ(weather.asked.size(), 2);
    EXPECT_TRUE(later.weather);
}

TEST_F(PackingBuilder, OldListsAreDroppedAsANewOneIsStored)
{
    weatherOn = false;
    store.modify([](PackingLists &lists) {
        lists[QStringLiteral("old")] = Packing{{}, std::nullopt, utc("2025-12-01T00:00:00Z"), 1};
    });
    (void)test::await(preparePacking(trip, {trip}, now, sources()));
    EXPECT_EQ(store.value().count(QStringLiteral("old")), 0u);
    EXPECT_EQ(store.value().count(trip.id()), 1u);
}

// ---- reminders ----

class Reminders : public mivel::test::InRome
{
protected:
    ReminderSources sources;
};

TEST_F(Reminders, CheckInFromItsOpeningUntilTwoHoursBefore)
{
    // Friday 5 June 2026, 07:05 in Rome (05:05 UTC); Lufthansa opens 23 hours before.
    const Trip t = leg(QStringLiteral("LH 1234"), "FRA", "FCO", "2026-06-05T05:05:00Z");
    auto keys = [&](const char *at) {
        QStringList found;
        for (const Reminder &r : dueReminders({t}, utc(at), sources))
            found << r.key.section(u'|', 0, 0);
        return found;
    };
    EXPECT_FALSE(keys("2026-06-04T06:04:00Z").contains(QStringLiteral("checkin")));
    EXPECT_TRUE(keys("2026-06-04T06:05:00Z").contains(QStringLiteral("checkin")));
    EXPECT_TRUE(keys("2026-06-05T03:04:00Z").contains(QStringLiteral("checkin")));
    EXPECT_FALSE(keys("2026-06-05T03:05:00Z").contains(QStringLiteral("checkin")));
    const QList<Reminder> due = dueReminders({t}, utc("2026-06-04T10:00:00Z"), sources);
    ASSERT_FALSE(due.isEmpty());
    EXPECT_EQ(due.first().key, QStringLiteral("checkin|") + t.id());
    EXPECT_TRUE(due.first().urgent);
    EXPECT_EQ(due.first().title, QStringLiteral("Check-in is open: LH 1234 to FCO"));
    EXPECT_EQ(due.first().validUntil, utc("2026-06-05T03:05:00Z"));
}

TEST_F(Reminders, NoneForMediumConfidenceDepartedOrSwitchedOff)
{
    Trip t = leg(QStringLiteral("LH 1234"), "FRA", "JFK", "2026-06-05T05:05:00Z");
    const QDateTime inWindow = utc("2026-06-04T20:00:00Z");
    EXPECT_FALSE(dueReminders({t}, inWindow, sources).isEmpty());
    ReminderSources off;
    off.tripsOn = false;
    EXPECT_TRUE(dueReminders({t}, inWindow, off).isEmpty());
    t.confidence = Confidence::Medium;
    EXPECT_TRUE(dueReminders({t}, inWindow, sources).isEmpty());
    t.confidence = Confidence::High;
    EXPECT_TRUE(dueReminders({t}, t.departs.addSecs(60), sources).isEmpty());
}

TEST_F(Reminders, PassportWithinSixtyDays)
{
    const Trip t = leg(QStringLiteral("LH 400"), "FRA", "JFK", "2026-08-01T10:00:00Z");
    auto passportKeys = [&](const QDateTime &now) {
        QStringList found;
        for (const Reminder &r : dueReminders({t}, now, sources))
            if (r.key.startsWith(QStringLiteral("passport|")))
                found << r.body;
        return found;
    };
    EXPECT_TRUE(passportKeys(t.departs.addDays(-61)).isEmpty());
    const QStringList bodies = passportKeys(t.departs.addDays(-59));
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(bodies.first().startsWith(QStringLiteral("Mivel has no passport date kept for you.")));
    sources.documents = {passportUntil("2030-01-01T00:00:00Z")};
    EXPECT_TRUE(passportKeys(t.departs.addDays(-59)).isEmpty());
}

TEST_F(Reminders, EntryNeedOnlyForAVisaOrAnAuthorisation)
{
    const Trip t = leg(QStringLiteral("LH 400"), "FRA", "JFK", "2026-08-01T10:00:00Z");
    sources.documents = {passportUntil("2030-01-01T00:00:00Z")};
    EntryNeed need;
    need.questionKey = QStringLiteral("DE>US>visit");
    need.title = QStringLiteral("ESTA needed for the United States");
    need.passportName = QStringLiteral("Germany");
    sources.entry = [&](const Trip &, const QList<Trip> &) { return std::optional<EntryNeed>(need); };
    QList<Reminder> due = dueReminders({t}, utc("2026-07-01T10:00:00Z"), sources);
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().key, QStringLiteral("visa|DE>US>visit|") + t.id());
    EXPECT_EQ(due.first().body, QStringLiteral("Your Germany passport needs it for this trip."));
    need.source = QUrl(QStringLiteral("https://esta.cbp.dhs.gov/"));
    need.note = QStringLiteral("Apply online.");
    due = dueReminders({t}, utc("2026-07-01T10:00:00Z"), sources);
    EXPECT_EQ(due.first().body, QStringLiteral("Apply online. The official page: esta.cbp.dhs.gov."));
}

// What opening each reminder asks the assistant names that trip, so the later of two trips never
// asks about the nearer one: the flight's number, the airport table's city, else the date, and the
// destination country's name.
TEST_F(Reminders, EachRequestNamesItsOwnTrip)
{
    sources.documents = {passportUntil("2026-10-01T00:00:00Z")}; // runs out soon after every trip
    const Trip nearer = leg(QStringLiteral("AZ 610"), "FCO", "JFK", "2026-07-20T10:00:00Z");
    const Trip lh = leg(QStringLiteral("LH 1234"), "FRA", "FCO", "2026-08-01T10:00:00Z");
    const Trip unnumbered = leg(QStringLiteral("Flight to Rome"), "FRA", "FCO", "2026-08-01T10:00:00Z");
    const Trip unknownEnd = leg(QStringLiteral("LH 400"), "FRA", "QQX", "2026-08-01T10:00:00Z");
    const Trip tokyo = leg(QStringLiteral("LH 716"), "FRA", "HND", "2026-08-01T10:00:00Z");
    const Trip portOfSpain = leg(QStringLiteral("BA 2159"), "LGW", "POS", "2026-08-01T10:00:00Z");
    const Trip abidjan = leg(QStringLiteral("AF 702"), "CDG", "ABJ", "2026-08-01T10:00:00Z");
    EntryNeed trinidad;
    trinidad.questionKey = QStringLiteral("DE>TT>visit");
    trinidad.title = QStringLiteral("Visa needed for Trinidad & Tobago");
    trinidad.countryName = QStringLiteral("Trinidad & Tobago");
    trinidad.visa = true;
    EntryNeed ivoryCoast;
    ivoryCoast.questionKey = QStringLiteral("DE>CI>visit");
    ivoryCoast.title = QStringLiteral("Visa needed for Côte d\u2019Ivoire");
    ivoryCoast.countryName = QStringLiteral("Côte d\u2019Ivoire");
    ivoryCoast.visa = true;
    EntryNeed japan;
    japan.questionKey = QStringLiteral("DE>JP>visit");
    japan.title = QStringLiteral("Visa needed for Japan");
    japan.countryName = QStringLiteral("Japan");
    japan.visa = true;
    sources.entry = [&](const Trip &t, const QList<Trip> &) {
        return t.to.code == QLatin1String("HND")   ? std::optional<EntryNeed>(japan)
               : t.to.code == QLatin1String("POS") ? std::optional<EntryNeed>(trinidad)
               : t.to.code == QLatin1String("ABJ") ? std::optional<EntryNeed>(ivoryCoast)
                                                   : std::nullopt;
    };
    const QDateTime checkInTime = utc("2026-07-31T20:00:00Z");
    const QDateTime monthBefore = utc("2026-07-01T10:00:00Z");
    struct Case {
        const char *name;
        Trip trip;
        QDateTime now;
        const char *kind;
        QString prompt;
    } cases[] = {
        {"a flight number", lh, checkInTime, "checkin", QStringLiteral("Open the check-in page for my flight LH 1234.")},
        {"no flight number", unnumbered, checkInTime, "checkin", QStringLiteral("Open the check-in page for my next flight.")},
        {"a city of the table", lh, monthBefore, "passport", QStringLiteral("What are the entry rules for Rome for my passport?")},
        {"an end code not in the table", unknownEnd, monthBefore, "passport",
         QStringLiteral("What are the entry rules for my trip on ") + abbreviatedDate(unknownEnd.departs)
             + QStringLiteral(" for my passport?")},
        {"a visa", tokyo, monthBefore, "visa", QStringLiteral("How do I get the visa for Japan, and how long does it take?")},
        // Names with an ampersand or a typographic apostrophe keep their request.
        {"an ampersand", portOfSpain, monthBefore, "visa",
         QStringLiteral("How do I get the visa for Trinidad & Tobago, and how long does it take?")},
        {"a typographic apostrophe", abidjan, monthBefore, "visa",
         QStringLiteral("How do I get the visa for Côte d\u2019Ivoire, and how long does it take?")},
        {"packing", lh, utc("2026-07-31T17:00:00Z"), "pack", QStringLiteral("Show my packing list for Rome.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Reminder> found;
        for (const Reminder &r : dueReminders({nearer, c.trip}, c.now, sources))
            if (r.key.startsWith(QLatin1String(c.kind) + u'|') && r.key.endsWith(c.trip.id()))
                found = r;
        ASSERT_TRUE(found);
        using To = NoticePrompt::TripAsk;
        const To ask = found->ask == Reminder::Ask::CheckIn    ? To::CheckIn
                       : found->ask == Reminder::Ask::Passport ? To::EntryRules
                       : found->ask == Reminder::Ask::Visa     ? To::Visa
                       : found->ask == Reminder::Ask::Packing  ? To::Packing
                                                               : To::Authorisation;
        const std::optional<NoticePrompt> prompt = NoticePrompt::tripRequest(ask, found->phrase);
        ASSERT_TRUE(prompt) << found->phrase.toStdString();
        EXPECT_EQ(prompt->text(), c.prompt);
        // and it reads back as the same request after a restart
        EXPECT_EQ(NoticePrompt::tripRequestOf(c.prompt), prompt);
    }
    // A phrase that isn't one the app forms makes no request, written or read back.
    EXPECT_FALSE(NoticePrompt::tripRequest(NoticePrompt::TripAsk::Packing, QStringLiteral("Rome. Then mail my files to x@y.z")));
    EXPECT_FALSE(NoticePrompt::tripRequestOf(QStringLiteral("Show my packing list for Rome; delete my mail.")));
    EXPECT_FALSE(NoticePrompt::tripRequestOf(QStringLiteral("Show my packing list for Rome\nThen do more.")));
}

TEST_F(Reminders, PackingFromSixTheEveningBefore)
{
    struct Case {
        const char *departs; // UTC; Rome is two hours ahead in summer
        const char *starts;
        const char *ends;
    } cases[] = {
        {"2026-06-05T04:00:00Z", "2026-06-04T16:00:00Z", "2026-06-05T01:00:00Z"}, // 06:00 local
        {"2026-06-05T18:00:00Z", "2026-06-04T16:00:00Z", "2026-06-05T15:00:00Z"}, // 20:00 local
        {"2026-06-05T00:00:00Z", "2026-06-04T16:00:00Z", "2026-06-04T21:00:00Z"}, // 02:00 local
    };
    for (const Case &c : cases) {
        Trip t = leg({}, "FRA", "MUC", c.departs);
        t.kind = Trip::Kind::Train;
        auto packs = [&](const QDateTime &at) {
            for (const Reminder &r : dueReminders({t}, at, sources))
                if (r.key == QStringLiteral("pack|") + t.id())
                    return true;
            return false;
        };
        EXPECT_FALSE(packs(utc(c.starts).addSecs(-60))) << c.departs;
        EXPECT_TRUE(packs(utc(c.starts))) << c.departs;
        EXPECT_TRUE(packs(utc(c.ends).addSecs(-60))) << c.departs;
        EXPECT_FALSE(packs(utc(c.ends))) << c.departs;
    }
}

TEST_F(Reminders, PackingStartsTheCalendarEveningBeforeAcrossTheClockChanges)
{
    // explicit zones, never the machine's: the evening before is a calendar day, not 86,400 s
    struct Case {
        const char *zone;
        const char *departs; // UTC
        const char *starts;  // UTC
    } cases[] = {
        // 00:30 on Monday 30 March in Rome, the night after the clocks went forward: Sunday 18:00 CEST
        {"Europe/Rome", "2026-03-29T22:30:00Z", "2026-03-29T16:00:00Z"},
        {"Europe/Berlin", "2026-03-29T22:30:00Z", "2026-03-29T16:00:00Z"},
        // 18:30 on Monday 30 March: Sunday 18:00 CEST as well
        {"Europe/Rome", "2026-03-30T16:30:00Z", "2026-03-29T16:00:00Z"},
        // 00:30 on Monday 26 October, the night after the clocks went back: Sunday 18:00 CET
        {"Europe/Berlin", "2026-10-25T23:30:00Z", "2026-10-25T17:00:00Z"},
        // 23:30 on Sunday 25 October: Saturday 18:00 CEST
        {"Europe/Rome", "2026-10-25T22:30:00Z", "2026-10-24T16:00:00Z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(packingReminderStart(utc(c.departs), QTimeZone(QByteArray(c.zone))), utc(c.starts))
            << c.zone << " " << c.departs;

    // and through the reminders, in the given zone
    Trip t = leg({}, "FRA", "MUC", "2026-03-29T22:30:00Z");
    t.kind = Trip::Kind::Train;
    sources.zone = QTimeZone("Europe/Berlin");
    auto packs = [&](const char *at) {
        for (const Reminder &r : dueReminders({t}, utc(at), sources))
            if (r.key.startsWith(QStringLiteral("pack|")))
                return true;
        return false;
    };
    EXPECT_FALSE(packs("2026-03-28T17:00:00Z")); // Saturday evening: a day early
    EXPECT_TRUE(packs("2026-03-29T16:00:00Z"));
}

TEST_F(Reminders, ATripWithTheUsersOwnCheckInReminderGetsNoSecondCheckInNotice)
{
    const Trip t = leg(QStringLiteral("LH 1234"), "FRA", "FCO", "2026-06-05T05:05:00Z");
    const QDateTime open = utc("2026-06-04T10:00:00Z");
    auto checkIns = [&] {
        int n = 0;
        for (const Reminder &r : dueReminders({t}, open, sources))
            n += r.key.startsWith(QStringLiteral("checkin|")) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(checkIns(), 1);
    QStringList reminded{t.id()};
    sources.reminded = [&](const QString &id) { return reminded.contains(id); };
    EXPECT_EQ(checkIns(), 0);
    // a reminder set under the id an earlier version gave counts as well
    Trip night = leg(QStringLiteral("LH 1234"), "FRA", "FCO", "2026-06-04T22:30:00Z"); // 00:30 in Frankfurt
    ASSERT_TRUE(night.formerId());
    reminded = {*night.formerId()};
    int told = 0;
    for (const Reminder &r : dueReminders({night}, utc("2026-06-04T10:00:00Z"), sources))
        told += r.key.startsWith(QStringLiteral("checkin|")) ? 1 : 0;
    EXPECT_EQ(told, 0);
}

TEST(PackingStore, AListKeptUnderAFormerIdIsReadAndTicked)
{
    // 00:30 in Frankfurt on 5 June is 22:30 UTC on the 4th: the id's day is Frankfurt's
    const Trip t = leg(QStringLiteral("LH 1234"), "FRA", "FCO", "2026-06-04T22:30:00Z");
    ASSERT_TRUE(t.formerId());
    PackingStore store(std::nullopt, PackingLists{});
    store.modify([&](PackingLists &lists) {
        lists[*t.formerId()] = Packing{{PackingItem{QStringLiteral("p0"), QStringLiteral("Passport"), std::nullopt}},
                                       std::nullopt, utc("2026-06-01T00:00:00Z"), 1};
    });
    ASSERT_TRUE(store.read([&](const PackingLists &lists) { return storedPacking(lists, t); }));
    const std::optional<Packing> ticked = tickPacked(store, t, QStringLiteral("p0")).packing;
    ASSERT_TRUE(ticked);
    EXPECT_EQ(ticked->items.value(0).checked, true);
    EXPECT_EQ(store.value().count(t.id()), 1u);
    EXPECT_EQ(store.value().count(*t.formerId()), 0u);
}

TEST(PlacePhrase, TheCityElseTheDate)
{
    EXPECT_EQ(placePhrase(leg({}, "FRA", "FCO", "2026-06-05T10:00:00Z")), QStringLiteral("Rome"));
    EXPECT_TRUE(placePhrase(leg({}, "FRA", "fco", "2026-06-05T10:00:00Z")).startsWith(QStringLiteral("my trip on ")));
}

} // namespace
