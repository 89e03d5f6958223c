// The health tools called as the model calls them, through the catalogue's registry: tables of
// bad arguments (numbers that aren't finite, wrong units, names that match more than one or only
// in part, times that don't read) that store nothing, replies checked as JSON, saves that fail
// told as failures, undo entries that put things back, and the doctor's PDF on disk.
#include "healthtools/healthtools.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "coach/userprofile.h"
#include "healthcoach/weightgoal.h"
#include "healthstore/healthstore.h"
#include "healthtoolstest.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;

namespace {

// The reply's object (const, so that looking a key up reads a value rather than adding one);
// an error reply is a failure of its own.
const QJsonObject parsed(const ToolReply &reply)
{
    if (reply.isError)
        ADD_FAILURE() << "the call failed: " << reply.text.toStdString();
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

QJsonObject args(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class HealthTools : public ::testing::Test
{
protected:
    HealthTools()
    {
        resetStore();
    }

    void resetStore(const std::optional<QString> &file = std::nullopt)
    {
        store = std::make_unique<HealthStore>(file.value_or(folder.file(QStringLiteral("health.json"))), &settings, kRome);
    }

    HealthToolServices services()
    {
        HealthToolServices s;
        s.store = [this]() -> HealthStore & { return *store; };
        s.settings = &settings;
        s.clock.now = [this] { return now; };
        s.clock.zone = kRome;
        s.clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        s.clock.hours = HourCycle::Locale;
        s.documents = folder.file(QStringLiteral("Documents"));
        s.openFile = [this](const QString &path) -> std::expected<void, QString> {
            opened << path;
            return {};
        };
        s.ownCalendars = folder.file(QStringLiteral("calendars"));
        s.calendarChanged = [this] { ++calendarTold; };
        s.accountName = [] { return QStringLiteral("Ada Lovelace"); };
        s.insights = [this] { return readInsights(insights.get()); };
        return s;
    }

    ToolReply call(const QString &name, const QJsonObject &arguments, std::shared_ptr<FakeToolContext> context = {})
    {
        if (!context)
            context = this->context;
        ToolCatalogue catalogue;
        const HealthToolServices s = services();
        catalogue.addTools([s] { return healthTools(s); });
        catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
        return await(catalogue.build().run(name, arguments, context));
    }

    void weighed(double kg, int daysBack)
    {
        ASSERT_TRUE(store->change([&](HealthEdit &e) {
            return e.addMetrics({DailyMetric{daysAgo(daysBack, 0), MetricKind::Weight, kg, QStringLiteral("Apple Health")}});
        }));
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    std::unique_ptr<HealthStore> store;
    // The health analysis as the area holds it; none: the area has none.
    std::unique_ptr<HealthInsights> insights = [this] {
        HealthInsights::Services s;
        s.settings = &settings;
        return std::make_unique<HealthInsights>(std::move(s));
    }();
    QDateTime now = kNow;
    QStringList opened;
    int calendarTold = 0;
    UndoJournal journal{std::nullopt};
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>(&journal);
};

} // namespace

TEST_F(HealthTools, EveryToolIsInTheCatalogueWithItsRiskAndInItsOrder)
{
    ToolCatalogue catalogue;
    const HealthToolServices s = services();
    catalogue.addTools([s] { return healthTools(s); });
    EXPECT_EQ(catalogue.build().names(),
              (QStringList{QStringLiteral("health_today"), QStringLiteral("workouts"), QStringLiteral("health_insights"),
                           QStringLiteral("log_habit"),
                           QStringLiteral("add_supplement"), QStringLiteral("supplements"), QStringLiteral("log_strength"),
                           QStringLiteral("doctor_report"), QStringLiteral("training_plan"),
                           QStringLiteral("schedule_training"), QStringLiteral("set_weight_goal")}));
}

TEST_F(HealthTools, LogHabitRefusesWhatIsntANoteAndStoresNothing)
{
    const char *bad[] = {
        R"({"kind":"Coffee","value":95})",    R"({"kind":"tea","value":45})",      R"({"value":95})",
        R"({"kind":"caffeine"})",             R"({"kind":"caffeine","value":"nan"})", R"({"kind":"caffeine","value":"inf"})",
        R"({"kind":"water","value":"1e999"})", R"({"kind":"water","value":-1})",   R"({"kind":"water","value":"250 ml"})",
        R"({"kind":"mood","value":0})",       R"({"kind":"mood","value":6})",      R"({"kind":"caffeine","value":63,"at":"whenever"})",
        R"({"kind":"caffeine","value":63,"at":"2026-13-40"})",
    };
    for (const char *a : bad) {
        const ToolReply reply = call(QStringLiteral("log_habit"), args(a));
        EXPECT_TRUE(reply.isError) << a << " " << reply.text.toStdString();
    }
    EXPECT_TRUE(store->data().logs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("health.json")))) << "nothing was written";
    EXPECT_TRUE(call(QStringLiteral("log_habit"), args(R"({"kind":"mood","value":6})")).text.contains(QStringLiteral("1 (low) to 5")));
}

TEST_F(HealthTools, LogHabitAnswersTheDaysTotalOfTheLoggedDay)
{
    EXPECT_EQ(parsed(call(QStringLiteral("log_habit"), args(R"({"kind":"caffeine","value":"95"})"))),
              (QJsonObject{{QStringLiteral("noted"), QStringLiteral("caffeine")}, {QStringLiteral("today_total"), 95}}));
    EXPECT_EQ(parsed(call(QStringLiteral("log_habit"), args(R"({"kind":"caffeine","value":63})")))[u"today_total"], 158);
    for (const auto &[value, total] : {std::pair{2, 2}, std::pair{4, 4}, std::pair{5, 5}})
        EXPECT_EQ(parsed(call(QStringLiteral("log_habit"),
                              QJsonObject{{QStringLiteral("kind"), QStringLiteral("mood")}, {QStringLiteral("value"), value}}))
                      [u"today_total"],
                  total);
    const ToolReply yesterday =
        call(QStringLiteral("log_habit"), args(R"({"kind":"caffeine","value":45,"at":"2026-03-04T16:00"})"));
    EXPECT_EQ(parsed(yesterday)[u"today_total"], 45) << yesterday.text.toStdString();
    // Kept on disk: a new store over the same file reads the day's total.
    resetStore();
    EXPECT_EQ(store->logs(QStringLiteral("caffeine"), kNow).size(), 2);
}

// A noted sample has its undo: the entry takes that sample out, and the day's other samples stay.
TEST_F(HealthTools, UndoTakesOutTheSampleLogHabitNoted)
{
    ASSERT_FALSE(call(QStringLiteral("log_habit"), args(R"({"kind":"caffeine","value":95})")).isError);
    ASSERT_FALSE(call(QStringLiteral("log_habit"), args(R"({"kind":"caffeine","value":63})")).isError);
    ASSERT_EQ(journal.entries().size(), 2);
    const auto entry = journal.lastUndoable();
    ASSERT_TRUE(entry && entry->records && entry->records->size() == 1);
    EXPECT_EQ(entry->title, QStringLiteral("Noted caffeine 63 mg"));
    ASSERT_TRUE(restoreHabitLog(*store, entry->records->first()));
    const QList<HealthLog> left = store->logs(QStringLiteral("caffeine"), kNow);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().value, 95);
    // Undone again (the sample is gone already): nothing else goes.
    ASSERT_TRUE(restoreHabitLog(*store, entry->records->first()));
    EXPECT_EQ(store->logs(QStringLiteral("caffeine"), kNow).size(), 1);
}

TEST_F(HealthTools, AFailedSaveIsTheToolsErrorNotASuccess)
{
    folder.write(QStringLiteral("blocked"), "a file, not a folder");
    resetStore(folder.file(QStringLiteral("blocked/health.json")));
    const ToolReply habit = call(QStringLiteral("log_habit"), args(R"({"kind":"water","value":250})"));
    EXPECT_TRUE(habit.isError);
    EXPECT_TRUE(habit.text.startsWith(QStringLiteral("Couldn't save"))) << habit.text.toStdString();
    const ToolReply lift = call(QStringLiteral("log_strength"), args(R"({"exercise":"Row","sets":[{"reps":8,"kg":40}]})"));
    EXPECT_TRUE(lift.isError) << lift.text.toStdString();
    const ToolReply added = call(QStringLiteral("add_supplement"), args(R"({"name":"Magnesium"})"));
    EXPECT_TRUE(added.isError) << added.text.toStdString();
    EXPECT_TRUE(journal.entries().isEmpty()) << "no undo entry for what wasn't kept";
}

TEST_F(HealthTools, LogStrengthKeepsTheValidSetsAndAnswersForTheSessionJustLogged)
{
    // A later-dated session of another exercise is already there: the answer is still this one's.
    HealthLog later;
    later.kind = QStringLiteral("strength");
    later.note = QStringLiteral(R"({"exercise":"Deadlift","sets":[[5,140]]})");
    later.date = kNow.addDays(2);
    ASSERT_TRUE(store->addLog(later));
    const ToolReply reply = call(QStringLiteral("log_strength"),
                                 args(R"({"exercise":"  bench press ","sets":[{"reps":8,"kg":60},{"reps":8,"kg":60},
                                          {"reps":8.9,"kg":60},{"reps":0,"kg":60},{"reps":200,"kg":60},{"reps":8,"kg":-5},
                                          {"reps":8,"kg":600},{"reps":1e300,"kg":60}]})"));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply),
              (QJsonObject{{QStringLiteral("logged"), QStringLiteral("Bench press")},
                           {QStringLiteral("sets"), QJsonArray{QStringLiteral("8\u00D760 kg"), QStringLiteral("8\u00D760 kg"),
                                                               QStringLiteral("8\u00D760 kg")}},
                           {QStringLiteral("next_time"), QStringLiteral("62.5 kg \u2014 every set reached 8")},
                           {QStringLiteral("sets_left_out"), 5}}));
    const ToolReply heavy = call(QStringLiteral("log_strength"), args(R"({"exercise":"Bench","sets":[{"reps":8,"kg":101.25}]})"));
    EXPECT_EQ(parsed(heavy)[u"sets"].toArray().first().toString(), QStringLiteral("8\u00D7101 kg"));

    // Numbers that aren't finite are refused before anything runs.
    for (const char *a : {R"({"exercise":"Row","sets":[{"reps":"nan","kg":40}]})",
                          R"({"exercise":"Row","sets":[{"reps":8,"kg":"inf"}]})",
                          R"({"exercise":"Row","sets":[{"reps":8,"kg":"1e999"}]})"})
        EXPECT_TRUE(call(QStringLiteral("log_strength"), args(a)).isError) << a;
    for (const char *a : {R"({"exercise":"Row","sets":[{"reps":0,"kg":40}]})", R"({"exercise":"Row"})",
                          R"({"sets":[{"reps":8,"kg":40}]})", R"({"exercise":"Row","sets":[]})"})
        EXPECT_EQ(call(QStringLiteral("log_strength"), args(a)).text, QStringLiteral("Which exercise, and the sets?")) << a;
    EXPECT_EQ(store->data().logs.size(), 3) << "the refused calls stored nothing";
}

TEST_F(HealthTools, SupplementsAreNotedOnceAndStoppedOnlyByTheirWholeNameWithUndo)
{
    EXPECT_EQ(parsed(call(QStringLiteral("add_supplement"), args(R"({"name":"Vitamin D3","dose":"2000 IU"})"))),
              (QJsonObject{{QStringLiteral("noted"), QStringLiteral("Vitamin D3")}, {QStringLiteral("watching"), QStringLiteral("Vitamin D")}}));
    EXPECT_EQ(parsed(call(QStringLiteral("add_supplement"), args(R"({"name":"Omega-3 fish oil"})")))[u"watching"],
              QStringLiteral("Triglycerides"));
    EXPECT_EQ(parsed(call(QStringLiteral("add_supplement"), args(R"({"name":"Creatine","since":"2026-01-10"})")))[u"watching"],
              QStringLiteral("nothing in particular"));
    EXPECT_TRUE(call(QStringLiteral("add_supplement"), args(R"({"name":"Iron","since":"last spring"})")).isError)
        << "a since that doesn't read is refused, not taken as today";
    // Noted again, or "stopped" sent as text: one record stays.
    for (const char *again : {R"({"name":"vitamin d3"})", R"({"name":"Vitamin D3","stopped":"true"})"}) {
        const ToolReply reply = call(QStringLiteral("add_supplement"), args(again));
        EXPECT_EQ(parsed(reply)[u"already_noted_since"], QStringLiteral("Mar 5, 2026")) << reply.text.toStdString();
    }
    EXPECT_EQ(store->supplements().size(), 3);

    context->asked.clear();
    for (const char *partial : {"d3", "Vitamin", "Vitamin D3 2000", "Magnesium"}) {
        const ToolReply reply = call(QStringLiteral("add_supplement"),
                                     QJsonObject{{QStringLiteral("name"), QLatin1String(partial)}, {QStringLiteral("stopped"), true}});
        EXPECT_TRUE(reply.isError) << partial;
        EXPECT_TRUE(reply.text.startsWith(QStringLiteral("No %1 noted yet.").arg(QLatin1String(partial)))) << reply.text.toStdString();
    }
    EXPECT_TRUE(std::ranges::none_of(store->supplements(), [](const Supplement &s) { return s.stopped.has_value(); }));
    EXPECT_EQ(context->asked.size(), 4) << "a stop is always put to the user";
    ASSERT_TRUE(context->asked.first().mustAsk);

    now = kNow.addDays(1);
    const ToolReply stopped = call(QStringLiteral("add_supplement"), args(R"({"name":" VITAMIN D3 ","stopped":true})"));
    EXPECT_EQ(parsed(stopped), (QJsonObject{{QStringLiteral("stopped"), QStringLiteral("Vitamin D3")}}));
    EXPECT_TRUE(call(QStringLiteral("add_supplement"), args(R"({"name":"Vitamin D3","stopped":true})")).isError)
        << "it is stopped already";
    const QJsonArray rows = parsed(call(QStringLiteral("supplements"), {}))[u"supplements"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject()[u"stopped"], QStringLiteral("Mar 6, 2026"));
    EXPECT_EQ(rows[2].toObject()[u"since"], QStringLiteral("Jan 10, 2026"));

    // Undo puts it back as it was.
    const auto entry = journal.lastUndoable();
    ASSERT_TRUE(entry && entry->records);
    EXPECT_EQ(entry->title, QStringLiteral("Stopped Vitamin D3"));
    ASSERT_TRUE(restoreSupplement(*store, entry->records->first()));
    EXPECT_FALSE(store->supplements().first().stopped);
    // And the undo of a noted one takes it out again.
    const auto added = journal.entries().first();
    ASSERT_TRUE(restoreSupplement(*store, added.records->first()));
    EXPECT_EQ(store->supplements().size(), 2);
}

TEST_F(HealthTools, AWeightGoalNeedsATargetInRangeADateAheadAndAWeight)
{
    EXPECT_EQ(call(QStringLiteral("set_weight_goal"), args(R"({"target_kg":75,"by":"2026-05-14"})")).text,
              QStringLiteral("There's no weight yet \u2014 connect a scale through Apple Health or note one."));
    weighed(81, 31);
    EXPECT_TRUE(call(QStringLiteral("set_weight_goal"), args(R"({"target_kg":75,"by":"2026-05-14"})")).text.startsWith(
        QStringLiteral("There's no weight yet"))) << "31 days ago is too old";
    weighed(80, 1);
    const char *bad[] = {R"({"target_kg":29.9,"by":"2026-05-14"})", R"({"target_kg":300.5,"by":"2026-05-14"})",
                         R"({"target_kg":"nan","by":"2026-05-14"})", R"({"target_kg":"75 kg","by":"2026-05-14"})",
                         R"({"target_kg":75})",                      R"({"target_kg":75,"by":"soon"})",
                         R"({"target_kg":75,"by":"2026-03-05"})",     R"({"target_kg":75,"by":"2026-05-14","unit":"stone"})",
                         R"({"target_kg":700,"by":"2026-05-14","unit":"lb"})"};
    for (const char *a : bad)
        EXPECT_TRUE(call(QStringLiteral("set_weight_goal"), args(a)).isError) << a;
    EXPECT_FALSE(WeightGoal::load(settings));

    const QJsonObject set = parsed(call(QStringLiteral("set_weight_goal"), args(R"({"target_kg":75,"by":"2026-05-14T18:00"})")));
    EXPECT_EQ(set, (QJsonObject{{QStringLiteral("goal"), 75}, {QStringLiteral("by"), QStringLiteral("May 14, 2026")},
                                {QStringLiteral("from"), 80}, {QStringLiteral("kg_per_week"), -0.5},
                                {QStringLiteral("steady"), true}}));
    const QJsonObject pounds =
        parsed(call(QStringLiteral("set_weight_goal"), args(R"({"target_kg":165,"unit":"lb","by":"2026-04-30T18:00"})")));
    EXPECT_NEAR(pounds[u"goal"].toDouble(), 74.84, 0.01);
    EXPECT_EQ(pounds[u"kg_per_week"], -0.65);
    EXPECT_EQ(pounds[u"steady"], false);
    EXPECT_EQ(parsed(call(QStringLiteral("set_weight_goal"), args(R"({"target_kg":78,"by":"2026-03-08"})")))[u"kg_per_week"], -2)
        << "three days count as a week";

    context->asked.clear();
    EXPECT_EQ(parsed(call(QStringLiteral("set_weight_goal"), args(R"({"clear":true,"target_kg":70})"))),
              (QJsonObject{{QStringLiteral("cleared"), true}}));
    EXPECT_EQ(context->asked.size(), 1) << "clearing asks first";
    EXPECT_FALSE(WeightGoal::load(settings));
    // Undo gives the goal before back.
    const auto entry = journal.lastUndoable();
    ASSERT_TRUE(entry && entry->settings);
    AppSettingRestorer restorer(settings);
    ASSERT_TRUE(await(restorer.restore(entry->settings->first().setting, entry->settings->first().value)));
    EXPECT_EQ(WeightGoal::load(settings)->target, 78);
}

TEST_F(HealthTools, HealthTodaySetsEachMeasureAgainstItsThirtyDayAverageInKindOrder)
{
    EXPECT_TRUE(call(QStringLiteral("health_today"), {}).text.startsWith(QStringLiteral("No wearable data yet.")));
    EXPECT_TRUE(context->shown.isEmpty());
    ASSERT_TRUE(store->change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{daysAgo(3, 0), MetricKind::Steps, 8000, QStringLiteral("Fitbit")},
                             DailyMetric{daysAgo(1, 0), MetricKind::Steps, 10000, QStringLiteral("Fitbit")},
                             DailyMetric{daysAgo(0, 0), MetricKind::Recovery, 64, QStringLiteral("WHOOP")},
                             DailyMetric{daysAgo(40, 0), MetricKind::Hrv, 50, QStringLiteral("WHOOP")}});
    }));
    const QJsonArray metrics = parsed(call(QStringLiteral("health_today"), {}))[u"metrics"].toArray();
    ASSERT_EQ(metrics.size(), 2) << "HRV from 40 days ago is left out";
    EXPECT_EQ(metrics[0].toObject(),
              (QJsonObject{{QStringLiteral("metric"), QStringLiteral("Recovery")}, {QStringLiteral("latest"), 64},
                           {QStringLiteral("unit"), QStringLiteral("%")}, {QStringLiteral("day"), QStringLiteral("Mar 5, 2026")},
                           {QStringLiteral("avg30"), 64}, {QStringLiteral("source"), QStringLiteral("WHOOP")}}));
    EXPECT_EQ(metrics[1].toObject()[u"avg30"], 9000);
    ASSERT_EQ(context->shown.size(), 1);
    const auto &card = std::get<Card::ListCard>(context->shown.first().value);
    EXPECT_EQ(card.title, QStringLiteral("Your body today"));
    EXPECT_EQ(card.rows[1].trailing, QStringLiteral("10000 "));
    EXPECT_EQ(card.rows[1].subtitle, QStringLiteral("30-day average 9000  \u00B7 yesterday"));
}

namespace {

LifeFinding finding(const char *title, Confidence tier, std::optional<bool> good)
{
    LifeFinding f;
    f.id = QString::fromLatin1(title);
    f.title = QString::fromLatin1(title);
    f.advice = QStringLiteral("advice of ") + f.title;
    f.basis = QStringLiteral("basis of ") + f.title;
    f.good = good;
    f.tier = tier;
    return f;
}

} // namespace

TEST_F(HealthTools, HealthInsightsSaysTheAnalysisHasntRunRatherThanNothingFound)
{
    ASSERT_TRUE(store->change([&](HealthEdit &e) {
        return e.addMetrics({DailyMetric{daysAgo(1, 0), MetricKind::Sleep, 7.5, QStringLiteral("WHOOP")},
                             DailyMetric{daysAgo(2, 0), MetricKind::Recovery, 60, QStringLiteral("WHOOP")},
                             DailyMetric{daysAgo(2, 0), MetricKind::Sleep, 7, QStringLiteral("WHOOP")},
                             DailyMetric{daysAgo(3, 0), MetricKind::Steps, 9000, QStringLiteral("WHOOP")},
                             DailyMetric{daysAgo(200, 0), MetricKind::Sleep, 7, QStringLiteral("WHOOP")}});
    }));
    const struct {
        bool held;
        const char *says;
    } cases[] = {{true, "hasn't run yet"}, {false, "isn't running"}};
    for (const auto &c : cases) {
        if (!c.held)
            insights.reset();
        const QJsonObject reply = parsed(call(QStringLiteral("health_insights"), {}));
        EXPECT_EQ(reply[u"days_of_data"], 2) << c.says;
        EXPECT_EQ(reply[u"found"], QJsonArray()) << c.says;
        EXPECT_FALSE(reply.contains(u"tomorrow_recovery")) << c.says;
        const QString note = reply[u"note"].toString();
        EXPECT_TRUE(note.contains(QLatin1String(c.says))) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("Don't say nothing was found"))) << note.toStdString();
    }
}

TEST_F(HealthTools, HealthInsightsAnswersTheAnalysisResults)
{
    InsightResults results;
    results.findings = {finding("Late coffee, shorter sleep", Confidence::High, false),
                        finding("Walks, better recovery", Confidence::Medium, true),
                        finding("Weak hunch", Confidence::Low, std::nullopt)};
    results.forecast = RecoveryForecast::Result{66, 7, {QStringLiteral("HRV above your usual (+4)")},
                                                {QStringLiteral("Go to bed by 23:00")}, QStringLiteral("Learned from 96 of your days")};
    results.warning = EarlyWarningResult{{QStringLiteral("HRV down"), QStringLiteral("Resting HR up")},
                                         QStringLiteral("Your body is asking for an easy day"),
                                         QStringLiteral("Two signs at once"), 2};
    results.sleep = SleepResult{8.25, true, 3.5, 21};
    insights->apply(results, now.addSecs(-3600));

    const QJsonObject reply = parsed(call(QStringLiteral("health_insights"), {}));
    EXPECT_EQ(reply[u"found"], (QJsonArray{QJsonObject{{QStringLiteral("link"), QStringLiteral("Late coffee, shorter sleep")},
                                                       {QStringLiteral("try"), QStringLiteral("advice of Late coffee, shorter sleep")},
                                                       {QStringLiteral("evidence"), QStringLiteral("basis of Late coffee, shorter sleep")},
                                                       {QStringLiteral("good_for_you"), false}}}));
    EXPECT_EQ(reply[u"not_sure"], (QJsonArray{QJsonObject{{QStringLiteral("link"), QStringLiteral("Walks, better recovery")},
                                                          {QStringLiteral("evidence"), QStringLiteral("basis of Walks, better recovery")},
                                                          {QStringLiteral("good_for_you"), true}}}));
    EXPECT_EQ(reply[u"tomorrow_recovery"], (QJsonObject{{QStringLiteral("about"), 66},
                                                        {QStringLiteral("give_or_take"), 7},
                                                        {QStringLiteral("pushing"), QJsonArray{QStringLiteral("HRV above your usual (+4)")}},
                                                        {QStringLiteral("tonight"), QJsonArray{QStringLiteral("Go to bed by 23:00")}},
                                                        {QStringLiteral("basis"), QStringLiteral("Learned from 96 of your days")}}));
    EXPECT_EQ(reply[u"early_warning"], (QJsonObject{{QStringLiteral("title"), QStringLiteral("Your body is asking for an easy day")},
                                                    {QStringLiteral("advice"), QStringLiteral("Two signs at once")},
                                                    {QStringLiteral("signs"), QJsonArray{QStringLiteral("HRV down"), QStringLiteral("Resting HR up")}}}));
    EXPECT_EQ(reply[u"sleep"], (QJsonObject{{QStringLiteral("need_hours"), 8.25},
                                            {QStringLiteral("from_own_nights"), true},
                                            {QStringLiteral("owed_this_week_hours"), 3.5},
                                            {QStringLiteral("nights"), 21}}));
    EXPECT_EQ(reply[u"days_of_data"], 0);
    EXPECT_EQ(reply[u"updated"], QStringLiteral("2026-03-05T17:00:00+01:00")) << reply[u"updated"].toString().toStdString();
    EXPECT_FALSE(reply.contains(u"note")) << "links were found";

    // Nothing found on a few days: it says it's too early, not that nothing affects them.
    insights->apply(InsightResults{}, now);
    const QJsonObject early = parsed(call(QStringLiteral("health_insights"), {}));
    EXPECT_EQ(early[u"found"], QJsonArray());
    EXPECT_FALSE(early.contains(u"tomorrow_recovery"));
    EXPECT_FALSE(early.contains(u"early_warning"));
    EXPECT_TRUE(early[u"note"].toString().contains(QStringLiteral("too early to tell"))) << early[u"note"].toString().toStdString();
}

TEST_F(HealthTools, ReadInsightsEndsWithNoneWhenTheInsightsGoFirst)
{
    QFuture<std::optional<InsightsReading>> read = readInsights(insights.get());
    insights.reset();
    QCoreApplication::processEvents();
    ASSERT_TRUE(read.isFinished());
    ASSERT_EQ(read.resultCount(), 1);
    EXPECT_FALSE(read.result().has_value());
}

TEST_F(HealthTools, DoctorReportSavesTheDaysSummaryUnderTheUtcDateAndOpensIt)
{
    UserProfile profile;
    profile.name = QStringLiteral("Ada Rossi");
    profile.save(settings);
    // Just after midnight in Rome, still the day before in UTC.
    now = QDateTime(QDate(2026, 3, 6), QTime(0, 30), kRome);
    const ToolReply reply = call(QStringLiteral("doctor_report"), {});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QString path = parsed(reply)[u"saved"].toString();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Documents/Mivel/Health summary \u2013 2026-03-05.pdf"))) << path.toStdString();
    EXPECT_TRUE(reply.text.contains(QStringLiteral("/Documents/Mivel/"))) << "slashes stay plain";
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(parsed(reply)[u"questions"].toArray().size(), 1);
    if (const auto text = runProgram(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})) {
        EXPECT_TRUE(text->contains(QStringLiteral("Ada Rossi \u00B7 prepared"))) << text->toStdString();
    }

    profile.name.clear();
    profile.save(settings);
    now = QDateTime(QDate(2026, 3, 6), QTime(12, 0), kRome);
    const QString next = parsed(call(QStringLiteral("doctor_report"), {}))[u"saved"].toString();
    EXPECT_NE(next, path) << "the next day makes a new file";
    if (const auto text = runProgram(QStringLiteral("pdftotext"), {next, QStringLiteral("-")})) {
        EXPECT_TRUE(text->contains(QStringLiteral("Ada Lovelace \u00B7 prepared"))) << "the account's name";
    }
}

TEST_F(HealthTools, DoctorReportThatCantBeWrittenIsAnErrorAndOpensNothing)
{
    folder.write(QStringLiteral("Documents"), "a file where the folder should be");
    const ToolReply reply = call(QStringLiteral("doctor_report"), {});
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.startsWith(QStringLiteral("No summary was saved"))) << reply.text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HealthTools, ScheduleTrainingAsksWithTheSessionsAddsThemOnceAndOneUndoTakesThemOut)
{
    const QString calendars = folder.file(QStringLiteral("cal"));
    ASSERT_TRUE(QDir().mkpath(calendars + QStringLiteral("/personal")));
    settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{calendars});
    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);

    const QJsonArray days = parsed(call(QStringLiteral("training_plan"), {}))[u"days"].toArray();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days[0].toObject(), (QJsonObject{{QStringLiteral("day"), QStringLiteral("Friday, Mar 6")},
                                               {QStringLiteral("kind"), QStringLiteral("hard")},
                                               {QStringLiteral("sport"), QStringLiteral("Run")},
                                               {QStringLiteral("at"), QStringLiteral("6:30\u202FPM")},
                                               {QStringLiteral("minutes"), 60},
                                               {QStringLiteral("why"), QStringLiteral("A day after rest \u2014 room to push")}}))
        << QJsonDocument(days[0].toObject()).toJson().toStdString();
    EXPECT_EQ(days[1].toObject()[u"at"], QString());

    context->approve = false;
    EXPECT_TRUE(call(QStringLiteral("schedule_training"), {}).isError);
    EXPECT_TRUE(QDir(calendars + QStringLiteral("/personal")).entryList({QStringLiteral("*.ics")}).isEmpty());

    context->approve = true;
    context->asked.clear();
    const ToolReply added = call(QStringLiteral("schedule_training"), {});
    ASSERT_FALSE(added.isError) << added.text.toStdString();
    ASSERT_EQ(context->asked.size(), 1);
    EXPECT_EQ(context->asked.first().items.size(), 3);
    EXPECT_EQ(context->asked.first().items.first(), QStringLiteral("Friday, Mar 6 \u00B7 6:30\u202FPM \u00B7 Run \u00B7 hard (60 min)"));
    const QJsonObject reply = parsed(added);
    EXPECT_EQ(reply[u"added"], 3);
    EXPECT_EQ(calendarTold, 1);
    EXPECT_EQ(QDir(calendars + QStringLiteral("/personal")).entryList({QStringLiteral("*.ics")}).size(), 3);
    ASSERT_EQ(context->named.size(), 1);
    EXPECT_EQ(context->named.first().toString(QUuid::WithoutBraces), reply[u"undo"].toString());

    const QJsonObject again = parsed(call(QStringLiteral("schedule_training"), {}));
    EXPECT_EQ(again[u"added"], 0);
    EXPECT_EQ(again[u"already_in_calendar"], 3);
    EXPECT_EQ(QDir(calendars + QStringLiteral("/personal")).entryList({QStringLiteral("*.ics")}).size(), 3);

    SettingFolderEventStore events(settings);
    Undoer undoer(journal, Undoer::Services{.events = &events});
    const auto undone = await(undoer.undo(QUuid::fromString(reply[u"undo"].toString())));
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->restored, 3);
    EXPECT_TRUE(QDir(calendars + QStringLiteral("/personal")).entryList({QStringLiteral("*.ics")}).isEmpty());
}

TEST_F(HealthTools, TheTrainingToolsWeighTomorrowsForecastAndASignOfStrain)
{
    struct Case {
        std::optional<int> recovery;
        bool strained;
        const char *kind;
        QString why;
    };
    const Case cases[] = {
        {std::nullopt, false, "hard", QStringLiteral("A day after rest \u2014 room to push")},
        {70, false, "hard", QStringLiteral("A day after rest \u2014 room to push")},
        {40, false, "easy", QStringLiteral("Recovery looks low tomorrow (~40)")},
        {70, true, "rest", QStringLiteral("Your body is showing strain \u2014 rest first")},
    };
    for (const Case &c : cases) {
        InsightResults results;
        if (c.recovery)
            results.forecast = RecoveryForecast::Result{*c.recovery, 7, {}, {}, QStringLiteral("Learned from 96 of your days")};
        if (c.strained)
            results.warning = EarlyWarningResult{{QStringLiteral("HRV down"), QStringLiteral("Resting HR up")},
                                                 QStringLiteral("Your body is asking for an easy day"),
                                                 QStringLiteral("Two signs at once"), 2};
        insights->apply(results, now.addSecs(-3600));
        const QJsonArray days = parsed(call(QStringLiteral("training_plan"), {}))[u"days"].toArray();
        ASSERT_EQ(days.size(), 7);
        EXPECT_EQ(days[0].toObject()[u"kind"], QLatin1String(c.kind)) << c.why.toStdString();
        EXPECT_EQ(days[0].toObject()[u"why"], c.why);

        context->approve = false;
        context->asked.clear();
        call(QStringLiteral("schedule_training"), {});
        ASSERT_EQ(context->asked.size(), 1);
        const bool listed = !context->asked.first().items.isEmpty()
                            && context->asked.first().items.first().startsWith(days[0].toObject()[u"day"].toString());
        EXPECT_EQ(listed, QLatin1String(c.kind) != QLatin1String("rest")) << c.why.toStdString();
    }
}

TEST_F(HealthTools, ScheduleTrainingWithoutCalendarAccessAddsNothing)
{
    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    const ToolReply reply = call(QStringLiteral("schedule_training"), {});
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.startsWith(QStringLiteral("Mivel doesn't have access to Calendars"))) << reply.text.toStdString();
    EXPECT_TRUE(journal.entries().isEmpty());
}

// A coffee from 15:00 on carries the user's sure late-caffeine finding; before it, or with the
// finding unsure or about another habit, nothing.
TEST_F(HealthTools, ALateCoffeeMentionsTheSureLateCaffeineFinding)
{
    LifeFinding sure = finding("Late coffee, shorter sleep", Confidence::High, false);
    sure.driver = DayFeature::LateCaffeine;
    LifeFinding maybe = sure;
    maybe.tier = Confidence::Medium;
    LifeFinding other = finding("Walks, better recovery", Confidence::High, true);
    other.driver = DayFeature::Steps;
    const struct {
        const char *at;
        QList<LifeFinding> findings;
        const char *mention; // nullptr: none
    } cases[] = {
        {"2026-03-05T14:59", {sure}, nullptr},
        {"2026-03-05T15:00", {sure}, "Late coffee, shorter sleep"},
        {"2026-03-05T15:00", {}, nullptr},
        {"2026-03-05T21:30", {other, maybe}, nullptr},
        {"2026-03-05T16:00", {other, sure}, "Late coffee, shorter sleep"},
    };
    for (const auto &c : cases) {
        InsightResults results;
        results.findings = c.findings;
        insights->apply(results, now.addSecs(-3600));
        const QJsonObject reply = parsed(call(
            QStringLiteral("log_habit"),
            QJsonObject{{QStringLiteral("kind"), QStringLiteral("caffeine")}, {QStringLiteral("value"), 80},
                        {QStringLiteral("at"), QString::fromLatin1(c.at)}}));
        EXPECT_EQ(reply[u"worth_mentioning"].toString().toStdString(), c.mention ? c.mention : "") << c.at;
        EXPECT_EQ(reply.contains(u"worth_mentioning"), c.mention != nullptr) << c.at;
    }
    // water late in the day never mentions it
    const QJsonObject water = parsed(call(QStringLiteral("log_habit"), args(R"({"kind":"water","value":250,"at":"2026-03-05T17:00"})")));
    EXPECT_FALSE(water.contains(u"worth_mentioning"));
}
