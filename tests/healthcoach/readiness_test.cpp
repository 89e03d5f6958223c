// The day's readiness from the health store's chosen values: the score's parts and their caps,
// stale and missing values, recovery overriding the rest, the notes' wording, the advice per
// movement, the stored form, and the hours texts.
#include "healthcoach/readiness.h"

#include "healthstore/healthstore.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// Sunday 29 March 2026 (the clocks went forward at 02:00), 08:30 in Berlin.
const QDateTime kNow(QDate(2026, 3, 29), QTime(8, 30), kBerlin);

QDateTime dayAgo(int days)
{
    return kNow.date().addDays(-days).startOfDay(kBerlin);
}

// A store holding `kind`'s values: the last one `ageOfLast` days old, the earlier ones one a
// day before it.
struct Store {
    HealthStore store{std::nullopt, nullptr, kBerlin};

    Store &with(MetricKind kind, const QList<double> &values, int ageOfLast = 0, const QString &source = "WHOOP")
    {
        QList<DailyMetric> metrics;
        for (qsizetype i = 0; i < values.size(); ++i)
            metrics << DailyMetric{dayAgo(ageOfLast + int(values.size() - 1 - i)), kind, values[i], source};
        EXPECT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(metrics); }).has_value());
        return *this;
    }
    Readiness assess() const { return Readiness::assess(store, kNow); }
};

} // namespace

TEST(Readiness, ScoresAndNotesFollowEachSignal)
{
    struct Case {
        const char *name;
        QList<double> sleep, hrv, restingHR;
        std::optional<int> score;
        Readiness::Tier tier;
        QStringList notes;
    };
    using T = Readiness::Tier;
    const QList<Case> cases{
        {"no data", {}, {}, {}, std::nullopt, T::Unknown, {}},
        {"7.5 h with too few nights for a usual", {7, 8, 7.5}, {}, {}, 70, T::Push,
         {"You slept 7 h 30, about as usual."}},
        {"6 h against 7.5 h", {7, 8, 7.5, 7.5, 6}, {}, {}, 52, T::Steady, {"You slept 6 h, 1 h 30 less than usual."}},
        {"9 h against 7 h: capped at +15", {7, 7, 7, 9}, {}, {}, 85, T::Push, {"You slept 9 h, 2 h more than usual."}},
        {"4 h against 8 h: capped at -30", {8, 8, 8, 4}, {}, {}, 40, T::Steady, {"You slept 4 h, 4 h less than usual."}},
        {"HRV alone without a usual", {}, {40, 60}, {}, 70, T::Push, {}},
        {"HRV 10% below", {}, {50, 50, 50, 45}, {}, 62, T::Steady, {"HRV is 10% below your usual."}},
        {"HRV 4% above: no note", {}, {50, 50, 50, 52}, {}, 73, T::Push, {}},
        {"resting heart rate 5 above", {}, {}, {55, 55, 55, 60}, 55, T::Steady,
         {"Resting heart rate is 5 bpm higher than usual."}},
        {"resting heart rate 4 below, capped at +10", {}, {}, {59, 59, 59, 55}, 80, T::Push,
         {"Resting heart rate is 4 bpm lower than usual."}},
        {"the lowest score", {8, 8, 8, 4}, {100, 100, 100, 10}, {50, 50, 50, 70}, 0, T::Easy,
         {"You slept 4 h, 4 h less than usual.", "HRV is 90% below your usual.",
          "Resting heart rate is 20 bpm higher than usual."}},
        {"65.5 rounds up", {7.5, 7.5, 7.5, 7.375}, {}, {50, 50, 50, 51}, 66, T::Steady,
         {"You slept 7 h 23, about as usual."}},
    };
    for (const Case &c : cases) {
        Store s;
        s.with(MetricKind::Sleep, c.sleep).with(MetricKind::Hrv, c.hrv).with(MetricKind::RestingHR, c.restingHR);
        const Readiness r = s.assess();
        EXPECT_EQ(r.score, c.score) << c.name;
        EXPECT_EQ(r.tier, c.tier) << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
    }
}

TEST(Readiness, AUsualValueIsTheMeanOfTheEarlierDaysAndComesOnlyWithItsDayValue)
{
    Store s;
    s.with(MetricKind::Sleep, {6, 7, 8, 9, 6.5});
    const Readiness r = s.assess();
    EXPECT_EQ(r.sleep, 6.5);
    EXPECT_DOUBLE_EQ(*r.usualSleep, 7.5);
    EXPECT_FALSE(r.hrv) << "no HRV at all";
    EXPECT_FALSE(r.usualHRV);

    // A newest value from before yesterday hides the usual value as well.
    Store stale;
    stale.with(MetricKind::Sleep, {7, 7, 7, 7}, 2).with(MetricKind::Hrv, {50, 50, 50, 55}, 1);
    const Readiness old = stale.assess();
    EXPECT_FALSE(old.sleep);
    EXPECT_FALSE(old.usualSleep);
    EXPECT_EQ(old.hrv, 55) << "yesterday's value still counts";
    EXPECT_EQ(old.score, 78);

    // Only sleep three days old: nothing to go on.
    Store nothing;
    nothing.with(MetricKind::Sleep, {7, 7, 7, 7}, 3);
    EXPECT_EQ(nothing.assess(), Readiness{});

    // Values older than 31 days don't make a usual value.
    Store month;
    month.with(MetricKind::Sleep, {9, 9, 9}, 31).with(MetricKind::Sleep, {6});
    EXPECT_FALSE(month.assess().usualSleep);
    EXPECT_EQ(month.assess().score, 52) << "against 7.5 h";
}

TEST(Readiness, RecoveryDecidesTheScoreAndLeadsTheNotes)
{
    struct Case {
        double recovery;
        int score;
        Readiness::Tier tier;
        const char *note;
    };
    // the note says the number the score and the views show
    const QList<Case> cases{{72.6, 73, Readiness::Tier::Push, "Recovery is 73%."},
                            {33.4, 33, Readiness::Tier::Easy, "Recovery is 33%."},
                            {33.5, 34, Readiness::Tier::Steady, "Recovery is 34%."},
                            {66.5, 67, Readiness::Tier::Push, "Recovery is 67%."},
                            {104, 100, Readiness::Tier::Push, "Recovery is 104%."},
                            {-3, 0, Readiness::Tier::Easy, "Recovery is -3%."}};
    for (const Case &c : cases) {
        Store s;
        s.with(MetricKind::Sleep, {8, 8, 8, 4}).with(MetricKind::Recovery, {10, 10, 10, c.recovery}, 0, "Fitbit");
        const Readiness r = s.assess();
        EXPECT_EQ(r.score, c.score) << c.recovery;
        EXPECT_EQ(r.tier, c.tier) << c.recovery;
        ASSERT_EQ(r.notes.size(), 2) << c.recovery;
        EXPECT_EQ(r.notes[0], QString::fromUtf8(c.note));
        EXPECT_EQ(r.notes[1], "You slept 4 h, 4 h less than usual.") << "the sleep note stays";
        EXPECT_EQ(r.recovery, c.recovery);
        EXPECT_EQ(r.recoverySource, "Fitbit");
    }
    Store alone;
    alone.with(MetricKind::Recovery, {48});
    EXPECT_EQ(alone.assess().score, 48) << "recovery alone is enough";
}

TEST(Readiness, TheDayIsTheCalendarDayInTheStoresZone)
{
    // Just after midnight, yesterday's value is from the day before the calendar's yesterday
    // in UTC terms; the store's zone decides.
    HealthStore store(std::nullopt, nullptr, kBerlin);
    const QDateTime lateNight(QDate(2026, 3, 30), QTime(0, 20), kBerlin); // 22:20 UTC on the 29th
    const QDateTime twoDaysBefore = QDate(2026, 3, 28).startOfDay(kBerlin);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{twoDaysBefore, MetricKind::Sleep, 7.5, "WHOOP"}});
    }));
    EXPECT_EQ(Readiness::assess(store, lateNight).tier, Readiness::Tier::Unknown)
        << "the 28th is two days before the 30th in Berlin";
    EXPECT_EQ(Readiness::assess(store, lateNight.addSecs(-3600)).score, 70) << "on the 29th it is yesterday's";
}

TEST(Readiness, TodaysValueIsTheOneOfTheSameCalendarDay)
{
    struct Case {
        const char *name;
        QList<QDate> days;
        QDateTime now;
        std::optional<double> value;
    };
    const QDate today = kNow.date();
    const Case cases[] = {
        {"the night that ended this morning", {today.addDays(-1), today}, kNow, 8.0},
        {"only yesterday's: the short night isn't last night", {today.addDays(-1)}, kNow, std::nullopt},
        {"nothing stored", {}, kNow, std::nullopt},
        {"20 past midnight: the new day has none yet", {today}, QDateTime(today.addDays(1), QTime(0, 20), kBerlin),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HealthStore store(std::nullopt, nullptr, kBerlin);
        QList<DailyMetric> metrics;
        double hours = 9 - double(c.days.size());
        for (const QDate &day : c.days)
            metrics << DailyMetric{day.startOfDay(kBerlin), MetricKind::Sleep, hours++, "WHOOP"};
        if (!metrics.isEmpty())
            ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(metrics); }).has_value());
        EXPECT_EQ(Readiness::ofToday(MetricKind::Sleep, store, c.now), c.value);
    }
}

TEST(Readiness, AdviceFollowsTheTierAndTheMovement)
{
    using M = UserProfile::Movement;
    Readiness push;
    push.tier = Readiness::Tier::Push;
    Readiness steady = push;
    steady.tier = Readiness::Tier::Steady;
    Readiness easy = push;
    easy.tier = Readiness::Tier::Easy;
    const QString harder = "Your body has recovered well \u2014 a good day for a harder session.";
    for (M m : {M::Gym, M::Run, M::Swim})
        EXPECT_EQ(Readiness::advice(m, push, true), harder);
    EXPECT_EQ(Readiness::advice(M::Cycling, push, true),
              "You've hit your training goal this week, so something lighter keeps you moving.")
        << "cycling is no hard movement";
    EXPECT_EQ(Readiness::advice(M::Walk, push, false), "You're well recovered; keep the momentum.");
    EXPECT_EQ(Readiness::advice(M::Run, steady, false),
              "Recovery is moderate: train, but keep it a notch lighter than usual.");
    EXPECT_EQ(Readiness::advice(M::Yoga, steady, false),
              "A moderate day: steady movement helps without digging into recovery.");
    EXPECT_EQ(Readiness::advice(M::Breathing, easy, false),
              "Your body is under strain \u2014 a few minutes of slow breathing helps it recover.");
    EXPECT_EQ(Readiness::advice(M::Gym, easy, false),
              "Your body needs recovery today: gentle movement beats a hard workout.");
    for (M m : UserProfile::kAllMovements) {
        EXPECT_EQ(Readiness::advice(m, Readiness{}, false),
                  "Based on your routine. Connect a wearable and Mivel will tune this to how you slept.");
        EXPECT_EQ(Readiness::advice(m, Readiness{}, false, false),
                  "Connect a wearable and Mivel will tune this to how you slept.");
    }
    // A routine is the user's only when the first run asked about it and they kept the activity:
    // the profile's defaults, with health skipped, are nobody's routine.
    UserProfile skipped;
    EXPECT_FALSE(Readiness::chosenActivity(skipped, M::Gym)) << "default activities, health skipped";
    UserProfile asked;
    asked.areas << UserProfile::LifeArea::Health;
    asked.activities = {M::Run};
    EXPECT_TRUE(Readiness::chosenActivity(asked, M::Run));
    EXPECT_FALSE(Readiness::chosenActivity(asked, M::Walk)) << "not among the chosen";
    EXPECT_EQ(Readiness::title(Readiness::Tier::Easy), "Take it easy today");
    EXPECT_EQ(Readiness::title(Readiness::Tier::Unknown), "No sleep data yet");
}

TEST(Readiness, TheStoredFormKeepsEveryFieldAndRefusesWrongTypes)
{
    Store s;
    s.with(MetricKind::Sleep, {7, 7, 7, 6}).with(MetricKind::Recovery, {55}, 0, "WHOOP").with(MetricKind::Hrv, {61});
    const Readiness r = s.assess();
    const QJsonObject o = r.toJson();
    EXPECT_EQ(Readiness::fromJson(o), r);
    EXPECT_FALSE(o.contains("usualHRV")) << "unset fields are left out";
    EXPECT_EQ(QJsonDocument(Readiness{}.toJson()).toJson(QJsonDocument::Compact), R"({"notes":[],"tier":"unknown"})");

    const auto read = [](const char *json) {
        return Readiness::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
    };
    EXPECT_TRUE(read(R"({"tier":"easy","notes":[],"score":null,"hrv":null})"));
    EXPECT_EQ(read(R"({"tier":"push","notes":["a"],"score":80,"recoverySource":"Fitbit"})")->recoverySource, "Fitbit");
    for (const char *bad : {R"({"notes":[]})", R"({"tier":"push"})", R"({"tier":"Push","notes":[]})",
                            R"({"tier":"push","notes":[1]})", R"({"tier":"push","notes":[],"score":"80"})",
                            R"({"tier":"push","notes":[],"score":80.5})", R"({"tier":"push","notes":[],"score":101})",
                            R"({"tier":"push","notes":[],"sleep":"7"})",
                            R"({"tier":"push","notes":[],"recoverySource":3})"})
        EXPECT_FALSE(read(bad)) << bad;
}

TEST(HoursText, MinutesWholeHoursOrHoursAndMinutes)
{
    const QList<std::pair<double, const char *>> cases{
        {0, "0 h"},          {0.5, "30 min"}, {7.25, "7 h 15"}, {7.999, "8 h"},     {1.0167, "1 h 01"},
        {8, "8 h"},          {7.5, "7 h 30"}, {-2, "-2 h"},     {-1.5, "-90 min"}, {0.991, "59 min"},
        {1.0 / 120, "1 min"}, {1.0 / 121, "0 h"}};
    for (const auto &[hours, text] : cases)
        EXPECT_EQ(hoursText(hours), QString::fromUtf8(text)) << hours;
    EXPECT_EQ(hoursText(std::numeric_limits<double>::quiet_NaN()), "\u2014");
    EXPECT_EQ(hoursText(std::numeric_limits<double>::infinity()), "\u2014");
}
