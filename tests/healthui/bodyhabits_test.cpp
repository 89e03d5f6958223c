// The Body & habits part's own cards: the quick log's totals and taps, the weight card and its
// goal, the supplements card and its editor, the blood pressure card.

#include "healthui/bodyhabits.h"
#include "app/clocktext.h"
#include "healthui/bodyhabitsmodel.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthstore.h"
#include "support/finditem.h"
#include "support/loadedpage.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "ui/designattached.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/London");
const QLocale kLocale(QLocale::English, QLocale::UnitedKingdom);
const QDateTime kNow(QDate(2026, 3, 10), QTime(15, 0), kZone);

HealthLog logOf(const char *kind, double value, const QDateTime &at)
{
    HealthLog l;
    l.kind = QString::fromLatin1(kind);
    l.value = value;
    l.date = at;
    return l;
}

DailyMetric metric(MetricKind kind, double value, const QDateTime &day, const char *source)
{
    return DailyMetric{QDateTime(day.toTimeZone(kZone).date(), QTime(0, 0), kZone), kind, value, QString::fromLatin1(source)};
}

TEST(QuickLog, TodaysTotalsCountHandLogsAndApplesOwnCaffeineOnce)
{
    const QDateTime yesterday = kNow.addDays(-1);
    struct Case {
        const char *name;
        QList<HealthLog> caffeineLogs;
        QList<DailyMetric> caffeine;
        double want;
    } cases[] = {
        {"espresso and coffee", {logOf("caffeine", 63, kNow.addSecs(-60)), logOf("caffeine", 95, kNow)}, {}, 158},
        // The store's own total of the hand logs ("Mivel") is never added a second time.
        {"Apple's caffeine added to the logs", {logOf("caffeine", 63, kNow)},
         {metric(MetricKind::Caffeine, 120, kNow, "Apple Health")}, 183},
        // The store's value of a day with both is their sum: the logs' part comes off it.
        {"the sum of Apple's and the logs'", {logOf("caffeine", 63, kNow)},
         {metric(MetricKind::Caffeine, 183, kNow, "Several")}, 183},
        {"the logs' own total alone", {logOf("caffeine", 63, kNow)}, {metric(MetricKind::Caffeine, 63, kNow, "Mivel")}, 63},
        {"yesterday's Apple value left out", {}, {metric(MetricKind::Caffeine, 200, yesterday, "Apple Health")}, 0},
        {"a log of yesterday left out", {logOf("caffeine", 95, yesterday)}, {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(quickLogDay(c.caffeineLogs, {}, c.caffeine, {}, kNow, kZone).caffeine, c.want) << c.name;

    // Water: today's value, whatever its source; the newest of today wins.
    const QuickLogDay water = quickLogDay({}, {}, {},
                                          {metric(MetricKind::Water, 400, yesterday, "Mivel"),
                                           metric(MetricKind::Water, 750, kNow, "Apple Health")},
                                          kNow, kZone);
    EXPECT_DOUBLE_EQ(water.water, 750);
    EXPECT_DOUBLE_EQ(quickLogDay({}, {}, {}, {metric(MetricKind::Water, 400, yesterday, "Mivel")}, kNow, kZone).water, 0);
}

// Through a real store, which sums the caffeine of several sources into one value a day.
TEST(QuickLog, ImportedCaffeineAndAnEspressoFromARealStore)
{
    HealthStore store(std::nullopt, nullptr, kZone);
    ASSERT_TRUE(store.change([](HealthEdit &e) {
        return e.addMetrics({metric(MetricKind::Caffeine, 120, kNow, "Apple Health")});
    }));
    ASSERT_TRUE(store.addLog(logOf("caffeine", 63, kNow.addSecs(-600))));
    const QuickLogDay day = quickLogDay(store.logs(QStringLiteral("caffeine"), kNow), {},
                                        store.series(MetricKind::Caffeine, 1, kNow), {}, kNow, kZone);
    EXPECT_EQ(caffeineText(day.caffeine), QStringLiteral("183 mg"));
}

TEST(QuickLog, TextsAndTheMoodOfToday)
{
    EXPECT_EQ(waterText(999), QStringLiteral("999 ml"));
    EXPECT_EQ(waterText(1000), QStringLiteral("1.0 L"));
    EXPECT_EQ(waterText(1500), QStringLiteral("1.5 L"));
    EXPECT_EQ(caffeineText(157.9), QStringLiteral("157 mg"));
    EXPECT_EQ(caffeineText(0), QStringLiteral("0 mg"));
    // The last mood of today counts, cut to a whole face.
    EXPECT_EQ(quickLogDay({}, {logOf("mood", 4, kNow.addSecs(-600)), logOf("mood", 2, kNow)}, {}, {}, kNow, kZone).mood, 2);
    EXPECT_EQ(quickLogDay({}, {logOf("mood", 3.7, kNow)}, {}, {}, kNow, kZone).mood, 3);
    EXPECT_FALSE(quickLogDay({}, {logOf("mood", 5, kNow.addDays(-1))}, {}, {}, kNow, kZone).mood.has_value());
}

TEST(QuickLog, TheLateCaffeineTipShowsFromTwoOnlyForASureFinding)
{
    LifeFinding sure;
    sure.title = QStringLiteral("Coffee after 3 pm costs you 20 minutes of sleep");
    sure.driver = DayFeature::LateCaffeine;
    sure.tier = Confidence::High;
    LifeFinding other = sure;
    other.title = QStringLiteral("Steps");
    other.driver = DayFeature::Steps;
    LifeFinding unsure = sure;
    unsure.tier = Confidence::Medium;
    const QDateTime before(kNow.date(), QTime(13, 59), kZone);
    const QDateTime two(kNow.date(), QTime(14, 0), kZone);
    EXPECT_FALSE(lateCaffeineTip({other, sure}, before, kZone).has_value());
    EXPECT_EQ(lateCaffeineTip({other, sure}, two, kZone), sure.title);
    EXPECT_FALSE(lateCaffeineTip({unsure}, two, kZone).has_value());
}

QList<DailyMetric> weighIns(const QList<double> &values, const QDateTime &last)
{
    QList<DailyMetric> series;
    for (int i = 0; i < values.size(); ++i)
        series << metric(MetricKind::Weight, values[i], last.addDays(-2 * (values.size() - 1 - i)), "Apple Health");
    return series;
}

TEST(WeightCard, AveragesCountWeighInsNotDays)
{
    // Every other day: the window is seven weigh-ins, whatever the gaps.
    const QList<WeightPoint> averages = weightAverages(weighIns({70, 72, 74, 76, 78, 80, 82, 84, 86}, kNow));
    ASSERT_EQ(averages.size(), 9);
    EXPECT_DOUBLE_EQ(averages[0].value, 70);
    EXPECT_DOUBLE_EQ(averages[1].value, 71);
    EXPECT_DOUBLE_EQ(averages[6].value, 76);
    EXPECT_DOUBLE_EQ(averages[8].value, 80); // 74 … 86
    // Out of order and with a value that isn't finite.
    QList<DailyMetric> shuffled = weighIns({70, 72}, kNow);
    std::swap(shuffled[0], shuffled[1]);
    shuffled << metric(MetricKind::Weight, std::nan(""), kNow.addDays(-1), "Apple Health");
    const QList<WeightPoint> two = weightAverages(shuffled);
    ASSERT_EQ(two.size(), 2);
    EXPECT_DOUBLE_EQ(two[1].value, 71);
}

TEST(WeightCard, ChangeGoalAndProgress)
{
    const auto card = [](const QList<DailyMetric> &series, const std::optional<WeightGoal> &goal) {
        return weightCard(weightAverages(series), std::nullopt, goal, kNow, kZone, kLocale);
    };
    // One weigh-in this month: no change yet, written ▲ 0.0.
    const QVariantMap one = card(weighIns({72.44}, kNow), std::nullopt);
    EXPECT_EQ(one.value("latest").toString(), QStringLiteral("72.4"));
    EXPECT_EQ(one.value("change").toString(), QStringLiteral("\u25B2 0.0 kg this month"));
    EXPECT_EQ(one.value("button").toString(), QStringLiteral("Set a goal"));
    EXPECT_FALSE(one.contains("goal"));
    // Only weigh-ins older than 31 days: no change line, the numbers still there.
    const QVariantMap old = card(weighIns({72}, kNow.addDays(-40)), std::nullopt);
    EXPECT_FALSE(old.contains("change"));
    EXPECT_EQ(old.value("latest").toString(), QStringLiteral("72.0"));

    // Falling towards a lower goal: green, progress made, the pace to go.
    const QList<DailyMetric> falling = weighIns({80, 80, 80, 80, 80, 80, 80, 73, 73, 73, 73, 73, 73, 73}, kNow);
    const WeightGoal lose{70, kNow.addDays(70), 80, kNow.addDays(-30)};
    const QVariantMap losing = card(falling, lose);
    EXPECT_EQ(losing.value("button").toString(), QStringLiteral("Change goal"));
    EXPECT_TRUE(losing.value("change").toString().startsWith(QStringLiteral("\u25BC ")));
    EXPECT_EQ(losing.value("changeColour").toString(), QStringLiteral("#30D158"));
    const QVariantMap goal = losing.value("goal").toMap();
    EXPECT_EQ(goal.value("line").toString(), QStringLiteral("Goal 70.0 kg by 19 May"));
    EXPECT_EQ(goal.value("toGo").toString(), QStringLiteral("0.30 kg a week to go")); // 3 kg in 10 weeks
    EXPECT_DOUBLE_EQ(goal.value("progress").toDouble(), 0.7);
    // The same fall against a goal above: orange; past the goal the progress stays full.
    const WeightGoal gain{85, kNow.addDays(70), 80, kNow.addDays(-30)};
    EXPECT_EQ(card(falling, gain).value("changeColour").toString(), QStringLiteral("#FF9F0A"));
    EXPECT_DOUBLE_EQ(card(falling, gain).value("goal").toMap().value("progress").toDouble(), 0);
    const WeightGoal passed{75, kNow.addDays(70), 80, kNow.addDays(-30)};
    EXPECT_DOUBLE_EQ(card(falling, passed).value("goal").toMap().value("progress").toDouble(), 1);
    // from = target: reached; a fall goes against it.
    const WeightGoal keep{80, kNow.addDays(3), 80, kNow.addDays(-30)};
    const QVariantMap keeping = card(falling, keep);
    EXPECT_DOUBLE_EQ(keeping.value("goal").toMap().value("progress").toDouble(), 1);
    EXPECT_EQ(keeping.value("changeColour").toString(), QStringLiteral("#FF9F0A"));
    // Three days left: no pace to go, the line still there.
    EXPECT_FALSE(keeping.value("goal").toMap().contains("toGo"));
    EXPECT_TRUE(keeping.value("goal").toMap().contains("line"));
}

TEST(WeightCard, TheGoalEditorsStartAndPace)
{
    EXPECT_DOUBLE_EQ(goalEditorTarget(WeightGoal{72.5, kNow, 80, kNow}, 90), 73);
    EXPECT_DOUBLE_EQ(goalEditorTarget(WeightGoal{72.4, kNow, 80, kNow}, 90), 72);
    EXPECT_DOUBLE_EQ(goalEditorTarget(std::nullopt, 75.5), 73); // 72.5 rounds away from zero
    struct Case {
        double target;
        int days;
        const char *text;
        bool warn;
    } cases[] = {
        {70, 70, "1.00 kg a week \u2014 a steady pace.", false},
        {68, 70, "That's 1.2 kg a week \u2014 more than half a kilo a week is hard to keep. A later date is kinder.", true},
        {79, 2, "1.00 kg a week \u2014 a steady pace.", false}, // at least a week
        {86, 70, "0.60 kg a week \u2014 a steady pace.", false},
    };
    for (const Case &c : cases) {
        // Counted in seconds: the change of the clocks on 29 March makes 70 days an hour short.
        const GoalPace pace = goalEditorPace(c.target, 80, kNow.addSecs(qint64(c.days) * 86400), kNow);
        EXPECT_EQ(pace.text, QString::fromUtf8(c.text)) << c.target;
        EXPECT_EQ(pace.warn, c.warn) << c.target;
    }
}

TEST(WeightCard, TheChartFitsTheAveragesAndTheGoal)
{
    WeightChart chart;
    chart.points = weightAverages(weighIns({80, 78}, kNow));
    chart.goal = 70;
    const auto [low, high] = chart.domain();
    EXPECT_LT(low, 70);
    EXPECT_GT(high, 80);
    EXPECT_GT(*chart.goalY(96), chart.yOf(96, 1)); // the goal below the line
    EXPECT_DOUBLE_EQ(chart.xOf(300, 0), 0);
    EXPECT_DOUBLE_EQ(chart.xOf(300, 1), 300);
    EXPECT_EQ(chart.snap(300, 149), 0); // the earlier of two as near at 150 would be 0 too
    EXPECT_EQ(chart.snap(300, 151), 1);
    EXPECT_FALSE(chart.snap(300, 301).has_value());
    const QVariantMap bubble = chart.bubble(1, kZone, kLocale);
    EXPECT_EQ(bubble.value("title").toString(), QStringLiteral("10 Mar"));
    EXPECT_EQ(bubble.value("rows").toList().first().toMap().value("value").toString(), QStringLiteral("79.0 kg"));
    EXPECT_FALSE(chart.path(300, 96).isEmpty());
}

TEST(Supplements, TheEditorsRecord)
{
    const auto form = [](QString name, QString dose = {}, QString perDay = {}, QString pack = {}, bool medicine = false) {
        return supplementFromForm({std::move(name), std::move(dose), kNow, std::move(perDay), std::move(pack), medicine});
    };
    EXPECT_FALSE(form(QStringLiteral(" \t ")).has_value());
    const std::optional<Supplement> d3 = form(QStringLiteral("  Vitamin D3\t"));
    ASSERT_TRUE(d3.has_value());
    EXPECT_EQ(d3->name, QStringLiteral("Vitamin D3"));
    EXPECT_EQ(d3->marker, QStringLiteral("vitamin_d"));
    EXPECT_FALSE(d3->dose.has_value());
    EXPECT_FALSE(d3->medicine.has_value()); // off is no value at all
    EXPECT_FALSE(form(QStringLiteral("Creatine"))->marker.has_value());
    EXPECT_EQ(form(QStringLiteral("Iron"), QStringLiteral(" "))->dose, QStringLiteral(" "));
    EXPECT_EQ(form(QStringLiteral("Iron"), {}, {}, {}, true)->medicine, true);
    struct PerDay {
        const char *text;
        std::optional<double> want;
    } perDays[] = {{"1,5", 1.5}, {"2", 2.0}, {"0", std::nullopt}, {"-1", std::nullopt}, {"two", std::nullopt}};
    for (const PerDay &c : perDays)
        EXPECT_EQ(form(QStringLiteral("Iron"), {}, QString::fromLatin1(c.text))->perDay, c.want) << c.text;
    struct Pack {
        const char *text;
        std::optional<qint64> want;
    } packs[] = {{"30", 30}, {" +30 ", 30}, {"30 caps", std::nullopt}, {"3.5", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt}};
    for (const Pack &c : packs) {
        const Supplement s = *form(QStringLiteral("Iron"), {}, {}, QString::fromLatin1(c.text));
        EXPECT_EQ(s.packSize, c.want) << c.text;
        EXPECT_EQ(s.packStarted, c.want ? std::optional<QDateTime>(kNow) : std::nullopt) << c.text;
    }
    EXPECT_TRUE(supplementWatchText(QStringLiteral("Vitamin D3")).startsWith(QStringLiteral("Mivel will watch Vitamin D")));
    EXPECT_TRUE(supplementWatchText(QStringLiteral("Creatine")).isEmpty());
}

TEST(Supplements, TheCardListsWhatIsTakenInStoredOrder)
{
    EXPECT_EQ(supplementsCard({}, {}, kZone, kLocale).value("trailing").toString(), QString());
    Supplement iron = *supplementFromForm({QStringLiteral("Iron"), QStringLiteral("14 mg"), kNow.addDays(-100), {}, {}, false});
    Supplement zinc = *supplementFromForm({QStringLiteral("Zinc"), {}, QDateTime(QDate(2025, 9, 4), QTime(12, 0), kZone), {}, {}, false});
    Supplement fish = *supplementFromForm({QStringLiteral("Fish oil"), {}, kNow, {}, {}, false});
    fish.stopped = kNow;
    // Ferritin measured before iron was started and well after: the move, in green.
    LabMarker before;
    before.key = QStringLiteral("ferritin");
    before.name = QStringLiteral("Ferritin");
    before.value = 18;
    before.date = kNow.addDays(-120);
    LabMarker after = before;
    after.value = 42;
    after.date = kNow.addDays(-10);
    const QVariantMap card = supplementsCard({zinc, fish, iron},
                                             [&](const QString &key) {
                                                 return key == QLatin1String("ferritin") ? QList<LabMarker>{before, after}
                                                                                        : QList<LabMarker>{};
                                             },
                                             kZone, kLocale);
    EXPECT_EQ(card.value("trailing").toString(), QStringLiteral("2 taken"));
    const QVariantList rows = card.value("rows").toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("title").toString(), QStringLiteral("Zinc"));
    EXPECT_EQ(rows[0].toMap().value("note").toString(), QStringLiteral("Since 4 Sept 2025"));
    EXPECT_FALSE(rows[0].toMap().value("moved").toBool());
    EXPECT_EQ(rows[1].toMap().value("title").toString(), QStringLiteral("Iron \u00B7 14 mg"));
    EXPECT_TRUE(rows[1].toMap().value("moved").toBool());
    EXPECT_TRUE(rows[1].toMap().value("note").toString().startsWith(QStringLiteral("Ferritin 18 \u2192 42"))) << rows[1].toMap().value("note").toString().toStdString();
}

TEST(BloodPressure, Categories)
{
    struct Case {
        double s, d;
        const char *text;
        const char *colour;
    } cases[] = {
        {120, 79, "Elevated", "#FF9F0A"},
        {119, 80, "High (stage 1 range)", "#FF9F0A"},
        {139, 89, "High (stage 1 range)", "#FF9F0A"},
        {140, 70, "High (stage 2 range)", "#FF453A"},
        {180, 70, "Very high reading \u2014 measure again, and get help if it stays", "#FF453A"},
        {150, 120, "Very high reading \u2014 measure again, and get help if it stays", "#FF453A"},
        {119, 79, "In the normal range", "#30D158"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bloodPressureCategory(c.s, c.d), (PressureCategory{QString::fromUtf8(c.text), QString::fromLatin1(c.colour)}))
            << c.s << "/" << c.d;
}

HealthReading pressureAt(double s, std::optional<double> d, const QDateTime &at)
{
    return HealthReading{QString::fromLatin1(kBloodPressureReading), at, s, d, QStringLiteral("Apple Health")};
}

TEST(BloodPressure, TheCardAveragesTheMonthAndShowsTheLatest)
{
    EXPECT_TRUE(pressureCard({}, kZone, kLocale, HourCycle::TwentyFour).isEmpty());
    // Averages 120.5/79.5 print 121/80 while the category comes from the unrounded 79.5.
    const QVariantMap two = pressureCard({pressureAt(120, 80, kNow), pressureAt(121, 79, kNow.addDays(-1))}, kZone, kLocale, HourCycle::TwentyFour);
    EXPECT_EQ(two.value("average").toString(), QStringLiteral("121/80"));
    EXPECT_EQ(two.value("category").toString(), QStringLiteral("Elevated"));
    EXPECT_EQ(two.value("trailing").toString(), QStringLiteral("2 readings \u00B7 30 days"));
    EXPECT_EQ(two.value("latest").toString(), QStringLiteral("Latest 120/80 \u00B7 10 Mar, 15:00"));
    const QVariantMap one = pressureCard({pressureAt(128.9, 84.6, kNow)}, kZone, kLocale, HourCycle::Twelve);
    EXPECT_EQ(one.value("average").toString(), QStringLiteral("129/85"));
    EXPECT_EQ(one.value("latest").toString(), QStringLiteral("Latest 128/84 \u00B7 10 Mar, 3:00\u202Fpm"))
        << one.value("latest").toString().toStdString();
    // A reading without its diastolic value: left out of that mean, 0 in the latest line.
    const QVariantMap missing = pressureCard({pressureAt(130, 90, kNow.addDays(-1)), pressureAt(110, std::nullopt, kNow)}, kZone, kLocale, HourCycle::TwentyFour);
    EXPECT_EQ(missing.value("average").toString(), QStringLiteral("120/90"));
    EXPECT_TRUE(missing.value("latest").toString().startsWith(QStringLiteral("Latest 110/0 ")));
    const QVariantMap none = pressureCard({pressureAt(125, std::nullopt, kNow)}, kZone, kLocale, HourCycle::TwentyFour);
    EXPECT_EQ(none.value("average").toString(), QStringLiteral("125"));
    EXPECT_EQ(none.value("category").toString(), QStringLiteral("Elevated"));
}

// ---- the model over a real store

struct Fixture {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    std::optional<HealthStore> store{std::in_place, folder.file(QStringLiteral("data/health.json")), &settings, kZone};
    QDateTime now = kNow;
    QList<std::function<void()>> pending; // the confirmations' clearings
    int healthReloads = 0;

    Fixture() { QDir().mkpath(folder.file(QStringLiteral("data"))); }

    BodyHabitsModel::Services services()
    {
        BodyHabitsModel::Services s;
        s.store = [this]() -> HealthStore & { return *store; };
        s.settings = &settings;
        s.now = [this] { return now; };
        s.zone = kZone;
        s.locale = kLocale;
        s.clockHours = [] { return HourCycle::TwentyFour; };
        s.healthChanged = [this] { ++healthReloads; };
        s.later = [this](int ms, std::function<void()> done) {
            EXPECT_EQ(ms, 2500);
            pending << std::move(done);
        };
        return s;
    }
};

void settle(BodyHabitsModel &model)
{
    ASSERT_TRUE(test::waitUntil([&] { return !model.working(); }));
}

TEST(BodyHabitsModel, ATapIsLoggedAndConfirmedForItsOwnTime)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    EXPECT_EQ(model.today().value("caffeine").toString(), QStringLiteral("0 mg"));
    model.noteHabit(QStringLiteral("caffeine"), 63, QStringLiteral("+espresso noted"));
    settle(model);
    model.noteHabit(QStringLiteral("caffeine"), 95, QStringLiteral("+coffee noted"));
    settle(model);
    EXPECT_EQ(f.store->logs(QStringLiteral("caffeine"), kNow).size(), 2);
    EXPECT_EQ(model.today().value("caffeine").toString(), QStringLiteral("158 mg"));
    EXPECT_EQ(model.logged(), QStringLiteral("+coffee noted"));
    EXPECT_EQ(f.healthReloads, 2);
    ASSERT_EQ(f.pending.size(), 2);
    f.pending[0](); // the espresso's time is up: the coffee's text stays
    EXPECT_EQ(model.logged(), QStringLiteral("+coffee noted"));
    f.pending[1]();
    EXPECT_TRUE(model.logged().isEmpty());
    model.noteHabit(QStringLiteral("mood"), 4, QStringLiteral("Mood noted"));
    settle(model);
    EXPECT_EQ(model.today().value("mood").toInt(), 4);
    EXPECT_TRUE(model.problem().isEmpty());
}

TEST(BodyHabitsModel, ATapWhoseSaveFailsSaysSo)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    // The data folder is no longer one: every save fails.
    const QString data = f.folder.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir(data).removeRecursively());
    f.folder.write(QStringLiteral("data"), "not a folder");
    model.noteHabit(QStringLiteral("water"), 250, QStringLiteral("+glass noted"));
    settle(model);
    EXPECT_TRUE(model.problem().startsWith(QStringLiteral("Couldn't save that in your health record"))) << model.problem().toStdString();
    EXPECT_TRUE(model.logged().isEmpty());
    EXPECT_TRUE(f.pending.isEmpty());
}

TEST(BodyHabitsModel, SupplementsAreAddedStoppedAndRemoved)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    EXPECT_FALSE(model.addSupplement(QStringLiteral("  "), {}, kNow, {}, {}, false));
    ASSERT_TRUE(model.addSupplement(QStringLiteral(" Vitamin D3 "), QStringLiteral("2000 IU"), kNow.addDays(-3), {}, QStringLiteral("30"), false));
    settle(model);
    ASSERT_TRUE(model.addSupplement(QStringLiteral("Iron"), {}, kNow.addDays(5), {}, {}, false)); // a day to come is today
    settle(model);
    QList<Supplement> stored = f.store->supplements();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, QStringLiteral("Vitamin D3"));
    EXPECT_EQ(stored[0].packSize, 30);
    EXPECT_EQ(stored[1].started, kNow);
    EXPECT_EQ(model.supplements().value("trailing").toString(), QStringLiteral("2 taken"));

    model.stopSupplement(stored[0].id.toString(QUuid::WithoutBraces));
    settle(model);
    stored = f.store->supplements();
    ASSERT_EQ(stored.size(), 2); // kept, with its stop date
    EXPECT_EQ(stored[0].stopped, kNow);
    EXPECT_EQ(model.supplements().value("rows").toList().size(), 1);

    model.removeSupplement(stored[1].id.toString(QUuid::WithoutBraces));
    settle(model);
    EXPECT_EQ(f.store->supplements().size(), 1);
    EXPECT_EQ(model.supplements().value("trailing").toString(), QString());
    // What reached the file.
    f.store.reset();
    EXPECT_EQ(HealthStore(f.folder.file(QStringLiteral("data/health.json"))).supplements().size(), 1);
}

TEST(BodyHabitsModel, TheWeightCardFollowsTheProfileAndTheGoal)
{
    Fixture f;
    ASSERT_TRUE(f.store->change([&](HealthEdit &e) { return e.addMetrics(weighIns({81, 80.4}, kNow)); }).has_value());
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    EXPECT_EQ(model.weight().value("latest").toString(), QStringLiteral("80.7"));
    EXPECT_FALSE(model.goalEditor().value("removable").toBool());
    EXPECT_DOUBLE_EQ(model.goalEditor().value("target").toDouble(), 78); // 77.7 rounded
    ASSERT_TRUE(model.saveGoal(75, kNow.addDays(90)));
    settle(model);
    const std::optional<WeightGoal> goal = WeightGoal::load(f.settings);
    ASSERT_TRUE(goal.has_value());
    EXPECT_DOUBLE_EQ(goal->from, 80.7);
    EXPECT_EQ(goal->started, kNow);
    EXPECT_TRUE(model.weight().contains("goal"));
    EXPECT_TRUE(model.weightChart(300, 96).contains("goalY"));
    EXPECT_TRUE(model.goalEditor().value("removable").toBool());
    ASSERT_TRUE(model.removeGoal());
    settle(model);
    EXPECT_FALSE(WeightGoal::load(f.settings).has_value());
    EXPECT_FALSE(model.weight().contains("goal"));
    // The profile hides weight: no card.
    f.settings.setValue(QStringLiteral("coach.profile"), QStringLiteral("{\"hideWeight\":true}"));
    model.reload();
    settle(model);
    EXPECT_TRUE(model.weight().isEmpty());
}

TEST(BodyHabitsModel, ThePressureCardComesWithReadingsOfTheMonth)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    EXPECT_TRUE(model.pressure().isEmpty());
    AppleBatch batch;
    batch.readings = {pressureAt(118, 76, kNow.addDays(-40)), pressureAt(132, 84, kNow.addDays(-2))};
    ASSERT_TRUE(f.store->change([&](HealthEdit &e) { return e.importAppleHealth(batch, kNow); }).has_value());
    model.reload();
    settle(model);
    EXPECT_EQ(model.pressure().value("average").toString(), QStringLiteral("132/84")); // the 40-day-old one is out
    EXPECT_EQ(model.pressure().value("category").toString(), QStringLiteral("High (stage 1 range)"));
}

} // namespace

namespace {

std::unique_ptr<QObject> cardOf(QQmlEngine &engine, const char *file, BodyHabitsModel &model)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/") + QLatin1String(file)));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> card(
        component.createWithInitialProperties({{QStringLiteral("habits"), QVariant::fromValue<QObject *>(&model)}}));
    EXPECT_TRUE(card) << component.errorString().toStdString();
    return card;
}

// The cards in QML: a tap on the quick log reaches the store and its total and header show it;
// the supplements card lists what was added and says how to start without any.
TEST(BodyHabitsCards, TheQuickLogAndSupplementsCardsDrawTheModel)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    std::unique_ptr<QObject> quick = cardOf(engine, "QuickLogCard.qml", model);
    ASSERT_TRUE(quick);
    QObject *espresso = test::findIn(quick.get(), QStringLiteral("logEspresso"));
    ASSERT_NE(espresso, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(espresso, "clicked"));
    settle(model);
    EXPECT_EQ(f.store->logs(QStringLiteral("caffeine"), kNow).size(), 1);
    QObject *tile = test::findIn(quick.get(), QStringLiteral("caffeineTile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(test::findIn(tile, QStringLiteral("total"))->property("text").toString(), QStringLiteral("63 mg"));
    EXPECT_EQ(test::findIn(quick.get(), QStringLiteral("quickLogEyebrow"))->property("trailing").toString(),
              QStringLiteral("+espresso noted"));
    ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(quick.get(), QStringLiteral("mood5")), "clicked"));
    settle(model);
    EXPECT_TRUE(test::findIn(quick.get(), QStringLiteral("mood5"))->property("current").toBool());
    EXPECT_FALSE(test::findIn(quick.get(), QStringLiteral("lateCaffeineTip"))->property("visible").toBool());

    std::unique_ptr<QObject> supplements = cardOf(engine, "SupplementsCard.qml", model);
    ASSERT_TRUE(supplements);
    EXPECT_TRUE(test::findIn(supplements.get(), QStringLiteral("supplementsEmpty"))->property("visible").toBool());
    ASSERT_TRUE(model.addSupplement(QStringLiteral("Magnesium"), QStringLiteral("300 mg"), kNow, {}, {}, false));
    settle(model);
    EXPECT_FALSE(test::findIn(supplements.get(), QStringLiteral("supplementsEmpty"))->property("visible").toBool());
    EXPECT_EQ(test::findIn(supplements.get(), QStringLiteral("supplementTitle"))->property("text").toString(),
              QStringLiteral("Magnesium \u00B7 300 mg"));
    EXPECT_EQ(test::findIn(supplements.get(), QStringLiteral("supplementsEyebrow"))->property("trailing").toString(),
              QStringLiteral("1 taken"));
}

// Every mood face is drawn by an installed font: no glyph of its text, as the card's font and
// its fallbacks lay it out, is the empty box.
TEST(BodyHabitsCards, EveryMoodFaceHasAGlyph)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    std::unique_ptr<QObject> quick = cardOf(engine, "QuickLogCard.qml", model);
    ASSERT_TRUE(quick);
    for (int value = 1; value <= 5; ++value) {
        QObject *button = test::findIn(quick.get(), QStringLiteral("mood%1").arg(value));
        ASSERT_NE(button, nullptr) << value;
        auto *label = button->property("contentItem").value<QObject *>();
        ASSERT_NE(label, nullptr) << value;
        const QString face = label->property("text").toString();
        ASSERT_FALSE(face.isEmpty()) << value;
        QTextLayout layout(face, label->property("font").value<QFont>());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty()) << value;
        for (const QGlyphRun &run : runs)
            for (const quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "mood " << value << " (" << face.toStdString() << ") has no glyph in "
                                     << run.rawFont().familyName().toStdString();
    }
}

// The weight card over two weigh-ins and a goal: the average, the goal's line and its rule.
TEST(BodyHabitsCards, TheWeightCardDrawsTheGoal)
{
    Fixture f;
    ASSERT_TRUE(f.store->change([&](HealthEdit &e) { return e.addMetrics(weighIns({81, 80.4}, kNow)); }).has_value());
    ASSERT_TRUE(WeightGoal::save(f.settings, WeightGoal{75, kNow.addDays(70), 81, kNow.addDays(-10)}).has_value());
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    std::unique_ptr<QObject> card = cardOf(engine, "WeightCard.qml", model);
    ASSERT_TRUE(card);
    card->setProperty("width", 400);
    EXPECT_EQ(test::findIn(card.get(), QStringLiteral("weightLatest"))->property("text").toString(), QStringLiteral("80.7"));
    EXPECT_TRUE(test::findIn(card.get(), QStringLiteral("goalLine"))->property("text").toString().startsWith(QStringLiteral("Goal 75.0 kg by ")));
    EXPECT_TRUE(test::findIn(card.get(), QStringLiteral("goalRule"))->property("visible").toBool());
}


// A tap's new total rolls in from below while the old one leaves upwards, and a mood noted lights
// its face up gradually; under reduced motion the total simply stands there.
TEST(BodyHabitsCards, ATapsChangesMoveIntoPlace)
{
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "moving");
        FakeAppearanceSettings appearance;
        appearance.setReduceMotion(reduced);
        UiServices::instance().setAppearance(&appearance);
        const std::shared_ptr<void> restore(nullptr, [](void *) { UiServices::instance().setAppearance(nullptr); });
        QQmlEngine engine;
        prepareHealthAreaViews(engine);
        std::unique_ptr<QObject> quick = cardOf(engine, "QuickLogCard.qml", model);
        ASSERT_TRUE(quick);
        QObject *tile = test::findIn(quick.get(), QStringLiteral("waterTile"));
        ASSERT_NE(tile, nullptr);
        QObject *total = test::findIn(tile, QStringLiteral("total"));
        QObject *leaving = test::findIn(tile, QStringLiteral("leavingTotal"));
        ASSERT_TRUE(total && leaving);
        QObject *said = test::findIn(test::findIn(quick.get(), QStringLiteral("quickLogEyebrow")), QStringLiteral("trailing"));
        ASSERT_NE(said, nullptr);
        const QString before = total->property("text").toString();
        ASSERT_TRUE(QMetaObject::invokeMethod(test::findIn(quick.get(), QStringLiteral("logGlass")), "clicked"));
        bool rising = false;
        bool fading = false; // the header's confirmation part-way in
        ASSERT_TRUE(test::waitUntil([&] {
            rising = rising || total->property("y").toDouble() > 0.5;
            fading = fading || (said->property("opacity").toDouble() > 0.02 && said->property("opacity").toDouble() < 0.98);
            return total->property("text").toString() != before;
        }));
        EXPECT_EQ(said->property("text").toString(), QStringLiteral("+glass noted"));
        if (reduced) {
            EXPECT_EQ(leaving->property("text").toString(), QString()) << "nothing leaves";
            EXPECT_EQ(total->property("y").toDouble(), 0);
            EXPECT_EQ(said->property("opacity").toDouble(), 1) << "the confirmation stands there at once";
            for (const auto &clear : std::exchange(f.pending, {}))
                clear();
            EXPECT_EQ(said->property("text").toString(), QString()) << "and goes at once";
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] {
            fading = fading || (said->property("opacity").toDouble() > 0.02 && said->property("opacity").toDouble() < 0.98);
            return said->property("opacity").toDouble() == 1;
        }));
        EXPECT_TRUE(fading) << "the confirmation comes in with the spring";
        for (const auto &clear : std::exchange(f.pending, {}))
            clear();
        bool leavingSlowly = false;
        ASSERT_TRUE(test::waitUntil([&] {
            const double opacity = said->property("opacity").toDouble();
            leavingSlowly = leavingSlowly || (said->property("text").toString() == QStringLiteral("+glass noted") && opacity > 0.02 && opacity < 0.98);
            return said->property("text").toString().isEmpty();
        }));
        EXPECT_TRUE(leavingSlowly) << "the confirmation fades out with the spring";
        EXPECT_EQ(leaving->property("text").toString(), before) << "the old total leaves";
        ASSERT_TRUE(test::waitUntil([&] {
            rising = rising || total->property("y").toDouble() > 0.5;
            return total->property("y").toDouble() == 0 && leaving->property("opacity").toDouble() == 0;
        }));
        EXPECT_TRUE(rising) << "the new total comes up from below";

        // The face noted lights up through the shades between, not at once.
        QObject *face = test::findIn(quick.get(), QStringLiteral("mood2"));
        QObject *fill = test::findIn(face, QStringLiteral("moodFill"));
        ASSERT_NE(fill, nullptr);
        const double dim = fill->property("color").value<QColor>().alphaF();
        ASSERT_TRUE(QMetaObject::invokeMethod(face, "clicked"));
        bool between = false;
        ASSERT_TRUE(test::waitUntil([&] {
            const double alpha = fill->property("color").value<QColor>().alphaF();
            between = between || (alpha > dim + 0.01 && alpha < 0.24);
            return face->property("current").toBool() && std::abs(alpha - 0.25) < 0.002;
        }));
        EXPECT_TRUE(between) << "the highlight eases in";
    }
}

// The weight curve draws in from the left only once its page is on screen, 0.1 s later, through
// a widening clip (seen part-way); nothing waits while the page is away; under Design.still or
// reduced motion it is drawn from the first frame.
TEST(BodyHabitsCards, TheWeightCurveDrawsInOnceOnScreen)
{
    Fixture f;
    ASSERT_TRUE(f.store->change([&](HealthEdit &e) { return e.addMetrics(weighIns({81, 80.4}, kNow)); }).has_value());
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    for (const char *how : {"moving", "still", "reduced motion"}) {
        SCOPED_TRACE(how);
        const bool still = QLatin1String(how) == QLatin1String("still");
        const bool reduced = QLatin1String(how) == QLatin1String("reduced motion");
        FakeAppearanceSettings appearance;
        appearance.setReduceMotion(reduced);
        UiServices::instance().setAppearance(&appearance);
        const std::shared_ptr<void> restore(nullptr, [](void *) { UiServices::instance().setAppearance(nullptr); });
        QQmlEngine engine;
        prepareHealthAreaViews(engine);
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Mivel.Ui\nimport Mivel.HealthArea\n"
                                     "Item { property alias card: card\n"
                                     "  Design.pageOnScreen: false\n  Design.still: ")
                              + (still ? "true" : "false") + "\n  WeightCard { id: card; width: 400 } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        QObject *card = root->property("card").value<QObject *>();
        card->setProperty("habits", QVariant::fromValue<QObject *>(&model));
        QObject *drawIn = test::findIn(card, QStringLiteral("weightDrawIn"));
        ASSERT_NE(drawIn, nullptr);
        QObject *wipe = test::findIn(drawIn, QStringLiteral("drawInWipe"));
        QObject *wait = test::findIn(drawIn, QStringLiteral("drawInWait"));
        ASSERT_TRUE(wipe && wait);
        const auto shown = [&] { return wipe->property("width").toDouble() / drawIn->property("width").toDouble(); };
        ASSERT_GT(drawIn->property("width").toDouble(), 100);
        if (still || reduced) {
            EXPECT_EQ(shown(), 1) << "drawn from the first frame";
            EXPECT_FALSE(wait->property("running").toBool());
            continue;
        }
        QTest::qWait(400);
        EXPECT_EQ(shown(), 0) << "nothing drawn while the page is away";
        EXPECT_FALSE(wait->property("running").toBool()) << "nothing waits off screen";
        qobject_cast<DesignAttached *>(qmlAttachedPropertiesObject<DesignAttached>(root.get()))->setPageOnScreen(true);
        bool partWay = false;
        ASSERT_TRUE(test::waitUntil([&] {
            const double part = shown();
            partWay = partWay || (part > 0.05 && part < 0.95);
            return part == 1;
        }));
        EXPECT_TRUE(partWay) << "the curve widens in, not at once";
        EXPECT_FALSE(wipe->property("clip").toBool()) << "no clip once drawn";
    }
}

} // namespace

namespace {

// The weight card as the body part holds it, hidden until there is a weigh-in, in a window: the
// weigh-ins of an import arrive while it shows, and its figures lie side by side, none over another.
TEST(BodyHabitsCards, TheWeightCardsFiguresKeepApartWhenAnImportBringsThem)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Fixture f;
    BodyHabitsModel model(f.services());
    model.reload();
    settle(model);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Mivel.HealthArea\n"
                      "Item { id: page; property var habits: null; anchors.fill: parent\n"
                      "  ColumnLayout { width: parent.width\n"
                      "    WeightCard { objectName: \"card\"; visible: page.habits !== null && page.habits.weight.latest !== undefined;\n"
                      "                 Layout.fillWidth: true; habits: page.habits } } }\n",
                      QUrl(QStringLiteral("qrc:/tests/WeightHolder.qml")));
    QQuickWindow window;
    window.resize(560, 500);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("habits"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *holder = qobject_cast<QQuickItem *>(made.get());
    holder->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(f.store->change([&](HealthEdit &e) { return e.addMetrics(weighIns({73.1, 73.0, 72.9, 72.8}, kNow)); }).has_value());
    model.reload();
    settle(model);
    auto *latest = qobject_cast<QQuickItem *>(test::findIn(holder, QStringLiteral("weightLatest")));
    auto *change = qobject_cast<QQuickItem *>(test::findIn(holder, QStringLiteral("weightChange")));
    ASSERT_TRUE(latest && change);
    ASSERT_TRUE(test::waitUntil([&] { return latest->isVisible() && change->isVisible(); }));
    QTest::qWait(100);
    const QRectF a = test::sceneRect(latest);
    const QRectF b = test::sceneRect(change);
    EXPECT_GE(b.left(), a.left() + latest->property("contentWidth").toDouble()) << test::described(change).toStdString() << " over "
                                                                                  << test::described(latest).toStdString();
}

} // namespace
