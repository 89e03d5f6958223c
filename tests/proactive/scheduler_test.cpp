// The proactive scheduler over a real settings store in Rome's time zone, a real notice queue
// and notifier posting into the notifications double: the plan-clash check's due rule, its
// told list across restarts and while the queue holds notices over the night, the focus
// session with its nudge against recorded screen sessions, the app-switch watch, and the
// order of one minute's steps.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakeappactivationwatch.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/proactive.h"
#include "proactive/focussession.h"
#include "support/coro.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace mivel;

namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

QDateTime at(int h, int min, int s = 0, int day = 15)
{
    return QDateTime(QDate(2026, 6, day), QTime(h, min, s));
}

using Sessions = std::optional<QList<Proactive::ScreenSession>>;

QCoro::Task<Sessions> giveSessions(Sessions sessions)
{
    co_return sessions;
}

QCoro::Task<QList<PlanClash>> giveClashes(QList<PlanClash> clashes)
{
    co_return clashes;
}

Proactive::ScreenSession session(const char *app, const char *appId, std::optional<QString> url, QDateTime start,
                                 QDateTime end)
{
    return {QString::fromUtf8(app), QString::fromUtf8(appId), std::move(url), std::move(start), std::move(end)};
}

PlanClash clash(const char *block, const char *other, const char *id)
{
    return {QString::fromUtf8(block), QString::fromUtf8(other), QString::fromUtf8(id)};
}

class Scheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRome);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        restart();
    }

    // A new queue and scheduler over the same settings, as after a restart.
    void restart()
    {
        proactive.reset();
        notices = std::make_unique<Notices>(*settings, [this](const Notice &n, Notices::Shown shown) {
            notifier.tell(n.title, n.body, n.prompt, std::move(shown));
        });
        Proactive::Parts parts{*settings, *notices, notifier};
        parts.clock = [this] { return now; };
        parts.activations = &activations;
        parts.focus = &focusSession;
        parts.recentSessions = [this](QDateTime from, QDateTime to) {
            ++sessionReads;
            lookedFrom = from;
            lookedTo = to;
            return giveSessions(memoryOpen ? Sessions(sessions) : std::nullopt);
        };
        parts.planClashes = [this](QDateTime) {
            ++clashReads;
            return giveClashes(clashes);
        };
        parts.durationText = [](double seconds) { return QString::number(qint64(seconds) / 60) + QLatin1Char('m'); };
        // The documents' reminders: one notice per document and day through the real queue.
        parts.remindRenewals = [this](QDateTime moment) {
            ++renewalRuns;
            Notice notice;
            notice.key = QStringLiteral("doc:passport:") + moment.date().toString(Qt::ISODate);
            notice.kind = Notice::Kind::Upkeep;
            notice.title = QStringLiteral("Passport expires in 30 days");
            notice.body = QStringLiteral("Renew it before your trip.");
            if (notices->post(notice, moment))
                notices->deliver(moment);
        };
        proactive = std::make_unique<Proactive>(std::move(parts));
    }

    QStringList told() const
    {
        const std::optional<QVariant> stored = settings->object(QLatin1String(Proactive::kClashesToldKey));
        return stored ? stored->toStringList() : QStringList();
    }
    QStringList titles() const
    {
        QStringList t;
        for (const DesktopNotification &n : desktop.posted)
            t << n.title;
        return t;
    }
    void check(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkPlanClashes(moment));
    }
    void focus(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkFocus(moment));
    }

    QTemporaryDir dir;
    // The one focus session the focus tool starts, on the test's clock.
    FocusSession focusSession{[this] { return now; }};
    std::unique_ptr<SettingsStore> settings;
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier{desktop, journal, undoer, [] { return false; }};
    FakeAppActivationWatch activations;
    std::unique_ptr<Notices> notices;
    std::unique_ptr<Proactive> proactive;

    QDateTime now = at(10, 0);
    bool memoryOpen = true;
    QList<Proactive::ScreenSession> sessions;
    int sessionReads = 0;
    QDateTime lookedFrom, lookedTo;
    QList<PlanClash> clashes;
    int clashReads = 0;
    int renewalRuns = 0;
};

TEST_F(Scheduler, ClashCheckRunsOnEveryFifthMinuteOnly)
{
    struct Case {
        int minute;
        bool runs;
    };
    const Case cases[] = {{13, false}, {14, false}, {1, false}, {59, false}, {15, true}, {0, true}, {55, true}};
    int day = 1;
    for (const Case &c : cases) {
        // Each on a day of its own: the queue tells two upkeep notices a day.
        ++day;
        settings->remove(QLatin1String(Proactive::kClashesToldKey));
        clashes = {{QStringLiteral("Write report"), QStringLiteral("Call"), QStringLiteral("p|u|%1").arg(c.minute)}};
        clashReads = 0;
        desktop.posted.clear();
        check(at(11, c.minute, 0, day));
        EXPECT_EQ(clashReads, c.runs ? 1 : 0) << c.minute;
        EXPECT_EQ(settings->contains(QLatin1String(Proactive::kClashesToldKey)), c.runs) << c.minute;
        EXPECT_EQ(desktop.posted.size(), c.runs ? 1 : 0) << c.minute;
    }
}

TEST_F(Scheduler, AClashIsToldOnceAcrossRestarts)
{
    clashes = {clash("Write report", "Design review", "plan-1|uid-9|1781510400")};
    check(at(11, 5));
    ASSERT_EQ(desktop.posted.size(), 1);
    const DesktopNotification &posted = desktop.posted.first();
    EXPECT_EQ(posted.title, QStringLiteral("\u201CWrite report\u201D now clashes with \u201CDesign review\u201D"));
    EXPECT_EQ(posted.body, "Click to re-plan the rest of your day around it.");
    ASSERT_TRUE(posted.prompt.has_value());
    EXPECT_EQ(posted.prompt->text(), "mivel:plan-my-day");
    EXPECT_EQ(told(), QStringList{"plan-1|uid-9|1781510400"});

    check(at(11, 10));
    restart();
    check(at(11, 15));
    check(at(16, 0, 0, 16)); // another day
    EXPECT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(told(), QStringList{"plan-1|uid-9|1781510400"});
}

TEST_F(Scheduler, HeldForTheNightTheRestWaitAndNothingIsMarkedTold)
{
    clashes = {clash("Stretch", "Late call", "a|1|1"), clash("Read", "Dinner", "b|2|2")};
    check(at(23, 0));
    EXPECT_TRUE(desktop.posted.isEmpty());
    EXPECT_TRUE(told().isEmpty());
    ASSERT_EQ(notices->pending().size(), 1) << "the second clash is not posted in that run";
    EXPECT_EQ(notices->pending().first().key, "plan:clash:a|1|1");
    EXPECT_EQ(notices->pending().first().validUntil, at(23, 0).addSecs(7200));

    // Still held at the next fifth minute: posted again, not queued twice.
    check(at(23, 5));
    EXPECT_EQ(notices->pending().size(), 1);

    // The morning's delivery drops the held notice, its two hours gone; the clash itself isn't
    // lost: the next check posts it anew and it is told, and then the second one.
    notices->deliver(at(8, 0, 0, 16));
    EXPECT_TRUE(desktop.posted.isEmpty());
    check(at(8, 5, 0, 16));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("\u201CStretch\u201D now clashes with \u201CLate call\u201D"),
                                     QStringLiteral("\u201CRead\u201D now clashes with \u201CDinner\u201D")}));
    EXPECT_EQ(told(), (QStringList{"a|1|1", "b|2|2"}));
}

TEST_F(Scheduler, TheToldListKeepsTheLastHundredAndIsWrittenEveryRun)
{
    QStringList earlier;
    for (int i = 0; i < 100; ++i)
        earlier << QStringLiteral("old-%1").arg(i);
    settings->setValue(QLatin1String(Proactive::kClashesToldKey), earlier);
    clashes = {clash("Gym", "Lunch", "new")};
    check(at(12, 30));
    const QStringList kept = told();
    ASSERT_EQ(kept.size(), 100);
    EXPECT_EQ(kept.first(), "old-1");
    EXPECT_EQ(kept.last(), "new");

    // Nothing clashes: the list is written back all the same (a damaged value is replaced).
    settings->setValue(QLatin1String(Proactive::kClashesToldKey), QStringLiteral("not a list"));
    clashes.clear();
    check(at(12, 35));
    const std::optional<QVariant> stored = settings->object(QLatin1String(Proactive::kClashesToldKey));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->typeId(), QMetaType::QStringList);
    EXPECT_TRUE(stored->toStringList().isEmpty());
}

TEST_F(Scheduler, FocusNudgesAtOnceThenEveryFiveMinutesAndEndsSilently)
{
    now = at(10, 0);
    focusSession.startFocus(50, {});
    sessions = {session("Firefox", "firefox", QStringLiteral("https://WWW.YouTube.com/watch?v=1"), at(9, 58), at(10, 0))};
    focus(at(10, 0));
    ASSERT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(desktop.posted[0].title, "Focus: 50m left");
    EXPECT_EQ(desktop.posted[0].body, "You're on WWW.YouTube.com. Back to it?");
    EXPECT_FALSE(desktop.posted[0].prompt.has_value());
    EXPECT_EQ(lookedFrom, at(9, 58));
    EXPECT_EQ(lookedTo, at(10, 0));

    // Within 300 seconds: nothing, and the screen memory isn't even read.
    const int reads = sessionReads;
    sessions[0].end = at(10, 5);
    focus(at(10, 5));
    EXPECT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(sessionReads, reads);

    sessions[0].end = at(10, 5, 1);
    focus(at(10, 5, 1));
    ASSERT_EQ(desktop.posted.size(), 2);
    EXPECT_EQ(desktop.posted[1].title, "Focus: 44m left");

    now = at(10, 49);
    EXPECT_TRUE(focusSession.focusRemaining().has_value());
    sessions[0].end = at(10, 50);
    focus(at(10, 50));
    EXPECT_EQ(desktop.posted.size(), 2) << "the session ends without a notification";
    EXPECT_FALSE(focusSession.focusRemaining().has_value());
    focus(at(10, 56));
    EXPECT_EQ(desktop.posted.size(), 2);
}

TEST_F(Scheduler, FocusNudgeNeedsAFreshDistractingSession)
{
    struct Case {
        const char *name;
        Sessions sessions;
        QStringList list;
        std::optional<QString> body;
    };
    const QDateTime t = at(10, 20);
    const Case cases[] = {
        {"memory closed", std::nullopt, {}, std::nullopt},
        {"nothing recorded", QList<Proactive::ScreenSession>{}, {}, std::nullopt},
        {"ended ten seconds ago", QList{session("Firefox", "firefox", QStringLiteral("https://reddit.com/"), at(10, 15), t.addSecs(-10))}, {}, std::nullopt},
        {"ended nine seconds ago", QList{session("Firefox", "firefox", QStringLiteral("https://reddit.com/"), at(10, 15), t.addSecs(-9))}, {}, QStringLiteral("You're on reddit.com. Back to it?")},
        {"work app", QList{session("Text Editor", "org.gnome.TextEditor", std::nullopt, at(10, 15), t)}, {}, std::nullopt},
        {"listed app, page without host", QList{session("Chat", "org.example.Chat", QStringLiteral("/home/me/x.txt"), at(10, 15), t)}, {QStringLiteral("org.example.Chat")}, QStringLiteral("You're on Chat. Back to it?")},
        {"own list leaves the built-in one out", QList{session("Firefox", "firefox", QStringLiteral("https://youtube.com/"), at(10, 15), t)}, {QStringLiteral("example.org")}, std::nullopt},
        {"the latest session counts, whatever the order",
         QList{session("Editor", "org.gnome.TextEditor", std::nullopt, at(10, 19), t),
               session("Firefox", "firefox", QStringLiteral("https://youtube.com/"), at(10, 10), t)},
         {}, std::nullopt},
        {"the latest session is the distraction",
         QList{session("Firefox", "firefox", QStringLiteral("https://m.youtube.com/"), at(10, 19), t),
               session("Editor", "org.gnome.TextEditor", std::nullopt, at(10, 10), t)},
         {}, QStringLiteral("You're on m.youtube.com. Back to it?")},
    };
    for (const Case &c : cases) {
        desktop.posted.clear();
        restart();
        now = at(10, 0);
        focusSession.startFocus(50, c.list);
        memoryOpen = c.sessions.has_value();
        sessions = c.sessions.value_or(QList<Proactive::ScreenSession>{});
        focus(t);
        if (c.body) {
            ASSERT_EQ(desktop.posted.size(), 1) << c.name;
            EXPECT_EQ(desktop.posted[0].body, *c.body) << c.name;
            EXPECT_EQ(desktop.posted[0].title, "Focus: 30m left") << c.name;
        } else {
            EXPECT_TRUE(desktop.posted.isEmpty()) << c.name;
        }
    }
}

TEST_F(Scheduler, NoNudgeLeavesTheNextSwitchFreeToNudge)
{
    now = at(10, 0);
    focusSession.startFocus(25, {});
    proactive->start();
    sessions = {session("Editor", "org.gnome.TextEditor", std::nullopt, at(9, 59), at(10, 1))};
    now = at(10, 1);
    activations.activate();
    ASSERT_TRUE(test::waitUntil([&] { return sessionReads == 1; }));
    EXPECT_TRUE(desktop.posted.isEmpty());

    sessions = {session("Firefox", "firefox", QStringLiteral("https://x.com/home"), at(10, 1), at(10, 1, 30))};
    now = at(10, 1, 30);
    activations.activate();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.posted.size() == 1; }));
    EXPECT_EQ(desktop.posted[0].body, "You're on x.com. Back to it?");
    EXPECT_EQ(desktop.posted[0].title, "Focus: 23m left");
}

TEST_F(Scheduler, StartsOnceAndNothingWithoutAFocusSession)
{
    proactive->start();
    proactive->start();
    EXPECT_TRUE(proactive->started());
    sessions = {session("Firefox", "firefox", QStringLiteral("https://x.com/"), at(9, 59), at(10, 0))};
    activations.activate();
    QCoreApplication::processEvents();
    EXPECT_EQ(sessionReads, 0) << "no session runs: the screen memory isn't read";

    focusSession.startFocus(30, {});
    activations.activate();
    ASSERT_TRUE(test::waitUntil([&] { return sessionReads >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sessionReads, 1) << "a second start adds no second watch";
    EXPECT_EQ(desktop.posted.size(), 1);
}

TEST_F(Scheduler, OneMinuteRunsRenewalsThenTheFocusNudgeThenTheClashCheck)
{
    now = at(10, 0);
    focusSession.startFocus(30, {});
    sessions = {session("Firefox", "firefox", QStringLiteral("https://reddit.com/r/all"), at(10, 4), at(10, 5))};
    clashes = {clash("Focus block", "Standup", "f|u|1")};
    now = at(10, 5);
    proactive->tick(now);
    ASSERT_TRUE(test::waitUntil([&] { return desktop.posted.size() == 3; }));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Passport expires in 30 days"), QStringLiteral("Focus: 25m left"),
                                     QStringLiteral("\u201CFocus block\u201D now clashes with \u201CStandup\u201D")}));
}

} // namespace

namespace {

TEST_F(Scheduler, RenewalRemindersRunOnceADayFromNine)
{
    struct Step {
        QDateTime moment;
        bool restartFirst;
        int runsAfter;
        const char *why;
    };
    const QList<Step> steps = {
        {at(8, 59), false, 0, "before 09:00 nothing runs"},
        {at(9, 0), false, 1, "the first check at 09:00 runs them"},
        {at(9, 1), false, 1, "the same day again: nothing"},
        {at(15, 0), true, 1, "after a restart the day's stamp still holds"},
        {at(1, 30, 0, 16), false, 1, "01:30 in Rome is still the 15th in UTC"},
        {at(8, 0, 0, 16), false, 1, "the next UTC date, but before nine in Rome"},
        {at(9, 5, 0, 16), false, 2, "the next day from nine"},
    };
    for (const Step &step : steps) {
        if (step.restartFirst)
            restart();
        now = step.moment;
        proactive->tick(step.moment);
        EXPECT_EQ(renewalRuns, step.runsAfter) << step.why;
    }
    EXPECT_EQ(settings->object(QLatin1String(Proactive::kLastRenewalsKey))->toString(), QStringLiteral("2026-06-16"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Passport expires in 30 days"), QStringLiteral("Passport expires in 30 days")}));
}

TEST_F(Scheduler, RenewalDayIsTheUtcDateAndAStrangeStampCountsAsNone)
{
    // 00:30 in Rome on the 16th is still the 15th in UTC.
    now = at(23, 30);
    proactive->checkRenewals(now);
    EXPECT_EQ(settings->object(QLatin1String(Proactive::kLastRenewalsKey))->toString(), QStringLiteral("2026-06-15"));
    proactive->checkRenewals(at(0, 30, 0, 16));
    EXPECT_EQ(renewalRuns, 1) << "the 15th in UTC was done already";

    settings->setValue(QLatin1String(Proactive::kLastRenewalsKey), QDateTime(QDate(2026, 6, 17), QTime(9, 0)));
    proactive->checkRenewals(at(10, 0, 0, 17));
    EXPECT_EQ(renewalRuns, 2) << "a date object is no day key";
}

} // namespace

namespace {

// A notice counts as told only once the desktop showed it. With no notification service the
// desktop refuses each one: its key isn't told, what it took of the day's budget comes back, and
// the minute's next check tells it once the service is there. One row per queue, by the budget
// its notices take.
TEST_F(Scheduler, ANoticeTheDesktopDidntShowIsToldAtTheNextCheck)
{
    struct Case {
        const char *queue;
        QString key;
        Notice::Kind kind;
        bool urgent;
        const char *budget; // the day's counter it takes
    };
    const QList<Case> cases = {
        {"the dinner idea", QStringLiteral("health:dinner:1781474400"), Notice::Kind::Health, false, kNudgesUsedKey},
        {"a blood test added to Health", QStringLiteral("file|Downloads|lab.pdf"), Notice::Kind::Info, false,
         Notices::kInfoKey},
        {"a bill due today", QStringLiteral("bill:due:electricity|2026-06-15"), Notice::Kind::Money, true,
         Notices::kUrgentKey},
        {"a renewal", QStringLiteral("doc:id card:2026-06-15"), Notice::Kind::Upkeep, false, kNudgesUsedKey},
        {"a trip reminder", QStringLiteral("trip:checkin|LH1234"), Notice::Kind::Travel, false, kNudgesUsedKey},
        {"the week's budget", QStringLiteral("money:budget:week|2026-24"), Notice::Kind::Money, false, kNudgesUsedKey},
    };
    for (const Case &c : cases) {
        settings->remove(QLatin1String(Notices::kToldKey));
        settings->remove(QLatin1String(kNudgesUsedKey));
        settings->remove(QLatin1String(Notices::kInfoKey));
        settings->remove(QLatin1String(Notices::kUrgentKey));
        desktop.posted.clear();
        desktop.refused.clear();
        restart();
        now = at(18, 30);
        // The day's renewal reminders ran already: the minute's check tells this notice only.
        settings->setValue(QLatin1String(Proactive::kLastRenewalsKey), QStringLiteral("2026-06-15"));
        Notice notice;
        notice.key = c.key;
        notice.kind = c.kind;
        notice.urgent = c.urgent;
        notice.title = QString::fromLatin1(c.queue);
        notice.body = QStringLiteral("Body");
        notice.validUntil = now.addSecs(3600);
        desktop.refuses = true;
        ASSERT_TRUE(notices->post(notice, now)) << c.queue;
        notices->deliver(now);
        ASSERT_EQ(desktop.refused.size(), 1) << c.queue;
        EXPECT_FALSE(notices->post(notice, now)) << c.queue << ": on its way, it isn't queued twice";
        ASSERT_TRUE(test::waitUntil([&] { return notices->pending().size() == 1; })) << c.queue;
        EXPECT_FALSE(notices->told(c.key)) << c.queue;
        EXPECT_EQ(readDayCounts(*settings, QLatin1String(c.budget)).value_or(QHash<QString, int>{}).value(Notices::dayKey(now)), 0)
            << c.queue << ": the budget it took comes back";

        desktop.refuses = false;
        now = at(18, 31);
        proactive->tick(now);
        ASSERT_EQ(desktop.posted.size(), 1) << c.queue;
        EXPECT_EQ(desktop.posted[0].title, QString::fromLatin1(c.queue));
        EXPECT_TRUE(notices->told(c.key)) << c.queue;
        EXPECT_TRUE(notices->pending().isEmpty()) << c.queue;
        EXPECT_EQ(readDayCounts(*settings, QLatin1String(c.budget)).value_or(QHash<QString, int>{}).value(Notices::dayKey(now)), 1)
            << c.queue;
        proactive->tick(at(18, 32));
        EXPECT_EQ(desktop.posted.size(), 1) << c.queue << ": told once";
    }
}

} // namespace
