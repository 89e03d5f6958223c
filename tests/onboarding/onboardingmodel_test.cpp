// The conversation's answers and position: the step rule, the primary button, clamped moves,
// the order in which choices are kept, the autonomy level, the frequency labels and where the
// hero's videos are found.
#include "onboarding/onboardingmodel.h"
#include "platform/signalwait.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

using Area = UserProfile::LifeArea;

QStringList seven()
{
    return {"welcome", "job", "day", "areas", "style", "connect", "ready"};
}

QCoro::Task<std::optional<OnboardingModel::MailFound>> answerMail(std::optional<OnboardingModel::MailFound> found)
{
    co_return found;
}

} // namespace

TEST(OnboardingModel, HealthAddsTheThreeMovementStepsAfterStyle)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "ask");
    EXPECT_EQ(model.stepNames(), seven());
    QSignalSpy steps(&model, &OnboardingModel::stepsChanged);
    model.toggleArea("health");
    EXPECT_EQ(model.stepNames(), (QStringList{"welcome", "job", "day", "areas", "style", "training", "activities",
                                              "timing", "connect", "ready"}));
    EXPECT_EQ(steps.count(), 1);
    model.toggleArea("health");
    EXPECT_EQ(model.stepNames(), seven());
    // Every area off: the movement steps stay out.
    for (const QString &area : model.areas())
        model.toggleArea(area);
    EXPECT_TRUE(model.profile().areas.isEmpty());
    EXPECT_EQ(model.stepCount(), 7);
}

TEST(OnboardingModel, ThePrimaryButtonNeedsANameAndFinishesOnTheLastStep)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "ask");
    EXPECT_EQ(model.primaryTitle(), QString::fromUtf8("Let\u2019s begin"));
    EXPECT_FALSE(model.primaryEnabled()) << "no name yet";
    model.setName(" \t ");
    EXPECT_FALSE(model.primaryEnabled()) << "spaces and tabs are no name";
    model.setName("  Ada ");
    EXPECT_TRUE(model.primaryEnabled());
    EXPECT_EQ(model.displayName(), "Ada");
    EXPECT_EQ(model.profile().name, "  Ada ") << "stored as typed";
    model.go(1);
    EXPECT_EQ(model.primaryTitle(), "Continue");
    EXPECT_EQ(model.jobTitle(), "What do you do, Ada?");
    model.go(100);
    EXPECT_EQ(model.currentStep(), OnboardingStep::Ready);
    EXPECT_TRUE(model.lastStep());
    EXPECT_EQ(model.primaryTitle(), "Start using Mivel");
    EXPECT_EQ(model.readyTitle(), "Nice to meet you, Ada.");
}

TEST(OnboardingModel, MovesAreClampedAndKnowTheirDirection)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "ask");
    QSignalSpy moved(&model, &OnboardingModel::positionChanged);
    model.go(-1);
    EXPECT_EQ(model.index(), 0);
    EXPECT_EQ(moved.count(), 0) << "nothing to move to";
    model.go(2);
    EXPECT_EQ(model.index(), 2);
    EXPECT_TRUE(model.forward());
    model.go(-1);
    EXPECT_EQ(model.index(), 1);
    EXPECT_FALSE(model.forward());
    model.go(99);
    EXPECT_EQ(model.index(), 6);
    model.go(1);
    EXPECT_EQ(model.index(), 6) << "+1 on the last step changes nothing";
    // Opening again starts from the welcome step.
    model.reset(UserProfile{}, "ask");
    EXPECT_EQ(model.index(), 0);
}

TEST(OnboardingModel, ChoicesAreKeptInTheOrderTheyWereSwitchedOn)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "ask");
    // Wednesday off and on again moves it to the end.
    model.toggleWorkday(4);
    model.toggleWorkday(4);
    EXPECT_EQ(model.profile().workdays, (QList<int>{2, 3, 5, 6, 4}));
    model.toggleWorkday(0);
    model.toggleWorkday(8);
    EXPECT_EQ(model.profile().workdays.size(), 5) << "no such day";
    // travel on, focus off.
    model.toggleArea("travel");
    model.toggleArea("focus");
    EXPECT_EQ(model.profile().areas, (QList<Area>{Area::Inbox, Area::Time, Area::Mac, Area::Travel}));
    model.toggleActivity("run");
    model.toggleActivity("run");
    model.toggleActivity("run");
    EXPECT_EQ(model.activities(), (QStringList{"gym", "walk", "run"}));
    model.toggleGoal("sleep");
    model.toggleGoal("energy");
    EXPECT_EQ(model.goals(), (QStringList{"sleep", "energy"}));
    model.setJob("trades");
    model.setJob("nonsense");
    EXPECT_EQ(model.job(), "trades");
}

TEST(OnboardingModel, HoursAndTrainingDaysStayInTheirRanges)
{
    OnboardingModel model;
    UserProfile profile;
    profile.workStart = 11;
    profile.workEnd = 13;
    model.reset(profile, "ask");
    model.stepWorkStart(1);
    model.stepWorkStart(1);
    EXPECT_EQ(model.workStart(), 12);
    model.stepWorkEnd(-1);
    model.stepWorkEnd(-1);
    EXPECT_EQ(model.workEnd(), 12) << "start and end may both be 12";
    model.stepTraining(-10);
    EXPECT_EQ(model.trainingDays(), 0);
    EXPECT_EQ(model.frequencyLabel(), "Just starting");
    model.stepTraining(20);
    EXPECT_EQ(model.trainingDays(), 7);
    EXPECT_EQ(model.frequencyLabel(), "Every day");
}

TEST(OnboardingModel, FrequencyLabelsCoverEveryCountEvenOutOfRange)
{
    const std::pair<int, const char *> cases[] = {
        {0, "Just starting"}, {1, "Once a week"}, {2, "Twice a week"}, {3, "Regular"}, {4, "Regular"},
        {5, "Very active"},   {6, "Athlete"},     {7, "Every day"},    {-3, "Just starting"}, {12, "Every day"},
    };
    for (const auto &[count, label] : cases)
        EXPECT_EQ(OnboardingModel::frequencyLabel(count), label) << count;
    // A stored count above 7 is drawn, and plus brings it to 7.
    OnboardingModel model;
    UserProfile profile;
    profile.trainingDaysPerWeek = 12;
    model.reset(profile, "ask");
    EXPECT_EQ(model.frequencyLabel(), "Every day");
    model.stepTraining(1);
    EXPECT_EQ(model.trainingDays(), 7);
}

TEST(OnboardingModel, AnUnknownAutonomyStaysUntilOneIsPicked)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "off");
    EXPECT_EQ(model.autonomy(), "off");
    model.setAutonomy("anything");
    EXPECT_EQ(model.autonomy(), "off");
    model.setAutonomy("act");
    EXPECT_EQ(model.autonomy(), "act");
    // Workout lengths outside the five offered leave the choice as it was.
    UserProfile profile;
    profile.sessionMinutes = 25;
    model.reset(profile, "ask");
    model.setSessionMinutes(33);
    EXPECT_EQ(model.sessionMinutes(), 25);
    model.setSessionMinutes(60);
    EXPECT_EQ(model.sessionMinutes(), 60);
}

TEST(OnboardingModel, SettersNotifyOnlyOnARealChange)
{
    OnboardingModel model;
    model.reset(UserProfile{}, "ask");
    QSignalSpy changed(&model, &OnboardingModel::profileChanged);
    model.setPosture("desk");
    model.setTone("brief");
    model.setPreferredWindow("afterWork");
    EXPECT_EQ(changed.count(), 0);
    model.setPreferredWindow("lunch");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.preferredWindow(), "lunch");
}

TEST(OnboardingModel, TheClosingPagePromisesOnlyWhatAConnectedSourceGives)
{
    using Found = OnboardingModel::MailFound;
    const struct {
        std::optional<Found> mail; // none: the mail row's Connect isn't clicked
        bool calendar;
        const char *first;
    } cases[] = {
        {std::nullopt, false,
         "Connect your mail and calendar in Settings any time, and I\u2019ll keep your day together."},
        {Found{0, ""}, false,
         "Connect your mail and calendar in Settings any time, and I\u2019ll keep your day together."},
        {std::nullopt, true, "Every morning, your day at a glance: meetings and what\u2019s due."},
        {Found{2, "Gmail and Work"}, false,
         "Every morning, what your mail brought: what\u2019s due and who\u2019s waiting."},
        {Found{2, "Gmail and Work"}, true, "Every morning, your day at a glance: meetings, what\u2019s due, mail."},
    };
    for (const auto &c : cases) {
        bool allowed = false;
        OnboardingModel::Services services;
        services.readMail = [mail = c.mail] { return answerMail(mail.value_or(Found{})); };
        services.calendarAllowed = [&] { return allowed; };
        services.allowCalendar = [&] { allowed = true; };
        OnboardingModel model(services);
        model.reset(UserProfile{}, "ask");
        // Health asked for: still no word of sleep where no wearable can be read.
        model.toggleArea("health");
        if (c.mail)
            model.connectRow("mail");
        if (c.calendar)
            model.connectRow("calendar");
        const QVariantList lines = model.promiseLines();
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines.value(0).toMap().value("text").toString(), QString::fromUtf8(c.first))
            << "mail " << (c.mail ? c.mail->accounts : -1) << " calendar " << c.calendar;
    }
}

TEST(OnboardingModel, TheMailRowSaysWhatTheLookFound)
{
    using Found = OnboardingModel::MailFound;
    const struct {
        std::optional<Found> answer; // none: the mail couldn't be read
        const char *detail;
        bool done;
    } cases[] = {
        {std::nullopt, "No mail accounts on this computer yet \u2014 set one up in Mivel\u2019s Mail settings", false},
        {Found{0, ""}, "No mail accounts on this computer yet \u2014 set one up in Mivel\u2019s Mail settings", false},
        {Found{2, "Gmail and Work"}, "Reading Gmail and Work", true},
        {Found{1, ""}, "Every account found is switched off \u2014 turn one on in Mivel\u2019s Mail settings", true},
    };
    for (const auto &c : cases) {
        QStringList opened;
        int looks = 0;
        OnboardingModel::Services services;
        services.openSettings = [&](const QString &tab) { opened << tab; };
        services.readMail = [&looks, answer = c.answer] {
            ++looks;
            return answerMail(answer);
        };
        OnboardingModel model(services);
        auto rows = [&] { return model.connectRows(); };
        ASSERT_EQ(rows().size(), 2) << "the mail row, then other AI apps; no link before the first look";
        EXPECT_EQ(rows().value(0).toMap().value("id").toString(), "mail");
        EXPECT_EQ(rows().value(0).toMap().value("detail").toString(),
                  "Every mail account on this computer: trips, bills, orders, promises");
        EXPECT_FALSE(rows().value(0).toMap().value("done").toBool());

        QSignalSpy changed(&model, &OnboardingModel::connectChanged);
        model.connectRow("mail");
        EXPECT_EQ(looks, 1);
        EXPECT_GE(changed.size(), 1);
        ASSERT_EQ(rows().size(), 3);
        const QVariantMap mail = rows().value(0).toMap();
        EXPECT_EQ(mail.value("detail").toString(), QString::fromUtf8(c.detail));
        EXPECT_EQ(mail.value("done").toBool(), c.done);
        const QVariantMap link = rows().value(1).toMap();
        EXPECT_TRUE(link.value("link").toBool()) << "the set-up link follows the mail row once looked";
        model.connectRow(link.value("id").toString());
        EXPECT_EQ(opened, QStringList{"mail"});
        model.connectRow("mail");
        EXPECT_EQ(looks, 2) << "every click looks again";
    }
}

// Two quick clicks on the mail row: the second click's answer stays, also when the first one's
// (a look that failed slowly) comes after it.
TEST(OnboardingModel, TheLaterClicksMailAnswerStaysWhicheverEndsLast)
{
    using Found = OnboardingModel::MailFound;
    const struct {
        int firstMs, secondMs;
    } cases[] = {{200, 0}, {0, 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.firstMs) + " then " + std::to_string(c.secondMs));
        int looks = 0;
        OnboardingModel::Services services;
        services.readMail = [&looks, c]() -> QCoro::Task<std::optional<Found>> {
            const int look = ++looks;
            co_await sleepFor(std::chrono::milliseconds(look == 1 ? c.firstMs : c.secondMs));
            if (look == 1)
                co_return std::nullopt; // the first look failed
            co_return Found{2, "Gmail and Work"};
        };
        OnboardingModel model(services);
        model.connectRow("mail");
        model.connectRow("mail");
        QTest::qWait(400);
        ASSERT_EQ(looks, 2);
        EXPECT_EQ(model.mailFound(), std::optional<Found>(Found{2, "Gmail and Work"}));
        EXPECT_EQ(model.connectRows().value(0).toMap().value("detail").toString(), "Reading Gmail and Work");
    }
}

TEST(OnboardingModel, TheCalendarRowTakesTheUsersYes)
{
    bool allowed = false;
    int calendars = 0;
    OnboardingModel::Services services;
    services.calendarAllowed = [&] { return allowed; };
    services.allowCalendar = [&] { allowed = true; };
    services.calendarCount = [&] { return calendars; };
    OnboardingModel model(services);
    model.reset(UserProfile{}, "ask");
    auto row = [&] { return model.connectRows().value(0).toMap(); };
    ASSERT_EQ(model.connectRows().size(), 1);
    EXPECT_EQ(row().value("title").toString(), "Calendar & Reminders");
    EXPECT_FALSE(row().value("done").toBool());
    EXPECT_EQ(row().value("detail").toString(), "Plan your day, find time, add things");
    model.connectRow("calendar");
    EXPECT_TRUE(allowed);
    EXPECT_TRUE(row().value("done").toBool());
    EXPECT_EQ(row().value("detail").toString(),
              QString::fromUtf8("No calendar folder yet \u2014 the first event you add makes Mivel\u2019s own, or choose "
                                "yours in Settings \u203A General"))
        << "allowed, but the folders hold no calendar";
    EXPECT_EQ(row().value("doneText").toString(), "Allowed") << "nothing to read is not connected";
    auto morning = [&] { return model.promiseLines().value(0).toMap().value("text").toString(); };
    EXPECT_FALSE(morning().contains("meetings")) << "no calendar, no meetings promised";
    calendars = 2;
    EXPECT_EQ(row().value("detail").toString(), "Plan your day, find time, add things");
    EXPECT_EQ(row().value("doneText").toString(), "Connected");
    EXPECT_TRUE(morning().contains("meetings"));

    // A yes given earlier (the calendar tools asked) shows as connected when the window opens.
    OnboardingModel again(services);
    again.reset(UserProfile{}, "ask");
    EXPECT_TRUE(again.connectRows().value(0).toMap().value("done").toBool());
}

TEST(OnboardingModel, TheSummonLineNamesTheKeyActuallyBound)
{
    QString key;
    bool icon = true;
    OnboardingModel::Services services;
    services.summonKey = [&] { return key; };
    services.statusIcon = [&] { return icon; };
    OnboardingModel model(services);
    auto line = [&] { return model.promiseLines().value(1).toMap().value("text").toString(); };
    EXPECT_EQ(line(), "Click my icon in the status area to talk to me, any time.") << "no key bound: the icon";
    icon = false;
    EXPECT_EQ(line(), "Open Mivel from your apps to talk to me, any time.") << "no key, no status area";
    key = "Ctrl+Alt+Space";
    EXPECT_EQ(line(), QString::fromUtf8("Press Ctrl+Alt+Space anywhere \u2014 or hold it and just talk."));
}

TEST(OnboardingModel, TheWelcomeSaysWhereMivelIsOnThisDesktop)
{
    QString key;
    bool icon = false;
    OnboardingModel::Services services;
    services.summonKey = [&] { return key; };
    services.statusIcon = [&] { return icon; };
    OnboardingModel model(services);
    EXPECT_TRUE(model.welcomeText().startsWith(QString::fromUtf8("I\u2019m a panel you open from your apps,")))
        << qPrintable(model.welcomeText());
    EXPECT_FALSE(model.welcomeText().contains("status area")) << "no status area on this desktop";
    key = "Alt+Space";
    EXPECT_TRUE(model.welcomeText().startsWith(QString::fromUtf8("I\u2019m a panel you open with Alt+Space,")));
    icon = true;
    EXPECT_TRUE(model.welcomeText().startsWith("I live in your status area,"));
    // A plain model (no desktop to ask): no status area promised.
    EXPECT_FALSE(OnboardingModel().welcomeText().contains("status area"));
}

// Health & fitness is offered again now that the health page reads sleep, training and blood
// tests; every tile is one of the areas, once.
TEST(OnboardingModel, EveryAreaOfThisBuildHasItsTile)
{
    QStringList ids;
    for (const QVariant &choice : OnboardingModel::areaChoices())
        ids << choice.toMap().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"focus", "inbox", "time", "mac", "health", "learning", "money", "home", "travel"}));
}

TEST(OnboardingModel, VideosAreLookedUpByExtensionResourcesFirst)
{
    TempFolder resources;
    TempFolder data;
    OnboardingModel::Services services;
    services.resourceFolder = resources.path();
    services.dataFolder = data.path();
    OnboardingModel model(services);
    EXPECT_TRUE(model.videoUrl("day").isEmpty()) << "no video anywhere: the symbol shows";
    resources.write("onboarding-day.mov", "x");
    EXPECT_EQ(model.videoUrl("day"), QUrl::fromLocalFile(resources.file("onboarding-day.mov")));
    // An MP4 in the data folder wins over a MOV resource: extensions are tried in order.
    const QString dataMp4 = data.write("Onboarding/onboarding-day.mp4", "x");
    EXPECT_EQ(model.videoUrl("day"), QUrl::fromLocalFile(dataMp4));
    // For the same extension, the resource wins.
    resources.write("onboarding-day.mp4", "x");
    EXPECT_EQ(model.videoUrl("day"), QUrl::fromLocalFile(resources.file("onboarding-day.mp4")));
    EXPECT_TRUE(model.videoUrl("job").isEmpty());
}

TEST(OnboardingModel, TheConnectPageHidesRowsWithNothingBehindThem)
{
    OnboardingModel bare;
    EXPECT_TRUE(bare.connectRows().isEmpty()) << "no settings window: no row";
    bool sharing = false;
    QString opened;
    OnboardingModel::Services services;
    services.openSettings = [&](const QString &tab) { opened = tab; };
    services.sharingOn = [&] { return sharing; };
    OnboardingModel model(services);
    ASSERT_EQ(model.connectRows().size(), 1);
    EXPECT_FALSE(model.connectRows().value(0).toMap().value("done").toBool());
    model.connectRow("ai");
    EXPECT_EQ(opened, "ai");
    sharing = true;
    EXPECT_TRUE(model.connectRows().value(0).toMap().value("done").toBool()) << "read again when drawn";
}

// For a user who asked for help with health, the wearables row: it opens the Health settings and
// reads as connected while WHOOP, else Fitbit, holds a sign-in; the closing page then promises
// the night and a plan to move.
TEST(OnboardingModel, HealthBringsTheWearablesRowAndItsMorningPromise)
{
    const struct {
        bool health;
        bool wearables; // this build reads a wearable
        bool connected;
        int rows;
        const char *first;
    } cases[] = {
        {false, true, false, 1, "Every morning, your day at a glance: meetings and what\u2019s due."},
        {true, false, false, 1, "Every morning, your day at a glance: meetings and what\u2019s due."},
        {true, true, false, 2,
         "Every morning, your day at a glance: meetings and what\u2019s due, how you slept and a plan to move."},
        {true, true, true, 2,
         "Every morning, your day at a glance: meetings and what\u2019s due, how you slept and a plan to move."},
    };
    for (const auto &c : cases) {
        QString opened;
        bool connected = c.connected;
        OnboardingModel::Services services;
        services.openSettings = [&](const QString &tab) { opened = tab; };
        services.calendarAllowed = [] { return true; };
        services.allowCalendar = [] {};
        if (c.wearables)
            services.wearableConnected = [&] { return connected; };
        OnboardingModel model(services);
        UserProfile profile;
        if (c.health)
            profile.areas << UserProfile::LifeArea::Health;
        model.reset(profile, "ask");
        const QVariantList rows = model.connectRows();
        ASSERT_EQ(rows.size(), c.rows + 1) << "calendar, AI apps, then wearables: health " << c.health;
        EXPECT_EQ(model.promiseLines().value(0).toMap().value("text").toString(), QString::fromUtf8(c.first));
        if (c.rows == 1)
            continue;
        const QVariantMap wearables = rows.last().toMap();
        EXPECT_EQ(wearables.value("id").toString(), "wearables");
        EXPECT_EQ(wearables.value("title").toString(), "WHOOP, Fitbit, Apple Watch");
        EXPECT_EQ(wearables.value("detail").toString(), "Sleep and recovery for your mornings");
        EXPECT_EQ(wearables.value("symbol").toString(), "applewatch");
        EXPECT_EQ(wearables.value("done").toBool(), c.connected);
        model.connectRow("wearables");
        EXPECT_EQ(opened, "health");
        connected = !c.connected;
        EXPECT_EQ(model.connectRows().last().toMap().value("done").toBool(), !c.connected) << "read again when drawn";
    }
    // The row goes with the area.
    OnboardingModel::Services services;
    services.openSettings = [](const QString &) {};
    services.wearableConnected = [] { return false; };
    OnboardingModel model(services);
    model.reset(UserProfile{}, "ask");
    EXPECT_EQ(model.connectRows().size(), 1);
    model.toggleArea("health");
    EXPECT_EQ(model.connectRows().size(), 2);
}
