// The morning window's movement card over a vdir calendar that khal reads, on a fixed Monday in
// Berlin: the plan keeps clear of a meeting, "Other time" walks starts an hour apart and comes
// back, "Something else" walks the day's ranking; Add writes one "Run · Mivel" event with its
// reminder ten minutes before (khal lists it with its alarm, python3-icalendar reads the
// trigger), a second press adds nothing, Undo takes the event out and keeps its answer (booked by
// hand or on its own); a time taken meanwhile or a failed undo says so and keeps the truth; "Not
// today" holds for the day.
#include "morning/morningstores.h"
#include "morning/movesuggestion.h"
#include "morning/morningmodel.h"
#include "healthstore/healthstore.h"

#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "coach/userprofile.h"
#include "healthcoach/decisions.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::morning;
using namespace mivel::test;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
// Monday 30 March 2026, 07:00 in Berlin (the day after the clocks went forward).
const QDateTime kMonday(QDate(2026, 3, 30), QTime(7, 0), kBerlin);

class RecordingLog final : public ActivityLogSink
{
public:
    void add(ActivityEntry entry) override { entries << std::move(entry); }
    QList<ActivityEntry> entries;
};

// `program` with `arguments` in Berlin's zone; its output, or none when it isn't installed.
std::optional<QString> run(const QString &program, const QStringList &arguments, const QString &cache)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    environment.remove(QStringLiteral("LD_PRELOAD"));
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class MoveSuggestionTest : public ::testing::Test
{
protected:
    MoveSuggestionTest()
    {
        QDir().mkpath(calendar());
        UserProfile profile;
        profile.onboarded = true;
        profile.activities = {UserProfile::Movement::Walk, UserProfile::Movement::Yoga, UserProfile::Movement::Run};
        profile.save(settings);
        // The evening meeting, 18:00 to 19:00.
        brief::Event meeting;
        meeting.uid = QStringLiteral("meeting-1");
        meeting.title = QStringLiteral("Choir");
        meeting.start = QDateTime(kMonday.date(), QTime(18, 0), kBerlin);
        meeting.end = QDateTime(kMonday.date(), QTime(19, 0), kBerlin);
        events << meeting;
    }

    QString calendar() const { return folder.file(QStringLiteral("cal/personal")); }
    QStringList icsFiles() const { return QDir(calendar()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name); }
    health::CoachClock coachClock() const { return {now, kBerlin, Qt::Monday}; }

    MoveServices services()
    {
        MoveServices s;
        s.settings = &settings;
        s.now = [this] { return now; };
        s.clock = [] {
            TripClock c;
            c.zone = kBerlin;
            c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
            c.hours = HourCycle::TwentyFour;
            return c;
        };
        s.book = [this](const health::MovePlan &plan, const QString &shown) {
            ++bookings;
            return bookMovement(plan, {calendar()}, calendar(), kBerlin, shown, journal);
        };
        s.undo = [this](QUuid id) -> QCoro::Task<std::optional<QString>> {
            if (undoFails)
                co_return QStringLiteral("the calendar folder is read-only");
            VdirEventStore store(QStringList{calendar()});
            Undoer undoer(journal, Undoer::Services{nullptr, &store, nullptr, nullptr, nullptr, nullptr});
            const auto done = co_await undoer.undo(id);
            co_return done ? std::nullopt : std::optional<QString>(QStringLiteral("it didn't go back"));
        };
        s.activity = &log;
        s.changed = [this] { ++changes; };
        return s;
    }

    std::unique_ptr<MoveSuggestion> card()
    {
        const MovePart part = movementPart(events, std::nullopt, settings, coachClock());
        return std::make_unique<MoveSuggestion>(part, std::nullopt, coachEvents(events), services());
    }

    std::optional<QString> khal(const QStringList &arguments)
    {
        const QString conf = folder.write(
            QStringLiteral("khal.conf"),
            QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                           "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                           "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = Europe/Berlin\n"
                           "default_timezone = Europe/Berlin\n[default]\ndefault_calendar = personal\n")
                .arg(calendar())
                .toUtf8());
        return run(QStringLiteral("khal"), QStringList{QStringLiteral("-c"), conf} + arguments,
                   folder.file(QStringLiteral("cache")));
    }
    std::optional<QString> khalMonday()
    {
        return khal({QStringLiteral("list"), QStringLiteral("--format"),
                     QStringLiteral("{start-time}-{end-time} {title}{alarm-symbol}"), QStringLiteral("2026-03-30"),
                     QStringLiteral("1d")});
    }

    TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    UndoJournal journal{std::nullopt};
    RecordingLog log;
    QList<brief::Event> events;
    QDateTime now = kMonday;
    int bookings = 0;
    int changes = 0;
    bool undoFails = false;
};

// On a day off the after-work window is the afternoon, and the card says so.
TEST_F(MoveSuggestionTest, OnADayOffTheWindowIsNamedForThePartOfTheDay)
{
    now = kMonday.addDays(5);
    auto move = card();
    ASSERT_EQ(move->state(), QStringLiteral("plan"));
    ASSERT_EQ(move->plan()->window, health::MoveWindow::AfterWork);
    EXPECT_GE(move->plan()->start.toTimeZone(kBerlin).time(), QTime(15, 0));
    EXPECT_TRUE(move->timeLine().endsWith(QStringLiteral(" \u00B7 this afternoon"))) << move->timeLine().toStdString();
}

TEST_F(MoveSuggestionTest, OtherTimeWalksStartsAnHourApartAndSomethingElseTheDaysRanking)
{
    auto move = card();
    ASSERT_EQ(move->state(), QStringLiteral("plan"));
    // After work, clear of the meeting with ten minutes either side: 19:15, not 18:15.
    EXPECT_EQ(move->plan()->start, QDateTime(kMonday.date(), QTime(19, 15), kBerlin));
    EXPECT_EQ(move->timeLine(), QStringLiteral("19:15\u201319:55 \u00B7 after work"));
    EXPECT_EQ(move->title(), QStringLiteral("Run \u00B7 40 min"));

    const QDateTime meetingStart = events.first().start.addSecs(-600);
    const QDateTime meetingEnd = events.first().end.addSecs(600);
    QList<QDateTime> starts{move->plan()->start};
    for (int press = 0; press < 20; ++press) {
        move->otherTime();
        if (move->plan()->start == starts.first())
            break;
        starts << move->plan()->start;
    }
    ASSERT_GT(starts.size(), 2);
    EXPECT_EQ(move->plan()->start, starts.first()) << "Other time comes back to the first start";
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const QDateTime end = starts[i].addSecs(qint64(move->plan()->minutes) * 60);
        EXPECT_FALSE(starts[i] < meetingEnd && end > meetingStart) << starts[i].toString().toStdString();
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_GE(std::abs(starts[j].secsTo(starts[i])), 3600) << starts[i].toString().toStdString();
    }

    // Something else: each activity of the day's ranking once, then the first again.
    const QList<health::Movement> ranked = health::movementChoices(
        health::Readiness{}, UserProfile::load(settings), health::DecisionLog(settings).load(), coachClock());
    ASSERT_GE(ranked.size(), 3);
    for (qsizetype i = 1; i <= ranked.size(); ++i) {
        move->somethingElse();
        EXPECT_EQ(move->plan()->activity, ranked[i % ranked.size()]) << i;
    }
    EXPECT_EQ(bookings, 0);
}

TEST_F(MoveSuggestionTest, AddWritesOneSessionWithItsReminderAndUndoTakesItOut)
{
    auto move = card();
    const health::MovePlan plan = *move->plan();
    move->add();
    move->add(); // a second press once it is in
    ASSERT_TRUE(move->planned()) << move->problem().toStdString();
    EXPECT_TRUE(move->problem().isEmpty());
    EXPECT_EQ(bookings, 1);
    ASSERT_EQ(icsFiles().size(), 1);

    // Its answer and the activity log's entry.
    const QList<health::Decision> answers = health::DecisionLog(settings).load();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), (health::Decision{kMonday, plan.activity, plan.window, true, false}));
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries.first().tool, QStringLiteral("schedule_activity"));
    EXPECT_EQ(log.entries.first().title, QStringLiteral("Added run at 19:15"));
    EXPECT_EQ(log.entries.first().origin, QStringLiteral("Daily Brief"));

    // khal lists it with its alarm; python3-icalendar reads a trigger ten minutes before.
    const auto listed = khalMonday();
    ASSERT_TRUE(listed) << "khal is part of the test tools";
    EXPECT_TRUE(listed->contains(QStringLiteral("19:15-19:55 Run \u00B7 Mivel \u23F0"))) << listed->toStdString();
    const auto trigger = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, icalendar\n"
                                             "c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                             "a = [x for x in c.walk('VALARM')][0]\n"
                                             "print(a['TRIGGER'].to_ical().decode(), a['ACTION'])\n"),
                              QDir(calendar()).filePath(icsFiles().first())},
                             folder.file(QStringLiteral("cache")));
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->trimmed(), QStringLiteral("-PT10M DISPLAY"));

    // Undo: the event goes, and the answer with it.
    move->undo();
    ASSERT_TRUE(waitUntil([&] { return !move->busy(); }));
    EXPECT_FALSE(move->planned());
    EXPECT_TRUE(move->problem().isEmpty()) << move->problem().toStdString();
    EXPECT_TRUE(icsFiles().isEmpty());
    EXPECT_TRUE(health::DecisionLog(settings).load().isEmpty());
    const auto after = khalMonday();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->contains(QStringLiteral("Mivel"))) << after->toStdString();

    // Added again: a new event and its answer.
    move->add();
    EXPECT_TRUE(move->planned());
    EXPECT_EQ(icsFiles().size(), 1);
    EXPECT_EQ(health::DecisionLog(settings).load(), answers);
}

TEST_F(MoveSuggestionTest, UndoTakesBackAnAnswerGivenByHandAndKeepsOneBookedOnItsOwn)
{
    for (const bool automatic : {false, true}) {
        settings.remove(QStringLiteral("coach.decisions"));
        settings.setValue(QLatin1String(UserProfile::kAutoKey), automatic);
        MovePart part = movementPart(events, std::nullopt, settings, coachClock());
        ASSERT_TRUE(part.plan);
        if (automatic) {
            const auto booked = bookOnItsOwn(part, settings, services().book, &log, now, services().clock());
            ASSERT_TRUE(booked && *booked);
        }
        MoveSuggestion move(part, std::nullopt, coachEvents(events), services());
        if (!automatic)
            move.add();
        ASSERT_TRUE(move.planned()) << automatic;
        const QList<health::Decision> booked = health::DecisionLog(settings).load();
        ASSERT_EQ(booked.size(), 1) << automatic;
        EXPECT_TRUE(booked.first().accepted);
        EXPECT_EQ(booked.first().automatic, automatic);
        move.undo();
        ASSERT_TRUE(waitUntil([&] { return !move.busy(); }));
        EXPECT_FALSE(move.planned()) << automatic;
        EXPECT_TRUE(icsFiles().isEmpty()) << automatic;
        // Taken back by hand, the add counts no more; booked on its own, the answer stays, so the
        // brief doesn't book it again.
        EXPECT_EQ(health::DecisionLog(settings).load(), automatic ? booked : QList<health::Decision>()) << automatic;
        EXPECT_TRUE(move.problem().isEmpty()) << move.problem().toStdString();
    }
}

// Adds taken back don't pile up: three adds each undone leave no answer, so the offer to plan
// every morning doesn't come from them; a fourth add kept is one answer.
TEST_F(MoveSuggestionTest, AddsTakenBackCountForNothing)
{
    MovePart part = movementPart(events, std::nullopt, settings, coachClock());
    ASSERT_TRUE(part.plan);
    MoveSuggestion move(part, std::nullopt, coachEvents(events), services());
    for (int i = 0; i < 3; ++i) {
        move.add();
        ASSERT_TRUE(move.planned());
        move.undo();
        ASSERT_TRUE(waitUntil([&] { return !move.busy(); }));
        ASSERT_FALSE(move.planned());
    }
    EXPECT_TRUE(health::DecisionLog(settings).load().isEmpty());
    move.add();
    EXPECT_FALSE(move.offerAuto()) << "one add kept is not more than two";
    EXPECT_EQ(health::DecisionLog(settings).load().size(), 1);
}

TEST_F(MoveSuggestionTest, ATimeTakenMeanwhileOrAFailedUndoSaysSoAndKeepsTheTruth)
{
    auto move = card();
    const health::MovePlan plan = *move->plan();
    // Another calendar program books the same time after the brief was made.
    NewEvent taken;
    taken.title = QStringLiteral("Dentist");
    taken.start = plan.start;
    taken.end = plan.start.addSecs(1800);
    ASSERT_TRUE(VdirCalendar::addEvent(calendar(), taken, kBerlin));
    move->add();
    EXPECT_FALSE(move->planned());
    EXPECT_TRUE(move->problem().contains(QStringLiteral("isn't free any more: \u201CDentist\u201D"))) << move->problem().toStdString();
    EXPECT_EQ(icsFiles().size(), 1);
    EXPECT_TRUE(health::DecisionLog(settings).load().isEmpty());
    EXPECT_TRUE(log.entries.isEmpty());

    // Another time is free: added; then an undo that fails leaves it shown as booked.
    move->otherTime();
    move->add();
    ASSERT_TRUE(move->planned()) << move->problem().toStdString();
    EXPECT_TRUE(move->problem().isEmpty());
    undoFails = true;
    move->undo();
    ASSERT_TRUE(waitUntil([&] { return !move->busy(); }));
    EXPECT_TRUE(move->planned());
    EXPECT_TRUE(move->canUndo());
    EXPECT_EQ(move->problem(), QStringLiteral("Undo didn't take it out of the calendar: the calendar folder is read-only"));
    EXPECT_EQ(health::DecisionLog(settings).load().size(), 1);
    EXPECT_EQ(icsFiles().size(), 2);
}

TEST_F(MoveSuggestionTest, NotTodayHoldsForTheDayAndABookedSessionIsFoundAgain)
{
    auto move = card();
    move->notToday();
    EXPECT_EQ(move->state(), QStringLiteral("skipped"));
    move->add();
    EXPECT_EQ(bookings, 0);
    const QList<health::Decision> answers = health::DecisionLog(settings).load();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers.first().accepted);

    // Later that day the brief opens on the skipped line; the next morning plans again.
    now = kMonday.addSecs(4 * 3600);
    EXPECT_TRUE(movementPart(events, std::nullopt, settings, coachClock()).declined);
    now = kMonday.addDays(1);
    const MovePart tuesday = movementPart(events, std::nullopt, settings, coachClock());
    EXPECT_FALSE(tuesday.declined);
    ASSERT_TRUE(tuesday.plan);
    EXPECT_FALSE(tuesday.planned);

    // A session booked on Tuesday is found again in Tuesday's events: shown as booked, no undo.
    auto tuesdayCard = std::make_unique<MoveSuggestion>(tuesday, std::nullopt, coachEvents(events), services());
    tuesdayCard->add();
    ASSERT_TRUE(tuesdayCard->planned());
    QList<brief::Event> withSession = events;
    for (const CalendarEvent &e : VdirCalendar({calendar()}, kBerlin).events(now.addDays(-1), now.addDays(1)))
        if (health::isCoachSession(e)) {
            brief::Event b;
            b.uid = e.uid;
            b.title = e.title;
            b.start = e.start;
            b.end = e.end;
            b.url = e.url;
            b.notes = e.notes;
            withSession << b;
        }
    const MovePart again = movementPart(withSession, std::nullopt, settings, coachClock());
    ASSERT_TRUE(again.planned);
    ASSERT_TRUE(again.plan);
    EXPECT_EQ(again.plan->start, tuesdayCard->plan()->start);
    EXPECT_FALSE(again.planned->undoID);
    MoveSuggestion reopened(again, std::nullopt, coachEvents(withSession), services());
    EXPECT_TRUE(reopened.planned());
    EXPECT_FALSE(reopened.canUndo());
    EXPECT_EQ(reopened.timeLine(), tuesdayCard->timeLine().section(QStringLiteral(" \u00B7 "), 0, 0));
}

TEST_F(MoveSuggestionTest, AfterAFewAddsByHandTheOfferComesAndTheMorningBriefThenBooksOnItsOwn)
{
    // Two sessions added by hand last week.
    for (int days : {7, 6})
        ASSERT_TRUE(health::DecisionLog(settings).record(
            {kMonday.addDays(-days), health::Movement::Walk, health::MoveWindow::AfterWork, true, false}));
    // Switch off: the brief books nothing by itself.
    MovePart part = movementPart(events, std::nullopt, settings, coachClock());
    EXPECT_EQ(bookOnItsOwn(part, settings, services().book, &log, now, services().clock()), false);
    EXPECT_FALSE(part.planned);
    EXPECT_EQ(bookings, 0);

    auto move = card();
    EXPECT_FALSE(move->offerAuto());
    move->add();
    ASSERT_TRUE(move->planned());
    EXPECT_TRUE(move->offerAuto()) << "the third add by hand brings the offer";
    move->notNow();
    EXPECT_FALSE(move->offerAuto());
    EXPECT_TRUE(settings.boolValue(QStringLiteral("coach.autoOffered")));
    EXPECT_FALSE(settings.boolValue(QStringLiteral("coach.auto")));
    move->planEveryMorning();
    EXPECT_TRUE(settings.boolValue(QStringLiteral("coach.auto")));

    // The next morning's brief books its plan on its own, as an automatic answer.
    now = kMonday.addDays(1);
    log.entries.clear();
    MovePart tuesday = movementPart(events, std::nullopt, settings, coachClock());
    ASSERT_TRUE(tuesday.plan);
    const auto booked = bookOnItsOwn(tuesday, settings, services().book, &log, now, services().clock());
    ASSERT_TRUE(booked) << booked.error().toStdString();
    EXPECT_TRUE(*booked);
    ASSERT_TRUE(tuesday.planned);
    EXPECT_TRUE(tuesday.planned->undoID);
    const QList<health::Decision> answers = health::DecisionLog(settings).load();
    ASSERT_FALSE(answers.isEmpty());
    EXPECT_TRUE(answers.last().accepted);
    EXPECT_TRUE(answers.last().automatic);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries.first().tool, QStringLiteral("schedule_activity"));
    EXPECT_TRUE(log.entries.first().title.startsWith(QStringLiteral("Planned ")
                                                     + UserProfile::shownName(tuesday.plan->activity).toLower()
                                                     + QStringLiteral(" at ")));
    // A second brief the same morning finds nothing left to book.
    EXPECT_EQ(bookOnItsOwn(tuesday, settings, services().book, &log, now, services().clock()), false);
    EXPECT_EQ(bookings, 2);
}

TEST_F(MoveSuggestionTest, MovementTodayListsTheDaysSessionsWithStrainAndSteps)
{
    // Today's steps so far and a strain that isn't a number (absent) from the health store.
    health::HealthStore store(std::nullopt, &settings, kBerlin);
    const QDateTime midnight = kMonday.date().startOfDay(kBerlin);
    ASSERT_TRUE(store.change([&](health::HealthEdit &e) {
        return e.addMetrics({{midnight, health::MetricKind::Steps, 10234.6, QStringLiteral("Phone")},
                             {midnight.addDays(-1), health::MetricKind::Strain, 14.2, QStringLiteral("WHOOP")}});
    }));
    MorningBrief day;
    day.brief.date = kMonday;
    day.brief.events = events;
    // A session that ended a second ago and one that ends exactly now, booked by the coach.
    for (int ends : {-1, 0}) {
        brief::Event session;
        session.id = QStringLiteral("walk%1").arg(ends);
        session.uid = session.id;
        session.title = QStringLiteral("Walk \u00B7 Mivel");
        session.start = kMonday.addSecs(ends - 2400);
        session.end = kMonday.addSecs(ends);
        session.url = health::coachSessionLink(health::Movement::Walk);
        day.brief.events << session;
    }
    addStores(day, &store, nullptr, settings, kMonday);
    addMovement(day, settings, coachClock());
    EXPECT_FALSE(day.strain) << "yesterday's strain isn't today's";
    ASSERT_TRUE(day.steps);
    ASSERT_EQ(day.moves.size(), 2) << "the meeting is no session";
    EXPECT_TRUE(isWide(day));

    MorningServices s;
    s.now = [] { return kMonday; };
    s.clock = services().clock;
    MorningModel card(day, s);
    const QVariantMap shown = card.movementToday();
    const QVariantList moves = shown.value(QStringLiteral("moves")).toList();
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Walk"));
    EXPECT_EQ(moves[0].toMap().value(QStringLiteral("line")).toString(), QStringLiteral("06:19 \u00B7 done"));
    EXPECT_EQ(moves[1].toMap().value(QStringLiteral("line")).toString(), QStringLiteral("06:20 \u00B7 coming up"));
    const QVariantList tiles = shown.value(QStringLiteral("tiles")).toList();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("10,235"));

    // Without sessions, strain or steps there is no section.
    MorningModel empty(MorningBrief{}, s);
    EXPECT_TRUE(empty.movementToday().isEmpty());
}

} // namespace
