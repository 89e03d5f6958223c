// The WHOOP and Fitbit syncs against the loopback stand-in (fake_wearables.py): pages and their
// bounds, what one sync stores and what a second adds (nothing), the window's values replaced,
// failures that store nothing, a 401 renewed once, a 429 waited out or told, syncs of one service
// one at a time, and a log that never holds a body or a token.
#include "wearables/fitbitsync.h"
#include "wearables/whoopsync.h"

#include "app/settingsstore.h"
#include "fakewearables.h"
#include "support/coro.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::wearables;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-06T12:00:00Z"), Qt::ISODate);
const QString kToken = QStringLiteral("tok-secret-1");
const QString kRenewed = QStringLiteral("tok-secret-2");

QCoro::Task<std::expected<QString, QString>> tokenOf(QString token)
{
    co_return token;
}

QCoro::Task<std::expected<QString, QString>> noToken(QString why)
{
    co_return std::unexpected(why);
}

QDateTime day(const char *date)
{
    return QDate::fromString(QString::fromLatin1(date), Qt::ISODate).startOfDay(kRome);
}

QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// One service's sync over a store in memory (or in a file), with the log kept.
struct Harness {
    test::FakeWearables fake;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    std::shared_ptr<HealthStore> store;
    SettingsStore settings{dir.path(), QStringLiteral("wearables-test")};
    QStringList log;
    QStringList renewedFor;
    bool renews = true;
    bool connected = true;

    explicit Harness(std::optional<QString> file = std::nullopt)
        : store(std::make_shared<HealthStore>(file, nullptr, kRome))
    {
    }

    ServiceLink link(const char *label)
    {
        ServiceLink l;
        l.label = QString::fromLatin1(label);
        l.network = &network;
        l.base = fake.url();
        l.token = [this] {
            return connected ? tokenOf(kToken) : noToken(QStringLiteral("WHOOP isn't connected. Connect it in Mivel Settings → Health."));
        };
        if (renews)
            l.renewedToken = [this](QString rejected) {
                renewedFor << rejected;
                return tokenOf(kRenewed);
            };
        l.log = [this](const QString &line) { log << line; };
        return l;
    }
    SyncSetup setup(const char *label, const char *key)
    {
        SyncSetup s;
        s.link = link(label);
        s.store = store;
        s.settings = &settings;
        s.lastSyncKey = QString::fromLatin1(key);
        s.now = [] { return kNow; };
        return s;
    }
    std::unique_ptr<WhoopSync> whoop() { return std::make_unique<WhoopSync>(setup("WHOOP", WhoopSync::kLastSyncKey)); }
    std::unique_ptr<FitbitSync> fitbit() { return std::make_unique<FitbitSync>(setup("Fitbit", FitbitSync::kLastSyncKey)); }

    [[nodiscard]] std::optional<double> value(MetricKind kind, const char *source, const QDateTime &on) const
    {
        for (const DailyMetric &m : store->data().metrics)
            if (m.kind == kind && m.source == QLatin1String(source) && m.day == on)
                return m.value;
        return std::nullopt;
    }
    [[nodiscard]] int countOf(MetricKind kind, const char *source) const
    {
        int n = 0;
        for (const DailyMetric &m : store->data().metrics)
            n += m.kind == kind && m.source == QLatin1String(source);
        return n;
    }
    void expectLogClean() const
    {
        for (const QString &line : log) {
            EXPECT_FALSE(line.contains(QLatin1String("body-secret"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QLatin1String("tok-secret"))) << line.toStdString();
        }
    }
    void put(const QList<DailyMetric> &values)
    {
        ASSERT_TRUE(store->change([&](HealthEdit &e) { return e.addMetrics(values); }));
    }
};

QJsonObject generatedWhoop(int days, const char *end = "2026-03-06T07:00:00Z")
{
    return QJsonObject{{QStringLiteral("tokens"), QJsonArray{kToken, kRenewed}},
                       {QStringLiteral("generate"), QJsonObject{{QStringLiteral("days"), days}, {QStringLiteral("end"), QLatin1String(end)}}}};
}

QJsonObject withScript(QJsonObject scenario, const QJsonObject &script, const QJsonObject &retryAfter = {})
{
    scenario.insert(QStringLiteral("script"), script);
    scenario.insert(QStringLiteral("retryAfter"), retryAfter);
    return scenario;
}

} // namespace

TEST(WhoopPages, FollowTheNextTokenAndStopAtFiveHundredRecords)
{
    Harness h;
    QJsonArray sleeps;
    for (int i = 0; i < 35; ++i)
        sleeps.append(QJsonObject{{QStringLiteral("id"), i}});
    sleeps.append(7); // not a record: skipped alone
    h.fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{kToken}},
                             {QStringLiteral("whoop"), QJsonObject{{QStringLiteral("sleep"), sleeps}}},
                             {QStringLiteral("endless"), QJsonArray{QStringLiteral("whoop.cycle")}}});
    const QDateTime since = kNow.addDays(-7);
    const auto got = test::await(whoop::pages(h.link("WHOOP"), QString::fromLatin1(whoop::kSleepPath), since, RunHandle::make()));
    ASSERT_TRUE(got) << got.error().toStdString();
    EXPECT_EQ(got->size(), 35);
    EXPECT_EQ(got->at(34).value(QLatin1String("id")).toInt(), 34);
    const QList<QJsonObject> asked = h.fake.requestsTo(QStringLiteral("whoop.sleep"));
    ASSERT_EQ(asked.size(), 2);
    const QJsonObject first = asked[0].value(QLatin1String("query")).toObject();
    EXPECT_EQ(first.value(QLatin1String("start")).toString(), QStringLiteral("2026-02-27T12:00:00Z"));
    EXPECT_EQ(first.value(QLatin1String("limit")).toString(), QStringLiteral("25"));
    EXPECT_FALSE(first.contains(QLatin1String("nextToken")));
    EXPECT_EQ(asked[1].value(QLatin1String("query")).toObject().value(QLatin1String("nextToken")).toString(), QStringLiteral("25"));
    EXPECT_EQ(asked[1].value(QLatin1String("token")).toString(), kToken);

    const auto endless = test::await(whoop::pages(h.link("WHOOP"), QString::fromLatin1(whoop::kCyclePath), since, RunHandle::make()));
    ASSERT_TRUE(endless);
    EXPECT_EQ(endless->size(), 500);
    EXPECT_EQ(h.fake.requestsTo(QStringLiteral("whoop.cycle")).size(), 20);
}

TEST(WhoopSync, StoresTheWindowOnceAndASecondSyncAddsNothing)
{
    Harness h;
    h.fake.write(generatedWhoop(10));
    auto sync = h.whoop();
    const auto first = test::await(sync->sync(10));
    ASSERT_TRUE(first) << first.error().toStdString();
    const HealthData after = h.store->data();
    EXPECT_EQ(after.workouts.size(), 10);
    EXPECT_EQ(*first, after.metrics.size() + after.workouts.size());
    // The newest cycle is still open: its day is the one of its wake time.
    ASSERT_TRUE(after.whoopOpen);
    EXPECT_EQ(after.whoopOpen->day, day("2026-03-06"));
    EXPECT_EQ(after.whoopOpen->through, kNow);
    // Its strain and energy belong to the day the user woke at its end.
    EXPECT_TRUE(h.value(MetricKind::Strain, "WHOOP", day("2026-03-06")));
    EXPECT_EQ(h.value(MetricKind::Sleep, "WHOOP", day("2026-03-06")), 7.5);
    EXPECT_EQ(h.value(MetricKind::WristTemp, "WHOOP", day("2026-03-06")), 33.71);
    EXPECT_EQ(h.countOf(MetricKind::Recovery, "WHOOP"), 10);
    EXPECT_TRUE(h.log.contains(QStringLiteral("WHOOP synced 10 days: %1 values, 10 workouts").arg(after.metrics.size())))
        << h.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sync->lastSync(), kNow);

    const qint64 version = h.store->version();
    const auto second = test::await(sync->sync(10));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(h.store->data(), after);
    EXPECT_EQ(h.store->version(), version); // nothing changed, nothing written
    h.expectLogClean();
}

TEST(WhoopSync, ReplacesTheCycleValuesOfTheWindowAndKeepsTheOthers)
{
    Harness h;
    const QByteArray cycle = R"({"id":9,"start":"2026-03-04T06:00:00Z","end":"2026-03-05T06:00:00Z","score_state":"SCORED",
        "score":{"strain":10.5,"kilojoule":9000}})";
    const QByteArray recovery = R"({"created_at":"2026-03-04T07:00:00Z","score_state":"SCORED","score":{"recovery_score":61}})";
    h.fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{kToken}},
                             {QStringLiteral("whoop"), QJsonObject{{QStringLiteral("cycle"), QJsonArray{parsed(cycle)}},
                                                                   {QStringLiteral("recovery"), QJsonArray{parsed(recovery)}}}}});
    // A strain from before the window's first day, stored earlier.
    h.put({DailyMetric{day("2026-02-10"), MetricKind::Strain, 14, QStringLiteral("WHOOP")}});
    auto sync = h.whoop();
    ASSERT_TRUE(test::await(sync->sync(7)));
    EXPECT_EQ(h.value(MetricKind::Strain, "WHOOP", day("2026-03-04")), 10.5); // start + 12 h: no sleep names it
    EXPECT_EQ(h.value(MetricKind::TotalEnergy, "WHOOP", day("2026-03-04")), 2151);
    EXPECT_EQ(h.value(MetricKind::Recovery, "WHOOP", day("2026-03-04")), 61);
    EXPECT_FALSE(h.store->data().whoopOpen);

    // WHOOP no longer has that cycle, nor the recovery.
    h.fake.write(QJsonObject{{QStringLiteral("tokens"), QJsonArray{kToken}}});
    ASSERT_TRUE(test::await(sync->sync(7)));
    EXPECT_EQ(h.value(MetricKind::Strain, "WHOOP", day("2026-03-04")), std::nullopt);
    EXPECT_EQ(h.value(MetricKind::TotalEnergy, "WHOOP", day("2026-03-04")), std::nullopt);
    EXPECT_EQ(h.value(MetricKind::Recovery, "WHOOP", day("2026-03-04")), 61);
    EXPECT_EQ(h.value(MetricKind::Strain, "WHOOP", day("2026-02-10")), 14);
}

TEST(WhoopSync, FailuresStoreNothingExceptAFailedWorkoutCollection)
{
    const struct {
        const char *name;
        QJsonObject script;
        QJsonObject retryAfter;
        bool renews;
        bool connected;
        bool ok;
        const char *error;    // part of the failure
        const char *logLine;  // part of one log line
    } cases[] = {
        {"sleep fails", {{"whoop.sleep", QJsonArray{500}}}, {}, true, true, false,
         "WHOOP said (/developer/v2/activity/sleep): 500 failure 500 body-secret", "WHOOP /developer/v2/activity/sleep [start="},
        {"workouts fail", {{"whoop.workout", QJsonArray{500}}}, {}, true, true, true, nullptr,
         "WHOOP workouts: not read this time"},
        {"401 on page two, renewed", {{"whoop.cycle", QJsonArray{200, 401}}}, {}, true, true, true, nullptr,
         "→ 401, renewing the sign-in once"},
        {"401 without a renewal", {{"whoop.cycle", QJsonArray{200, 401}}}, {}, false, true, false,
         "WHOOP said (/developer/v2/cycle): 401", "WHOOP /developer/v2/cycle [start="},
        {"401 after the renewal too", {{"whoop.cycle", QJsonArray{401, 401}}}, {}, true, true, false,
         "WHOOP said (/developer/v2/cycle): 401", "→ 401, renewing"},
        {"429 waited out", {{"whoop.recovery", QJsonArray{429}}}, {{"whoop.recovery", "1"}}, true, true, true, nullptr,
         "→ 429, trying again in 1 s"},
        {"429 for an hour", {{"whoop.recovery", QJsonArray{429}}}, {{"whoop.recovery", "3600"}}, true, true, false,
         "WHOOP is limiting how often Mivel may ask. Try again in 60 minutes.", "→ 429"},
        {"not JSON", {{"whoop.sleep", QJsonArray{"text"}}}, {}, true, true, false, "WHOOP sent an answer Mivel couldn't read",
         "isn't JSON"},
        {"not connected", {}, {}, true, false, false, "WHOOP isn't connected.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.renews = c.renews;
        h.connected = c.connected;
        h.fake.write(withScript(generatedWhoop(30), c.script, c.retryAfter));
        auto sync = h.whoop();
        QElapsedTimer clock;
        clock.start();
        const auto result = test::await(sync->sync(30));
        EXPECT_LT(clock.elapsed(), 8000);
        ASSERT_EQ(result.has_value(), c.ok) << (result ? "" : result.error().toStdString());
        if (c.ok) {
            EXPECT_EQ(h.countOf(MetricKind::Recovery, "WHOOP"), 30);
            EXPECT_EQ(sync->lastSync(), kNow);
        } else {
            EXPECT_TRUE(result.error().contains(QLatin1String(c.error))) << result.error().toStdString();
            EXPECT_TRUE(h.store->data().metrics.isEmpty());
            EXPECT_FALSE(sync->lastSync());
            for (const QString &line : h.log)
                EXPECT_FALSE(line.startsWith(QLatin1String("WHOOP synced"))) << line.toStdString();
        }
        if (c.logLine) {
            bool found = false;
            for (const QString &line : h.log)
                found = found || line.contains(QString::fromUtf8(c.logLine));
            EXPECT_TRUE(found) << h.log.join(QLatin1Char('\n')).toStdString();
        }
        if (QLatin1String(c.name) == QLatin1String("workouts fail")) {
            EXPECT_TRUE(h.store->data().workouts.isEmpty());
        }
        if (QLatin1String(c.name) == QLatin1String("401 on page two, renewed")) {
            EXPECT_EQ(h.renewedFor, QStringList{kToken});
        }
        if (QLatin1String(c.name) == QLatin1String("429 waited out")) {
            EXPECT_GE(clock.elapsed(), 950);
        }
        if (!c.connected) {
            EXPECT_TRUE(h.fake.requests().isEmpty());
        }
        h.expectLogClean();
    }
}

TEST(WhoopSync, SyncsOfOneServiceNeverOverlap)
{
    Harness h;
    QJsonObject scenario = generatedWhoop(5);
    scenario.insert(QStringLiteral("delay"), QJsonObject{{QStringLiteral("whoop.sleep"), 0.3}});
    h.fake.write(scenario);
    auto sync = h.whoop();
    QCoro::Task<WearableSync::Result> a = sync->sync(3);
    QCoro::Task<WearableSync::Result> b = sync->sync(3); // joins the running one
    QCoro::Task<WearableSync::Result> c = sync->sync(5); // needs more days: runs after it
    EXPECT_TRUE(sync->running());
    const auto ra = test::await(std::move(a));
    const auto rb = test::await(std::move(b));
    const auto rc = test::await(std::move(c));
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(*ra, *rb);
    EXPECT_FALSE(sync->running());
    const QList<QJsonObject> sleeps = h.fake.requestsTo(QStringLiteral("whoop.sleep"));
    ASSERT_EQ(sleeps.size(), 2);
    EXPECT_EQ(sleeps[0].value(QLatin1String("query")).toObject().value(QLatin1String("start")).toString(),
              QStringLiteral("2026-03-03T12:00:00Z"));
    EXPECT_EQ(sleeps[1].value(QLatin1String("query")).toObject().value(QLatin1String("start")).toString(),
              QStringLiteral("2026-03-01T12:00:00Z"));
}

TEST(WhoopSync, AFailedSaveIsTheSyncsFailure)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Harness h(dir.filePath(QStringLiteral("blocker/health.json")));
    h.fake.write(generatedWhoop(3));
    auto sync = h.whoop();
    const auto result = test::await(sync->sync(3));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().startsWith(QLatin1String("Mivel couldn't save the WHOOP data: "))) << result.error().toStdString();
    EXPECT_FALSE(sync->lastSync());
}

namespace {

QJsonObject fitbitAnswers()
{
    return QJsonObject{
        {QStringLiteral("steps"), parsed(R"({"activities-steps":[{"dateTime":"2026-03-05","value":"8123"},{"dateTime":"2026-03-06","value":"2100"}]})")},
        {QStringLiteral("heart"), parsed(R"({"activities-heart":[{"dateTime":"2026-03-05","value":{"restingHeartRate":57}}]})")},
        {QStringLiteral("sleep"), parsed(R"({"sleep":[{"dateOfSleep":"2026-03-06","isMainSleep":true,"minutesAsleep":437,"efficiency":92.5,
            "startTime":"2026-03-05T23:15:00.000","type":"stages","levels":{"summary":{"deep":{"minutes":95}}}}]})")},
        {QStringLiteral("hrv"), parsed(R"({"hrv":[{"dateTime":"2026-03-05","value":{"dailyRmssd":41.26}}]})")},
        {QStringLiteral("spo2"), parsed(R"({"dateTime":"2026-03-05","value":{"avg":96.25}})")},
        {QStringLiteral("weight"), parsed(R"({"weight":[{"date":"2026-03-05","weight":72.34}]})")},
        {QStringLiteral("workouts"), parsed(R"({"activities":[{"logId":4711,"activityName":"Run","startTime":"2026-03-05T07:10:00.000+01:00","duration":1800000}]})")},
        {QStringLiteral("calories"), parsed(R"({"activities-calories":[{"dateTime":"2026-03-05","value":"2450"}]})")},
    };
}

QJsonObject fitbitScenario(const QJsonObject &script = {}, QJsonObject answers = fitbitAnswers())
{
    return QJsonObject{{QStringLiteral("tokens"), QJsonArray{kToken, kRenewed}}, {QStringLiteral("fitbit"), answers},
                       {QStringLiteral("script"), script}};
}

} // namespace

TEST(FitbitSync, ReadsTheEightAnswersAtOnceAndASecondSyncAddsNothing)
{
    Harness h;
    h.fake.write(fitbitScenario());
    auto sync = h.fitbit();
    const auto first = test::await(sync->sync(3));
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(h.value(MetricKind::Steps, "Fitbit", day("2026-03-05")), 8123);
    EXPECT_EQ(h.value(MetricKind::RestingHR, "Fitbit", day("2026-03-05")), 57);
    EXPECT_EQ(h.value(MetricKind::Sleep, "Fitbit", day("2026-03-06")), 7.3);
    EXPECT_EQ(h.value(MetricKind::DeepSleep, "Fitbit", day("2026-03-06")), 1.58);
    EXPECT_EQ(h.value(MetricKind::Bedtime, "Fitbit", day("2026-03-06")), 23.25);
    EXPECT_EQ(h.value(MetricKind::Hrv, "Fitbit", day("2026-03-05")), 41.3);
    EXPECT_EQ(h.value(MetricKind::Spo2, "Fitbit", day("2026-03-05")), 96.3);
    EXPECT_EQ(h.value(MetricKind::Weight, "Fitbit", day("2026-03-05")), 72.3);
    EXPECT_EQ(h.value(MetricKind::TotalEnergy, "Fitbit", day("2026-03-05")), 2450);
    ASSERT_EQ(h.store->data().workouts.size(), 1);
    EXPECT_EQ(h.store->data().workouts[0].id, QStringLiteral("Fitbit:4711"));
    EXPECT_EQ(*first, h.store->data().metrics.size() + 1);
    EXPECT_EQ(sync->lastSync(), kNow);

    QSet<QString> asked;
    for (const QJsonObject &r : h.fake.requests()) {
        asked.insert(r.value(QLatin1String("collection")).toString());
        if (r.value(QLatin1String("collection")).toString() == QLatin1String("fitbit.steps")) {
            EXPECT_EQ(r.value(QLatin1String("path")).toString(), QStringLiteral("/1/user/-/activities/steps/date/2026-03-04/2026-03-06.json"));
        }
        if (r.value(QLatin1String("collection")).toString() == QLatin1String("fitbit.workouts")) {
            EXPECT_EQ(r.value(QLatin1String("query")).toObject(),
                      parsed(R"({"afterDate":"2026-03-04","sort":"asc","offset":"0","limit":"100"})"));
        }
    }
    EXPECT_EQ(asked.size(), 8);

    const HealthData before = h.store->data();
    const auto second = test::await(sync->sync(3));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(h.store->data(), before);
}

TEST(FitbitSync, TheWindowIsOneToThirtyDays)
{
    const struct {
        int days;
        const char *path;
    } cases[] = {
        {45, "/1/user/-/activities/steps/date/2026-02-05/2026-03-06.json"},
        {0, "/1/user/-/activities/steps/date/2026-03-06/2026-03-06.json"},
        {-4, "/1/user/-/activities/steps/date/2026-03-06/2026-03-06.json"},
        {2, "/1/user/-/activities/steps/date/2026-03-05/2026-03-06.json"},
    };
    for (const auto &c : cases) {
        Harness h;
        h.fake.write(fitbitScenario());
        auto sync = h.fitbit();
        ASSERT_TRUE(test::await(sync->sync(c.days)));
        const QList<QJsonObject> steps = h.fake.requestsTo(QStringLiteral("fitbit.steps"));
        ASSERT_EQ(steps.size(), 1);
        EXPECT_EQ(steps[0].value(QLatin1String("path")).toString(), QString::fromLatin1(c.path)) << c.days;
    }
}

TEST(FitbitSync, AnswersThatFailOrAreNotAllowed)
{
    const QString hrvPath = QStringLiteral("/1/user/-/hrv/date/2026-03-04/2026-03-06.json");
    const struct {
        const char *name;
        QJsonObject script;
        bool ok;
        const char *error;
        const char *logLine;
    } cases[] = {
        {"HRV not allowed", {{"fitbit.hrv", QJsonArray{403}}}, true, nullptr, "→ 403 (not allowed at sign-in)"},
        {"HRV fails", {{"fitbit.hrv", QJsonArray{500}}}, false,
         "Fitbit said (/1/user/-/hrv/date/2026-03-04/2026-03-06.json): 500 failure 500 body-secret", "→ 500"},
        {"activity list fails", {{"fitbit.workouts", QJsonArray{500}}}, true, nullptr, "list.json [afterDate=2026-03-04"},
        {"calories fail", {{"fitbit.calories", QJsonArray{502}}}, true, nullptr, "calories/date/2026-03-04/2026-03-06.json → 502"},
        {"401 renewed once", {{"fitbit.steps", QJsonArray{401}}}, true, nullptr, "→ 401, renewing the sign-in once"},
        {"401 again after renewing", {{"fitbit.steps", QJsonArray{401, 401}}}, false, "Fitbit said (/1/user/-/activities/steps", nullptr},
        {"not JSON", {{"fitbit.weight", QJsonArray{"text"}}}, false, "Fitbit sent an answer Mivel couldn't read", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Stored earlier: an HRV and the calories of a day in the window.
        h.put({DailyMetric{day("2026-03-05"), MetricKind::Hrv, 39, QStringLiteral("Fitbit")},
               DailyMetric{day("2026-03-04"), MetricKind::TotalEnergy, 2300, QStringLiteral("Fitbit")}});
        h.fake.write(fitbitScenario(c.script));
        auto sync = h.fitbit();
        const auto result = test::await(sync->sync(3));
        ASSERT_EQ(result.has_value(), c.ok) << (result ? "" : result.error().toStdString());
        const QString name = QLatin1String(c.name);
        if (c.ok) {
            EXPECT_EQ(h.value(MetricKind::Steps, "Fitbit", day("2026-03-05")), 8123);
            EXPECT_EQ(sync->lastSync(), kNow);
        } else {
            EXPECT_TRUE(result.error().contains(QLatin1String(c.error))) << result.error().toStdString();
            EXPECT_EQ(h.store->data().metrics.size(), 2); // only what was stored before
            EXPECT_FALSE(sync->lastSync());
        }
        if (name == QLatin1String("HRV not allowed")) {
            EXPECT_EQ(h.value(MetricKind::Hrv, "Fitbit", day("2026-03-05")), 39); // kept: no answer for it
        } else if (c.ok) {
            EXPECT_EQ(h.value(MetricKind::Hrv, "Fitbit", day("2026-03-05")), 41.3);
        }
        if (name == QLatin1String("calories fail")) {
            EXPECT_EQ(h.value(MetricKind::TotalEnergy, "Fitbit", day("2026-03-04")), 2300);
        } else if (c.ok) {
            EXPECT_EQ(h.value(MetricKind::TotalEnergy, "Fitbit", day("2026-03-04")), std::nullopt); // Fitbit has none for it now
        }
        if (name == QLatin1String("activity list fails")) {
            EXPECT_TRUE(h.store->data().workouts.isEmpty());
        }
        if (name.startsWith(QLatin1String("401"))) {
            EXPECT_EQ(h.renewedFor, QStringList{kToken});
            EXPECT_EQ(h.fake.requestsTo(QStringLiteral("fitbit.steps")).size(), 2);
        }
        if (c.logLine) {
            bool found = false;
            for (const QString &line : h.log)
                found = found || line.contains(QString::fromUtf8(c.logLine));
            EXPECT_TRUE(found) << h.log.join(QLatin1Char('\n')).toStdString();
        }
        h.expectLogClean();
    }
    (void)hrvPath;
}
