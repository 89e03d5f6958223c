// The strength log's records and next weights, the week's plan, and its sessions in a vdir
// calendar: read back by khal, added once however often the plan is scheduled, none left when one
// can't be written, and taken out again by one undo.
#include "training/strengthlog.h"
#include "training/trainingplan.h"
#include "healthcoach/movecoach.h"

#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "healthstore/healthstore.h"
#include "healthtoolstest.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <limits>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;
using training::DayKind;

namespace {

Workout workout(const QString &sport, const QDateTime &start, int minutes, std::optional<double> strain = std::nullopt)
{
    Workout w;
    w.id = QUuid::createUuid().toString();
    w.sport = sport;
    w.start = start;
    w.end = start.addSecs(qint64(minutes) * 60);
    w.source = QStringLiteral("WHOOP");
    w.strain = strain;
    return w;
}

QList<DayKind> kinds(const QList<training::PlanDay> &days)
{
    QList<DayKind> list;
    for (const auto &d : days)
        list << d.kind;
    return list;
}

training::PlanInputs inputs(QList<Workout> workouts = {})
{
    training::PlanInputs in;
    in.workouts = std::move(workouts);
    in.now = kNow;
    in.zone = kRome;
    return in;
}

const auto H = DayKind::Hard;
const auto E = DayKind::Easy;
const auto R = DayKind::Rest;

} // namespace

TEST(StrengthLog, ASessionIsOneLogWhoseNoteReadsBack)
{
    const auto log = strength::logOf(QStringLiteral("  bench press "), {{8, 62.5}, {6, 60}}, kNow);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->kind, QStringLiteral("strength"));
    EXPECT_EQ(log->value, 62.5);
    EXPECT_EQ(QJsonDocument::fromJson(log->note->toUtf8()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"exercise":"Bench press","sets":[[8,62.5],[6,60]]})"));
    const auto session = strength::session(*log);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->exercise, QStringLiteral("Bench press"));
    EXPECT_EQ(session->sets, (QList<StrengthSet>{{8, 62.5}, {6, 60}}));
    EXPECT_EQ(strength::exerciseName(QStringLiteral("ROW")), QStringLiteral("ROW"));
    EXPECT_FALSE(strength::logOf(QStringLiteral("Row"), {{8, std::numeric_limits<double>::infinity()}}, kNow));
}

TEST(StrengthLog, StoredSetsThatDontReadAreDroppedAndBadNotesGiveNoSession)
{
    auto logWith = [](const char *note, const QDateTime &when) {
        HealthLog log;
        log.kind = QStringLiteral("strength");
        log.note = QString::fromLatin1(note);
        log.date = when;
        return log;
    };
    HealthLog other = logWith(R"({"exercise":"Row","sets":[[8,40]]})", daysAgo(1));
    other.kind = QStringLiteral("caffeine");
    const QList<StrengthSession> read = strength::sessions({
        logWith(R"({"exercise":"Squat","sets":[[8,100],[8],[8,100,1],[1e300,100],[-3,100],["8",100],[8.9,100]]})", daysAgo(1)),
        logWith("not json", daysAgo(2)),
        logWith(R"({"exercise":3,"sets":[]})", daysAgo(3)),
        logWith(R"({"exercise":"Bench","sets":[]})", daysAgo(4)),
        other,
    });
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].exercise, QStringLiteral("Bench")) << "oldest first";
    EXPECT_EQ(read[1].sets, (QList<StrengthSet>{{8, 100}, {8, 100}})) << "8.9 counts as 8";
}

TEST(StrengthLog, TheNextWeightFollowsTheEightRepRule)
{
    struct Case {
        const char *exercise;
        QList<StrengthSet> sets;
        double kg;
        const char *reason;
    } cases[] = {
        {"Bench press", {{8, 60}, {8, 60}, {8, 60}}, 62.5, "every set reached 8"},
        {"Back squat", {{10, 100}, {8, 100}}, 105, "every set reached 8"},
        {"Romanian deadlift", {{8, 140}, {8, 145}}, 150, "every set reached 8"},
        {"Bench press", {{8, 60}, {7, 60}}, 60, "nearly there"},
        {"Row", {{8, 40}, {5, 40}}, 40, "a set fell short \u2014 stay until all reach 8"},
        {"Deadlift", {{8, 80}, {6, 85}}, 85, "nearly there"},
        {"Bench press", {{8, 60}, {8, 65}}, 67.5, "every set reached 8"},
        {"Front Squat", {}, 5, "every set reached 8"},
    };
    for (const Case &c : cases) {
        const NextWeight next = strength::nextTime(StrengthSession{{}, kNow, QString::fromLatin1(c.exercise), c.sets});
        EXPECT_EQ(next.kg, c.kg) << c.exercise;
        EXPECT_EQ(next.reason, QString::fromUtf8(c.reason)) << c.exercise;
    }
}

TEST(TrainingPlan, WithoutWorkoutsItTrainsHardOnDaysOneThreeAndFive)
{
    const QList<training::PlanDay> days = training::week(inputs());
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(kinds(days), (QList<DayKind>{H, R, H, R, H, R, R}));
    EXPECT_EQ(days[0].date, QDateTime(QDate(2026, 3, 6), QTime(0, 0), kRome));
    EXPECT_EQ(days[0].sport, QStringLiteral("Run"));
    EXPECT_EQ(days[0].minutes, 60);
    EXPECT_EQ(days[0].start, QDateTime(QDate(2026, 3, 6), QTime(18, 30), kRome));
    EXPECT_EQ(days[1].sport, QStringLiteral("Rest"));
    EXPECT_FALSE(days[1].start);
}

TEST(TrainingPlan, StrainAndALowForecastChangeTheFirstDays)
{
    training::PlanInputs strained = inputs();
    strained.strained = true;
    // Days 1, 2 and 5 from the weekdays: two Fridays, two Saturdays, two Tuesdays.
    for (int week : {1, 2})
        for (int offset : {-6, -5, -2})
            strained.workouts << workout(QStringLiteral("Ride"), QDateTime(kNow.date().addDays(offset - 7 * (week - 1)), QTime(7, 0), kRome), 50);
    QList<training::PlanDay> days = training::week(strained);
    EXPECT_EQ(kinds(days), (QList<DayKind>{R, E, R, R, H, R, R}));
    EXPECT_EQ(days[0].why, QStringLiteral("Your body is showing strain \u2014 rest first"));
    EXPECT_EQ(days[1].why, QStringLiteral("Easing back in after the strain"));

    training::PlanInputs low = inputs();
    low.recovery = 44;
    days = training::week(low);
    EXPECT_EQ(days[0].kind, DayKind::Easy);
    EXPECT_EQ(days[0].why, QStringLiteral("Recovery looks low tomorrow (~44)"));
    low.recovery = 45;
    EXPECT_EQ(training::week(low)[0].kind, DayKind::Hard);
}

TEST(TrainingPlan, UsualWeekdaysGiveTheirSportAndHourAndBusySlotsMoveTheStart)
{
    // Runs on two Mondays at 07:10 and 07:20, rides on two Thursdays.
    const QDate monday(2026, 3, 2), thursday(2026, 2, 26);
    training::PlanInputs in = inputs({workout(QStringLiteral("Run"), QDateTime(monday, QTime(7, 10), kRome), 45),
                                      workout(QStringLiteral("Run"), QDateTime(monday.addDays(-7), QTime(7, 20), kRome), 45),
                                      workout(QStringLiteral("Ride"), QDateTime(thursday, QTime(18, 0), kRome), 90),
                                      workout(QStringLiteral("Ride"), QDateTime(thursday.addDays(-7), QTime(18, 0), kRome), 90)});
    const QDateTime nextMonday(QDate(2026, 3, 9), QTime(7, 15), kRome);
    in.busy = [&](const QDateTime &from, const QDateTime &) { return from == nextMonday; };
    const QList<training::PlanDay> days = training::week(in);
    // Friday 6 ... Thursday 12: Monday is day 4, Thursday day 7.
    EXPECT_EQ(kinds(days), (QList<DayKind>{R, R, R, H, R, R, H}));
    EXPECT_EQ(days[3].sport, QStringLiteral("Run"));
    EXPECT_EQ(days[3].start, QDateTime(QDate(2026, 3, 9), QTime(18, 30), kRome)) << "07:15 was busy";
    EXPECT_EQ(days[6].sport, QStringLiteral("Ride"));
    EXPECT_EQ(days[6].minutes, 90);

    in.busy = [](const QDateTime &, const QDateTime &) { return true; };
    const training::PlanDay full = training::week(in)[3];
    EXPECT_FALSE(full.start);
    EXPECT_TRUE(full.why.endsWith(QStringLiteral(" \u2014 the calendar is full; find a gap")));
}

namespace {

// khal with a private configuration over `folder`; its output, or none when it isn't installed.
std::optional<QString> khal(const QTemporaryDir &dir, const QString &folder, const QStringList &arguments)
{
    QFile conf(dir.filePath(QStringLiteral("khal.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return std::nullopt;
    conf.write(QStringLiteral("[calendars]\n[[training]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                              "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                              "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                              "local_timezone = Europe/Rome\ndefault_timezone = Europe/Rome\n"
                              "[default]\ndefault_calendar = training\n")
                   .arg(folder)
                   .toUtf8());
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    int exit = 0;
    auto out = runProgram(QStringLiteral("khal"), QStringList{QStringLiteral("-c"), conf.fileName()} + arguments, &exit,
                          environment);
    if (out && exit != 0)
        ADD_FAILURE() << out->toStdString();
    return out;
}

QStringList icsFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files);
}

} // namespace

TEST(TrainingCalendar, SessionsGoInOnceAndKhalReadsThem)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("training"));
    ASSERT_TRUE(QDir().mkpath(folder));
    UndoJournal journal(std::nullopt);
    const QList<training::PlanDay> days = training::week(inputs());

    const auto first = training::addToCalendar(days, folder, {}, kRome, journal);
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(first->added, 3);
    ASSERT_TRUE(first->undo);
    const auto entry = journal.entry(*first->undo);
    EXPECT_EQ(entry->title, QStringLiteral("Planned 3 training sessions"));
    EXPECT_EQ(entry->events->size(), 3);
    EXPECT_EQ(icsFiles(folder).size(), 3);

    // Planned again over what the calendar now holds: the same slots, nothing added twice.
    const QList<CalendarEvent> held = VdirCalendar({folder}, kRome).events(kNow, kNow.addDays(9));
    ASSERT_EQ(held.size(), 3);
    const QList<training::PlanDay> again = training::week([&] {
        auto in = inputs();
        in.busy = training::busyIn(held);
        return in;
    }());
    EXPECT_EQ(again, days) << "Mivel's own sessions don't push the plan around";
    const auto second = training::addToCalendar(again, folder, held, kRome, journal);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->added, 0);
    EXPECT_EQ(second->alreadyThere, 3);
    EXPECT_FALSE(second->undo);
    EXPECT_EQ(icsFiles(folder).size(), 3);

    const auto listed = khal(dir, folder, {QStringLiteral("list"), QStringLiteral("2026-03-06"), QStringLiteral("7d")});
    if (!listed)
        GTEST_FAIL() << "khal is not installed";
    EXPECT_TRUE(listed->contains(QStringLiteral("18:30-19:30 Run \u00B7 hard"))) << listed->toStdString();
    EXPECT_EQ(listed->count(QStringLiteral("Run \u00B7 hard")), 3) << listed->toStdString();
}

// The plan's sessions and the movement coach's bookings share the link's prefix; each knows its own.
TEST(TrainingCalendar, PlannedSessionsAndCoachBookingsAreToldApartByTheirLinks)
{
    const struct {
        const char *url;
        bool planned;
        bool coach;
    } cases[] = {
        {"mivel://train/1767225600", true, false},
        {"mivel://train/walk", false, true},
        {"mivel://train/yoga", false, true},
        {"mivel://train/", false, false},
        {"https://meet.example.com/1767225600", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        CalendarEvent event;
        event.title = QStringLiteral("Walk");
        event.url = QString::fromLatin1(c.url);
        EXPECT_EQ(training::isPlannedSession(event), c.planned) << c.url;
        EXPECT_EQ(health::isCoachSession(event), c.coach) << c.url;
    }
    // A booked walk is busy time for the plan and doesn't count as the day's session.
    CalendarEvent walk;
    walk.title = QStringLiteral("Walk");
    walk.start = kNow.addDays(1);
    walk.end = walk.start.addSecs(1800);
    walk.url = QStringLiteral("mivel://train/walk");
    EXPECT_TRUE(training::busyIn({walk})(walk.start, walk.end));
}

TEST(TrainingCalendar, WhenOneSessionCantBeWrittenNoneStay)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("training"));
    ASSERT_TRUE(QDir().mkpath(folder));
    UndoJournal journal(std::nullopt);
    QList<training::PlanDay> days = training::week(inputs());
    ASSERT_EQ(days[4].kind, DayKind::Hard);
    days[4].start = QDateTime(); // the third session can't be written, after two were
    const auto failed = training::addToCalendar(days, folder, {}, kRome, journal);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(icsFiles(folder).isEmpty()) << "the two written first are taken out again";
    EXPECT_TRUE(journal.entries().isEmpty());
}
