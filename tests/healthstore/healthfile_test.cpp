// "health.json" on disk: read element by element, bad records kept as read, the set-aside file,
// 0600, the text writer equal to the value writer, and failed saves told.
#include "healthstore/healthstore.h"

#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kDay = QDate(2026, 3, 5).startOfDay(kRome);

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QJsonDocument::fromJson(f.readAll()).object();
}

int modeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return int(st.st_mode & 0777);
}

const char *kMixedFile = R"({
  "markers": [
    {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","key":"ferritin","name":"Ferritin","value":40,"unit":"ng/mL","date":1767225600,"group":"Vitamins & minerals"},
    {"id":"not-a-uuid","key":"iron","name":"Iron","value":90,"unit":"µg/dL","date":1767225600,"group":"Vitamins & minerals"}
  ],
  "metrics": [
    {"day":1767225600,"kind":"steps","value":8000,"source":"Fitbit"},
    {"day":1767225600,"kind":"stepz","value":8000,"source":"Fitbit"},
    {"day":1767312000,"kind":"hrv","value":61.5,"source":"WHOOP"}
  ],
  "workouts": [
    {"id":"Fitbit:1","sport":"Run","start":1767250000,"end":1767253600,"source":"Fitbit"},
    {"id":"Fitbit:2","sport":"Run","start":1767250000,"source":"Fitbit"}
  ],
  "nights": [{"start":1,"end":2,"asleep":7,"source":"WHOOP","wakeups":3.5}],
  "logs": [{"kind":"water","value":250,"date":1}],
  "phoneThrough": "yesterday",
  "whoopOpen": {"day": 1767225600},
  "appleDays": [{"day":1767225600,"through":1767280000}, 7],
  "fromANewerBuild": {"kept": true}
})";

TEST(HealthFile, OneBadRecordNeverEmptiesTheStoreAndIsKeptAsRead)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("health.json"), kMixedFile);
    test::LogCapture log;
    HealthStore store(path, nullptr, kRome);
    const HealthData d = store.data();
    ASSERT_EQ(d.markers.size(), 1);
    EXPECT_EQ(d.markers[0].key, QStringLiteral("ferritin"));
    ASSERT_EQ(d.metrics.size(), 2);
    EXPECT_EQ(d.metrics[1].kind, MetricKind::Hrv);
    EXPECT_EQ(d.workouts.size(), 1);
    EXPECT_TRUE(d.nights.isEmpty());
    EXPECT_TRUE(d.logs.isEmpty());
    EXPECT_FALSE(d.phoneThrough) << "a text reads as absent";
    EXPECT_FALSE(d.whoopOpen) << "a mark without its time reads as absent";
    EXPECT_TRUE(d.appleDays.isEmpty()) << "one bad mark empties the marks";
    EXPECT_EQ(d.unreadableCount(), 5);
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("health.json: 5 record(s) couldn't be read")))
        << qPrintable(log.lines().join(u'\n'));
    EXPECT_FALSE(QDir(folder.path()).entryList({QStringLiteral("health.unreadable-*")}).size())
        << "the file is not set aside for bad records";

    // The next save writes the new value and every record it couldn't read, as read.
    ASSERT_TRUE(store.change([](HealthEdit &e) {
        return e.addMetrics({DailyMetric{kDay, MetricKind::Sleep, 7.5, QStringLiteral("WHOOP")}});
    }));
    const QJsonObject written = readJson(path);
    const QJsonArray metrics = written.value(QStringLiteral("metrics")).toArray();
    ASSERT_EQ(metrics.size(), 4);
    EXPECT_EQ(metrics[3].toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("stepz"));
    EXPECT_EQ(written.value(QStringLiteral("markers")).toArray().size(), 2);
    EXPECT_EQ(written.value(QStringLiteral("workouts")).toArray().size(), 2);
    EXPECT_EQ(written.value(QStringLiteral("nights")).toArray().size(), 1);
    EXPECT_EQ(written.value(QStringLiteral("logs")).toArray().size(), 1);
    EXPECT_EQ(written.value(QStringLiteral("fromANewerBuild")).toObject().value(QStringLiteral("kept")), QJsonValue(true));
    for (const char *always : {"markers", "metrics", "workouts", "readings", "nights", "logs", "supplements", "appleDays"})
        EXPECT_TRUE(written.value(QLatin1String(always)).isArray()) << always;
    EXPECT_FALSE(written.contains(QStringLiteral("phoneThrough")));
    EXPECT_FALSE(written.contains(QStringLiteral("whoopOpen")));

    // And reads back the same.
    HealthStore again(path, nullptr, kRome);
    EXPECT_EQ(again.data(), store.data());
}

TEST(HealthFile, AFileThatIsNotAStoreIsSetAsideAndNeverWrittenOver)
{
    const char *bad[] = {"[1,2,3]", "not json at all", R"({"metrics": {"day": 1}})", R"({"markers": 5})"};
    for (const char *bytes : bad) {
        test::TempFolder folder;
        const QString path = folder.write(QStringLiteral("health.json"), bytes);
        HealthStore store(path, nullptr, kRome);
        EXPECT_TRUE(store.data().metrics.isEmpty()) << bytes;
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("health.unreadable-*.json")});
        ASSERT_EQ(aside.size(), 1) << bytes;
        ASSERT_TRUE(store.change([](HealthEdit &e) {
            return e.addMetrics({DailyMetric{kDay, MetricKind::Steps, 1, QStringLiteral("Fitbit")}});
        }));
        QFile kept(folder.file(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray(bytes));
        EXPECT_EQ(readJson(path).value(QStringLiteral("metrics")).toArray().size(), 1);
    }
}

TEST(HealthFile, SavedForTheOwnerOnlyEvenOverAWiderFile)
{
    test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("health.json"), "{}");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                                | QFileDevice::ReadGroup));
    HealthStore store(path, nullptr, kRome);
    ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("water"), 250, std::nullopt, kDay}));
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(HealthFile, AFailedSaveIsReturnedKeepsTheOldFileAndTheDataAndIsNotAnnounced)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("health.json"));
    HealthStore store(path, nullptr, kRome);
    int announced = 0;
    store.setOnChange([&] { ++announced; });
    ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("water"), 250, std::nullopt, kDay}));
    EXPECT_EQ(announced, 1);
    const auto contents = [&] {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray before = contents();
    std::expected<HealthLog, QString> saved;
    {
        // As on a full disk: the new file can't be written whole.
        test::FileSizeLimit full(before.size() + 10);
        saved = store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("water"), 500, QStringLiteral("a long note to make the file larger"), kDay});
    }
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().startsWith(QStringLiteral("Couldn't save health.json"))) << qPrintable(saved.error());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(store.logs(QStringLiteral("water"), kDay).size(), 2) << "kept in memory for the next save";
    // The next save takes both.
    ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("water"), 1, std::nullopt, kDay}));
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(HealthStore(path, nullptr, kRome).logs(QStringLiteral("water"), kDay).size(), 3);
}

HealthData sample()
{
    HealthData d;
    d.metrics << DailyMetric{kDay, MetricKind::Steps, 8123, QStringLiteral("Fitbit")}
              << DailyMetric{kDay, MetricKind::Hrv, 61.25, QStringLiteral("Q\"uo\\te\n\u00e9\U0001F600")};
    d.readings << HealthReading{QStringLiteral("glucose"), kDay.addMSecs(1500), 95.5, std::nullopt, QStringLiteral("Apple Health")}
               << HealthReading{QStringLiteral("bloodPressure"), kDay, 120, 80, QStringLiteral("Mivel")};
    LabMarker m;
    m.key = QStringLiteral("ferritin");
    m.name = QStringLiteral("Ferritina");
    m.value = 40;
    m.unit = QStringLiteral("ng/mL");
    m.low = 30;
    m.date = kDay;
    m.group = QStringLiteral("Vitamins & minerals");
    d.markers << m;
    d.workouts << Workout{QStringLiteral("WHOOP:1"), QStringLiteral("Ride"), kDay, kDay.addSecs(3600), QStringLiteral("WHOOP"),
                          12.5, 140, 170, std::nullopt, std::nullopt, QList<double>{1, 2.5}};
    d.phoneThrough = kDay.addSecs(100);
    d.appleDays << DayThrough{kDay, kDay.addSecs(3600)};
    d.whoopOpen = DayThrough{kDay, kDay.addSecs(7200)};
    d.unreadable[QStringLiteral("metrics")] = QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("x")}}};
    d.others.insert(QStringLiteral("aNewKey"), 3);
    return d;
}

TEST(HealthFile, TheTextWriterWritesWhatTheValueWriterWrites)
{
    const HealthData d = sample();
    const auto text = json::Codec<HealthData>::encodeText(d, {});
    const auto value = json::Codec<HealthData>::encode(d, {});
    ASSERT_TRUE(text) << qPrintable(text.error());
    ASSERT_TRUE(value);
    const auto parsed = json::parse(*text);
    ASSERT_TRUE(parsed) << text->constData();
    EXPECT_EQ(*parsed, *value) << text->constData();
    const auto back = json::decode<HealthData>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, d);
}

// Whole numbers beyond 2^53 (a zone's seconds from a service that counts in nanoseconds) read
// back the same from both writers' text: the saved text of such a number reads as an integer.
TEST(HealthFile, WholeNumbersBeyondTheDoublesExactRangeReadBackAsBothWritersWriteThem)
{
    for (const double big : {3333333333333333504.0, 9007199254740994.0, -3.3e18, -9223372036854775808.0}) {
        HealthData d = sample();
        d.metrics[0].value = big;
        d.readings[0].value = big;
        d.markers[0].value = big;
        d.workouts[0].zones = QList<double>{big, 2};
        const auto text = json::Codec<HealthData>::encodeText(d, {});
        const auto value = json::Codec<HealthData>::encode(d, {});
        ASSERT_TRUE(text) << qPrintable(text.error());
        ASSERT_TRUE(value);
        const auto parsed = json::parse(*text);
        ASSERT_TRUE(parsed) << text->constData();
        EXPECT_EQ(*parsed, *value) << big << ": " << text->constData();
        const auto back = json::decode<HealthData>(*text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, d) << big;
        const auto again = json::Codec<HealthData>::encodeText(*back, {});
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *text) << big;
    }
}

TEST(HealthFile, ANumberThatIsNotFiniteCantBeWrittenByEitherWriter)
{
    HealthData d = sample();
    d.readings[0].value = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(json::Codec<HealthData>::encodeText(d, {}));
    EXPECT_FALSE(json::Codec<HealthData>::encode(d, {}));
    d = sample();
    d.workouts[0].zones = QList<double>{std::numeric_limits<double>::quiet_NaN()};
    EXPECT_FALSE(json::Codec<HealthData>::encodeText(d, {}));
}

} // namespace
