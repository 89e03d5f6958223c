// The movement coach: the ranking and its ties, the lengths, the learned window, the free starts
// around busy events (a weekly meeting's occurrences, all-day and free events, the ten-minute
// buffers) on ordinary and daylight-saving days in Berlin, the candidates an hour apart, the
// plan's index and its own booked session, the stored answers read element by element and
// recorded from many threads, and the booking's one event and one undo entry.
#include "healthcoach/movecoach.h"

#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kBerlin);
}

CoachClock clockAt(const QDateTime &now)
{
    return CoachClock{now, kBerlin, Qt::Monday};
}

Readiness tier(Readiness::Tier t)
{
    Readiness r;
    r.tier = t;
    if (t != Readiness::Tier::Unknown)
        r.score = 60;
    return r;
}

CalendarEvent event(const QDateTime &start, const QDateTime &end, const QString &title = QStringLiteral("Busy"))
{
    CalendarEvent e;
    e.title = title;
    e.start = start;
    e.end = end;
    return e;
}

Decision decided(Movement m, MoveWindow w, bool accepted, const QDateTime &when = at(2026, 3, 30, 8))
{
    return Decision{when, m, w, accepted, false};
}

QStringList texts(const QList<QDateTime> &starts)
{
    QStringList out;
    for (const QDateTime &t : starts)
        out << t.toTimeZone(kBerlin).toString(QStringLiteral("HH:mm"));
    return out;
}

// A weekly meeting on Mondays 18:30–19:00 Berlin time, started before the clocks went forward,
// with one Monday taken out.
constexpr auto kWeeklySync = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                             "BEGIN:VEVENT\r\nUID:weekly-sync\r\nDTSTAMP:20260301T000000Z\r\n"
                             "DTSTART;TZID=Europe/Berlin:20260302T183000\r\nDTEND;TZID=Europe/Berlin:20260302T190000\r\n"
                             "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE;TZID=Europe/Berlin:20260406T183000\r\n"
                             "SUMMARY:Weekly sync\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

QList<CalendarEvent> weeklySyncOn(const QDate &day)
{
    return VdirCalendar::parse(QByteArray(kWeeklySync), day.startOfDay(kBerlin), day.addDays(1).startOfDay(kBerlin),
                               kBerlin);
}

} // namespace

TEST(MoveCoach, MovementsRankByEffortListAndAnswersWithTiesInNameOrder)
{
    using M = Movement;
    using T = Readiness::Tier;
    UserProfile gymWalk;
    gymWalk.activities = {M::Gym, M::Walk};
    gymWalk.posture = UserProfile::Posture::Desk;
    gymWalk.trainingDaysPerWeek = 3;
    UserProfile runner;
    runner.activities = {M::Run};
    runner.posture = UserProfile::Posture::Mixed;
    UserProfile yogi;
    yogi.activities = {M::Yoga};
    yogi.posture = UserProfile::Posture::Mixed;
    UserProfile none;
    none.activities = {};
    none.posture = UserProfile::Posture::Mixed;

    const QDateTime monday = at(2026, 3, 30, 7);
    // Three accepted sessions this week: the week's goal of three is met.
    const QList<Decision> goalMet{decided(M::Walk, MoveWindow::Lunch, true, monday),
                                  decided(M::Walk, MoveWindow::Lunch, true, monday),
                                  decided(M::Gym, MoveWindow::Lunch, true, monday)};
    // Last week's answers don't count for this week's goal, but do for the tally.
    const QList<Decision> runs{decided(M::Run, MoveWindow::Lunch, true, at(2026, 3, 23, 8)),
                               decided(M::Run, MoveWindow::Lunch, true, at(2026, 3, 23, 8)),
                               decided(M::Run, MoveWindow::Lunch, true, at(2026, 3, 24, 8)),
                               decided(M::Run, MoveWindow::Lunch, false, at(2026, 3, 25, 8))};
    struct Case {
        const char *name;
        UserProfile profile;
        T tier;
        QList<Decision> decisions;
        QList<M> ranked;
    };
    const QList<Case> cases{
        {"push, behind", gymWalk, T::Push, {}, {M::Gym, M::Walk}},
        {"push, goal met", gymWalk, T::Push, goalMet, {M::Walk, M::Gym, M::Breathing, M::Yoga}},
        {"easy: breathing before yoga on equal scores", gymWalk, T::Easy, {}, {M::Breathing, M::Yoga, M::Gym, M::Walk}},
        {"steady runner", runner, T::Steady, {}, {M::Run}},
        {"no activities rank as walk", none, T::Steady, {}, {M::Walk}},
        {"nothing allowed adds walk and mobility", yogi, T::Push, {}, {M::Walk, M::Yoga, M::Mobility}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(movementChoices(tier(c.tier), c.profile, c.decisions, clockAt(monday)), c.ranked) << c.name;
    EXPECT_EQ(movementScore(M::Gym, {3, 2}, gymWalk.activities, {}), 170);
    EXPECT_EQ(movementScore(M::Walk, {3, 2}, gymWalk.activities, {}), 160);
    EXPECT_EQ(Decision::tally(M::Run, runs), 5);
    EXPECT_EQ(movementScore(M::Run, {2, 3}, runner.activities, runs), 195);
    EXPECT_EQ(Decision::weekCount(goalMet + runs, clockAt(monday)), 3);
    // A week that starts on Sunday puts Sunday 29 March in this week.
    const QList<Decision> sunday{decided(M::Run, MoveWindow::Lunch, true, at(2026, 3, 29, 20))};
    EXPECT_EQ(Decision::weekCount(sunday, clockAt(monday)), 0);
    EXPECT_EQ(Decision::weekCount(sunday, CoachClock{monday, kBerlin, Qt::Sunday}), 1);
}

TEST(MoveCoach, LengthsFollowTheTierAndTheSessionMinutes)
{
    using T = Readiness::Tier;
    struct Case {
        Movement m;
        int session;
        T tier;
        int minutes;
    };
    const Case cases[] = {{Movement::Gym, 45, T::Push, 45},   {Movement::Gym, 45, T::Steady, 40},
                          {Movement::Gym, 20, T::Push, 30},   {Movement::Gym, 20, T::Steady, 25},
                          {Movement::Swim, 90, T::Unknown, 40}, {Movement::Walk, 45, T::Easy, 25},
                          {Movement::Walk, 45, T::Push, 40},  {Movement::Yoga, 45, T::Easy, 20},
                          {Movement::Mobility, 45, T::Steady, 30}, {Movement::Breathing, 45, T::Push, 10}};
    for (const Case &c : cases) {
        UserProfile p;
        p.sessionMinutes = c.session;
        EXPECT_EQ(MovePlan::minutesFor(c.m, tier(c.tier), p), c.minutes)
            << UserProfile::rawValue(c.m).toStdString() << " " << c.session;
    }
}

TEST(MoveCoach, TheLearnedWindowNeedsTwoAcceptancesAndBreaksTiesTheSameWay)
{
    using W = MoveWindow;
    UserProfile p;
    p.preferredWindow = W::AfterWork;
    auto many = [](W w, int n, bool accepted = true) { return QList<Decision>(n, decided(Movement::Walk, w, accepted)); };
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 3) + many(W::BeforeWork, 2)), W::Lunch);
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 1)), W::AfterWork);
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 5, false)), W::AfterWork);
    // Only the last 30 count.
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 10) + many(W::BeforeWork, 30, false)), W::AfterWork);
    // Ties: the preferred window when it is among them, else the first in window order.
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 2) + many(W::AfterWork, 2)), W::AfterWork);
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Flexible, 2) + many(W::Lunch, 2)), W::Lunch);
    EXPECT_EQ(Decision::learnedWindow(p, many(W::Lunch, 2) + many(W::Flexible, 2)), W::Lunch);
}

TEST(MoveCoach, FreeStartsKeepTenMinutesClearOfBusyTimedEvents)
{
    UserProfile p; // 9 to 18, Monday to Friday
    const QDateTime monday = at(2026, 3, 30, 7, 20);
    struct Case {
        const char *name;
        MoveWindow window;
        int minutes;
        QDateTime now;
        QList<CalendarEvent> events;
        QStringList starts;
    };
    CalendarEvent allDay = event(at(2026, 3, 30, 0), at(2026, 3, 31, 0));
    allDay.allDay = true;
    CalendarEvent free = event(at(2026, 3, 30, 7, 30), at(2026, 3, 30, 8, 45));
    free.free = true;
    const QList<Case> cases{
        {"before work from 07:35", MoveWindow::BeforeWork, 30, monday, {}, {"07:45", "08:00", "08:15"}},
        {"08:00-08:30 blocks 07:50-08:40", MoveWindow::BeforeWork, 30, monday, {event(at(2026, 3, 30, 8), at(2026, 3, 30, 8, 30))}, {}},
        {"an all-day event blocks nothing", MoveWindow::BeforeWork, 30, monday, {allDay}, {"07:45", "08:00", "08:15"}},
        {"a timed event marked free blocks its time", MoveWindow::BeforeWork, 30, monday, {allDay, free}, {}},
        // An event ending 07:35 frees 07:45 exactly: the slot touches the buffer's edge.
        {"08:20-08:30 blocks from 08:10", MoveWindow::BeforeWork, 30, monday, {event(at(2026, 3, 30, 8, 20), at(2026, 3, 30, 8, 30))}, {}},
        {"touching the buffer's edge", MoveWindow::BeforeWork, 30, at(2026, 3, 30, 6), {event(at(2026, 3, 30, 7), at(2026, 3, 30, 7, 35))}, {"07:45", "08:00", "08:15"}},
        {"a slot ending at the window's end", MoveWindow::Lunch, 120, at(2026, 3, 30, 6), {}, {"12:00"}},
        {"lunch on a Saturday runs to 15:00", MoveWindow::Lunch, 120, at(2026, 4, 4, 6), {}, {"12:00", "12:15", "12:30", "12:45", "13:00"}},
        {"after work on a Saturday is 15:00-19:00", MoveWindow::AfterWork, 180, at(2026, 4, 4, 6), {}, {"15:00", "15:15", "15:30", "15:45", "16:00"}},
        {"after work on a workday is 18:15-21:00", MoveWindow::AfterWork, 150, monday, {}, {"18:15", "18:30"}},
        {"none when the length doesn't fit", MoveWindow::Lunch, 200, monday, {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(freeStarts(c.window, c.minutes, c.events, p, clockAt(c.now))), c.starts) << c.name;

    UserProfile early;
    early.workStart = 6; // before work would run 06:00 to 05:45: empty
    EXPECT_TRUE(freeStarts(MoveWindow::BeforeWork, 10, {}, early, clockAt(at(2026, 3, 30, 0, 30))).isEmpty());
    UserProfile odd;
    odd.workdays = {0, 9, -3, 2}; // only Monday (2) is a day
    EXPECT_EQ(texts(freeStarts(MoveWindow::Lunch, 120, {}, odd, clockAt(at(2026, 3, 30, 6)))), QStringList{"12:00"});
    UserProfile huge;
    huge.workStart = 2'000'000'000;
    huge.workEnd = -2'000'000'000;
    EXPECT_TRUE(freeStarts(MoveWindow::BeforeWork, 30, {}, huge, clockAt(monday)).isEmpty());
    EXPECT_TRUE(freeStarts(MoveWindow::AfterWork, 30, {}, huge, clockAt(monday)).isEmpty());
}

TEST(MoveCoach, WindowsAreWallClockTimesOnDaysTheClocksChange)
{
    UserProfile p;
    // Sunday 29 March 2026 is 23 hours long and Sunday 25 October 25: after work still runs
    // 15:00 to 19:00 on the wall clock.
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        const QList<QDateTime> starts =
            freeStarts(MoveWindow::AfterWork, 40, {}, p, clockAt(QDateTime(day, QTime(5, 0), kBerlin)));
        ASSERT_FALSE(starts.isEmpty()) << day.toString().toStdString();
        EXPECT_EQ(starts.first(), QDateTime(day, QTime(15, 0), kBerlin)) << day.toString().toStdString();
        EXPECT_EQ(starts.last(), QDateTime(day, QTime(18, 15), kBerlin)) << day.toString().toStdString();
        EXPECT_EQ(starts.size(), 14);
    }
}

TEST(MoveCoach, AWeeklyMeetingsOccurrencesAreBusyAndAnExceptedOneIsnt)
{
    UserProfile p;
    p.activities = {Movement::Walk};
    // The series began in winter time; on Monday 30 March (summer time) it still meets 18:30 local.
    const QList<CalendarEvent> events = weeklySyncOn(QDate(2026, 3, 30));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().start, at(2026, 3, 30, 18, 30));
    const auto plan = MovePlan::make(tier(Readiness::Tier::Unknown), p, {}, events, clockAt(at(2026, 3, 30, 12)));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->activity, Movement::Walk);
    EXPECT_EQ(plan->minutes, 40);
    EXPECT_EQ(plan->window, MoveWindow::AfterWork);
    EXPECT_EQ(plan->start, at(2026, 3, 30, 19, 15)) << plan->start.toString().toStdString();
    const QDateTime end = plan->start.addSecs(40 * 60);
    EXPECT_TRUE(end.addSecs(600) <= events.first().start || plan->start >= events.first().end.addSecs(600));

    // 6 April is taken out of the series: after work starts at 18:15 again.
    const QList<CalendarEvent> excepted = weeklySyncOn(QDate(2026, 4, 6));
    EXPECT_TRUE(excepted.isEmpty());
    EXPECT_EQ(MovePlan::make(tier(Readiness::Tier::Unknown), p, {}, excepted, clockAt(at(2026, 4, 6, 12)))->start,
              at(2026, 4, 6, 18, 15));
}

TEST(MoveCoach, CandidatesStayAnHourApartInWindowOrderAndAnyIndexPicksOne)
{
    UserProfile p;
    p.workdays = {}; // a day off: lunch 12:00-15:00
    const QDateTime saturday = at(2026, 4, 4, 11, 40);
    // Of lunch's starts 12:00, 12:15, 12:30, 12:45, 13:00... only those an hour apart are kept.
    const auto pairs = MovePlan::candidates(MoveWindow::Lunch, 30, {}, p, clockAt(saturday));
    ASSERT_GE(pairs.size(), 3);
    EXPECT_EQ(pairs[0], std::pair(MoveWindow::Lunch, at(2026, 4, 4, 12)));
    EXPECT_EQ(pairs[1], std::pair(MoveWindow::Lunch, at(2026, 4, 4, 13)));
    EXPECT_EQ(pairs[2], std::pair(MoveWindow::Lunch, at(2026, 4, 4, 14)));
    // After lunch come after work's 15:00 and on, then flexible fills what's left.
    EXPECT_EQ(pairs[3], std::pair(MoveWindow::AfterWork, at(2026, 4, 4, 15)));
    EXPECT_EQ(pairs.last().first, MoveWindow::Flexible);
    for (qsizetype i = 0; i < pairs.size(); ++i)
        for (qsizetype j = i + 1; j < pairs.size(); ++j)
            EXPECT_GE(std::abs(pairs[i].second.secsTo(pairs[j].second)), 3600);

    const auto flexibleFirst = MovePlan::candidates(MoveWindow::Flexible, 30, {}, p, clockAt(saturday));
    EXPECT_EQ(flexibleFirst.first(), std::pair(MoveWindow::Flexible, at(2026, 4, 4, 12)));
    EXPECT_TRUE(std::ranges::all_of(flexibleFirst, [](const auto &c) { return c.first == MoveWindow::Flexible; }));

    // Any index, negative or huge, picks a candidate; -1 is the last.
    p.activities = {Movement::Walk};
    const auto all = MovePlan::candidates(MoveWindow::AfterWork, 40, {}, p, clockAt(saturday));
    for (int index : {0, 1, -1, -7, 1000003, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        const auto plan = MovePlan::make(tier(Readiness::Tier::Unknown), p, {}, {}, clockAt(saturday), std::nullopt, index);
        ASSERT_TRUE(plan) << index;
        const qsizetype n = all.size();
        EXPECT_EQ(plan->start, all[((qsizetype(index) % n) + n) % n].second) << index;
    }
    // A full day has no plan.
    EXPECT_FALSE(MovePlan::make(tier(Readiness::Tier::Unknown), p, {}, {event(at(2026, 4, 4, 6), at(2026, 4, 4, 22))},
                                clockAt(saturday)));
}

TEST(MoveCoach, TheSessionBookedTodayIsTheDaysPlanAndBusyForAnyOther)
{
    UserProfile p;
    p.activities = {Movement::Walk};
    const QDateTime noon = at(2026, 3, 30, 12);
    const MovePlan booked{Movement::Walk, at(2026, 3, 30, 18, 15), 40, MoveWindow::AfterWork, QStringLiteral("Why not.")};
    CalendarEvent session = event(booked.start, booked.start.addSecs(40 * 60), QStringLiteral("Walk \u00B7 Mivel"));
    session.url = coachSessionLink(Movement::Walk);
    session.notes = booked.reason;
    ASSERT_TRUE(isCoachSession(session));

    // Planned again, the walk keeps its booked time rather than moving around itself.
    const auto again = MovePlan::make(tier(Readiness::Tier::Steady), p, {}, {session}, clockAt(noon));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->booked);
    EXPECT_EQ(again->start, booked.start);
    EXPECT_EQ(again->minutes, 40);
    EXPECT_EQ(MovePlan::make(tier(Readiness::Tier::Steady), p, {}, {session}, clockAt(noon), Movement::Walk)->start,
              booked.start);
    // Another movement asked for plans around the booked walk.
    const auto yoga = MovePlan::make(tier(Readiness::Tier::Steady), p, {}, {session}, clockAt(noon), Movement::Yoga);
    ASSERT_TRUE(yoga);
    EXPECT_FALSE(yoga->booked);
    EXPECT_FALSE(firstClash({session}, yoga->start.addSecs(-600), yoga->start.addSecs(qint64(yoga->minutes + 10) * 60)));
    // Yesterday's session isn't today's plan; an event that merely looks like one isn't either.
    CalendarEvent yesterday = session;
    yesterday.start = session.start.addDays(-1);
    yesterday.end = session.end.addDays(-1);
    CalendarEvent lookalike = session;
    lookalike.url = QStringLiteral("https://example.com/train/walk");
    EXPECT_FALSE(MovePlan::make(tier(Readiness::Tier::Steady), p, {}, {yesterday}, clockAt(noon))->booked);
    const auto aroundLookalike = MovePlan::make(tier(Readiness::Tier::Steady), p, {}, {lookalike}, clockAt(noon));
    EXPECT_FALSE(aroundLookalike->booked);
    EXPECT_NE(aroundLookalike->start, booked.start);
}

TEST(MoveCoach, StoredAnswersReadElementByElementAndNeverLoseTheList)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    DecisionLog log(settings);
    const Decision good{QDateTime::fromSecsSinceEpoch(978307200 + 1000, QTimeZone::utc()), Movement::Run,
                        MoveWindow::Lunch, true, false};
    // One element from a newer build (an unknown movement), one with a date that isn't a number.
    settings.setValue(QLatin1String(DecisionLog::kKey),
                      QStringLiteral(R"([{"date":1000,"activity":"run","window":"lunch","accepted":true,"auto":false},
                                         {"date":5,"activity":"climb","window":"lunch","accepted":true,"auto":false},
                                         {"date":"soon","activity":"run","window":"lunch","accepted":true,"auto":false},
                                         {"date":null,"activity":"run","window":"lunch","accepted":true,"auto":false}])"));
    EXPECT_EQ(log.load(), QList<Decision>{good});
    ASSERT_TRUE(log.record(good));
    EXPECT_EQ(log.load(), (QList<Decision>{good, good}));
    EXPECT_EQ(QJsonDocument::fromJson(settings.stringValue(QLatin1String(DecisionLog::kKey)).toUtf8()).array().size(), 5)
        << "elements that don't read stay stored";

    // A value that isn't a list at all is kept aside before the next answer is stored.
    settings.setValue(QLatin1String(DecisionLog::kKey), QStringLiteral("{not json"));
    EXPECT_TRUE(log.load().isEmpty());
    ASSERT_TRUE(log.record(good));
    EXPECT_EQ(log.load(), QList<Decision>{good});
    const QStringList keys = settings.dictionary().keys();
    const auto aside = std::ranges::find_if(keys, [](const QString &k) { return k.startsWith(QStringLiteral("coach.decisions.unreadable-")); });
    ASSERT_NE(aside, keys.end());
    EXPECT_EQ(settings.stringValue(*aside), QStringLiteral("{not json"));

    // The 201st drops the oldest.
    settings.remove(QLatin1String(DecisionLog::kKey));
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(log.record(Decision{QDateTime::fromSecsSinceEpoch(978307200 + i, QTimeZone::utc()), Movement::Walk,
                                        MoveWindow::Flexible, true, false}));
    const QList<Decision> kept = log.load();
    ASSERT_EQ(kept.size(), 200);
    EXPECT_EQ(kept.first().date.toSecsSinceEpoch(), 978307200 + 1);
    EXPECT_EQ(kept.first().toJson()[u"date"].toDouble(), 1.0);
}

TEST(MoveCoach, AnswersRecordedFromManyThreadsAtOnceAreAllKept)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    QList<QFuture<void>> running;
    for (int t = 0; t < 8; ++t)
        running << QtConcurrent::run([&settings, t] {
            DecisionLog log(settings);
            for (int i = 0; i < 10; ++i)
                (void)log.record(Decision{QDateTime::fromSecsSinceEpoch(978307200 + t * 100 + i, QTimeZone::utc()),
                                          Movement::Walk, MoveWindow::Flexible, true, false});
        });
    for (QFuture<void> &f : running)
        f.waitForFinished();
    EXPECT_EQ(DecisionLog(settings).load().size(), 80);
}

TEST(MoveCoach, TheOfferOfAutomaticPlanningAndTodaysSkip)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    DecisionLog log(settings);
    const QList<Decision> two(2, decided(Movement::Walk, MoveWindow::Lunch, true));
    QList<Decision> three = two + QList<Decision>{decided(Movement::Gym, MoveWindow::Lunch, true)};
    EXPECT_FALSE(log.shouldOfferAuto(two));
    EXPECT_TRUE(log.shouldOfferAuto(three));
    EXPECT_FALSE(log.shouldOfferAuto(two + QList<Decision>{Decision{at(2026, 3, 30, 8), Movement::Gym, MoveWindow::Lunch, true, true}}));
    settings.setValue(QLatin1String(UserProfile::kAutoOfferedKey), true);
    EXPECT_FALSE(log.shouldOfferAuto(three));

    ASSERT_TRUE(log.record(decided(Movement::Gym, MoveWindow::Lunch, false, at(2026, 3, 30, 23, 30))));
    EXPECT_TRUE(log.declinedOn(clockAt(at(2026, 3, 30, 7))));
    // 23:30 in Berlin is already the 31st in Tokyo.
    EXPECT_FALSE(log.declinedOn(CoachClock{at(2026, 3, 30, 7), QTimeZone("Asia/Tokyo"), Qt::Monday}));
    EXPECT_FALSE(log.declinedOn(clockAt(at(2026, 3, 31, 7))));
}

TEST(MoveCoach, ABookingIsOneEventWithItsReminderAndOneUndoEntry)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("personal"));
    ASSERT_TRUE(QDir().mkpath(folder));
    UndoJournal journal(std::nullopt);
    const MovePlan plan{Movement::Cycling, at(2026, 3, 29, 18), 45, MoveWindow::AfterWork, QString()};
    const auto booked = addToCalendar(plan, folder, kBerlin, QStringLiteral("18:00"), journal);
    ASSERT_TRUE(booked) << booked.error().toStdString();
    const auto entry = journal.entry(booked->undoID);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Added bike ride at 18:00"));
    EXPECT_EQ(entry->events, QStringList{booked->eventID});
    const QList<CalendarEvent> read = VdirCalendar({folder}, kBerlin).events(at(2026, 3, 29, 0), at(2026, 3, 30, 0));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().title, QStringLiteral("Bike ride \u00B7 Mivel"));
    EXPECT_EQ(read.first().start, at(2026, 3, 29, 18));
    EXPECT_EQ(read.first().end, at(2026, 3, 29, 18, 45));
    EXPECT_EQ(read.first().notes, QString()) << "an empty reason gives empty notes";
    EXPECT_EQ(read.first().alarms, QList<QDateTime>{at(2026, 3, 29, 17, 50)});
    EXPECT_TRUE(isCoachSession(read.first()));
    EXPECT_FALSE(read.first().free);

    // A folder that can't take the file: the error, and nothing recorded.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = addToCalendar(plan, blocker.fileName(), kBerlin, QStringLiteral("18:00"), journal);
    EXPECT_FALSE(failed);
    EXPECT_EQ(journal.entries().size(), 1);
}

TEST(MoveCoach, PlansAndAnswersReadBackFromTheirStoredForm)
{
    const MovePlan plan{Movement::Yoga, QDateTime::fromSecsSinceEpoch(978307200 + 86400, QTimeZone::utc()), 30,
                        MoveWindow::Lunch, QStringLiteral("Easy does it.")};
    const QJsonObject o = plan.toJson();
    EXPECT_EQ(o[u"start"].toDouble(), 86400.0);
    EXPECT_EQ(MovePlan::fromJson(o), plan);
    for (const char *bad : {R"({"activity":"yoga","start":1,"minutes":30.5,"window":"lunch","reason":""})",
                            R"({"activity":"Yoga","start":1,"minutes":30,"window":"lunch","reason":""})",
                            R"({"activity":"yoga","start":1,"minutes":30,"window":"noon","reason":""})",
                            R"({"activity":"yoga","start":1,"minutes":30,"window":"lunch"})",
                            R"({"activity":"yoga","start":true,"minutes":30,"window":"lunch","reason":""})"})
        EXPECT_FALSE(MovePlan::fromJson(QJsonDocument::fromJson(bad).object())) << bad;
    EXPECT_FALSE(Decision::fromJson(QJsonDocument::fromJson(R"({"date":1,"activity":"walk","window":"lunch","accepted":"yes","auto":false})").object()));
}
