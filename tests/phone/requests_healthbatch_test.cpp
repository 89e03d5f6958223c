// Health batches from the phone merged into the health store: the day values' kinds, ranges and
// rounding; nights and what they give their wake day; the three reading kinds; workouts with
// their zones and strain; progress marks; the summary's words; the same batch twice storing what
// it stores once; and the request answered, logged and told.
#include "requests_support.h"

#include "healthstore/healthstore.h"
#include "phone/requests/applehealthsync.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::phone;
using namespace mivel::health;

namespace {

const QTimeZone kRome("Europe/Rome");

// A moment on Rome's clock ("2026-03-17T23:00").
Instant at(const char *local)
{
    const QString text = QString::fromLatin1(local);
    return Instant::of(QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                                 QTime::fromString(text.mid(11), QStringLiteral("HH:mm")), kRome));
}

std::optional<double> stored(const HealthStore &store, const char *day, MetricKind kind)
{
    const QDateTime start = QDate::fromString(QString::fromLatin1(day), Qt::ISODate).startOfDay(kRome);
    for (const DailyMetric &m : store.data().metrics)
        if (m.day == start && m.kind == kind && m.source == QLatin1String(kAppleHealth))
            return m.value;
    return std::nullopt;
}

HealthBatch::Night night(const char *start, const char *end, double asleep)
{
    HealthBatch::Night n;
    n.start = at(start);
    n.end = at(end);
    n.asleep = asleep;
    return n;
}

HealthBatch::Workout workoutOf(const char *start, qint64 seconds, std::optional<QList<double>> zones)
{
    HealthBatch::Workout w;
    w.start = at(start);
    w.end = Instant(w.start.seconds + double(seconds));
    w.activity = QStringLiteral("running");
    w.zones = std::move(zones);
    return w;
}

// A batch with something of everything, the edge cases beside the plain ones.
HealthBatch sample()
{
    HealthBatch b;
    b.source = QStringLiteral("Ana's iPhone");
    b.taken = at("2026-03-18T10:00");
    b.days = {{at("2026-03-17T00:00"),
               {{"steps", 843.6}, {"weight", 72.456}, {"hrv", 0}, {"Steps", 1000}, {"sleepiness", 3}}},
              {at("2026-03-18T00:00"), {{"restingHR", 400}}}};
    HealthBatch::Night plain = night("2026-03-16T23:00", "2026-03-17T07:00", 7.2);
    plain.inBed = 7.6;
    HealthBatch::Night wider = night("2026-03-17T23:30", "2026-03-18T07:30", 7.2);
    wider.inBed = 8.5;
    wider.heartRate = 54;
    b.nights = {plain, wider, night("2026-03-15T22:00", "2026-03-16T17:00", 19),
                night("2026-03-14T23:00", "2026-03-15T07:00", 0)};
    b.readings = {{QStringLiteral("bloodPressure"), at("2026-03-17T08:00"), 120, 80},
                  {QStringLiteral("bloodPressure"), at("2026-03-17T08:05"), 80, 120},
                  {QStringLiteral("bloodPressure"), at("2026-03-17T08:10"), 120, std::nullopt},
                  {QStringLiteral("weight"), at("2026-03-17T08:15"), 72, std::nullopt},
                  {QStringLiteral("glucose"), at("2026-03-17T09:00"), 90, std::nullopt},
                  {QStringLiteral("glucose"), at("2026-03-17T13:00"), 125, std::nullopt}};
    b.workouts = {workoutOf("2026-03-17T18:00", 3600, QList<double>{10, 20, 15, 5, 0}),
                  workoutOf("2026-03-16T22:00", 86340, QList<double>{10, 20, 15, 5}),
                  workoutOf("2026-03-15T22:00", 86400, std::nullopt)};
    return b;
}

} // namespace

TEST(AppleHealthBatch, TakesWhatIsPlausibleAndCountsWhatIsLeftOut)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QDateTime now = at("2026-03-18T10:05").toDateTime();
    const auto summary = AppleHealthSync::merge(sample(), store, now);
    ASSERT_TRUE(summary) << summary.error().toStdString();
    // 1 day with values (the other's only value is refused), 2 values; the BP of 120/80 and both
    // glucose readings; 2 nights; 2 workouts; left out: hrv 0, resting HR 400, the 19-hour night,
    // two blood pressures.
    EXPECT_EQ(*summary, (AppleHealthSync::Summary{1, 2, 3, 2, 2, 5}));
    EXPECT_EQ(summary->text(), QStringLiteral("1 days, 2 values, 3 readings, 2 nights, 2 workouts, 5 left out"));

    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Steps), 844.0);
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Weight), 72.46);
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Hrv), std::nullopt);
    // The nights: 7.2 h asleep of an 8-hour night is 90 % (in bed 7.6 counts less than the
    // night), of 8.5 h in bed 85 %; bedtimes as hours of the evening before.
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::SleepEfficiency), 90.0);
    EXPECT_EQ(stored(store, "2026-03-18", MetricKind::SleepEfficiency), 85.0);
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Sleep), 7.2);
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Bedtime), 23.0);
    EXPECT_EQ(stored(store, "2026-03-18", MetricKind::Bedtime), 23.5);
    EXPECT_EQ(stored(store, "2026-03-18", MetricKind::SleepHR), 54.0);
    EXPECT_EQ(stored(store, "2026-03-15", MetricKind::Sleep), std::nullopt) << "a night of no sleep is passed over";
    // The day's mean glucose, rounded: (90 + 125) / 2 = 107.5.
    EXPECT_EQ(stored(store, "2026-03-17", MetricKind::Glucose), 108.0);

    const HealthData data = store.data();
    ASSERT_EQ(data.workouts.size(), 2);
    const Workout &run = data.workouts.first().zones ? data.workouts.first() : data.workouts.last();
    EXPECT_EQ(run.strain, 9.9);
    EXPECT_EQ(run.id, QStringLiteral("Apple Health:%1").arg(qint64(at("2026-03-17T18:00").seconds)));
    const Workout &long_ = data.workouts.first().zones ? data.workouts.last() : data.workouts.first();
    EXPECT_FALSE(long_.zones) << "four zones are no zones";
    EXPECT_FALSE(long_.strain);
    EXPECT_EQ(data.readings.size(), 3);
}

TEST(AppleHealthBatch, TheSameBatchTwiceStoresWhatItStoresOnce)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QDateTime now = at("2026-03-18T10:05").toDateTime();
    ASSERT_TRUE(AppleHealthSync::merge(sample(), store, now));
    const HealthData once = store.data();
    ASSERT_TRUE(AppleHealthSync::merge(sample(), store, now));
    const HealthData twice = store.data();
    EXPECT_EQ(twice.metrics.size(), once.metrics.size());
    EXPECT_EQ(twice.nights.size(), once.nights.size());
    EXPECT_EQ(twice.readings.size(), once.readings.size());
    EXPECT_EQ(twice.workouts.size(), once.workouts.size());
}

// How far the phone's data reaches never runs ahead of now: a reading stamped a year ahead (a
// phone with a wrong clock) doesn't move the mark, and a mark kept ahead from before is replaced
// by the next batch's.
TEST(AppleHealthBatch, HowFarThePhonesDataReachesStaysBehindNow)
{
    const QDateTime now = at("2026-03-18T10:05").toDateTime();
    const QDateTime yesterday = at("2026-03-17T00:00").toDateTime();
    HealthBatch ahead;
    ahead.source = QStringLiteral("Ana's iPhone");
    ahead.readings = {{QStringLiteral("glucose"), Instant::of(now.addYears(1)), 90, std::nullopt}};
    HealthBatch day;
    day.source = ahead.source;
    day.days = {{Instant::of(yesterday), {{"steps", 8000}}}};

    struct Case {
        const char *name;
        std::optional<QDateTime> keptBefore; // a mark a store already holds
    };
    const Case cases[] = {{"fresh store", std::nullopt}, {"a mark kept a year ahead", now.addYears(1)}};
    for (const Case &c : cases) {
        HealthStore store(std::nullopt, nullptr, kRome);
        if (c.keptBefore)
            ASSERT_TRUE(store.change([&](HealthEdit &edit) {
                AppleBatch old;
                old.through = c.keptBefore;
                return edit.importAppleHealth(old, c.keptBefore->addDays(1));
            }));
        ASSERT_TRUE(AppleHealthSync::merge(ahead, store, now));
        if (!c.keptBefore)
            EXPECT_TRUE(!store.data().phoneThrough || *store.data().phoneThrough <= now) << c.name;
        ASSERT_TRUE(AppleHealthSync::merge(day, store, now));
        EXPECT_EQ(store.data().phoneThrough, yesterday) << c.name;
    }
}

TEST(AppleHealthBatch, TheRequestIsStoredLoggedAnsweredAndTold)
{
    fixture::Stores f;
    HealthStore store(f.dir.filePath(QStringLiteral("health.json")), nullptr, kRome);
    PhoneRequests::Stores stores = f.stores();
    stores.health = [&store] { return &store; };
    PhoneRequests requests(stores);
    fixture::Session session;
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::HealthKit{id, sample()}, session.computer, QUuid::createUuid())));
    const QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    const auto *finished = events.first().as<event::Finished>();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->id.value, id);
    EXPECT_EQ(finished->error, std::nullopt);
    EXPECT_TRUE(f.log.contains(
        QStringLiteral("Apple Health from Ana's iPhone: 1 days, 2 values, 3 readings, 2 nights, 2 workouts, 5 left out")))
        << f.log.join(u'\n').toStdString();
    EXPECT_TRUE(std::any_of(f.log.cbegin(), f.log.cend(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("answered apple health in ")); }));
    EXPECT_EQ(f.changed, QStringList{QStringLiteral("health")});
    // On disk, as the next start reads it.
    EXPECT_EQ(HealthStore(f.dir.filePath(QStringLiteral("health.json")), nullptr, kRome).data().workouts.size(), 2);
}

// A batch of twelve mornings' variability and resting heart rate, merged through the request,
// leaves the phone's own recovery estimate for the last of them, and a day a band already scored
// keeps the band's score alone.
TEST(AppleHealthBatch, TheBatchDaysGetTheirRecoveryEstimate)
{
    fixture::Stores f;
    HealthStore store(f.dir.filePath(QStringLiteral("health.json")), nullptr, kRome);
    const QDateTime scored = QDate(2026, 3, 11).startOfDay(kRome);
    ASSERT_TRUE(store.change([&](HealthEdit &edit) {
        return edit.addMetrics({DailyMetric{scored, MetricKind::Recovery, 40, QString::fromLatin1(kWhoop)}});
    }));
    PhoneRequests::Stores stores = f.stores();
    stores.health = [&store] { return &store; };
    PhoneRequests requests(stores);
    fixture::Session session;
    HealthBatch batch;
    batch.source = QStringLiteral("Ana's iPhone");
    batch.taken = at("2026-03-13T10:00");
    for (int k = 0; k < 12; ++k) {
        const QString day = QDate(2026, 3, 2).addDays(k).toString(Qt::ISODate) + QStringLiteral("T00:00");
        batch.days.push_back({at(day.toLatin1().constData()),
                              {{"hrv", 50.0 + (k % 3) * 4.0}, {"restingHR", 56.0 + (k % 2)}}});
    }
    ASSERT_TRUE(mivel::test::await(
        requests.handler()(request::HealthKit{QUuid::createUuid(), batch}, session.computer, QUuid::createUuid())));
    auto estimated = [&](const QDateTime &day) -> std::optional<double> {
        for (const DailyMetric &m : store.data().metrics)
            if (m.day == day && m.kind == MetricKind::Recovery && m.source == QLatin1String(kMivel))
                return m.value;
        return std::nullopt;
    };
    const std::optional<double> last = estimated(QDate(2026, 3, 13).startOfDay(kRome));
    ASSERT_TRUE(last.has_value()) << f.log.join(u'\n').toStdString();
    EXPECT_GE(*last, 1);
    EXPECT_LE(*last, 99);
    EXPECT_EQ(estimated(scored), std::nullopt);
    // Saved with the batch, as the next start reads it.
    bool onDisk = false;
    for (const DailyMetric &m : HealthStore(f.dir.filePath(QStringLiteral("health.json")), nullptr, kRome).data().metrics)
        onDisk = onDisk || (m.kind == MetricKind::Recovery && m.source == QLatin1String(kMivel));
    EXPECT_TRUE(onDisk);
}
