// The hourly history: merging, folding into 20 + "Other", day files read by Python's json, a
// damaged day kept aside instead of written over, and pruning at 400 days.
#include "monitor/machistory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;

namespace {

MacHour hour(const QDateTime &start, int samples, double cpu, std::optional<double> gpu = {})
{
    MacHour h;
    h.start = start;
    h.samples = samples;
    h.cpu = cpu;
    h.memory = 0.5;
    h.gpu = gpu;
    return h;
}

QList<MacHour::App> rows(int count, const QString &prefix = QStringLiteral("app"))
{
    QList<MacHour::App> out;
    for (int i = 0; i < count; ++i)
        out.append({prefix + QString::number(i), prefix + QString::number(i), double(100 - i), std::uint64_t(1000 + i), 1, 2, 3});
    return out;
}

} // namespace

TEST(HourFold, TwentyFiveAppsFoldIntoTwentyAndOther)
{
    const QList<MacHour::App> folded = foldHourApps(rows(25));
    ASSERT_EQ(folded.size(), 21);
    const MacHour::App &other = folded.last();
    EXPECT_EQ(other.id, QStringLiteral("other"));
    EXPECT_EQ(other.name, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(other.cpu, 80 + 79 + 78 + 77 + 76);
    EXPECT_EQ(other.memory, 1024u);
    EXPECT_DOUBLE_EQ(other.energy, 5);
    EXPECT_EQ(foldHourApps(rows(20)).size(), 20);
    // Folding a folded list keeps one "other" row with the old one's values and the new leftovers.
    QList<MacHour::App> again = folded;
    again.append(rows(1, QStringLiteral("late")));
    again.last().cpu = 0.5;
    const QList<MacHour::App> twice = foldHourApps(again);
    ASSERT_EQ(twice.size(), 21);
    EXPECT_DOUBLE_EQ(twice.last().cpu, other.cpu + 0.5);
}

TEST(HourMerge, SamplesWeighTheMeans)
{
    const QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    MacHour a = hour(start, 10, 0.2, 0.2);
    a.battery = 80;
    MacHour b = hour(start, 30, 0.6, 0.5);
    b.battery = 70;
    a.apps = {{QStringLiteral("x"), QStringLiteral("X"), 10, 100, 1, 1, 1}};
    b.apps = {{QStringLiteral("x"), QStringLiteral("X2"), 5, 300, 1, 1, 1}};
    const MacHour m = a.merged(b);
    EXPECT_EQ(m.samples, 40);
    EXPECT_DOUBLE_EQ(m.cpu, (0.2 * 10 + 0.6 * 30) / 40);
    EXPECT_DOUBLE_EQ(*m.gpu, 0.425);
    EXPECT_EQ(m.battery, 70);
    ASSERT_EQ(m.apps.size(), 1);
    EXPECT_DOUBLE_EQ(m.apps[0].cpu, 15);
    EXPECT_EQ(m.apps[0].memory, 300u);
    EXPECT_EQ(m.apps[0].name, QStringLiteral("X2"));
    EXPECT_DOUBLE_EQ(*hour(start, 10, 0, 0.2).merged(hour(start, 5, 0)).gpu, 0.2);
    const MacHour empty = hour(start, 0, 0).merged(hour(start, 0, 0));
    EXPECT_EQ(empty.samples, 0);
    EXPECT_EQ(empty.cpu, 0);
}

// An app's memory is a byte count: one past what a 64-bit count holds doesn't read, a large
// real one reads back exactly.
TEST(History, AnAppsMemoryReadsOnlyWithinAByteCount)
{
    MacHour h = hour(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC), 3, 0.1);
    h.apps = rows(1);
    h.apps[0].memory = 987654321012; // a terabyte
    const QByteArray written = encodeHours({h});
    const auto read = decodeHours(written);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->first().apps.value(0).memory, 987654321012U);
    const QByteArray big = "987654321012";
    for (const char *memory : {"9223372036854775808", "11325834445538011812", "1e300", "-1"}) {
        QByteArray changed = written;
        changed.replace(big, memory);
        ASSERT_NE(changed, written);
        EXPECT_FALSE(decodeHours(changed).has_value()) << memory;
    }
}

TEST(History, DayFilesAreOwnerOnlyJsonInStartOrder)
{
    QTemporaryDir dir;
    MacHistory history(dir.path());
    const QDate day(2026, 12, 16);
    MacHour late = hour(QDateTime(day, QTime(11, 0)), 5, 0.5);
    late.apps = rows(2);
    history.add(late, QStringLiteral("2026-12-16"));
    history.add(hour(QDateTime(day, QTime(9, 0)), 5, 0.25, 0.5), QStringLiteral("2026-12-16"));
    const QString path = dir.filePath(QStringLiteral("2026-12-16.json"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                 "print(len(d), d[0]['start']<d[1]['start'], 'gpu' in d[0], 'gpu' in d[1], d[1]['apps'][0]['id'])"),
                  path});
    ASSERT_TRUE(python.waitForFinished(10000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("2 True True False app0"));
    // A new store over the same folder reads the same hours back.
    MacHistory again(dir.path());
    const QList<MacHour> read = again.recent(1, QDateTime(day, QTime(23, 0)));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], late);
}

TEST(History, AnUndecodableDayIsKeptAsideNotWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2026-12-16.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The earlier hours of the day, one app row missing "energy".
        file.write(R"([{"start":1797400800,"cpu":0.5,"memory":0.5,"samples":60,"apps":[{"id":"a","name":"A","cpu":1,"memory":1,"netBytes":0,"diskBytes":0}]}])");
    }
    MacHistory history(dir.path());
    EXPECT_TRUE(history.day(QStringLiteral("2026-12-16")).isEmpty());
    history.add(hour(QDateTime(QDate(2026, 12, 16), QTime(15, 0)), 5, 0.5), QStringLiteral("2026-12-16"));
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("2026-12-16.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile aside(dir.filePath(kept.first()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().contains("\"samples\":60"));
}

TEST(History, RecentReadsSevenDaysOldestFirst)
{
    MacHistory history(std::nullopt);
    for (int d = 8; d <= 16; ++d) {
        const QDate date(2026, 12, d);
        history.add(hour(QDateTime(date, QTime(12, 0)), d, 0.1), date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    const QList<MacHour> read = history.recent(7, QDateTime(QDate(2026, 12, 16), QTime(0, 30)));
    ASSERT_EQ(read.size(), 7);
    EXPECT_EQ(read.first().start.date(), QDate(2026, 12, 10));
    EXPECT_EQ(read.last().start.date(), QDate(2026, 12, 16));
    EXPECT_TRUE(history.recent(0, QDateTime::currentDateTime()).isEmpty());
}

TEST(History, PruneDeletesDaysOlderThanFourHundredDays)
{
    QTemporaryDir dir;
    for (const char *name : {"2025-11-10.json", "2025-11-11.json", "2025-11-09.unreadable-2025-11-09T10-00-00Z.json",
                             "2025-01-01.txt", "2026-12-16.json"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MacHistory history(dir.path());
    history.prune(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("2025-01-01.txt"), QStringLiteral("2025-11-11.json"), QStringLiteral("2026-12-16.json")}));
}
