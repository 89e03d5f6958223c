// The workouts tool over a real health store: the card it shows and the JSON the model gets, for
// no workouts, a week of mixed sports, windows the model asks for in good and bad shapes, the
// window's cut-off, long lists cut to the card's and the reply's lengths, and the weeks' dates
// read in UTC.
#include "healthtools/workoutstool.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/settingsstore.h"
#include "healthstore/healthstore.h"
#include "healthtoolstest.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "training/trainingsummary.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;

namespace {

Workout session(const QString &id, const QString &sport, const QDateTime &start, double minutes,
                const QString &source = QStringLiteral("WHOOP"))
{
    Workout w;
    w.id = id;
    w.sport = sport;
    w.start = start;
    w.end = start.addSecs(qint64(minutes * 60));
    w.source = source;
    return w;
}

class Workouts : public ::testing::Test
{
protected:
    void keep(const QList<Workout> &workouts) { ASSERT_TRUE(store.importWorkouts(workouts)); }

    HealthToolServices services()
    {
        HealthToolServices s;
        s.store = [this]() -> HealthStore & { return store; };
        s.settings = &settings;
        s.clock.now = [] { return kNow; };
        s.clock.zone = kRome;
        s.clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom); // weeks from Monday
        return s;
    }

    // The tool run as it is, so its own reading of the arguments is what is checked.
    QJsonObject run(const QJsonObject &arguments = {})
    {
        context = std::make_shared<FakeToolContext>();
        const std::expected<ToolReply, ToolError> ran = await(workoutsTool(services())->run(arguments, *context));
        EXPECT_TRUE(ran.has_value()) << "the tool raises no error";
        const ToolReply reply = ran.value_or(ToolReply{});
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        text = reply.text;
        return QJsonDocument::fromJson(reply.text.toUtf8()).object();
    }

    const Card::ListCard *card() const
    {
        if (!context || context->shown.size() != 1)
            return nullptr;
        return context->shown.first().as<Card::ListCard>();
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings, kRome};
    std::shared_ptr<FakeToolContext> context;
    QString text;
};

} // namespace

TEST_F(Workouts, ItIsAReadOnlySafeHealthToolTheModelCanCall)
{
    ToolCatalogue catalogue;
    const HealthToolServices s = services();
    catalogue.addTools([s] { return healthTools(s); });
    const auto registry = catalogue.build();
    ASSERT_TRUE(registry.names().contains(QStringLiteral("workouts")));
    const ToolPtr tool = workoutsTool(s);
    EXPECT_EQ(tool->risk(), Risk::Safe);
    EXPECT_TRUE(tool->readOnly());
    EXPECT_EQ(tool->schema(), QJsonDocument::fromJson(R"({"type":"object","properties":{"days":{"type":"integer",
        "description":"Sessions from the last N days (default 30)."}}})").object());
    EXPECT_TRUE(tool->description().endsWith(
        u"For \"how's my training\", \"how many workouts this month\", \"does training affect my sleep\", \"what "
        u"should I check in my next blood test\"."));

    auto context = std::make_shared<FakeToolContext>();
    const ToolReply reply = await(registry.run(QStringLiteral("workouts"), QJsonObject{}, context));
    EXPECT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(reply.text.toUtf8()).object().contains(u"weeks"));
}

TEST_F(Workouts, NoWorkoutsShowNoCardAndSayHowToGetThem)
{
    const QJsonObject reply = run();
    EXPECT_EQ(context->shown.size(), 0);
    EXPECT_EQ(reply.keys(), (QStringList{QStringLiteral("insights"), QStringLiteral("note"), QStringLiteral("weeks"),
                                         QStringLiteral("workouts")}));
    EXPECT_TRUE(reply[u"workouts"].toArray().isEmpty());
    const QJsonArray weeks = reply[u"weeks"].toArray();
    ASSERT_EQ(weeks.size(), 8);
    for (const QJsonValue &w : weeks) {
        EXPECT_EQ(w[u"sessions"].toInt(-1), 0);
        EXPECT_EQ(w[u"minutes"].toInt(-1), 0);
    }
    EXPECT_TRUE(reply[u"note"].toString().startsWith(u"No workouts recorded."));
}

TEST_F(Workouts, AWeekOfMixedSportsGivesItsCardAndEntries)
{
    Workout ran = session(QStringLiteral("a"), QStringLiteral("Tempo Run/Intervals"), daysAgo(1, 7), 60);
    ran.strain = 15.5;
    ran.averageHR = 151;
    ran.calories = 600;
    Workout lift = session(QStringLiteral("b"), QStringLiteral("Weightlifting"), daysAgo(2, 18), 45.5,
                           QStringLiteral("Apple Health"));
    lift.calories = 512.7;
    const Workout yoga = session(QStringLiteral("c"), QStringLiteral("Yoga"), daysAgo(3, 8), 90);
    const Workout padel = session(QStringLiteral("d"), QStringLiteral("Padel"), daysAgo(4, 19), 30);
    keep({yoga, padel, ran, lift});

    const QJsonObject reply = run();
    const Card::ListCard *shown = card();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, u"Workouts \u00B7 last 30 days");
    EXPECT_EQ(shown->subtitle, u"4 sessions \u00B7 3 h 46"); // 60 + 45.5 + 90 + 30 minutes
    EXPECT_EQ(shown->symbol, u"figure.run");
    struct Row {
        const char16_t *title, *subtitle, *trailing, *symbol, *tint;
    };
    const Row rows[] = {
        {u"Tempo Run/Intervals", u"Wed, 4 Mar \u00B7 1 h", u"strain 15.5", u"figure.run", u"#EA580C"},
        {u"Weightlifting", u"Tue, 3 Mar \u00B7 46 min", u"512 kcal", u"figure.strengthtraining.traditional", u"#7C3AED"},
        {u"Yoga", u"Mon, 2 Mar \u00B7 1 h 30", u"", u"figure.yoga", u"#16A34A"},
        {u"Padel", u"Sun, 1 Mar \u00B7 30 min", u"", u"figure.tennis", u"#0284C7"},
    };
    ASSERT_EQ(shown->rows.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        const Card::ListCard::Row &r = shown->rows[i];
        EXPECT_EQ(r.title, QStringView(rows[i].title));
        EXPECT_EQ(r.subtitle, QStringView(rows[i].subtitle)) << i;
        EXPECT_EQ(r.trailing, QStringView(rows[i].trailing)) << i;
        EXPECT_EQ(r.icon, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QString::fromUtf16(rows[i].symbol),
                                                                             QString::fromUtf16(rows[i].tint)}}));
        EXPECT_EQ(r.open, QStringLiteral("mivan:health"));
    }
    EXPECT_NE(shown->rows[0].id, shown->rows[1].id);

    const QJsonArray workouts = reply[u"workouts"].toArray();
    ASSERT_EQ(workouts.size(), 4);
    EXPECT_EQ(workouts[0].toObject(),
              QJsonDocument::fromJson(R"({"sport":"Tempo Run/Intervals","start":"2026-03-04T06:00:00Z","minutes":60,
                  "hard":true,"strain":15.5,"avg_hr":151,"kcal":600,"source":"WHOOP"})").object());
    EXPECT_EQ(workouts[1].toObject(),
              QJsonDocument::fromJson(R"({"sport":"Weightlifting","start":"2026-03-03T17:00:00Z","minutes":46,
                  "hard":false,"strain":null,"avg_hr":null,"kcal":512.7,"source":"Apple Health"})").object());
    // Ninety minutes of yoga is long but not hard: mobility never counts by length.
    EXPECT_EQ(workouts[2].toObject(),
              QJsonDocument::fromJson(R"({"sport":"Yoga","start":"2026-03-02T07:00:00Z","minutes":90,
                  "hard":false,"strain":null,"avg_hr":null,"kcal":null,"source":"WHOOP"})").object());
    EXPECT_EQ(workouts[3][u"minutes"].toInt(-1), 30);
    EXPECT_TRUE(text.contains(u"Run/Intervals")) << "a slash is written as it is";

    const QJsonArray weeks = reply[u"weeks"].toArray();
    ASSERT_EQ(weeks.size(), 8);
    // This week began at Monday's midnight in Rome, which is still Sunday in UTC.
    EXPECT_EQ(weeks[7].toObject(), QJsonDocument::fromJson(R"({"week_of":"2026-03-01","minutes":196,"sessions":3})").object());
    EXPECT_EQ(weeks[6].toObject(), QJsonDocument::fromJson(R"({"week_of":"2026-02-22","minutes":30,"sessions":1})").object());
    EXPECT_EQ(weeks[0][u"week_of"].toString(), u"2026-01-11");
    EXPECT_TRUE(reply[u"note"].toString().startsWith(u"The card shows the sessions."));
}

TEST_F(Workouts, TheWindowIsReadFromWhatTheModelSends)
{
    // One session 11 hours ago, one 6.5 days ago, one 40 days ago, one 300 days ago and one 380.
    keep({session(QStringLiteral("1"), QStringLiteral("Run"), kNow.addSecs(-11 * 3600), 30),
          session(QStringLiteral("2"), QStringLiteral("Run"), kNow.addSecs(-(6 * 86400 + 43200)), 30),
          session(QStringLiteral("3"), QStringLiteral("Run"), kNow.addDays(-40), 30),
          session(QStringLiteral("4"), QStringLiteral("Run"), kNow.addDays(-300), 30),
          session(QStringLiteral("5"), QStringLiteral("Run"), kNow.addDays(-380), 30)});
    struct Case {
        const char *arguments;
        int days;
        int sessions;
    };
    const Case cases[] = {
        {R"({})", 30, 2},
        {R"({"days":null})", 30, 2},
        {R"({"days":7})", 7, 2},
        {R"({"days":7.9})", 7, 2},
        {R"({"days":"7"})", 7, 2},
        {R"({"days":6.99})", 6, 1},
        {R"({"days":0})", 1, 1},
        {R"({"days":-3})", 1, 1},
        {R"({"days":45})", 45, 3},
        {R"({"days":400})", 365, 4},
        {R"({"days":1e300})", 365, 4},
        {R"({"days":-1e300})", 1, 1},
        {R"({"days":"inf"})", 30, 2},
        {R"({"days":"nan"})", 30, 2},
        {R"({"days":"a week"})", 30, 2},
        {R"({"days":true})", 30, 2},
        {R"({"days":[7]})", 30, 2},
    };
    for (const Case &c : cases) {
        const QJsonObject reply = run(QJsonDocument::fromJson(QByteArray(c.arguments)).object());
        EXPECT_EQ(reply[u"workouts"].toArray().size(), c.sessions) << c.arguments;
        const Card::ListCard *shown = card();
        ASSERT_NE(shown, nullptr) << c.arguments;
        EXPECT_EQ(shown->title, QStringLiteral("Workouts \u00B7 last %1 days").arg(c.days)) << c.arguments;
        EXPECT_TRUE(shown->subtitle.startsWith(QStringLiteral("%1 sessions \u00B7 ").arg(c.sessions))) << c.arguments;
    }
}

TEST_F(Workouts, ASessionStartingAtTheCutOffIsLeftOut)
{
    keep({session(QStringLiteral("at"), QStringLiteral("Ride"), kNow.addSecs(-7 * 86400), 40),
          session(QStringLiteral("after"), QStringLiteral("Swim"), kNow.addSecs(-7 * 86400 + 1), 20)});
    const QJsonObject reply = run(QJsonObject{{QStringLiteral("days"), 7}});
    const QJsonArray workouts = reply[u"workouts"].toArray();
    ASSERT_EQ(workouts.size(), 1);
    EXPECT_EQ(workouts[0][u"sport"].toString(), u"Swim");
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->subtitle, u"1 sessions \u00B7 20 min");
}

TEST_F(Workouts, ManySessionsAreCountedWholeButListedShort)
{
    QList<Workout> many;
    for (int i = 0; i < 40; ++i) // every 17 hours back from an hour ago, 30 minutes each
        many << session(QStringLiteral("w%1").arg(i), QStringLiteral("Session %1").arg(i),
                        kNow.addSecs(-3600 - qint64(i) * 17 * 3600), 30);
    keep(many);
    const QJsonObject reply = run();
    const QJsonArray workouts = reply[u"workouts"].toArray();
    ASSERT_EQ(workouts.size(), 30);
    EXPECT_EQ(workouts.first()[u"sport"].toString(), u"Session 0");
    EXPECT_EQ(workouts.last()[u"sport"].toString(), u"Session 29");
    const Card::ListCard *shown = card();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->subtitle, u"40 sessions \u00B7 20 h"); // all forty half hours
    ASSERT_EQ(shown->rows.size(), 8);
    EXPECT_EQ(shown->rows.last().title, u"Session 7");
}

TEST_F(Workouts, OnlyOlderWorkoutsStillGiveTheirWeeksAndInsights)
{
    QList<Workout> older;
    for (int week = 3; week <= 7; ++week)
        for (int day = 0; day < 3; ++day) {
            Workout w = session(QStringLiteral("o%1-%2").arg(week).arg(day), QStringLiteral("Run"),
                                daysAgo(week * 7 + day * 2, 7), 50);
            w.strain = 12;
            older << w;
        }
    keep(older);
    const QJsonObject reply = run(QJsonObject{{QStringLiteral("days"), 10}});
    EXPECT_EQ(context->shown.size(), 0);
    EXPECT_TRUE(reply[u"workouts"].toArray().isEmpty());
    EXPECT_TRUE(reply[u"note"].toString().startsWith(u"No workouts recorded."));

    health::training::TrainingInputs in;
    in.workouts = store.chosen(kNow)->workouts;
    in.metrics = store.chosen(kNow)->metrics;
    in.now = kNow;
    in.zone = kRome;
    in.firstDay = Qt::Monday;
    const health::training::TrainingSummary summary = health::training::buildSummary(in);
    int sessions = 0;
    for (const QJsonValue &w : reply[u"weeks"].toArray())
        sessions += w[u"sessions"].toInt();
    EXPECT_GT(sessions, 0);
    const QJsonArray insights = reply[u"insights"].toArray();
    ASSERT_EQ(insights.size(), summary.insights.size());
    for (qsizetype i = 0; i < insights.size(); ++i)
        EXPECT_EQ(insights[i].toObject(), (QJsonObject{{QStringLiteral("title"), summary.insights[i].title},
                                                       {QStringLiteral("detail"), summary.insights[i].detail},
                                                       {QStringLiteral("based_on"), summary.insights[i].basis}}));
}
