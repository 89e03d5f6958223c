// The scheduler's morning brief, evening wind-down, recap and bedtime nudge over a real settings
// store in Rome's time zone and the real notifier posting into the notifications double, with
// the presence tests over a fake session watch and idle time: when each is due, that it comes
// once a day (the nudge once per bedtime) across restarts, what it says, and the tests a moment
// after an unlock or a wake.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakecontextevents.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakeidletime.h"
#include "platform/fakesessionwatch.h"
#include "proactive/notices.h"
#include "proactive/notifier.h"
#include "proactive/presence.h"
#include "proactive/proactive.h"
#include "proactive/proactivesettings.h"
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

QDateTime at(int h, int min, int day = 15)
{
    return QDateTime(QDate(2026, 6, day), QTime(h, min));
}

QCoro::Task<std::optional<Proactive::DayBrief>> give(std::optional<Proactive::DayBrief> brief)
{
    co_return brief;
}

QCoro::Task<std::optional<Proactive::DayRecap>> giveRecap(std::optional<Proactive::DayRecap> recap)
{
    co_return recap;
}

class BriefSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRome);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        idle.seconds = 5;
        restart();
    }

    void restart()
    {
        proactive.reset();
        choices = std::make_unique<ProactiveSettings>(*settings);
        notices = std::make_unique<Notices>(*settings, [this](const Notice &n, Notices::Shown shown) {
            notifier.tell(n.title, n.body, n.prompt, std::move(shown));
        });
        Proactive::Parts parts{*settings, *notices, notifier};
        parts.clock = [this] { return now; };
        parts.choices = choices.get();
        parts.presence = &presence;
        parts.dayBrief = [this](QDateTime moment, bool evening) {
            builds << (evening ? QStringLiteral("evening ") : QStringLiteral("morning ")) + moment.toString(QStringLiteral("HH:mm"));
            Proactive::DayBrief brief;
            brief.greeting = evening ? QStringLiteral("Good evening") : QStringLiteral("Good morning");
            brief.summary = QStringLiteral("no events ahead · 2 to-dos");
            if (evening && tonight) {
                brief.bedtime = *tonight;
                brief.hours = hours;
                brief.bedtimeText = tonight->toString(QStringLiteral("HH:mm"));
            }
            brief.show = [this, evening](bool speak) {
                shown << (evening ? QStringLiteral("evening") : QStringLiteral("morning")) + (speak ? QStringLiteral(" spoken") : QString());
            };
            return give(brief);
        };
        parts.recap = [this](QDateTime from, QDateTime) {
            recapFrom = from;
            return giveRecap(recap);
        };
        parts.setBedtime = [this](std::optional<QDateTime> bedtime) {
            if (bedtime)
                settings->setValue(QStringLiteral("pro.bedtime"), *bedtime);
            else
                settings->remove(QStringLiteral("pro.bedtime"));
        };
        parts.bedtime = [this]() -> std::optional<QDateTime> {
            const auto v = settings->object(QStringLiteral("pro.bedtime"));
            if (!v || v->typeId() != QMetaType::QDateTime)
                return std::nullopt;
            return v->toDateTime();
        };
        parts.timeText = [](QDateTime t) { return t.toString(QStringLiteral("HH:mm")); };
        parts.durationText = [](double seconds) {
            const qint64 m = qint64(seconds) / 60;
            return m >= 60 ? QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60) : QStringLiteral("%1m").arg(m);
        };
        proactive = std::make_unique<Proactive>(std::move(parts));
    }

    void morningAt(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkMorningBrief(moment));
    }
    void eveningAt(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkEvening(moment));
    }
    void recapAt(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkRecap(moment));
    }
    void bedtimeAt(const QDateTime &moment)
    {
        now = moment;
        test::await(proactive->checkBedtime(moment));
    }
    QStringList titles() const
    {
        QStringList t;
        for (const DesktopNotification &n : desktop.posted)
            t << n.title;
        return t;
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ProactiveSettings> choices;
    FakeDesktopNotifications desktop;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier{desktop, journal, undoer, [] { return false; }};
    FakeSessionWatch session;
    FakeIdleTime idle;
    Presence presence{&session, &idle};
    std::unique_ptr<Notices> notices;
    std::unique_ptr<Proactive> proactive;

    QDateTime now = at(7, 0);
    QStringList builds;
    QStringList shown;
    std::optional<QDateTime> tonight = at(23, 0);
    double hours = 7.5;
    std::optional<Proactive::DayRecap> recap;
    QDateTime recapFrom;
};

TEST_F(BriefSteps, TheMorningBriefOpensOnceADayFromItsHourToNoon)
{
    choices->setBrief(QStringLiteral("show"));
    choices->setBriefHour(7);
    struct Case {
        QDateTime moment;
        bool opens;
    };
    const Case cases[] = {
        {at(6, 58), false}, // before its hour
        {at(7, 3), true},   // the first unlock after it
        {at(9, 0), false},  // the same day
        {at(12, 1, 16), false}, // past 11:59 the next day
        {at(11, 59, 17), true},
    };
    for (const Case &c : cases) {
        const qsizetype before = shown.size();
        morningAt(c.moment);
        EXPECT_EQ(shown.size() - before, c.opens ? 1 : 0) << c.moment.toString().toStdString();
    }
    // A restart the same day keeps the stamp.
    restart();
    morningAt(at(11, 0, 17));
    EXPECT_EQ(shown, (QStringList{"morning", "morning"}));
    EXPECT_TRUE(desktop.posted.isEmpty());
}

TEST_F(BriefSteps, TheMorningBriefRespectsItsDeliveryAndTheLock)
{
    struct Case {
        const char *mode;
        bool speak;
        bool locked;
        const char *shown;   // "" none
        const char *posted;  // body, "" none
    };
    const Case cases[] = {
        {"show", false, false, "morning", ""},
        {"show", true, false, "morning spoken", ""},
        {"notify", false, false, "", "No events ahead · 2 to-dos. Click for your brief."},
        {"sometimes", false, false, "", "No events ahead · 2 to-dos. Click for your brief."},
        {"off", false, false, "", ""},
        {"show", false, true, "", ""},
    };
    int day = 1;
    for (const Case &c : cases) {
        ++day;
        shown.clear();
        desktop.posted.clear();
        choices->setBrief(QString::fromLatin1(c.mode));
        choices->setBriefSpeak(c.speak);
        session.lock(c.locked);
        morningAt(at(8, 0, day));
        EXPECT_EQ(shown.join(u','), QString::fromLatin1(c.shown)) << c.mode;
        ASSERT_EQ(desktop.posted.size(), *c.posted ? 1 : 0) << c.mode;
        if (*c.posted) {
            EXPECT_EQ(desktop.posted.first().title, "Good morning");
            EXPECT_EQ(desktop.posted.first().body, QString::fromUtf8(c.posted));
            ASSERT_TRUE(desktop.posted.first().prompt);
            EXPECT_EQ(desktop.posted.first().prompt->text(), "Brief me on my day.");
        }
        // Locked or off: no stamp, so the unlock that follows still gives it.
        const bool stamped = settings->contains(QStringLiteral("pro.lastBrief"))
            && settings->object(QStringLiteral("pro.lastBrief"))->toDateTime().date() == at(8, 0, day).date();
        EXPECT_EQ(stamped, !c.locked && std::string(c.mode) != "off") << c.mode;
    }
}

TEST_F(BriefSteps, TheEveningWaitsForTheUserStoresTheBedtimeAndComesOnce)
{
    choices->setEvening(QStringLiteral("show"));
    choices->setEveningHour(21);
    eveningAt(at(20, 59));
    idle.seconds = 130; // away from the keyboard
    eveningAt(at(21, 10));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(settings->contains(QStringLiteral("pro.lastEvening")));
    idle.seconds = 3;
    eveningAt(at(21, 11));
    EXPECT_EQ(shown, QStringList{"evening"});
    EXPECT_EQ(settings->object(QStringLiteral("pro.bedtime"))->toDateTime(), at(23, 0));
    eveningAt(at(22, 30));
    restart();
    eveningAt(at(23, 50));
    EXPECT_EQ(shown, QStringList{"evening"});
    // After midnight the hour is below the evening's: nothing; the next evening comes again.
    eveningAt(at(0, 30, 16));
    eveningAt(at(21, 0, 16));
    EXPECT_EQ(shown, (QStringList{"evening", "evening"}));
}

TEST_F(BriefSteps, TheEveningNotificationSaysTheBedtimeOrNothingWithoutOne)
{
    choices->setEvening(QStringLiteral("notify"));
    choices->setEveningHour(21);
    eveningAt(at(21, 5));
    ASSERT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(desktop.posted.first().title, "Good evening");
    EXPECT_EQ(desktop.posted.first().body, "Bed by 23:00 for 7.5 hours. Click for tonight.");
    // Without an evening part: no notification, the old bedtime removed, the day stamped.
    tonight.reset();
    eveningAt(at(21, 5, 16));
    EXPECT_EQ(desktop.posted.size(), 1);
    EXPECT_FALSE(settings->contains(QStringLiteral("pro.bedtime")));
    EXPECT_TRUE(settings->contains(QStringLiteral("pro.lastEvening")));
    // Eight hours read as a whole number.
    tonight = at(22, 30, 17);
    hours = 8;
    eveningAt(at(21, 5, 17));
    ASSERT_EQ(desktop.posted.size(), 2);
    EXPECT_EQ(desktop.posted.last().body, "Bed by 22:30 for 8 hours. Click for tonight.");
}

TEST_F(BriefSteps, TheRecapNeedsHalfAnHourAndComesOnceADay)
{
    choices->setRecap(true);
    choices->setRecapHour(18);
    recap = Proactive::DayRecap{20 * 60, QStringLiteral("mivel")};
    recapAt(at(17, 59));
    recapAt(at(18, 0));
    EXPECT_TRUE(desktop.posted.isEmpty());
    EXPECT_FALSE(settings->contains(QStringLiteral("pro.lastRecap")));
    EXPECT_EQ(recapFrom, at(0, 0)) << "the day is read from its local midnight";
    recap = Proactive::DayRecap{6 * 3600 + 20 * 60, QStringLiteral("mivel")};
    recapAt(at(18, 10));
    ASSERT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(desktop.posted.first().title, "Your day: 6h 20m");
    EXPECT_EQ(desktop.posted.first().body, "Mostly mivel. Click for your recap and what's left for tomorrow.");
    ASSERT_TRUE(desktop.posted.first().prompt);
    EXPECT_EQ(desktop.posted.first().prompt->text(), "mivel:recap");
    recapAt(at(19, 0));
    EXPECT_EQ(desktop.posted.size(), 1);
    // Without a project, only the click's line; off: nothing.
    recap = Proactive::DayRecap{3600, QString()};
    recapAt(at(18, 0, 16));
    ASSERT_EQ(desktop.posted.size(), 2);
    EXPECT_EQ(desktop.posted.last().body, "Click for your recap and what's left for tomorrow.");
    choices->setRecap(false);
    recapAt(at(18, 0, 17));
    EXPECT_EQ(desktop.posted.size(), 2);
}

TEST_F(BriefSteps, TheBedtimeNudgeComesOncePerBedtimeFromHalfAnHourToFourHours)
{
    choices->setEvening(QStringLiteral("show"));
    settings->setValue(QStringLiteral("pro.bedtime"), at(23, 0));
    struct Case {
        QDateTime moment;
        double idleSeconds;
        bool nudges;
    };
    const Case cases[] = {
        {at(23, 30), 1, false},    // exactly half an hour: not yet
        {at(23, 31), 200, false},  // away
        {at(23, 32), 1, true},
        {at(23, 45), 1, false},    // once per bedtime
    };
    for (const Case &c : cases) {
        idle.seconds = c.idleSeconds;
        const qsizetype before = desktop.posted.size();
        bedtimeAt(c.moment);
        EXPECT_EQ(desktop.posted.size() - before, c.nudges ? 1 : 0) << c.moment.toString().toStdString();
    }
    ASSERT_EQ(desktop.posted.size(), 1);
    EXPECT_EQ(desktop.posted.first().title, "Past your bedtime");
    EXPECT_EQ(desktop.posted.first().body,
              "You wanted to be in bed by 23:00. Wind down now and you'll still get most of your sleep.");
    EXPECT_EQ(desktop.posted.first().prompt->text(), "Wind down for the night (wind_down).");
    // Four hours on, nothing; a new bedtime the next night nudges again, unless the evening is off.
    settings->setValue(QStringLiteral("pro.bedtime"), at(23, 0, 16));
    bedtimeAt(at(3, 10, 17));
    EXPECT_EQ(desktop.posted.size(), 1);
    bedtimeAt(at(0, 0, 17));
    EXPECT_EQ(desktop.posted.size(), 2);
    settings->setValue(QStringLiteral("pro.bedtime"), at(23, 0, 17));
    choices->setEvening(QStringLiteral("off"));
    bedtimeAt(at(0, 0, 18));
    EXPECT_EQ(desktop.posted.size(), 2);
}

TEST_F(BriefSteps, AnUnlockOrAWakeTestsTheMorningAndTheEveningAMomentLater)
{
    choices->setBrief(QStringLiteral("show"));
    choices->setBriefHour(7);
    choices->setEvening(QStringLiteral("show"));
    choices->setEveningHour(21);
    FakeContextEvents events;
    proactive->useContextEvents(events);
    now = at(7, 3);
    // Events that aren't an unlock or a wake test nothing.
    for (ContextEvent::Kind kind : {ContextEvent::Kind::ScreenLocked, ContextEvent::Kind::DisplayConnected,
                                    ContextEvent::Kind::WifiJoined, ContextEvent::Kind::PowerConnected})
        events.happen(ContextEvent{kind, {}});
    QTest::qWait(1700);
    EXPECT_TRUE(builds.isEmpty());
    events.happen(ContextEvent{ContextEvent::Kind::ScreenUnlocked, {}});
    QTest::qWait(1000);
    EXPECT_TRUE(builds.isEmpty()) << "not before 1.5 s";
    ASSERT_TRUE(test::waitUntil([&] { return !builds.isEmpty(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(builds, QStringList{"morning 07:03"});
    // A wake in the evening tests the evening right after the morning (which is past its hours).
    now = at(21, 30);
    events.happen(ContextEvent{ContextEvent::Kind::Wake, {}});
    ASSERT_TRUE(test::waitUntil([&] { return builds.size() == 2; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(builds.last(), "evening 21:30");
    EXPECT_EQ(shown, (QStringList{"morning", "evening"}));
}

} // namespace
