// The Training part: the summary's calendar weeks (in the store's zone, the locale's first
// weekday, across changes of the clocks and a skipped day), the usual week, the sports, the
// insights; what the section draws of it (tiles, pace, dots, kind mix, load, session rows and
// details, zones); and the health page drawing a store's workouts, a row opening its detail.
#include "healthui/trainingsection.h"

#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "healthstore/healthstore.h"
#include "healthui/healthmodel.h"
#include "healthui/healthuiviews.h"
#include "support/finditem.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "training/trainingsummary.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::health::training;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QLocale kGB(QLocale::English, QLocale::UnitedKingdom);
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

QDateTime berlin(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), kBerlin);
}

Workout workout(const QString &sport, const QDateTime &start, double minutes, const QString &source = QStringLiteral("WHOOP"))
{
    Workout w;
    w.id = source + QStringLiteral(":") + sport + QString::number(start.toSecsSinceEpoch());
    w.sport = sport;
    w.start = start;
    w.end = start.addSecs(qint64(minutes * 60));
    w.source = source;
    return w;
}

TrainingSummary summaryOf(const QList<Workout> &workouts, const QDateTime &now, const QTimeZone &zone = kBerlin,
                          Qt::DayOfWeek firstDay = Qt::Monday, const QList<DailyMetric> &metrics = {},
                          const QList<LabMarker> &markers = {})
{
    TrainingInputs in;
    in.workouts = workouts;
    in.metrics = metrics;
    in.markers = markers;
    in.now = now;
    in.zone = zone;
    in.firstDay = firstDay;
    return buildSummary(in);
}

QVariantMap tileOf(const QVariantMap &section, const QString &key)
{
    for (const QVariant &t : section.value("tiles").toList())
        if (t.toMap().value("key").toString() == key)
            return t.toMap();
    return {};
}

} // namespace

// Eight calendar weeks (the current one last), each workout in the week its start falls in, the
// kinds' minutes, the usual week from the four before with a session, the month's sports.
TEST(TrainingSummary, WeeksUsualRecentAndSports)
{
    const QDateTime now = berlin(3, 11, 12); // a Wednesday; the week began on Monday 9 March
    {
        SCOPED_TRACE("no workouts");
        const TrainingSummary s = summaryOf({}, now);
        ASSERT_EQ(s.weeks.size(), 8);
        EXPECT_EQ(s.weeks.last().start, berlin(3, 9, 0));
        EXPECT_EQ(s.weeks.first().start, berlin(1, 19, 0));
        for (const TrainingWeek &w : s.weeks) {
            EXPECT_EQ(w.sessions, 0);
            EXPECT_EQ(w.minutes, 0);
            EXPECT_TRUE(w.byKind.isEmpty());
        }
        EXPECT_TRUE(s.recent.isEmpty());
        EXPECT_TRUE(s.thisWeek.isEmpty());
        EXPECT_TRUE(s.sports.isEmpty());
        EXPECT_FALSE(s.usual.has_value());
    }
    {
        SCOPED_TRACE("mixed kinds in the current week, the week's edges");
        Workout backwards = workout("Rowing", berlin(3, 10, 7), 30);
        backwards.end = backwards.start.addSecs(-600);
        const QList<Workout> workouts = {
            workout("Running", berlin(3, 9, 0), 30),            // exactly at the week's start: this week
            workout("Yoga", berlin(3, 10, 18), 20),
            workout("Weight training", berlin(3, 11, 7), 40),
            backwards,                                          // a session of 0 minutes
            workout("Running", QDateTime(QDate(2026, 3, 8), QTime(23, 59, 59), kBerlin), 45), // the week before
            workout("Cycling", berlin(3, 13, 7), 60),           // still to come this week
        };
        const TrainingSummary s = summaryOf(workouts, now);
        const TrainingWeek &week = s.weeks.last();
        EXPECT_EQ(week.sessions, 5);
        EXPECT_DOUBLE_EQ(week.minutes, 150);
        EXPECT_DOUBLE_EQ(week.byKind.value(WorkoutKind::Cardio), 90); // running, rowing (0), cycling
        EXPECT_DOUBLE_EQ(week.byKind.value(WorkoutKind::Mobility), 20);
        EXPECT_DOUBLE_EQ(week.byKind.value(WorkoutKind::Strength), 40);
        EXPECT_FALSE(week.byKind.contains(WorkoutKind::Walk));
        EXPECT_EQ(s.weeks.at(6).sessions, 1);
        ASSERT_EQ(s.thisWeek.size(), 5);
        EXPECT_EQ(s.thisWeek.first().sport, QStringLiteral("Running"));
        EXPECT_EQ(s.thisWeek.last().sport, QStringLiteral("Cycling"));
        ASSERT_EQ(s.recent.size(), 6);
        EXPECT_EQ(s.recent.first().sport, QStringLiteral("Cycling")); // newest first
    }
    {
        SCOPED_TRACE("the usual week leaves out weeks without a session");
        const QList<Workout> gap = {workout("Run", berlin(2, 10, 7), 60), workout("Run", berlin(2, 24, 7), 120)};
        EXPECT_EQ(summaryOf(gap, now).usual, std::optional<double>(90));
        EXPECT_FALSE(summaryOf({gap.first()}, now).usual.has_value());
        // A week older than the four before the current one doesn't count.
        EXPECT_FALSE(summaryOf({gap.first(), workout("Run", berlin(2, 2, 7), 60)}, now).usual.has_value());
    }
    {
        SCOPED_TRACE("eight newest, sports of 30 days by exact name");
        QList<Workout> many;
        for (int d = 0; d < 10; ++d)
            many << workout(d % 2 ? QStringLiteral("Running") : QStringLiteral("running"), now.addDays(-d - 1), 10 + d);
        many << workout("Padel", now.addSecs(-2592000 - 1), 500); // 30 days and a second ago
        many << workout("Swim", now.addDays(-29), 5);
        const TrainingSummary s = summaryOf(many, now);
        ASSERT_EQ(s.recent.size(), 8);
        EXPECT_EQ(s.recent.first().start, now.addDays(-1));
        EXPECT_EQ(s.recent.last().start, now.addDays(-8));
        QStringList names;
        for (const SportTotal &sport : s.sports)
            names << sport.name + QStringLiteral(":") + QString::number(sport.sessions);
        EXPECT_EQ(names, (QStringList{"Running:5", "running:5", "Swim:1"}));
    }
}

// The weeks are calendar weeks of the store's zone from the locale's first weekday: a week the
// clocks change in is an hour shorter or longer, a workout late on Sunday in UTC is Monday's in
// Berlin, and a first day the zone skipped starts at the day after.
TEST(TrainingSummary, CalendarWeeksInTheirZone)
{
    {
        SCOPED_TRACE("Berlin's spring change");
        const TrainingSummary s = summaryOf({}, berlin(3, 31, 9));
        EXPECT_EQ(s.weeks.last().start, berlin(3, 30, 0));
        EXPECT_EQ(s.weeks.at(6).start.secsTo(s.weeks.last().start), 167 * 3600);
        EXPECT_EQ(s.weeks.at(5).start.secsTo(s.weeks.at(6).start), 168 * 3600);
    }
    {
        SCOPED_TRACE("a week from Sunday");
        EXPECT_EQ(summaryOf({}, berlin(3, 11, 12), kBerlin, Qt::Sunday).weeks.last().start, berlin(3, 8, 0));
        EXPECT_EQ(weekStart(berlin(3, 8, 0), kBerlin, Qt::Sunday), berlin(3, 8, 0));
    }
    {
        SCOPED_TRACE("a workout's day in the store's zone");
        const Workout late = workout("Run", QDateTime(QDate(2026, 3, 8), QTime(23, 30), QTimeZone::utc()), 30);
        EXPECT_EQ(summaryOf({late}, berlin(3, 11, 12)).weeks.last().sessions, 1);
        EXPECT_EQ(summaryOf({late}, berlin(3, 11, 12), QTimeZone::utc()).weeks.last().sessions, 0);
    }
    {
        SCOPED_TRACE("Apia skipped 30 December 2011");
        const QTimeZone apia("Pacific/Apia");
        const QDateTime now(QDate(2012, 1, 3), QTime(12, 0), apia);
        const QDateTime start = weekStart(now, apia, Qt::Friday);
        EXPECT_EQ(start, QDateTime(QDate(2011, 12, 31), QTime(0, 0), apia));
        const TrainingSummary s = summaryOf({workout("Run", QDateTime(QDate(2011, 12, 31), QTime(8, 0), apia), 30)}, now, apia, Qt::Friday);
        EXPECT_EQ(s.weeks.last().sessions, 1);
        // That week began on Friday's clock time that never came: it is 24 hours shorter.
        EXPECT_EQ(s.weeks.at(6).start.secsTo(s.weeks.last().start), 144 * 3600);
        for (qsizetype k = 1; k < s.weeks.size(); ++k)
            EXPECT_TRUE(s.weeks.at(k - 1).start < s.weeks.at(k).start);
    }
}

// The four tiles: the week's minutes with its pace against the usual week (inclusive at 10 %,
// from at least one day), the sessions, the mean strain (else heart rate) and the calories.
TEST(TrainingSection, TheTilesAndThePace)
{
    const QDateTime now = berlin(3, 11, 12);
    TrainingSummary base = summaryOf({}, now);
    struct Pace {
        const char *name;
        std::optional<double> usual;
        double daysIn; // since the current week's start
        double minutes;
        const char *delta;
        double fraction; // of the meter; -1: no meter
    };
    const Pace paces[] = {
        {"no usual week", std::nullopt, 2, 60, "", -1},
        {"a usual of 0", 0.0, 2, 60, "", -1},
        {"half a day in, nothing yet", 210.0, 0.5, 0, "\u25BC 100%", 0},
        {"exactly 10 % ahead", 210.0, 3, 99, "\u25B2 10%", 99.0 / 210},
        {"just under 10 %", 210.0, 3, 98, "on pace", 98.0 / 210},
        {"past the week, above the usual", 100.0, 10, 112, "\u25B2 12%", 1},
    };
    for (const Pace &c : paces) {
        SCOPED_TRACE(c.name);
        TrainingSummary s = base;
        s.usual = c.usual;
        s.weeks.last().start = now.addSecs(qint64(-c.daysIn * 86400));
        s.weeks.last().minutes = c.minutes;
        const QVariantMap week = tileOf(trainingSection(s, now, kBerlin, kGB), QStringLiteral("week"));
        EXPECT_EQ(week.value("delta").toString(), QString::fromUtf8(c.delta));
        if (c.fraction < 0) {
            EXPECT_EQ(week.value("accessory").toString(), QStringLiteral("note"));
            EXPECT_EQ(week.value("note").toString(), QStringLiteral("Your usual shows after two weeks"));
        } else {
            EXPECT_EQ(week.value("accessory").toString(), QStringLiteral("meter"));
            EXPECT_NEAR(week.value("meter").toMap().value("fraction").toDouble(), c.fraction, 1e-9);
            EXPECT_EQ(week.value("meter").toMap().value("label").toString(), QStringLiteral("usual ") + hoursText(*c.usual / 60));
        }
        EXPECT_EQ(week.value("text").toString(), hoursText(c.minutes / 60));
    }

    struct Third {
        const char *name;
        QList<std::optional<double>> strains;
        QList<std::optional<double>> heartRates;
        const char *key;
        const char *text;
        const char *tint;
    };
    const Third thirds[] = {
        {"below 10", {9.99}, {}, "strain", "10", "#38BDF8"}, // the text rounds, the band doesn't
        {"exactly 10", {10.0}, {}, "strain", "10", "#22C55E"},
        {"exactly 14", {13.0, 15.0, std::nullopt}, {}, "strain", "14", "#F97316"},
        {"exactly 18", {18.0}, {}, "strain", "18", "#EF4444"},
        {"one decimal", {12.25, 12.3}, {}, "strain", "12.3", "#22C55E"},
        {"no strain: the heart rate's whole part", {std::nullopt, std::nullopt}, {142.7, 150.9}, "heartRate", "146", "#EF4444"},
        {"neither", {std::nullopt}, {std::nullopt}, "heartRate", "\u2014", "#EF4444"},
    };
    for (const Third &c : thirds) {
        SCOPED_TRACE(c.name);
        QList<Workout> week;
        for (qsizetype i = 0; i < std::max(c.strains.size(), c.heartRates.size()); ++i) {
            Workout w = workout("Run", berlin(3, 9, 7).addDays(i), 30);
            w.strain = c.strains.value(i);
            w.averageHR = c.heartRates.value(i);
            week << w;
        }
        const QVariantMap section = trainingSection(summaryOf(week, now), now, kBerlin, kGB);
        const QVariantMap third = tileOf(section, QString::fromLatin1(c.key));
        ASSERT_FALSE(third.isEmpty());
        EXPECT_EQ(third.value("text").toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(third.value("tint").toString(), QString::fromLatin1(c.tint));
        EXPECT_EQ(third.value("accessory").toString(), QString::fromLatin1(c.key == QByteArray("strain") ? "strain" : "mix"));
    }

    Workout one = workout("Run", berlin(3, 9, 7), 30);
    one.calories = 511.9;
    Workout two = workout("Ride", berlin(3, 10, 7), 60);
    two.calories = 1000;
    QVariantMap section = trainingSection(summaryOf({one}, now), now, kBerlin, kGB);
    EXPECT_EQ(tileOf(section, "sessions").value("unit").toString(), QStringLiteral("workout"));
    EXPECT_EQ(tileOf(section, "sessions").value("text").toString(), QStringLiteral("1"));
    section = trainingSection(summaryOf({one, two}, now), now, kBerlin, kUS);
    EXPECT_EQ(tileOf(section, "sessions").value("unit").toString(), QStringLiteral("workouts"));
    EXPECT_EQ(tileOf(section, "calories").value("text").toString(), QStringLiteral("1,512"));
    EXPECT_EQ(trainingNumberText("kcal", 1511.9, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.512"));
    // While counting, the formats write the steps the same way.
    EXPECT_EQ(trainingNumberText("hours", 200), QStringLiteral("3 h 20"));
    EXPECT_EQ(trainingNumberText("count", 2.5), QStringLiteral("3"));
    EXPECT_EQ(trainingNumberText("bpm", 0), QStringLiteral("\u2014"));
    EXPECT_EQ(trainingNumberText("strain", 0.04), QStringLiteral("0"));

    // The header: the sources of the recent sessions once, sorted; none while no week has one.
    section = trainingSection(summaryOf({}, now), now, kBerlin, kGB);
    EXPECT_FALSE(section.value("hasSessions").toBool());
    EXPECT_EQ(section.value("detail").toString(), QStringLiteral("From WHOOP, Fitbit or Apple Health"));
    section = trainingSection(summaryOf({one, two, workout("Walk", berlin(3, 10, 12), 30, "Apple Health")}, now), now, kBerlin, kGB);
    EXPECT_TRUE(section.value("hasSessions").toBool());
    EXPECT_EQ(section.value("detail").toString(), QStringLiteral("Last 8 weeks · Apple Health · WHOOP"));
}

// The week's dots from the locale's first weekday, the first workout of a day giving its colour
// and tooltip; the kind mix in its fixed order.
TEST(TrainingSection, WeekDotsAndKindMix)
{
    const QDateTime now = berlin(3, 11, 12); // Wednesday
    {
        SCOPED_TRACE("an empty week");
        const QVariantMap section = trainingSection(summaryOf({}, now), now, kBerlin, kGB);
        const QVariantList dots = section.value("dots").toList();
        ASSERT_EQ(dots.size(), 7);
        QStringList letters, tips;
        for (const QVariant &d : dots) {
            EXPECT_TRUE(d.toMap().value("colour").toString().isEmpty());
            letters << d.toMap().value("letter").toString();
            tips << d.toMap().value("tooltip").toString();
        }
        EXPECT_EQ(letters, (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
        EXPECT_EQ(tips.first(), QStringLiteral("Monday"));
        EXPECT_TRUE(dots.at(2).toMap().value("today").toBool());
        EXPECT_FALSE(dots.at(1).toMap().value("today").toBool());
        EXPECT_TRUE(section.value("mix").toMap().value("segments").toList().isEmpty());
        EXPECT_EQ(section.value("mix").toMap().value("label").toString(), QStringLiteral("No sessions yet"));
    }
    {
        SCOPED_TRACE("a week from Sunday");
        const QVariantList dots = trainingSection(summaryOf({}, now, kBerlin, Qt::Sunday), now, kBerlin, kUS).value("dots").toList();
        EXPECT_EQ(dots.first().toMap().value("tooltip").toString(), QStringLiteral("Sunday"));
        EXPECT_TRUE(dots.at(3).toMap().value("today").toBool());
    }
    {
        SCOPED_TRACE("two on a day, a backwards one, the mix's order");
        Workout backwards = workout("Evening walk", berlin(3, 10, 19), 10);
        backwards.end = backwards.start.addSecs(-60);
        const QList<Workout> week = {workout("Yoga", berlin(3, 9, 7), 30), workout("Run", berlin(3, 9, 18), 45), backwards,
                                     workout("Run", berlin(3, 11, 7), 5)};
        const QVariantMap section = trainingSection(summaryOf(week, now), now, kBerlin, kGB);
        const QVariantList dots = section.value("dots").toList();
        EXPECT_EQ(dots.at(0).toMap().value("colour").toString(), QStringLiteral("#16A34A"));
        EXPECT_EQ(dots.at(0).toMap().value("tooltip").toString(), QStringLiteral("Yoga · 30 min"));
        EXPECT_EQ(dots.at(1).toMap().value("tooltip").toString(), QStringLiteral("Evening walk · 0 h"));
        EXPECT_EQ(dots.at(2).toMap().value("colour").toString(), QStringLiteral("#EA580C"));
        const QVariantMap mix = section.value("mix").toMap();
        EXPECT_EQ(mix.value("label").toString(), QStringLiteral("Cardio · Mobility")); // the walk counts 0 minutes
        const QVariantList segments = mix.value("segments").toList();
        ASSERT_EQ(segments.size(), 2);
        EXPECT_NEAR(segments.at(0).toMap().value("share").toDouble(), 50.0 / 80, 1e-9);
        EXPECT_EQ(segments.at(1).toMap().value("kind").toString(), QStringLiteral("mobility"));
    }
}

// A session's row and its detail: the cells, the facts, the zones by their count.
TEST(TrainingSection, SessionRowsAndTheirDetail)
{
    const QDateTime now = berlin(3, 11, 20);
    Workout full = workout("Morning Run", berlin(3, 11, 7, 5), 62);
    full.strain = 15.5;
    full.averageHR = 142.7;
    full.maxHR = 171.9;
    full.calories = 511.9;
    full.distance = 100;
    full.zones = QList<double>{2, 10, 20, 18, 9, 0.4};
    Workout bare = workout("<b>Walk</b>", berlin(3, 10, 12), 30, "Apple Health");
    bare.distance = 99;
    Workout backwards = workout("Spin", berlin(3, 9, 18), 50);
    backwards.end = backwards.start.addSecs(-300);
    backwards.zones = QList<double>{0, 0, 0, 0, 0};
    Workout hardNoStrain = workout("Long ride", berlin(3, 8, 9), 120);

    const QVariantMap section = trainingSection(summaryOf({full, bare, backwards, hardNoStrain}, now), now, kBerlin, kGB, HourCycle::TwentyFour);
    const QVariantList rows = section.value("sessions").toList();
    ASSERT_EQ(rows.size(), 4);
    const QVariantMap run = rows.at(0).toMap();
    EXPECT_EQ(run.value("sport").toString(), QStringLiteral("Morning Run"));
    EXPECT_EQ(run.value("symbol").toString(), QStringLiteral("figure.run"));
    EXPECT_TRUE(run.value("hard").toBool());
    // ICU's abbreviated weekday, day and month for the locale ("Wed, 11 Mar" or "Wed 11 Mar").
    const QString date = run.value("date").toString();
    EXPECT_TRUE(date.startsWith(QStringLiteral("Wed")) && date.endsWith(QStringLiteral("11 Mar"))) << date.toStdString();
    EXPECT_EQ(run.value("time").toString(), QStringLiteral("07:05"));
    EXPECT_EQ(run.value("duration").toString(), QStringLiteral("1 h 02"));
    EXPECT_EQ(run.value("strain").toString(), QStringLiteral("15.5"));
    EXPECT_EQ(run.value("strainColour").toString(), QStringLiteral("#F97316"));
    EXPECT_EQ(run.value("heartRate").toString(), QStringLiteral("142 bpm"));
    EXPECT_EQ(run.value("calories").toString(), QStringLiteral("511 kcal"));
    QStringList facts;
    for (const QVariant &f : run.value("facts").toList())
        facts << f.toMap().value("label").toString() + QStringLiteral(": ") + f.toMap().value("value").toString();
    EXPECT_EQ(facts, (QStringList{"Started: 11 Mar 2026, 07:05", "Max heart rate: 171 bpm", "Distance: 0.10 km",
                                  "Calories: 511 kcal", "From: WHOOP", "Why hard: strain 15.5, 14 or more"}));
    // The zones' lines, the highest first, on the largest zone's scale; the strip's shares.
    const QVariantList zones = run.value("zones").toList();
    ASSERT_EQ(zones.size(), 6);
    EXPECT_EQ(zones.first().toMap().value("name").toString(), QStringLiteral("Max"));
    EXPECT_EQ(zones.first().toMap().value("minutes").toString(), QStringLiteral("0 min"));
    EXPECT_NEAR(zones.first().toMap().value("fraction").toDouble(), 0.02, 1e-9);
    EXPECT_NEAR(zones.first().toMap().value("delay").toDouble(), 0.04, 1e-9);
    EXPECT_EQ(zones.last().toMap().value("name").toString(), QStringLiteral("Very light"));
    EXPECT_NEAR(zones.at(3).toMap().value("fraction").toDouble(), 1.0, 1e-9);
    EXPECT_EQ(run.value("strip").toMap().value("segments").toList().size(), 6);

    const QVariantMap walk = rows.at(1).toMap();
    EXPECT_EQ(walk.value("sport").toString(), QStringLiteral("<b>Walk</b>"));
    EXPECT_FALSE(walk.value("hard").toBool());
    EXPECT_EQ(walk.value("strain").toString(), QStringLiteral("\u2014"));
    EXPECT_TRUE(walk.value("strainColour").toString().isEmpty());
    EXPECT_EQ(walk.value("heartRate").toString(), QStringLiteral("\u2014"));
    EXPECT_EQ(walk.value("calories").toString(), QStringLiteral("\u2014"));
    facts.clear();
    for (const QVariant &f : walk.value("facts").toList())
        facts << f.toMap().value("label").toString();
    EXPECT_EQ(facts, (QStringList{"Started", "From"})); // 99 metres: no distance
    EXPECT_TRUE(walk.value("zones").toList().isEmpty());

    const QVariantMap spin = rows.at(2).toMap();
    EXPECT_EQ(spin.value("duration").toString(), QStringLiteral("0 h"));
    EXPECT_TRUE(spin.value("zones").toList().isEmpty()); // all zones 0: no zones column, a faint strip
    EXPECT_TRUE(spin.value("strip").toMap().value("segments").toList().isEmpty());
    const QVariantList rideFacts = rows.at(3).toMap().value("facts").toList();
    EXPECT_EQ(rideFacts.last().toMap().value("value").toString(), QStringLiteral("long, or much of it in the top zones"));

    struct Zones {
        int count;
        QStringList names;
        QStringList colours;
    };
    const Zones table[] = {
        {1, {"Zone 0"}, {"#EF4444"}},
        {3, {"Zone 0", "Zone 1", "Zone 2"}, {"#EAB308", "#F97316", "#EF4444"}},
        {4, {"Below zones", "Fat burn", "Cardio", "Peak"}, {"#94A3B8", "#22C55E", "#F97316", "#EF4444"}},
        {5, {"Zone 0", "Zone 1", "Zone 2", "Zone 3", "Zone 4"}, {"#38BDF8", "#22C55E", "#EAB308", "#F97316", "#EF4444"}},
        {7, {"Very light", "Light", "Moderate", "Hard", "Very hard", "Max", "Max"},
         {"#94A3B8", "#38BDF8", "#22C55E", "#EAB308", "#F97316", "#EF4444", "#EF4444"}},
    };
    for (const Zones &z : table) {
        SCOPED_TRACE(z.count);
        QStringList names, colours;
        for (int i = 0; i < z.count; ++i) {
            names << zoneName(i, z.count);
            colours << zoneColour(i, z.count);
        }
        EXPECT_EQ(names, z.names);
        EXPECT_EQ(colours, z.colours);
    }
}

// The load line's eight weeks and chips, and the insights as the column draws them.
TEST(TrainingSection, LoadAndInsights)
{
    const QDateTime now = berlin(3, 11, 12);
    QVariantMap load = trainingSection(summaryOf({}, now), now, kBerlin, kGB).value("load").toMap();
    EXPECT_FALSE(load.value("hasChart").toBool());
    EXPECT_EQ(load.value("subtitle").toString(), QStringLiteral("hours a week · last 8 weeks"));

    QList<Workout> workouts;
    const char *sports[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < 7; ++i)
        workouts << workout(QString::fromLatin1(sports[i]), berlin(2, 20, 7).addDays(i), 70 - i);
    load = trainingSection(summaryOf(workouts, now), now, kBerlin, kGB).value("load").toMap();
    EXPECT_TRUE(load.value("hasChart").toBool());
    EXPECT_EQ(load.value("values").toList().size(), 8);
    EXPECT_EQ(load.value("values").toList().last().toDouble(), 0);
    EXPECT_EQ(load.value("label").toString(), QStringLiteral("0 h this week"));
    EXPECT_EQ(load.value("titles").toList().last().toString(), QStringLiteral("Week of 9 Mar"));
    EXPECT_EQ(load.value("chips").toStringList(), (QStringList{"A · 1×", "B · 1×", "C · 1×", "D · 1×", "E · 1×"}));

    TrainingSummary s = summaryOf({}, now);
    TrainingInsight good{"bolt.heart.fill", "#22C55E", "You bounce back well from hard days", "d", "b", QStringLiteral("68"),
                         QStringLiteral("recovery"), true};
    TrainingInsight again = good;
    again.caption = QStringLiteral("HRV");
    TrainingInsight warning{"x", "#8B5CF6", "More training, lower HRV", "d", "b", QStringLiteral("−12%"), QStringLiteral("HRV"), false};
    TrainingInsight neutral{"x", "#6366F1", "Hard days cost you sleep", "d", "b", QStringLiteral("−0.6 h"), std::nullopt, std::nullopt};
    TrainingInsight bare{"x", "#64748B", "A plain one", "d", "b", std::nullopt, QStringLiteral("orphan caption"), std::nullopt};
    s.insights = {good, again, warning, neutral, bare};
    const QVariantList cards = trainingSection(s, now, kBerlin, kGB).value("insights").toList();
    ASSERT_EQ(cards.size(), 5);
    QSet<QString> ids;
    for (const QVariant &c : cards)
        ids.insert(c.toMap().value("id").toString());
    EXPECT_EQ(ids.size(), 5) << "each card its own id";
    EXPECT_EQ(cards.at(0).toMap().value("figureColour").toString(), QStringLiteral("#30D158"));
    EXPECT_EQ(cards.at(2).toMap().value("figureColour").toString(), QStringLiteral("#FF9F0A"));
    EXPECT_EQ(cards.at(3).toMap().value("figureColour").toString(), QStringLiteral("#6366F1"));
    EXPECT_TRUE(cards.at(4).toMap().value("highlight").toString().isEmpty());
    EXPECT_TRUE(cards.at(4).toMap().value("caption").toString().isEmpty()) << "no figure column without a highlight";
}

// The insight families over hand-made weeks, mornings and blood tests.
TEST(TrainingInsights, PaceHardDaysHeartAndBloodTests)
{
    const auto weeks = [](QList<double> minutes, int sessions = 1) {
        QList<TrainingWeek> out;
        for (double m : minutes)
            out << TrainingWeek{QDateTime(), m, m > 0 ? sessions : 0, {}};
        return out;
    };
    const QDateTime now = berlin(3, 11, 12);
    {
        SCOPED_TRACE("pace");
        QList<TrainingWeek> w = weeks({0, 0, 0, 0, 200, 180, 220, 170});
        w.last().start = now.addDays(-3);
        QList<TrainingInsight> found = paceInsights(w, now);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().title, QStringLiteral("More training than usual this week"));
        EXPECT_EQ(found.first().highlight, QStringLiteral("+98%"));
        EXPECT_EQ(found.first().detail, QStringLiteral("98% above your usual pace — watch recovery and sleep."));
        EXPECT_EQ(found.first().basis, QStringLiteral("This week so far against your last 3 training weeks (usually 3 h 20 a week)"));
        w = weeks({0, 0, 0, 0, 210, 210, 210, 10});
        w.last().start = now.addDays(-5);
        found = paceInsights(w, now);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().highlight, QStringLiteral("−93%"));
        w.last().start = now.addSecs(-43200);
        w.last().minutes = 0;
        EXPECT_TRUE(paceInsights(w, now).isEmpty()) << "under four days: no lighter week";
        EXPECT_TRUE(paceInsights(weeks({0, 0, 0, 0, 0, 200, 200, 10}), now).isEmpty()) << "two past weeks";
        EXPECT_TRUE(paceInsights(weeks({0, 0, 0, 0, 25, 25, 25, 100}), now).isEmpty()) << "a usual under 30 minutes";
    }
    {
        SCOPED_TRACE("hard days and the morning after");
        QList<Workout> workouts;
        QList<DailyMetric> metrics;
        // Hard runs on days 1, 3, 5, 7 back (strain 15); days 2, 4, 6, 8, 10 back without workouts.
        for (int back = 1; back <= 12; ++back) {
            const QDate day = now.date().addDays(-back);
            if (back % 2 == 1 && back <= 7) {
                Workout hard = workout("Run", QDateTime(day, QTime(18, 0), kBerlin), 60);
                hard.strain = 15;
                workouts << hard;
            }
        }
        for (int back = 0; back <= 12; ++back) {
            const QDate day = now.date().addDays(-back);
            // The morning after day d is d + 1: after a hard day (back 0, 2, 4, 6) 52, else 61.
            const bool afterHard = back % 2 == 0 && back <= 6;
            metrics << DailyMetric{QDateTime(day, QTime(0, 0), kBerlin), MetricKind::Recovery, afterHard ? 52.0 : 61.0,
                                   QStringLiteral("WHOOP")};
        }
        const QList<TrainingInsight> found = hardDayInsights(workouts, metrics, now, kBerlin);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().title, QStringLiteral("Hard days cost you 9 points of recovery"));
        EXPECT_EQ(found.first().highlight, QStringLiteral("−9"));
        EXPECT_EQ(found.first().good, std::optional<bool>(false));
        EXPECT_EQ(found.first().basis.left(12), QStringLiteral("4 hard days "));
    }
    {
        SCOPED_TRACE("resting heart rate over eight weeks");
        QList<DailyMetric> metrics;
        for (int back = 1; back <= 55; ++back)
            metrics << DailyMetric{now.addDays(-back), MetricKind::RestingHR, back <= 27 ? 50.0 : 53.0, QStringLiteral("WHOOP")};
        const QList<TrainingInsight> found = heartInsights(weeks({0, 0, 0, 0, 60, 60, 0, 0}), metrics, now);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().title, QStringLiteral("Resting heart rate is coming down"));
        EXPECT_EQ(found.first().highlight, QStringLiteral("−3"));
        EXPECT_TRUE(heartInsights(weeks({0, 0, 0, 0, 60, 50, 0, 0}), metrics, now).isEmpty()) << "110 minutes";
    }
    {
        SCOPED_TRACE("blood tests");
        const auto lab = [&](const char *key, const char *name, double value, std::optional<double> low, std::optional<double> high,
                             const QDateTime &date, const char *unit = "g/dL") {
            LabMarker m;
            m.key = QString::fromLatin1(key);
            m.name = QString::fromLatin1(name);
            m.value = value;
            m.unit = QString::fromLatin1(unit);
            m.low = low;
            m.high = high;
            m.date = date;
            return m;
        };
        const QDateTime test = now.addSecs(-qint64(1.5 * 31536000));
        const QList<LabMarker> markers = {lab("hemoglobin", "Hemoglobin", 14.5, 13.5, 17.5, test.addDays(-400)),
                                          lab("hemoglobin", "Hemoglobin", 11.2, 13.5, 17.5, test),
                                          lab("hematocrit", "Hematocrit", 44, 40, 52, test, "%"),
                                          lab("ferritin", "Ferritin", 80, 30, 400, test, "ng/mL")};
        const QList<TrainingInsight> found = bloodTestInsights(markers, {}, now, kBerlin, kGB);
        ASSERT_EQ(found.size(), 2);
        EXPECT_EQ(found.at(0).title, QStringLiteral("Hemoglobin outside the range"));
        EXPECT_EQ(found.at(0).detail, QStringLiteral("Hemoglobin 11.2 g/dL · Hematocrit 44 % — worth showing a doctor, especially "
                                                     "while training for endurance."));
        EXPECT_EQ(found.at(0).caption, QStringLiteral("g/dL Hb"));
        EXPECT_EQ(found.at(0).good, std::optional<bool>(false));
        EXPECT_EQ(found.at(1).highlight, QStringLiteral("18 mo"));
        EXPECT_EQ(found.at(1).basis, QStringLiteral("1.5 years ago"));
        EXPECT_TRUE(found.at(1).detail.contains(QStringLiteral(" — ask for vitamin D, CK too, which the last one didn't include.")));
        EXPECT_TRUE(found.at(1).detail.startsWith(QStringLiteral("A new panel would show where you are now")));
    }
}

// A tile's number stays at 0 until the part has arrived, then counts up to its value; a later
// value is counted to at once; under Design.still it is final from the first frame.
TEST(TrainingSection, TheNumberCountsUpOnceShown)
{
    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.Ui\nimport Mivel.HealthArea\n"
                      "Item { property alias number: n; property alias still: s.number\n"
                      "  CountUp { id: n; value: 90; format: v => String(Math.round(v)) }\n"
                      "  Item { Design.still: true; property alias number: m; id: s\n"
                      "    CountUp { id: m; value: 90; format: v => String(Math.round(v)) } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QObject *number = root->property("number").value<QObject *>();
    QObject *still = root->property("still").value<QObject *>();
    EXPECT_EQ(still->property("text").toString(), QStringLiteral("90"));
    QTest::qWait(300);
    EXPECT_EQ(number->property("text").toString(), QStringLiteral("0")) << "nothing counts before it is shown";
    number->setProperty("shown", true);
    EXPECT_TRUE(test::waitUntil([&] { return number->property("text").toString() == QLatin1String("90"); }));
    number->setProperty("value", 120);
    EXPECT_TRUE(test::waitUntil([&] { return number->property("text").toString() == QLatin1String("120"); }));
}

// The page's Training part over a store with this week's workouts: the tiles count up to the
// week's numbers, the sessions table lists them (the sport as plain text), a click on a row opens
// its detail and a second one closes it; "Show all" shows the rest.
TEST(TrainingSection, ThePageShowsTheWeekAndARowOpensItsDetail)
{
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    HealthStore store{folder.file(QStringLiteral("health.json")), &settings, kBerlin};
    QLocale::setDefault(kGB);
    const QDateTime now = berlin(3, 11, 20);
    QList<Workout> workouts;
    Workout run = workout("<i>Morning Run</i>", berlin(3, 11, 7), 50);
    run.strain = 12.3;
    run.averageHR = 151.6;
    run.calories = 620;
    run.zones = QList<double>{5, 10, 20, 10, 4, 1};
    Workout lift = workout("Weight training", berlin(3, 10, 18), 40);
    lift.strain = 8.1;
    lift.calories = 300;
    workouts << run << lift;
    for (int back = 3; back <= 8; ++back)
        workouts << workout("Ride", now.addDays(-back * 4), 60);
    ASSERT_TRUE(store.importWorkouts(workouts).has_value());

    HealthModel::Services services;
    services.store = [&]() -> HealthStore & { return store; };
    services.now = [&] { return now; };
    services.clockHours = [] { return HourCycle::TwentyFour; };
    HealthModel model(services);
    model.reload();
    ASSERT_TRUE(test::waitUntil([&] { return model.loaded(); }));
    ASSERT_EQ(model.training().value("sessions").toList().size(), 8);

    QQmlEngine engine;
    prepareHealthPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/HealthArea/HealthPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 2000);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("health"), QVariant::fromValue<QObject *>(&model)}, {QStringLiteral("focusKey"), QStringLiteral("training")}}));
    auto *page = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1200, 2000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(page->property("part").toString(), QStringLiteral("training"));
    QObject *part = test::findIn(page, QStringLiteral("trainingPart"));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->property("visible").toBool());

    const auto text = [](QObject *in, const char *name) {
        QObject *found = test::findIn(in, QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    };
    QObject *week = test::findIn(part, QStringLiteral("tile_week"));
    QObject *strain = test::findIn(part, QStringLiteral("tile_strain"));
    QObject *calories = test::findIn(part, QStringLiteral("tile_calories"));
    ASSERT_TRUE(week && strain && calories);
    // The numbers count up from 0 to the week's figures.
    EXPECT_TRUE(test::waitUntil([&] { return text(week, "number") == QLatin1String("1 h 30"); })) << text(week, "number").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return text(strain, "number") == QLatin1String("10.2"); })) << text(strain, "number").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return text(calories, "number") == QLatin1String("920"); }));
    EXPECT_EQ(text(test::findIn(part, QStringLiteral("tile_sessions")), "number"), QStringLiteral("2"));
    EXPECT_EQ(test::findIn(part, QStringLiteral("trainingHeader"))->property("detail").toString(), QStringLiteral("Last 8 weeks · WHOOP"));

    QObject *first = test::findIn(part, QStringLiteral("session_0"));
    ASSERT_NE(first, nullptr);
    QObject *sport = test::findIn(first, QStringLiteral("sport"));
    EXPECT_EQ(sport->property("text").toString(), QStringLiteral("<i>Morning Run</i>"));
    EXPECT_EQ(sport->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(text(first, "heartRate"), QStringLiteral("151 bpm"));
    EXPECT_EQ(test::findIn(part, QStringLiteral("session_4")), nullptr) << "four rows until all are asked for";
    EXPECT_EQ(text(part, "showAllText"), QStringLiteral("Show all 8"));

    // A click on the row opens its detail (zones and facts), a second one closes it.
    auto *row = qobject_cast<QQuickItem *>(test::findIn(first, QStringLiteral("rowButton")));
    ASSERT_NE(row, nullptr);
    const auto clickAt = [&](QQuickItem *item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    ASSERT_LT(row->mapToScene(QPointF(0, row->height())).y(), window.height()) << "the row is in the window";
    clickAt(row);
    ASSERT_TRUE(test::waitUntil([&] { return first->property("open").toBool(); }));
    QObject *detail = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (detail = test::findIn(first, QStringLiteral("sessionDetail"))) != nullptr; }));
    EXPECT_TRUE(test::findIn(detail, QStringLiteral("zonesColumn"))->property("visible").toBool());
    EXPECT_EQ(text(test::findIn(detail, QStringLiteral("zone_5")), "zoneName"), QStringLiteral("Max"));
    EXPECT_EQ(text(test::findIn(detail, QStringLiteral("fact_0")), "factValue"), QStringLiteral("11 Mar 2026, 07:00"));
    EXPECT_EQ(text(test::findIn(detail, QStringLiteral("fact_2")), "factValue"), QStringLiteral("WHOOP"));
    EXPECT_TRUE(test::waitUntil([&] { return first->property("height").toDouble() > row->height() + 60; }));

    // Another row's click moves the open row there.
    auto *second = qobject_cast<QQuickItem *>(test::findIn(test::findIn(part, QStringLiteral("session_1")), QStringLiteral("rowButton")));
    ASSERT_NE(second, nullptr);
    clickAt(second);
    ASSERT_TRUE(test::waitUntil([&] { return test::findIn(part, QStringLiteral("session_1"))->property("open").toBool(); }));
    EXPECT_FALSE(first->property("open").toBool());
    clickAt(second);
    ASSERT_TRUE(test::waitUntil([&] { return !test::findIn(part, QStringLiteral("session_1"))->property("open").toBool(); }));

    auto *showAll = qobject_cast<QQuickItem *>(test::findIn(part, QStringLiteral("showAll")));
    ASSERT_NE(showAll, nullptr);
    ASSERT_LT(showAll->mapToScene(QPointF(0, showAll->height())).y(), window.height());
    clickAt(showAll);
    EXPECT_TRUE(test::waitUntil([&] { return test::findIn(part, QStringLiteral("session_7")) != nullptr; }));
    EXPECT_EQ(text(part, "showAllText"), QStringLiteral("Show fewer"));
    QLocale::setDefault(QLocale::c());
}
