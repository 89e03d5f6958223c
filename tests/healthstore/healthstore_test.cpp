// The store's queries and changes: hand logs and their daily totals, merges that a second import
// leaves as they are, the phone's batches, and changes from many threads at once.
#include "healthstore/healthstore.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <limits>
#include <thread>
#include <vector>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kDay = QDate(2026, 3, 5).startOfDay(kRome);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, 5).addDays(dayOffset), QTime(hour, minute), kRome);
}

HealthLog logOf(const char *kind, double value, const QDateTime &when)
{
    return HealthLog{QUuid::createUuid(), QString::fromLatin1(kind), value, std::nullopt, when};
}

std::optional<DailyMetric> stored(const HealthStore &store, MetricKind kind, const QString &source, const QDateTime &day)
{
    for (const DailyMetric &m : store.data().metrics)
        if (m.kind == kind && m.source == source && m.day == day)
            return m;
    return std::nullopt;
}

TEST(HealthLogs, TheDayTotalsFollowTheLogsAndLeaveOtherSourcesAlone)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QString mivel = QString::fromLatin1(kMivel);
    ASSERT_TRUE(store.change([](HealthEdit &e) {
        return e.addMetrics({DailyMetric{kDay, MetricKind::Caffeine, 95, QStringLiteral("Apple Health")}});
    }));
    const HealthLog first = *store.addLog(logOf("caffeine", 80, at(0, 8)));
    const HealthLog second = *store.addLog(logOf("caffeine", 120, at(0, 15)));
    ASSERT_TRUE(store.addLog(logOf("caffeine", 63, at(1, 9)))) << "another day";
    ASSERT_TRUE(store.addLog(logOf("mood", 3, at(0, 9))));
    ASSERT_TRUE(store.addLog(logOf("mood", 4, at(0, 21))));
    EXPECT_EQ(stored(store, MetricKind::Caffeine, mivel, kDay)->value, 200);
    EXPECT_EQ(stored(store, MetricKind::Mood, mivel, kDay)->value, 3.5);
    EXPECT_EQ(stored(store, MetricKind::Caffeine, mivel, at(1, 0))->value, 63);
    EXPECT_EQ(store.logs(QStringLiteral("caffeine"), at(0, 23)).size(), 2);

    EXPECT_EQ(store.removeLog(first.id), true);
    EXPECT_EQ(stored(store, MetricKind::Caffeine, mivel, kDay)->value, 120);
    EXPECT_EQ(store.removeLog(second.id), true);
    EXPECT_FALSE(stored(store, MetricKind::Caffeine, mivel, kDay)) << "no logs left: no derived value";
    EXPECT_EQ(stored(store, MetricKind::Caffeine, QStringLiteral("Apple Health"), kDay)->value, 95);
    EXPECT_EQ(stored(store, MetricKind::Mood, mivel, kDay)->value, 3.5) << "other kinds stay";
    EXPECT_EQ(store.removeLog(QUuid::createUuid()), false);
}

TEST(HealthLogs, ALogAlreadyStoredOrNotFiniteChangesNothing)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    int announced = 0;
    store.setOnChange([&] { ++announced; });
    const HealthLog log = logOf("water", 250, at(0, 10));
    ASSERT_TRUE(store.addLog(log));
    EXPECT_EQ(announced, 1) << "one save for the log and its total";
    const qint64 version = store.version();
    HealthLog again = log;
    again.value = 999;
    EXPECT_EQ(store.addLog(again)->value, 999) << "given back";
    EXPECT_EQ(store.logs(QStringLiteral("water"), kDay).size(), 1);
    EXPECT_EQ(store.logs(QStringLiteral("water"), kDay)[0].value, 250);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.version(), version);
    EXPECT_FALSE(store.addLog(logOf("water", kNaN, at(0, 11))));
    EXPECT_FALSE(store.addLog(logOf("water", std::numeric_limits<double>::infinity(), at(0, 11))));
    EXPECT_FALSE(store.addLog(logOf("water", 1, QDateTime())));
    EXPECT_EQ(store.logs(QStringLiteral("water"), kDay).size(), 1);
}

TEST(HealthMerges, OneValuePerKindSourceAndDayTheLatestWinning)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QString fitbit = QString::fromLatin1(kFitbit);
    auto r = store.change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{at(0, 14, 30), MetricKind::Steps, 4000, fitbit},
                             DailyMetric{at(0, 9), MetricKind::Steps, 9000, fitbit},
                             DailyMetric{at(0, 9), MetricKind::Steps, 5000, QStringLiteral("Apple Health")},
                             DailyMetric{at(0, 9), MetricKind::Steps, kNaN, fitbit}});
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Merged{2, 1, 0, 1}));
    const auto steps = stored(store, MetricKind::Steps, fitbit, kDay);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->value, 9000);
    EXPECT_EQ(steps->day, kDay) << "the start of the day";
    EXPECT_EQ(store.data().metrics.size(), 2);
}

// A 30-day sync delivered twice: the second adds nothing, saves nothing, announces nothing.
TEST(HealthMerges, ASecondImportAddsNothing)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("health.json"));
    HealthStore store(path, nullptr, kRome);
    int announced = 0;
    store.setOnChange([&] { ++announced; });
    QList<DailyMetric> values;
    QList<Workout> workouts;
    for (int d = 0; d < 30; ++d) {
        for (const MetricKindInfo &k : metricKinds())
            values << DailyMetric{at(-d, 12), k.kind, double(d + int(k.kind)), QStringLiteral("WHOOP")};
        workouts << Workout{QStringLiteral("WHOOP:%1").arg(d), QStringLiteral("Run"), at(-d, 7), at(-d, 8),
                            QStringLiteral("WHOOP"), 10, 140, 170, 500, 8000, std::nullopt};
    }
    const auto sync = [&](HealthEdit &e) {
        Merged m = e.addMetrics(values);
        m += e.mergeWorkouts(workouts);
        e.setWhoopOpen(DayThrough{kDay, at(0, 12)});
        return m;
    };
    const auto first = store.change(sync);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->added, 30 * 39 + 30);
    EXPECT_EQ(announced, 1);
    const QDateTime written = QFileInfo(path).lastModified();
    const qint64 version = store.version();
    const auto second = store.change(sync);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, Merged{});
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.version(), version);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(HealthStore(path, nullptr, kRome).data().metrics.size(), 30 * 39);
}

TEST(HealthMerges, ASyncWindowReplacesWhatTheServiceNoLongerReports)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QString whoop = QString::fromLatin1(kWhoop);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{at(-2, 0), MetricKind::Hrv, 50, whoop}, DailyMetric{at(-1, 0), MetricKind::Hrv, 55, whoop},
                             DailyMetric{at(-1, 0), MetricKind::Hrv, 70, QStringLiteral("Fitbit")},
                             DailyMetric{at(-9, 0), MetricKind::Hrv, 40, whoop}});
    }));
    const auto r = store.change([&](HealthEdit &e) {
        return e.replaceMetrics(whoop, at(-3, 0), at(1, 0),
                                {DailyMetric{at(-1, 0), MetricKind::Hrv, 56, whoop},
                                 DailyMetric{at(0, 0), MetricKind::Hrv, 60, QStringLiteral("Fitbit")}});
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Merged{0, 1, 1, 1})) << "another source's value is refused";
    EXPECT_FALSE(stored(store, MetricKind::Hrv, whoop, at(-2, 0)));
    EXPECT_EQ(stored(store, MetricKind::Hrv, whoop, at(-1, 0))->value, 56);
    EXPECT_TRUE(stored(store, MetricKind::Hrv, whoop, at(-9, 0))) << "outside the window";
    EXPECT_TRUE(stored(store, MetricKind::Hrv, QStringLiteral("Fitbit"), at(-1, 0)));
}

TEST(HealthMerges, WorkoutsByIdMarkersByKeyAndDay)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    Workout w{QStringLiteral("Fitbit:1"), QStringLiteral("Run"), at(0, 7), at(0, 8), QStringLiteral("Fitbit"),
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(store.importWorkouts({w})->added, 1);
    w.sport = QStringLiteral("Trail run");
    Workout other = w;
    other.id = QStringLiteral("Fitbit:2");
    Workout broken = w;
    broken.id = QStringLiteral("Fitbit:3");
    broken.end = broken.start.addSecs(-60);
    EXPECT_EQ(*store.importWorkouts({w, other, broken}), (Merged{1, 1, 0, 1}));
    EXPECT_EQ(store.data().workouts.size(), 2);
    EXPECT_EQ(store.data().workouts[0].sport, QStringLiteral("Trail run"));
    EXPECT_EQ(*store.importWorkouts({}), Merged{});

    LabMarker m;
    m.key = QStringLiteral("ferritin");
    m.name = QStringLiteral("Ferritina");
    m.value = 40;
    m.unit = QStringLiteral("ng/mL");
    m.date = at(0, 8);
    m.group = QStringLiteral("Vitamins & minerals");
    ASSERT_EQ(store.importMarkers({m})->added, 1);
    LabMarker sameDay = m;
    sameDay.id = QUuid::createUuid();
    sameDay.value = 42;
    sameDay.date = at(0, 18);
    LabMarker nextDay = m;
    nextDay.id = QUuid::createUuid();
    nextDay.date = at(1, 8);
    LabMarker unfit = m;
    unfit.key = QStringLiteral("iron");
    unfit.low = kNaN;
    EXPECT_EQ(*store.importMarkers({sameDay, nextDay, unfit}), (Merged{1, 1, 0, 1}));
    const QList<LabMarker> history = store.markers(QStringLiteral("ferritin"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].id, sameDay.id) << "the report read again replaces its result";
    EXPECT_EQ(history[1].id, nextDay.id);
    EXPECT_EQ(store.latestMarkers().size(), 1);
    EXPECT_EQ(store.latestMarkers()[0].id, nextDay.id);
    EXPECT_TRUE(store.markers(QStringLiteral("Ferritin")).isEmpty()) << "keys are exact";
}

TEST(HealthMerges, ThePhonesBatches)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QString apple = QString::fromLatin1(kAppleHealth);
    const QDateTime now = at(0, 20);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        AppleBatch b;
        b.readings << HealthReading{QStringLiteral("glucose"), at(0, 8).addMSecs(200), 90, std::nullopt, apple}
                   << HealthReading{QStringLiteral("glucose"), now.addDays(-401), 80, std::nullopt, apple};
        b.dayMarks << DayThrough{at(-41, 0), at(-41, 18)};
        b.through = at(0, 10);
        return e.importAppleHealth(b, now.addDays(-2));
    }));
    EXPECT_EQ(store.data().readings.size(), 2) << "the old reading came with the batch that was then 399 days old";
    // Only nights: no reading is dropped, but the 41-day-old mark is.
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        AppleBatch b;
        b.nights << SleepNight{at(-1, 23), at(0, 7), 7.5, std::nullopt, std::nullopt, std::nullopt, apple,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        b.through = at(0, 9);
        return e.importAppleHealth(b, now);
    }));
    EXPECT_EQ(store.data().readings.size(), 2);
    EXPECT_TRUE(store.data().appleDays.isEmpty());
    EXPECT_EQ(*store.data().phoneThrough, at(0, 10)) << "never moves back";
    // The same second, another value: replaced; a reading with a NaN: refused; the old one goes.
    const auto r = store.change([&](HealthEdit &e) {
        AppleBatch b;
        b.readings << HealthReading{QStringLiteral("glucose"), at(0, 8).addMSecs(900), 99, std::nullopt, apple}
                   << HealthReading{QStringLiteral("glucose"), at(0, 9), kNaN, std::nullopt, apple};
        b.nights << SleepNight{at(-1, 22), at(0, 6), 8, std::nullopt, std::nullopt, std::nullopt, apple,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        return e.importAppleHealth(b, now);
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Merged{0, 2, 1, 1}));
    const QList<HealthReading> glucose = store.readings(QStringLiteral("glucose"), at(0, 0), at(1, 0));
    ASSERT_EQ(glucose.size(), 1);
    EXPECT_EQ(glucose[0].value, 99);
    EXPECT_EQ(store.data().nights.size(), 1) << "one night per source and wake-up day";
    EXPECT_EQ(store.data().nights[0].asleep, 8);
    EXPECT_EQ(store.readings(QStringLiteral("glucose"), glucose[0].date, glucose[0].date).size(), 1)
        << "both ends included";
}

// Writers on several threads at once: every change lands, none is written over by another.
TEST(HealthMerges, ChangesFromManyThreadsAllLand)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("health.json"));
    HealthStore store(path, nullptr, kRome);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 25; ++i) {
                const QString source = QStringLiteral("source %1").arg(t);
                (void)store.change([&](HealthEdit &e) {
                    return e.addMetrics({DailyMetric{at(-i, 12), MetricKind::Steps, double(i), source}});
                });
                (void)store.addLog(logOf("water", 10, at(-i, 10)));
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    const HealthData onDisk = HealthStore(path, nullptr, kRome).data();
    EXPECT_EQ(onDisk.logs.size(), 200);
    int steps = 0;
    for (const DailyMetric &m : onDisk.metrics) {
        steps += m.kind == MetricKind::Steps;
        if (m.kind == MetricKind::Water) {
            EXPECT_EQ(m.value, 80) << "each day's total of eight logs";
        }
    }
    EXPECT_EQ(steps, 200);
}

// A report row is its file on one calendar day: the same file's other day and another file of the
// same day stay; what went comes back by id, once, whatever was imported meanwhile.
TEST(HealthMerges, AReportsResultsGoAndComeBackByIdOnce)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const auto lab = [](const char *key, double value, const QDateTime &date, const char *report) {
        LabMarker m;
        m.key = QString::fromLatin1(key);
        m.name = m.key;
        m.value = value;
        m.unit = QStringLiteral("mg/dL");
        m.date = date;
        m.report = QString::fromLatin1(report);
        return m;
    };
    const LabMarker ldl = lab("ldl", 150, at(0, 8), "/r/a.pdf");
    const LabMarker glucose = lab("glucose", 90, at(0, 23, 30), "/r/a.pdf"); // late the same day
    const LabMarker otherDay = lab("ldl", 140, at(-90, 8), "/r/a.pdf");
    const LabMarker otherFile = lab("hdl", 50, at(0, 9), "/r/b.pdf");
    ASSERT_TRUE(store.importMarkers({ldl, glucose, otherDay, otherFile}));
    QList<LabMarker> removed;
    const auto gone = store.change([&](HealthEdit &e) { return e.removeReport(reportKey(ldl, kRome), &removed); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->removed, 2);
    EXPECT_EQ(removed.size(), 2);
    QStringList left;
    for (const LabMarker &m : store.data().markers)
        left << m.key + u'@' + m.date.toTimeZone(kRome).date().toString(Qt::ISODate);
    EXPECT_EQ(left, (QStringList{"ldl@2025-12-05", "hdl@2026-03-05"}));
    // A result of the same test and day imported meanwhile is left as it is; the removed ones
    // come back under their own ids, and a second undo adds nothing.
    ASSERT_TRUE(store.importMarkers({lab("ldl", 155, at(0, 10), "/r/c.pdf")}));
    EXPECT_EQ(store.change([&](HealthEdit &e) { return e.restoreMarkers(removed); })->added, 2);
    EXPECT_EQ(store.change([&](HealthEdit &e) { return e.restoreMarkers(removed); })->added, 0);
    EXPECT_EQ(store.markers(QStringLiteral("ldl")).size(), 3);
    EXPECT_EQ(store.markers(QStringLiteral("glucose")).first().id, glucose.id);
    LabMarker unfit = ldl;
    unfit.id = QUuid::createUuid();
    unfit.value = kNaN;
    EXPECT_EQ(store.change([&](HealthEdit &e) { return e.restoreMarkers({unfit}); })->refused, 1);
}

TEST(HealthQueries, SeriesFromTheStartOfTheDayOnAndLaterDaysToo)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    ASSERT_TRUE(store.change([](HealthEdit &e) {
        return e.addMetrics({DailyMetric{at(1, 0), MetricKind::Weight, 71, QStringLiteral("Fitbit")},
                             DailyMetric{at(0, 0), MetricKind::Weight, 72, QStringLiteral("Fitbit")},
                             DailyMetric{at(-1, 0), MetricKind::Weight, 73, QStringLiteral("Fitbit")},
                             DailyMetric{at(-3, 0), MetricKind::Weight, 74, QStringLiteral("Fitbit")}});
    }));
    const QList<DailyMetric> today = store.series(MetricKind::Weight, 0, at(0, 18));
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(today[0].value, 72);
    EXPECT_EQ(today[1].value, 71);
    EXPECT_EQ(store.series(MetricKind::Weight, 1, at(0, 18)).size(), 3);
    EXPECT_TRUE(store.series(MetricKind::Steps, 30, at(0, 18)).isEmpty());
}

} // namespace
