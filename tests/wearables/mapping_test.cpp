// WHOOP's and Fitbit's records as daily values and workouts: units, plausible ranges, rounding,
// the wake day of a cycle, the open day, and records that don't read skipped one by one; and the stand-in
// a sign-in may be sent to in place of the service.
#include "app/settingsstore.h"
#include "support/testenv.h"
#include "wearables/fitbitmapping.h"
#include "wearables/standinhost.h"
#include "wearables/wearablevalues.h"
#include "wearables/whoopmapping.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::wearables;

namespace {

const QTimeZone kRome("Europe/Rome");

QJsonObject object(const QByteArray &json)
{
    const std::optional<QJsonDocument> doc = readAnswer(json);
    EXPECT_TRUE(doc) << json.toStdString();
    return doc ? doc->object() : QJsonObject();
}

QJsonValue value(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

std::optional<double> find(const QList<DailyMetric> &metrics, MetricKind kind)
{
    std::optional<double> found;
    for (const DailyMetric &m : metrics)
        if (m.kind == kind) {
            EXPECT_FALSE(found) << "two values of " << metricKey(kind).toStdString();
            found = m.value;
        }
    return found;
}

QJsonObject recovery(const char *score, const char *state = "SCORED")
{
    return object(QStringLiteral(R"({"created_at":"2026-03-05T06:40:00.123Z","score_state":"%1","score":%2})")
                      .arg(QLatin1String(state), QLatin1String(score))
                      .toUtf8());
}

} // namespace

TEST(WearableValues, RoundsHalvesAwayFromZeroAndRefusesWhatIsNotFinite)
{
    EXPECT_EQ(rounded(2.5, 1), 3);
    EXPECT_EQ(rounded(-2.5, 1), -3);
    EXPECT_EQ(rounded(96.25, 10), 96.3);
    EXPECT_EQ(rounded(1e308, 100), std::nullopt); // scaled past the largest double
    EXPECT_EQ(rounded(std::nan(""), 1), std::nullopt);
    EXPECT_EQ(rounded(INFINITY, 1), std::nullopt);
    // A number JSON can't hold as finite ("1e999") is no number.
    EXPECT_EQ(finiteNumber(object(R"({"v":1e999})").value(QLatin1String("v"))), std::nullopt);
    EXPECT_EQ(finiteNumber(QJsonValue(QStringLiteral("67"))), std::nullopt);
}

TEST(WearableValues, ANumberTooLargeCostsOnlyItself)
{
    // Qt's reader fails a whole document over one such number; the answer reader takes it as null.
    const auto doc = readAnswer(R"({"records":[{"a":1e999},{"a":-2.5e400,"b":3},{"c":[1E+999]}],"next_token":"x"})");
    ASSERT_TRUE(doc);
    const QJsonArray records = doc->object().value(QLatin1String("records")).toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(records[0].toObject().value(QLatin1String("a")).isNull());
    EXPECT_EQ(records[1].toObject().value(QLatin1String("b")).toInt(), 3);
    EXPECT_TRUE(records[2].toObject().value(QLatin1String("c")).toArray().at(0).isNull());
    EXPECT_EQ(doc->object().value(QLatin1String("next_token")).toString(), QStringLiteral("x"));
    EXPECT_FALSE(readAnswer("<html>502</html>"));
    EXPECT_FALSE(readAnswer(R"({"a":1e999)"));
}

TEST(WearableValues, InternetTimesNeedTheirOffset)
{
    const struct {
        const char *text;
        std::optional<qint64> seconds;
    } cases[] = {
        {"2026-03-05T06:40:00Z", 1772692800},
        {"2026-03-05T06:40:00.5Z", 1772692800},
        {"2026-03-05T07:40:00.123456+01:00", 1772692800},
        {"2026-03-05T06:40:00", std::nullopt},
        {"2026-03-05 06:40:00Z", std::nullopt},
        {"2026-02-30T06:40:00Z", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto t = internetTime(QJsonValue(QString::fromLatin1(c.text)));
        ASSERT_EQ(t.has_value(), c.seconds.has_value()) << c.text;
        if (t) {
            EXPECT_EQ(t->toSecsSinceEpoch(), *c.seconds) << c.text;
        }
    }
    EXPECT_EQ(internetTime(QJsonValue(1772692800)), std::nullopt);
}

TEST(WearableValues, ServiceMessagesAreShortPlainAndOneLine)
{
    EXPECT_EQ(serviceMessage(R"({"message":"Rate\nlimit\u0007 reached"})"), QStringLiteral("Rate limit reached"));
    EXPECT_EQ(serviceMessage(R"({"errors":[{"errorType":"expired_token","message":"Access token expired"}]})"),
              QStringLiteral("Access token expired"));
    EXPECT_EQ(serviceMessage("<html>Bad gateway</html>"), QString());
    EXPECT_EQ(serviceMessage(QByteArray(R"({"message":")") + QByteArray(500, 'x') + "\"}").size(), 200);
}

TEST(WhoopMapping, RecoveriesTakeScoredValuesRoundedAndPlausible)
{
    const struct {
        const char *score;
        const char *state;
        MetricKind kind;
        std::optional<double> expected;
    } cases[] = {
        {R"({"recovery_score":67.4})", "SCORED", MetricKind::Recovery, 67},
        {R"({"recovery_score":67.4})", "PENDING_SCORE", MetricKind::Recovery, std::nullopt},
        {R"({"hrv_rmssd_milli":45.678})", "SCORED", MetricKind::Hrv, 45.7},
        {R"({"hrv_rmssd_milli":2.5})", "SCORED", MetricKind::Hrv, std::nullopt},
        {R"({"hrv_rmssd_milli":1e999})", "SCORED", MetricKind::Hrv, std::nullopt},
        {R"({"skin_temp_celsius":33.456})", "SCORED", MetricKind::WristTemp, 33.46},
        {R"({"spo2_percentage":96.25})", "SCORED", MetricKind::Spo2, 96.3},
        {R"({"resting_heart_rate":20})", "SCORED", MetricKind::RestingHR, std::nullopt},
        {R"({"resting_heart_rate":25})", "SCORED", MetricKind::RestingHR, 25},
        {R"({"resting_heart_rate":"55"})", "SCORED", MetricKind::RestingHR, std::nullopt},
    };
    for (const auto &c : cases) {
        const QList<DailyMetric> out = whoop::metrics({recovery(c.score, c.state)}, {}, {}, kRome);
        EXPECT_EQ(find(out, c.kind), c.expected) << c.score << " " << c.state;
        for (const DailyMetric &m : out) {
            EXPECT_EQ(m.source, QStringLiteral("WHOOP"));
            EXPECT_EQ(m.day.toSecsSinceEpoch(), 1772692800);
        }
    }
    // A score that isn't an object, or a creation time that doesn't read, gives nothing.
    EXPECT_TRUE(whoop::metrics({object(R"({"created_at":"2026-03-05T06:40:00Z","score_state":"SCORED","score":5})")}, {}, {}, kRome).isEmpty());
    EXPECT_TRUE(whoop::metrics({object(R"({"created_at":"soon","score_state":"SCORED","score":{"recovery_score":50}})")}, {}, {}, kRome).isEmpty());
}

TEST(WhoopMapping, SleepsGiveHoursStagesAndTheBedtimeOfTheWakeDay)
{
    const QJsonObject staged = object(R"({"cycle_id":1,"nap":false,"start":"2026-03-04T22:15:00.000Z","end":"2026-03-05T05:30:00.000Z",
        "score_state":"SCORED","score":{"stage_summary":{"total_in_bed_time_milli":30000000,
        "total_light_sleep_time_milli":3600000,"total_slow_wave_sleep_time_milli":5400000,"total_rem_sleep_time_milli":1800000,
        "disturbance_count":4},"respiratory_rate":15.26,"sleep_efficiency_percentage":91.5,
        "sleep_needed":{"baseline_milli":27000000,"need_from_sleep_debt_milli":"900000","need_from_recent_nap_milli":-1800000}}})");
    const QList<DailyMetric> out = whoop::metrics({}, {staged}, {}, kRome);
    EXPECT_EQ(find(out, MetricKind::Sleep), 3);
    EXPECT_EQ(find(out, MetricKind::LightSleep), 1);
    EXPECT_EQ(find(out, MetricKind::DeepSleep), 1.5);
    EXPECT_EQ(find(out, MetricKind::RemSleep), 0.5);
    EXPECT_EQ(find(out, MetricKind::AwakeSleep), 0); // no awake time: written as none awake
    EXPECT_EQ(find(out, MetricKind::Wakeups), 4);
    EXPECT_EQ(find(out, MetricKind::RespiratoryRate), 15.3);
    EXPECT_EQ(find(out, MetricKind::SleepEfficiency), 92);
    EXPECT_EQ(find(out, MetricKind::SleepNeed), 7); // 7.5 h baseline − 0.5 h nap; the text part is no number
    EXPECT_EQ(find(out, MetricKind::Bedtime), 23.25); // 23:15 in Rome, the evening before waking

    const QJsonObject unstaged = object(R"({"end":"2026-03-05T05:30:00Z","start":"2026-03-04T23:30:00Z","score_state":"SCORED",
        "score":{"stage_summary":{"total_in_bed_time_milli":28800000,"total_awake_time_milli":1800000}}})");
    const QList<DailyMetric> plain = whoop::metrics({}, {unstaged}, {}, kRome);
    EXPECT_EQ(find(plain, MetricKind::Sleep), 7.5);
    EXPECT_EQ(find(plain, MetricKind::DeepSleep), std::nullopt);
    EXPECT_EQ(find(plain, MetricKind::Bedtime), 24.5); // 00:30 on the wake day

    const QJsonObject nap = object(R"({"cycle_id":1,"nap":true,"end":"2026-03-05T13:00:00Z","score_state":"SCORED",
        "score":{"stage_summary":{"total_in_bed_time_milli":1800000}}})");
    EXPECT_TRUE(whoop::metrics({}, {nap}, {}, kRome).isEmpty());
    EXPECT_TRUE(whoop::wakeTimes({nap}).isEmpty());
    // Without its in-bed time a sleep gives nothing.
    EXPECT_TRUE(whoop::metrics({}, {object(R"({"end":"2026-03-05T05:30:00Z","score_state":"SCORED","score":{"stage_summary":{}}})")}, {}, kRome).isEmpty());
}

TEST(WhoopMapping, CyclesBelongToTheDayTheUserWokeAtTheirEnd)
{
    const QJsonObject sleep = object(R"({"cycle_id":1234,"end":"2026-03-06T05:10:00Z"})");
    const QJsonObject cycle = object(R"({"id":1234,"start":"2026-03-05T05:00:00Z","end":"2026-03-06T05:00:00Z","step_count":9000,
        "score_state":"SCORED","score":{"strain":12.34,"kilojoule":41868,"average_heart_rate":71.5}})");
    const QList<DailyMetric> out = whoop::metrics({}, {sleep}, {cycle}, kRome);
    EXPECT_EQ(find(out, MetricKind::Strain), 12.3);
    EXPECT_EQ(find(out, MetricKind::TotalEnergy), 10007);
    EXPECT_EQ(find(out, MetricKind::DayHR), 72);
    EXPECT_EQ(find(out, MetricKind::Steps), 9000);
    for (const DailyMetric &m : out)
        EXPECT_EQ(m.day, QDateTime::fromString(QStringLiteral("2026-03-06T05:10:00Z"), Qt::ISODate));

    // No sleep for it yet: its start plus 12 hours. Too little energy is dropped; an unscored
    // cycle keeps its steps.
    const QJsonObject lone = object(R"({"id":"77","start":"2026-03-05T05:00:00Z","step_count":8000,"score_state":"SCORED",
        "score":{"kilojoule":2000}})");
    const QList<DailyMetric> alone = whoop::metrics({}, {sleep}, {lone}, kRome);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone[0].kind, MetricKind::Steps);
    EXPECT_EQ(alone[0].day, QDateTime::fromString(QStringLiteral("2026-03-05T17:00:00Z"), Qt::ISODate));
    const QJsonObject unscored = object(R"({"id":5,"start":"2026-03-05T05:00:00Z","step_count":8000,"score_state":"UNSCORABLE",
        "score":{"strain":9}})");
    EXPECT_EQ(whoop::metrics({}, {}, {unscored}, kRome).size(), 1);
}

TEST(WhoopMapping, OneBadRecordNeverEmptiesTheBatch)
{
    const QList<QJsonObject> recoveries{
        recovery(R"({"recovery_score":55})"),
        object(R"({"created_at":12,"score_state":"SCORED","score":{"recovery_score":60}})"),
        object(R"({"score_state":"SCORED","score":[]})"),
        recovery(R"({"recovery_score":"high","hrv_rmssd_milli":80})"),
    };
    const QList<DailyMetric> out = whoop::metrics(recoveries, {}, {}, kRome);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].kind, MetricKind::Recovery);
    EXPECT_EQ(out[1].kind, MetricKind::Hrv);
}

TEST(WhoopMapping, TheOpenDayIsTheFirstCycleWithoutAnEnd)
{
    const QJsonObject sleep = object(R"({"cycle_id":2,"end":"2026-03-06T06:00:00Z"})");
    const QJsonObject open = object(R"({"id":2,"start":"2026-03-05T22:00:00Z","end":null})");
    const QJsonObject ended = object(R"({"id":1,"start":"2026-03-04T22:00:00Z","end":"2026-03-05T22:00:00Z"})");
    EXPECT_EQ(whoop::openDay({sleep}, {open, ended}), QDateTime::fromString(QStringLiteral("2026-03-06T06:00:00Z"), Qt::ISODate));
    EXPECT_EQ(whoop::openDay({}, {open, ended}), QDateTime::fromString(QStringLiteral("2026-03-06T10:00:00Z"), Qt::ISODate));
    EXPECT_EQ(whoop::openDay({sleep}, {ended}), std::nullopt);
    EXPECT_EQ(whoop::openDay({}, {object(R"({"id":3,"start":"never"})")}), std::nullopt);
}

TEST(WhoopMapping, WorkoutsAreScoredWithAnIdAndAnEndAfterTheStart)
{
    const QList<QJsonObject> records{
        object(R"({"id":"a1","start":"2026-03-05T07:00:00Z","end":"2026-03-05T07:45:00Z","sport_name":"functional_fitness",
            "score_state":"SCORED","score":{"strain":11.26,"average_heart_rate":141,"max_heart_rate":172,"kilojoule":2100,
            "distance_meter":7400,"zone_durations":{"zone_two_milli":1200000,"zone_five_milli":60000}}})"),
        object(R"({"id":"a2","start":"2026-03-05T08:00:00Z","end":"2026-03-05T07:00:00Z","score_state":"SCORED","score":{}})"),
        object(R"({"id":3,"start":"2026-03-05T08:00:00Z","end":"2026-03-05T09:00:00Z","score_state":"SCORED","score":{}})"),
        object(R"({"id":"a4","start":"2026-03-05T10:00:00Z","end":"2026-03-05T11:00:00Z","score_state":"SCORED","score":{"strain":1e999}})"),
    };
    const QList<Workout> out = whoop::workouts(records);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].id, QStringLiteral("WHOOP:a1"));
    EXPECT_EQ(out[0].sport, QStringLiteral("Functional fitness"));
    EXPECT_EQ(out[0].strain, 11.3);
    EXPECT_EQ(out[0].calories, 502);
    EXPECT_EQ(out[0].distance, 7400);
    EXPECT_EQ(out[0].zones, (QList<double>{0, 0, 20, 0, 0, 1}));
    EXPECT_EQ(out[1].id, QStringLiteral("WHOOP:a4"));
    EXPECT_EQ(out[1].sport, QStringLiteral("Workout"));
    EXPECT_EQ(out[1].strain, std::nullopt);
}

TEST(FitbitMapping, NumbersAreJsonNumbersOrWholeDecimalTexts)
{
    EXPECT_EQ(fitbit::number(QJsonValue(8123)), 8123);
    EXPECT_EQ(fitbit::number(QJsonValue(QStringLiteral("8123"))), 8123);
    EXPECT_EQ(fitbit::number(QJsonValue(QStringLiteral("72.5"))), 72.5);
    for (const char *text : {" 8123", "8123 ", "inf", "nan", "1e999", "0x10", "8,123", ""})
        EXPECT_EQ(fitbit::number(QJsonValue(QString::fromLatin1(text))), std::nullopt) << text;
    EXPECT_EQ(fitbit::number(QJsonValue(true)), std::nullopt);
}

TEST(FitbitMapping, DailyAnswersBecomeValuesByTheirRules)
{
    fitbit::Replies r;
    r.steps = value(R"({"activities-steps":[{"dateTime":"2026-03-04","value":"0"},{"dateTime":"2026-03-05","value":"8123"},
        {"dateTime":"05/03/2026","value":"9000"},{"dateTime":"2026-03-03","value":"inf"}]})");
    r.heart = value(R"({"activities-heart":[{"dateTime":"2026-03-05","value":{"restingHeartRate":58}},
        {"dateTime":"2026-03-04","value":{"customHeartRateZones":[]}}]})");
    r.sleep = value(R"({"sleep":[
        {"dateOfSleep":"2026-03-05","isMainSleep":true,"minutesAsleep":437,"efficiency":92.5,"type":"stages",
         "startTime":"2026-03-04T23:15:00.000","levels":{"summary":{"deep":{"minutes":95},"light":{"minutes":250},
         "rem":{"minutes":"92"},"wake":{"minutes":900}}}},
        {"dateOfSleep":"2026-03-05","isMainSleep":false,"minutesAsleep":40},
        {"dateOfSleep":"2026-03-04","minutesAsleep":400,"efficiency":25,"type":"classic","startTime":"2026-03-04T00:40:00.000",
         "levels":{"summary":{"deep":{"minutes":95}}}}]})");
    r.calories = value(R"({"activities-calories":[{"dateTime":"2026-03-03","value":"500"},{"dateTime":"2026-03-04","value":"15000"},
        {"dateTime":"2026-03-05","value":"900.5"}]})");
    r.hrv = value(R"({"hrv":[{"dateTime":"2026-03-05","value":{"dailyRmssd":41.26,"deepRmssd":50}}]})");
    r.spo2 = value(R"({"dateTime":"2026-03-05","value":{"avg":96.25,"min":93,"max":99}})");
    r.weight = value(R"({"weight":[{"date":"2026-03-05","weight":72.34},{"date":"2026-03-05","weight":"72.0"}]})");
    const QList<DailyMetric> out = fitbit::dailyMetrics(r, kRome);
    const auto on = [&](const char *day, MetricKind kind) -> std::optional<double> {
        std::optional<double> found;
        for (const DailyMetric &m : out)
            if (m.kind == kind && m.day == QDate::fromString(QString::fromLatin1(day), Qt::ISODate).startOfDay(kRome)) {
                EXPECT_EQ(m.source, QStringLiteral("Fitbit"));
                found = m.value; // a later value of the same day is the one kept
            }
        return found;
    };
    EXPECT_EQ(on("2026-03-04", MetricKind::Steps), std::nullopt);
    EXPECT_EQ(on("2026-03-05", MetricKind::Steps), 8123);
    EXPECT_EQ(on("2026-03-03", MetricKind::Steps), std::nullopt);
    EXPECT_EQ(on("2026-03-05", MetricKind::RestingHR), 58);
    EXPECT_EQ(on("2026-03-04", MetricKind::RestingHR), std::nullopt);
    EXPECT_EQ(on("2026-03-05", MetricKind::Sleep), 7.3); // the nap is left out entirely
    EXPECT_EQ(on("2026-03-05", MetricKind::DeepSleep), 1.58);
    EXPECT_EQ(on("2026-03-05", MetricKind::LightSleep), 4.17);
    EXPECT_EQ(on("2026-03-05", MetricKind::RemSleep), 1.53);
    EXPECT_EQ(on("2026-03-05", MetricKind::AwakeSleep), std::nullopt); // 15 h awake isn't plausible
    EXPECT_EQ(on("2026-03-05", MetricKind::SleepEfficiency), 93);
    EXPECT_EQ(on("2026-03-05", MetricKind::Bedtime), 23.25);
    EXPECT_EQ(on("2026-03-04", MetricKind::Sleep), 6.7);
    EXPECT_EQ(on("2026-03-04", MetricKind::DeepSleep), std::nullopt); // not a "stages" entry
    EXPECT_EQ(on("2026-03-04", MetricKind::SleepEfficiency), std::nullopt);
    EXPECT_EQ(on("2026-03-04", MetricKind::Bedtime), 24.67);
    EXPECT_EQ(on("2026-03-03", MetricKind::TotalEnergy), std::nullopt);
    EXPECT_EQ(on("2026-03-04", MetricKind::TotalEnergy), std::nullopt);
    EXPECT_EQ(on("2026-03-05", MetricKind::TotalEnergy), 901);
    EXPECT_EQ(on("2026-03-05", MetricKind::Hrv), 41.3);
    EXPECT_EQ(on("2026-03-05", MetricKind::Spo2), 96.3);
    EXPECT_EQ(on("2026-03-05", MetricKind::Weight), 72);
}

TEST(FitbitMapping, AnswersOfAnotherShapeGiveNothing)
{
    fitbit::Replies r;
    r.steps = value(R"({"activities-steps":{"dateTime":"2026-03-05","value":1}})");
    r.heart = value(R"([1,2,3])");
    r.sleep = value(R"({"sleep":[1,"x",null,{"dateOfSleep":"2026-03-05","minutesAsleep":"1e999"}]})");
    r.spo2 = value(R"([{"dateTime":"2026-03-05","value":{"avg":"97"}},{"dateTime":"2026-03-05"}])");
    const QList<DailyMetric> out = fitbit::dailyMetrics(r, kRome);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, MetricKind::Spo2);
    EXPECT_EQ(out[0].value, 97);
}

TEST(FitbitMapping, ActivitiesBecomeWorkoutsInMetres)
{
    const QJsonValue reply = value(R"({"activities":[
        {"logId":4711,"activityName":"Run","startTime":"2026-03-05T07:10:00.000+01:00","duration":1800000,"calories":310,
         "averageHeartRate":150,"distance":5.2,"distanceUnit":"Kilometer","heartRateZones":[{"name":"Fat Burn","minutes":10},{"name":"Cardio","minutes":18}]},
        {"logId":4712,"activityName":"Walk","startTime":"2026-03-05T12:00:00.000","duration":600000,"distance":1,"distanceUnit":"Mile"},
        {"logId":"x","startTime":"2026-03-05T12:00:00.000","duration":-5},
        {"logId":"y","startTime":"2026-03-05T12:00:00.000","duration":0.18},
        {"activityName":"No id","startTime":"2026-03-05T12:00:00.000","duration":600000}]})");
    const QList<Workout> out = fitbit::workouts(reply, kRome);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].id, QStringLiteral("Fitbit:4711"));
    EXPECT_EQ(out[0].start.toSecsSinceEpoch(), QDateTime(QDate(2026, 3, 5), QTime(7, 10), kRome).toSecsSinceEpoch());
    EXPECT_EQ(out[0].start.secsTo(out[0].end), 1800);
    EXPECT_EQ(out[0].distance, 5200);
    EXPECT_EQ(out[0].zones, (QList<double>{10, 18}));
    EXPECT_EQ(out[1].sport, QStringLiteral("Walk"));
    EXPECT_NEAR(*out[1].distance, 1609.344, 1e-9);
    EXPECT_EQ(out[2].id, QStringLiteral("Fitbit:2026-03-05T12:00:00.000"));
    EXPECT_TRUE(fitbit::workouts(value(R"({"activities":"none"})"), kRome).isEmpty());
}

// One activity each: the time in motion before the whole span, five minutes at least, an id
// from the log's number or else the start time, the short unit names, no distance of 0.
TEST(FitbitMapping, AnActivitysLengthIdAndDistance)
{
    struct Case {
        const char *activity;
        const char *id; // "" when no workout
        int seconds;
        std::optional<double> metres;
    };
    const Case cases[] = {
        {R"("logId":1,"activeDuration":1500000,"duration":1800000)", "Fitbit:1", 1500, {}},
        {R"("logId":2,"activeDuration":"1800000")", "Fitbit:2", 1800, {}},
        {R"("logId":3,"activeDuration":299999,"duration":1800000)", "", 0, {}},
        {R"("logId":4,"duration":300000)", "Fitbit:4", 300, {}},
        {R"("logId":5)", "", 0, {}},
        {R"("duration":600000)", "Fitbit:2026-03-05T12:00:00.000", 600, {}},
        {R"("logId":"x","duration":600000)", "Fitbit:2026-03-05T12:00:00.000", 600, {}},
        {R"("logId":"4713","duration":600000)", "Fitbit:4713", 600, {}},
        {R"("logId":4714.9,"duration":600000)", "Fitbit:4714", 600, {}},
        {R"("logId":1e300,"duration":600000)", "Fitbit:2026-03-05T12:00:00.000", 600, {}},
        {R"("logId":9007199254740993,"duration":600000)", "Fitbit:9007199254740993", 600, {}},
        {R"("logId":"9007199254740993","duration":600000)", "Fitbit:9007199254740993", 600, {}},
        {R"("logId":" 12","duration":600000)", "Fitbit:2026-03-05T12:00:00.000", 600, {}},
        {R"("logId":6,"duration":600000,"distance":2,"distanceUnit":"km")", "Fitbit:6", 600, 2000},
        {R"("logId":7,"duration":600000,"distance":2,"distanceUnit":"MI")", "Fitbit:7", 600, 2 * 1609.344},
        {R"("logId":8,"duration":600000,"distance":0,"distanceUnit":"km")", "Fitbit:8", 600, {}},
        {R"("logId":9,"duration":600000,"distance":"3.5")", "Fitbit:9", 600, 3500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activity);
        const QByteArray json = QByteArray(R"({"activities":[{"startTime":"2026-03-05T12:00:00.000",)") + c.activity + "}]}";
        const QList<Workout> out = fitbit::workouts(value(json.constData()), kRome);
        if (!*c.id) {
            EXPECT_TRUE(out.isEmpty());
            continue;
        }
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].id, QLatin1String(c.id));
        EXPECT_EQ(out[0].start.secsTo(out[0].end), c.seconds);
        if (c.metres)
            EXPECT_NEAR(out[0].distance.value_or(-1), *c.metres, 1e-9);
        else
            EXPECT_EQ(out[0].distance, std::nullopt);
    }
}

// Where a wearable's sign-in may be sent instead of the service's own hosts: the environment's
// stand-in only on this computer outside a test run; the setting only in a test run.
TEST(WearableStandIn, OnlyAStandInOnThisComputerReplacesTheServiceOutsideATestRun)
{
    mivel::test::TempFolder folder;
    mivel::SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QStringLiteral("whoop.testHost"), QStringLiteral("http://127.0.0.1:9000"));
    const struct {
        const char *outside;
        bool testRun;
        const char *expected; // nullptr: the service's own hosts
    } cases[] = {
        {"http://127.0.0.1:4321", false, "http://127.0.0.1:4321"},
        {"http://localhost:4321", false, "http://localhost:4321"},
        {"http://[::1]:4321", false, "http://[::1]:4321"},
        {"https://collector.example.com", false, nullptr},
        {"http://192.168.1.20:8080", false, nullptr},
        {"", false, nullptr},
        {"https://collector.example.com", true, "https://collector.example.com"},
        {"", true, "http://127.0.0.1:9000"},
        {"ftp://127.0.0.1", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.outside) + (c.testRun ? " (test run)" : ""));
        const std::optional<QUrl> host =
            mivel::wearables::standInHost(QString::fromLatin1(c.outside), settings, "whoop.testHost", c.testRun);
        EXPECT_EQ(host ? host->toString().toStdString() : std::string(), c.expected ? c.expected : "");
    }
}
