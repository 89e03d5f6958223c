#include "app/settingsstore.h"
#include "shell/appdelegate.h"
#include "shell/onboardingarea.h"
#include "shell/shelllink.h"
#include "onboarding/onboardingwindow.h"
#include "agent/panel/panelcontroller.h"
#include "app/hotkeys.h"
#include "app/summonactions.h"
#include "agent/engines/enginesettings.h"
#include "platform/fakeaccessibilitystatus.h"
#include "platform/memorysecretstore.h"
#include "platform/fakeaudiodevices.h"
#include "platform/fakeglobalshortcuts.h"
#include "platform/trashdouble.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakestatusnotifier.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "shelldoubles.h"
#include "../agent/chatdoubles.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::FakeArea;
using mivel::test::FakeConversation;
using mivel::test::FakeMemory;
using mivel::test::FakeUpdates;

namespace {

QCoro::Task<std::unique_ptr<GlobalShortcuts>> handOver(std::unique_ptr<GlobalShortcuts> shortcuts)
{
    co_return shortcuts;
}

// A delegate on doubles, in a folder of its own.
struct Shell {
    explicit Shell(QStringList arguments = {"mivel"}, bool testRun = false)
        : settings(folder.path() + "/config", "shell.test")
        , journal(std::nullopt)
        , engines(settings, std::make_shared<MemorySecretStore>())
    {
        environment.settings = &settings;
        environment.appFolder = folder.path();
        environment.dataFolder = folder.path();
        environment.arguments = std::move(arguments);
        environment.testRun = testRun;
    }

    AppDelegate &make(ShellServices services = {})
    {
        // The panel's chat is made on doubles of its parts.
        if (!services.chatPorts) {
            chatPorts.emplace(chatParts.ports());
            services.chatPorts = &*chatPorts;
        }
        ShellPlatform platform{.statusNotifier = &item,
                               .notifications = &notifications,
                               .accessibility = &accessibility,
                               .audioDevices = &audio,
                               .makeGlobalShortcuts = {}};
        if (shortcuts) {
            auto given = shortcuts;
            platform.makeGlobalShortcuts = [given] { return handOver(std::move(*given)); };
        }
        services.journal = &journal;
        services.panel.engines = &engines;
        delegate = std::make_unique<AppDelegate>(environment, platform, std::move(services));
        delegate->quit = [this] { calls << "quit"; };
        return *delegate;
    }

    // Hot keys on a double of the desktop's shortcuts, which stays the test's to press.
    FakeGlobalShortcuts *useShortcuts()
    {
        auto fake = std::make_unique<FakeGlobalShortcuts>();
        FakeGlobalShortcuts *keys = fake.get();
        shortcuts = std::make_shared<std::unique_ptr<GlobalShortcuts>>(std::move(fake));
        return keys;
    }

    AppDelegate &launch(ShellServices services = {})
    {
        make(std::move(services)).launch();
        return *delegate;
    }

    [[nodiscard]] bool panelVisible() const { return delegate->panel() && delegate->panel()->isVisible(); }

    // An area whose status-menu items, link route, notice route and steps record their calls
    // into `calls`.
    FakeArea &recordingArea()
    {
        auto note = [this](const QString &what) { return [this, what] { calls << what; }; };
        area.items = {
            {QStringLiteral("Fake Window"), note("window")},
            {QStringLiteral("Fake Switch"), note("switch"), AreaMenuItem::Group::Own, true, true},
            {QStringLiteral("Fake Action"), note("action"), AreaMenuItem::Group::Own},
            {QStringLiteral("Fake Unavailable"), {}, AreaMenuItem::Group::Own},
        };
        area.areaRoutes = {{QStringLiteral("fake"), [this](const QUrl &url) { calls << "route " + url.toString(); }}};
        area.notices = {{QStringLiteral("mivel:fake-brief"), note("fake brief")}};
        return area;
    }

    ShellServices withArea()
    {
        ShellServices s;
        s.areas = {&area};
        return s;
    }

    test::TempFolder folder;
    SettingsStore settings;
    UndoJournal journal;
    EngineSettings engines;
    FakeArea area;
    ShellEnvironment environment;
    FakeStatusNotifier item;
    FakeDesktopNotifications notifications;
    FakeAccessibilityStatus accessibility;
    FakeAudioDevices audio;
    std::shared_ptr<std::unique_ptr<GlobalShortcuts>> shortcuts;
    test::ChatDoubles chatParts;
    std::optional<ChatPorts> chatPorts;
    std::unique_ptr<AppDelegate> delegate;
    QStringList calls;
};

QStringList menuTitles(QMenu *menu)
{
    QStringList titles;
    for (QAction *a : menu->actions())
        titles << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return titles;
}

// An item of a window by its object name.
QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

QAction *menuAction(QMenu *menu, const QString &title)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}

} // namespace

TEST(Launch, RunsItsStepsInOrderWithTheAreasStepsInTheirPlaces)
{
    for (const bool testRun : {false, true}) {
        Shell shell({"mivel"}, testRun);
        QStringList ran;
        auto step = [&ran](const char *name, AreaStep::When when) {
            return AreaStep{QString::fromLatin1(name), when, [&ran, name] { ran << QString::fromLatin1(name); }};
        };
        shell.area.areaSteps = {step("fake service", AreaStep::When::Services),
                                step("fake launch", AreaStep::When::Launch),
                                step("fake outside test runs", AreaStep::When::ServicesNotInTestRun)};
        AppDelegate &d = shell.make(shell.withArea());
        EXPECT_EQ(d.launchOrder(),
                  (QStringList{"main menu", "panel", "status item", "panel anchor", "fake launch", "notice routes",
                               "hot-key and snap actions", "audio-device watch", "services", "after launch"}));
        EXPECT_EQ(d.serviceOrder(), (QStringList{"hot keys", "fake service", "fake outside test runs"}));
        d.launch();
        QStringList expected = d.launchOrder();
        QStringList services = d.serviceOrder();
        if (testRun)
            services.removeAll("fake outside test runs");
        expected.insert(expected.indexOf("services") + 1, services.join('\n'));
        EXPECT_EQ(d.ranSteps().join('\n'), expected.join('\n'));
        EXPECT_EQ(ran, testRun ? (QStringList{"fake launch", "fake service"})
                               : (QStringList{"fake launch", "fake service", "fake outside test runs"}));
        EXPECT_TRUE(d.servicesStarted());
        // a second call does nothing
        d.startServices();
        d.launch();
        EXPECT_EQ(d.ranSteps().join('\n'), expected.join('\n'));
    }
    // Without areas the shell has only its own steps: nothing stands in for an absent area.
    Shell bare;
    EXPECT_EQ(bare.make().serviceOrder(), QStringList{"hot keys"});
    EXPECT_FALSE(bare.delegate->launchOrder().contains("updates"));
}

// Settings that can't be written (here: a folder where the file goes) are said once, as a
// notice, whether the first failed write came before launch or after.
TEST(Launch, SettingsThatCantBeSavedAreToldOnce)
{
    Shell shell;
    ASSERT_TRUE(QDir().mkpath(shell.settings.fileName()));
    shell.settings.setValue("onboarding.name", "Ada");
    shell.launch();
    shell.settings.setValue("onboarding.done", true);
    shell.settings.setValue("engine.selected", "ollama");
    QStringList told;
    for (const DesktopNotification &notice : shell.notifications.posted) {
        if (notice.title == "Settings aren't being saved")
            told << notice.body;
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), shell.settings.writeError());
    EXPECT_EQ(shell.settings.stringValue("onboarding.name"), "Ada");
    EXPECT_TRUE(shell.settings.boolValue("onboarding.done"));
}

TEST(Launch, AttachesEachAreaOnceAndShutsThemDown)
{
    Shell shell;
    FakeArea other(QStringLiteral("other"));
    ShellServices services = shell.withArea();
    services.areas << &other;
    AppDelegate &d = shell.make(std::move(services));
    EXPECT_EQ(shell.area.calls, QStringList{"attach"});
    EXPECT_EQ(other.calls, QStringList{"attach"});
    ASSERT_NE(shell.area.shell, nullptr);
    // Asked before the panel exists, an area still hears when it is shown.
    int shown = 0;
    QObject receiver;
    shell.area.shell->whenPanelShown(&receiver, [&shown] { ++shown; });
    d.launch();
    d.panel()->show();
    EXPECT_EQ(shown, 1);
    d.panel()->hide();
    d.shutDown();
    EXPECT_EQ(shell.area.calls, (QStringList{"attach", "shut down"}));
    EXPECT_EQ(other.calls, (QStringList{"attach", "shut down"}));

    // Cut off from the shell first: what an area does from now on (a window it closes, a
    // setting written at quit) reaches nothing.
    shell.calls.clear();
    shell.area.shell->showPanel();
    shell.area.shell->statusChanged();
    shell.area.shell->quitApp();
    shell.area.shell->openUrl(QUrl("mivel://dashboard"));
    EXPECT_FALSE(shell.panelVisible());
    EXPECT_TRUE(shell.calls.isEmpty()) << shell.calls.join(", ").toStdString();
    d.shutDown(); // once
    EXPECT_EQ(shell.area.calls, (QStringList{"attach", "shut down"}));
}

TEST(Launch, AreasOutliveTheDelegateOnTheRootsLink)
{
    ShellLink link;
    Shell shell;
    ShellServices services = shell.withArea();
    services.link = &link;
    shell.make(std::move(services)).launch();
    EXPECT_EQ(shell.area.shell, static_cast<AreaShell *>(&link));
    EXPECT_TRUE(link.connected());
    shell.area.shell->quitApp();
    EXPECT_EQ(shell.calls, QStringList{"quit"});
    shell.delegate.reset();
    EXPECT_FALSE(link.connected());
    // The delegate is gone: an area's call is answered by the link alone.
    shell.area.shell->statusChanged();
    shell.area.shell->showPanel();
    EXPECT_FALSE(shell.area.shell->panelVisible());
    EXPECT_FALSE(shell.area.shell->isBusy());
}

TEST(Launch, QuittingWithTheFirstRunWindowOpenClosesItBeforeTheShellGoes)
{
    Shell shell;
    shell.item.available = false; // no status icon: leaving the window early would open the panel
    auto onboarding = std::make_unique<OnboardingArea>(shell.settings, [](const QString &) {});
    ShellLink link;
    ShellServices services;
    services.areas = {onboarding.get()};
    services.firstRun = onboarding.get();
    services.link = &link;
    AppDelegate &d = shell.make(std::move(services));
    d.launch();
    d.afterLaunch(std::nullopt);
    QPointer<QQuickWindow> window = onboarding->firstRun().window();
    ASSERT_NE(window, nullptr) << onboarding->firstRun().problem().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shell.panelVisible());

    d.shutDown();
    EXPECT_EQ(window, nullptr) << "the area's window goes at shut-down";
    EXPECT_FALSE(shell.panelVisible()) << "nothing the window did on its way reached the shell";
    // The delegate goes before the areas, as at the end of the entry.
    shell.delegate.reset();
    onboarding.reset();
}

TEST(Launch, DoesNothingUnderATestHost)
{
    Shell shell;
    shell.environment.underTestHost = true;
    AppDelegate &d = shell.launch();
    EXPECT_TRUE(d.ranSteps().isEmpty());
    EXPECT_FALSE(shell.item.shown);
    EXPECT_EQ(d.panel(), nullptr);
}

TEST(Launch, ShowsTheStatusIconWhereTheDesktopHasAHost)
{
    Shell shell;
    shell.settings.setValue("NSStatusItem Preferred Position Mivel", 120.0);
    AppDelegate &d = shell.launch();
    EXPECT_TRUE(shell.item.shown);
    EXPECT_EQ(shell.item.toolTip, "Mivel"); // this desktop has no hot keys: none is named
    EXPECT_FALSE(shell.item.icon.isNull());
    ASSERT_TRUE(shell.item.menu);
    EXPECT_EQ(shell.item.menu, d.statusMenuWidget());
    EXPECT_FALSE(shell.panelVisible());
    // a stored position is kept
    EXPECT_EQ(shell.settings.doubleValue("NSStatusItem Preferred Position Mivel"), 120.0);

    // a primary click toggles the panel; a context click only refreshes the menu
    shell.item.click(StatusNotifier::Click::Primary);
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(d.panel()->presentation(), PanelController::Presentation::UnderStatusItem);
    shell.item.click(StatusNotifier::Click::Primary);
    EXPECT_FALSE(shell.panelVisible());
    shell.item.click(StatusNotifier::Click::Context);
    EXPECT_FALSE(shell.panelVisible());
}

TEST(Launch, OpensThePanelWhereTheDesktopShowsNoStatusIcons)
{
    Shell shell;
    shell.item.available = false;
    AppDelegate &d = shell.launch();
    EXPECT_FALSE(shell.item.shown);
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(d.panel()->presentation(), PanelController::Presentation::Standalone);
    EXPECT_EQ(shell.settings.doubleValue("NSStatusItem Preferred Position Mivel"), 260.0);
}

TEST(StatusMenu, OffersOnlyWhatIsBuiltAndActsThroughIt)
{
    Shell shell;
    AppDelegate &bare = shell.launch();
    EXPECT_EQ(menuTitles(bare.statusMenuWidget()),
              (QStringList{"Open Mivel", "---", "Let Mivel see windows (Accessibility)…", "Quit Mivel"}));
    menuAction(bare.statusMenuWidget(), "Let Mivel see windows (Accessibility)…")->trigger();
    EXPECT_EQ(shell.accessibility.requests, 1);
    // the menu follows the accessibility layer
    shell.accessibility.isEnabled = true;
    Q_EMIT shell.accessibility.changed(true);
    EXPECT_EQ(menuTitles(bare.statusMenuWidget()), (QStringList{"Open Mivel", "---", "Quit Mivel"}));
    menuAction(bare.statusMenuWidget(), "Open Mivel")->trigger();
    EXPECT_TRUE(shell.panelVisible());
    menuAction(bare.statusMenuWidget(), "Quit Mivel")->trigger();
    EXPECT_EQ(shell.calls, QStringList{"quit"});
}

// A title with "&" shows as written, not as a mnemonic mark.
TEST(StatusMenu, AnAmpersandInATitleIsDrawnAsWritten)
{
    Shell shell;
    shell.area.items = {{QStringLiteral("Money & Documents"), [] {}}};
    AppDelegate &d = shell.launch(shell.withArea());
    const QList<QAction *> actions = d.statusMenuWidget()->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.at(1)->iconText(), QStringLiteral("Money & Documents"));
}

TEST(StatusMenu, AnAreasItemsReachItThroughItsInterface)
{
    Shell shell;
    shell.recordingArea();
    AppDelegate &d = shell.launch(shell.withArea());
    QMenu *menu = d.statusMenuWidget();
    EXPECT_EQ(menuTitles(menu), (QStringList{"Open Mivel", "Fake Window", "---", "Fake Switch", "Fake Action",
                                             "Fake Unavailable", "---", "Let Mivel see windows (Accessibility)…",
                                             "Quit Mivel"}));
    EXPECT_TRUE(menuAction(menu, "Fake Switch")->isCheckable());
    EXPECT_TRUE(menuAction(menu, "Fake Switch")->isChecked());
    EXPECT_FALSE(menuAction(menu, "Fake Unavailable")->isEnabled());
    const std::pair<const char *, const char *> cases[] = {
        {"Fake Window", "window"}, {"Fake Switch", "switch"}, {"Fake Action", "action"}};
    for (const auto &[title, call] : cases) {
        shell.calls.clear();
        menuAction(d.statusMenuWidget(), QString::fromUtf8(title))->trigger();
        EXPECT_EQ(shell.calls, QStringList{call}) << title;
    }
    // The menu is read again after an item ran: an area's changed answer shows.
    shell.area.items = {{QStringLiteral("Fake Changed"), [] {}}};
    menuAction(d.statusMenuWidget(), "Fake Action")->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(menuAction(d.statusMenuWidget(), "Fake Changed"), nullptr);
    EXPECT_EQ(menuAction(d.statusMenuWidget(), "Fake Window"), nullptr);
}

TEST(StatusMenu, ThePanelShownAsAWindowOffersItsItems)
{
    for (const bool icon : {false, true}) {
        SCOPED_TRACE(icon ? "with a status icon" : "without a status icon");
        Shell shell;
        shell.item.available = icon;
        shell.recordingArea();
        AppDelegate &d = shell.launch(shell.withArea());
        d.showPanel();
        ASSERT_NE(d.panel()->window(), nullptr);
        QQuickItem *button = itemNamed(d.panel()->window()->contentItem(), "appMenuButton");
        ASSERT_NE(button, nullptr);
        // Under a status icon its menu is there; as a window the panel carries it.
        EXPECT_EQ(button->isVisible(), !icon);
        if (icon)
            continue;
        EXPECT_TRUE(button->property("help").toString().contains("Ctrl+Q"));
        QMetaObject::invokeMethod(button, "clicked");
        QMenu *menu = d.statusMenuWidget();
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menuTitles(menu), (QStringList{"Open Mivel", "Fake Window", "---", "Fake Switch", "Fake Action",
                                                 "Fake Unavailable", "---", "Let Mivel see windows (Accessibility)…",
                                                 "Quit Mivel"}));
        EXPECT_EQ(menuAction(menu, "Quit Mivel")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        menuAction(menu, "Fake Action")->trigger();
        EXPECT_EQ(shell.calls, QStringList{"action"});
        menuAction(menu, "Quit Mivel")->trigger();
        EXPECT_EQ(shell.calls, (QStringList{"action", "quit"}));
        menu->hide();
    }
}

TEST(StatusMenu, TheIconFollowsTheMemorysState)
{
    Shell shell;
    FakeMemory memory;
    ShellServices services = shell.withArea();
    services.memory = &memory;
    shell.area.items = {{QStringLiteral("Pause Memory"), [&memory] { memory.isPaused = true; }, AreaMenuItem::Group::Own}};
    AppDelegate &d = shell.launch(std::move(services));
    EXPECT_EQ(shell.item.toolTip, "Mivel  ·  remembering");
    menuAction(d.statusMenuWidget(), "Pause Memory")->trigger();
    EXPECT_EQ(shell.item.toolTip, "Mivel  ·  memory paused");
    memory.isPaused = false;
    memory.isRecording = false;
    d.statusChanged();
    EXPECT_EQ(shell.item.toolTip, "Mivel");
}

TEST(Routes, LinksGoToTheAreaThatRoutesThemOrThePanel)
{
    Shell shell;
    shell.recordingArea();
    AppDelegate &d = shell.launch(shell.withArea());
    d.openUrls({QUrl("mivel://fake?focus=sleep"), QUrl("https://example.com"), QUrl("mivel://FAKE/x")});
    EXPECT_EQ(shell.calls, (QStringList{"route mivel://fake?focus=sleep", "route mivel://fake/x"}));
    EXPECT_FALSE(shell.panelVisible());
    // a host no area routes (its window isn't built) opens the panel
    d.openUrls({QUrl("mivel://dashboard?page=bills")});
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(shell.calls.size(), 2);
}

TEST(Routes, AWindowALinkOpensComesInFrontOfThePanel)
{
    for (const bool icon : {true, false}) {
        SCOPED_TRACE(icon ? "under the status icon" : "as a window");
        Shell shell;
        shell.item.available = icon;
        shell.recordingArea();
        AppDelegate &d = shell.launch(shell.withArea());
        d.showPanel();
        ASSERT_TRUE(shell.panelVisible());
        d.openUrls({QUrl("mivel://fake")});
        EXPECT_EQ(shell.calls, QStringList{"route mivel://fake"});
        // Floating under the icon, the panel gives way; as an ordinary window it stays, and
        // isn't kept above the window the link opened.
        EXPECT_EQ(shell.panelVisible(), !icon);
        EXPECT_EQ(bool(d.panel()->window()->flags() & Qt::WindowStaysOnTopHint), icon);
    }
}

TEST(Routes, ASecondStartComesForwardOrOpensItsLinks)
{
    Shell shell;
    shell.recordingArea();
    AppDelegate &d = shell.launch(shell.withArea());
    d.handleInstanceRequest({{"mivel://fake"}});
    EXPECT_EQ(shell.calls, QStringList{"route mivel://fake"});
    EXPECT_FALSE(shell.panelVisible());
    d.handleInstanceRequest({});
    EXPECT_TRUE(shell.panelVisible());
}

TEST(Notices, RouteByWhatTheyCarry)
{
    Shell shell;
    FakeConversation chat;
    shell.recordingArea();
    ShellServices services = shell.withArea();
    services.conversation = &chat;
    shell.launch(std::move(services));

    shell.notifications.open(NoticePrompt("mivel:fake-brief"));
    EXPECT_EQ(shell.calls, QStringList{"fake brief"});
    EXPECT_FALSE(shell.panelVisible());
    EXPECT_TRUE(chat.calls.isEmpty());

    // a prompt no area routes is a request for the panel's conversation
    shell.notifications.open(NoticePrompt("Summarise my afternoon"));
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls, (QStringList{"reset archived", "send Summarise my afternoon"}));

    shell.delegate->panel()->hide();
    shell.notifications.open(std::nullopt);
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls.size(), 2);
}

// A route that forms its request when the notice is opened: the panel shows and its chat sends
// what the area formed, not the notice's own text; an empty request only shows the panel.
TEST(Notices, ARouteFormsTheRequestWhenOpened)
{
    Shell shell;
    FakeConversation chat;
    QString formed = QStringLiteral("Brief me for my meeting \u201CA\u201D at 10:00");
    AreaNoticeRoute route;
    route.prompt = QStringLiteral("mivel:fake-meeting");
    route.request = [&formed]() -> QCoro::Task<QString> { co_return QString(formed); };
    shell.area.notices = {route};
    ShellServices services = shell.withArea();
    services.conversation = &chat;
    shell.launch(std::move(services));

    shell.notifications.open(NoticePrompt("mivel:fake-meeting"));
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls, (QStringList{"reset archived", "send " + formed}));

    shell.delegate->panel()->hide();
    formed.clear();
    shell.notifications.open(NoticePrompt("mivel:fake-meeting"));
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls.size(), 2);
}

TEST(Notices, PromptsAreTheAppsOwnWords)
{
    // Text read from mail or a web page can't become a request that runs by itself: a prompt
    // is made from a literal only.
    static_assert(!std::is_constructible_v<NoticePrompt, QString>);
    static_assert(!std::is_constructible_v<NoticePrompt, const char *>);
    static_assert(std::is_constructible_v<NoticePrompt, const char (&)[6]>);
    EXPECT_EQ(NoticePrompt("Hello").text(), "Hello");
}

TEST(Notices, SavedChatRoute)
{
    Shell shell;
    FakeConversation chat;
    ShellServices services;
    services.conversation = &chat;
    const QUuid known = QUuid::createUuid();
    chat.saved = {known};
    shell.launch(std::move(services));

    shell.notifications.openChat(QUuid::createUuid()); // no such saved chat: nothing
    EXPECT_TRUE(chat.calls.isEmpty());
    EXPECT_FALSE(shell.panelVisible());

    shell.notifications.openChat(known);
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls, QStringList{"restore " + known.toString()});
}

// A finished chat the chats window shows opens there: the panel neither loads it nor shows.
TEST(Notices, ASavedChatTheChatsWindowShowsOpensThere)
{
    Shell shell;
    FakeConversation chat;
    ShellServices services;
    services.conversation = &chat;
    const QUuid inWindow = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    chat.saved = {inWindow, other};
    QList<QUuid> broughtForward;
    services.panel.history.showInOtherWindow = [&](const SavedChat &saved) {
        if (saved.id != inWindow)
            return false;
        broughtForward << saved.id;
        return true;
    };
    shell.launch(std::move(services));

    shell.notifications.openChat(inWindow);
    EXPECT_EQ(broughtForward, QList<QUuid>{inWindow});
    EXPECT_TRUE(chat.calls.isEmpty());
    EXPECT_FALSE(shell.panelVisible());

    shell.notifications.openChat(other);
    EXPECT_EQ(broughtForward, QList<QUuid>{inWindow});
    EXPECT_EQ(chat.calls, QStringList{"restore " + other.toString()});
    EXPECT_TRUE(shell.panelVisible());
}

TEST(Busy, ARunningTurnOrABusyAreaHoldsAnUpdateBack)
{
    Shell shell;
    FakeConversation chat;
    FakeArea other(QStringLiteral("other"));
    ShellServices services = shell.withArea();
    services.areas << &other;
    services.conversation = &chat;
    AppDelegate &d = shell.make(std::move(services));
    EXPECT_FALSE(d.isBusy());
    other.isBusy = true;
    EXPECT_TRUE(d.isBusy());
    other.isBusy = false;
    chat.running = true;
    EXPECT_TRUE(d.isBusy());
    // with nothing to ask, nothing is busy
    Shell bare;
    EXPECT_FALSE(bare.make().isBusy());
}

TEST(Undo, UndoesTheConversationsChange)
{
    Shell shell;
    FakeConversation chat;
    ShellServices services;
    services.conversation = &chat;
    shell.launch(std::move(services)).undoAction();
    EXPECT_EQ(chat.calls, QStringList{"undo last"});
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST(AfterLaunch, ChecksTheIconWritesTheReportAndOpensThePanel)
{
    for (const bool onScreen : {true, false}) {
        Shell shell;
        shell.item.onScreen = onScreen;
        AppDelegate &d = shell.launch();
        d.afterLaunch(std::nullopt);
        EXPECT_TRUE(shell.panelVisible());
        EXPECT_EQ(d.panel()->state().iconHidden(), !onScreen);
        QFile report(shell.folder.file("diagnostics.txt"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[2].startsWith(onScreen ? "status icon visible true" : "status icon visible false"), true);
        EXPECT_TRUE(shell.notifications.posted.isEmpty());
    }
}

// The report's mail line says what the configured mail source answered, once it has; the
// answer may come after the launch settled.
TEST(AfterLaunch, TheReportSaysWhatTheMailSourceAnswered)
{
    const struct {
        MailSourceState state;
        QByteArray line;
    } cases[] = {
        {MailSourceState::NotSetUp, "mail automation not asked yet · calendar not allowed"},
        {MailSourceState::Reachable, "mail automation allowed · calendar not allowed"},
        {MailSourceState::Unreachable, "mail automation mail store not answering · calendar not allowed"},
    };
    for (const auto &c : cases) {
        Shell shell;
        ShellServices services;
        const MailSourceState state = c.state;
        services.mailSource = [state]() -> QCoro::Task<MailSourceState> {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(20);
            co_await qCoro(wait).waitForTimeout();
            co_return state;
        };
        AppDelegate &d = shell.launch(std::move(services));
        d.afterLaunch(std::nullopt);
        const QString file = shell.folder.file("diagnostics.txt");
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(file); }));
        QFile report(file);
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[5], c.line);
    }
}

// Without a status icon the panel opens at launch; put away before the launch settles, it stays
// away (the mail question is still asked).
TEST(AfterLaunch, APanelPutAwaySinceLaunchStaysAway)
{
    Shell shell;
    shell.item.available = false;
    test::FakeConsent consent;
    ShellServices services;
    services.consent = &consent;
    AppDelegate &d = shell.launch(std::move(services));
    ASSERT_TRUE(shell.panelVisible());
    d.panel()->hide();
    d.afterLaunch(std::nullopt);
    EXPECT_FALSE(shell.panelVisible());
    EXPECT_EQ(consent.asked, 1);
}

// Until the user finished or skipped it, the first-run window opens in the panel's place, also
// where the desktop has no tray (and the panel would otherwise open at once as a window).
TEST(AfterLaunch, TheFirstRunWindowOpensInThePanelsPlaceUntilDone)
{
    for (const bool tray : {true, false}) {
        for (const bool due : {true, false}) {
            Shell shell;
            shell.item.available = tray;
            test::FakeFirstRun firstRun;
            firstRun.isDue = due;
            ShellServices services;
            services.firstRun = &firstRun;
            AppDelegate &d = shell.launch(std::move(services));
            EXPECT_EQ(shell.panelVisible(), !tray && !due) << "tray " << tray << ", due " << due;
            EXPECT_EQ(firstRun.noStatusIcon, !tray);
            d.afterLaunch(std::nullopt);
            EXPECT_EQ(firstRun.opened, due ? 1 : 0);
            EXPECT_EQ(shell.panelVisible(), !due) << "tray " << tray << ", due " << due;
        }
    }
}

// The mail question is asked after the launch, but not beside the first-run window: it waits for a
// launch after that; after an update it is asked whatever the first-run window's state.
TEST(AfterLaunch, AsksAboutReadingMailOnlyAfterTheFirstRunWindowOrAnUpdate)
{
    struct Case {
        bool firstRunDue;
        std::optional<QString> relaunchedFrom;
        int asked;
    };
    const Case cases[] = {
        {false, std::nullopt, 1},
        {true, std::nullopt, 0},
        {true, QStringLiteral("1.3 (50)"), 1},
        {false, QStringLiteral("1.3 (50)"), 1},
    };
    for (const Case &c : cases) {
        Shell shell;
        test::FakeFirstRun firstRun;
        firstRun.isDue = c.firstRunDue;
        test::FakeConsent consent;
        FakeUpdates updates;
        ShellServices services;
        services.firstRun = &firstRun;
        services.consent = &consent;
        services.updates = &updates;
        AppDelegate &d = shell.launch(std::move(services));
        EXPECT_EQ(consent.asked, 0) << "asked before the launch settled";
        d.afterLaunch(c.relaunchedFrom);
        EXPECT_EQ(consent.asked, c.asked) << "first run due " << c.firstRunDue << ", after an update "
                                          << c.relaunchedFrom.has_value();
    }
}

TEST(AfterLaunch, AnnouncesAnUpdateInsteadOfOpeningThePanel)
{
    Shell shell;
    FakeUpdates updates;
    ShellServices services;
    services.updates = &updates;
    AppDelegate &d = shell.launch(std::move(services));
    d.afterLaunch(QStringLiteral("1.3 (50)"));
    EXPECT_FALSE(shell.panelVisible());
    ASSERT_EQ(shell.notifications.posted.size(), 1);
    EXPECT_EQ(shell.notifications.posted[0].title, "Mivel is up to date");
    EXPECT_EQ(shell.notifications.posted[0].body, "Updated to 1.4 (build 57) while you were away.");
    EXPECT_FALSE(shell.notifications.posted[0].prompt.has_value());
}

TEST(AfterLaunch, RunsOnlyWithoutOptionArguments)
{
    for (const bool withOption : {true, false}) {
        Shell shell(withOption ? QStringList{"mivel", "--selftest"} : QStringList{"mivel", "mivel://today"}, withOption);
        FakeUpdates updates;
        updates.relaunchedFrom = QStringLiteral("1.0 (1)");
        ShellServices services;
        services.updates = &updates;
        shell.make(std::move(services));
        QSignalSpy after(shell.delegate.get(), &AppDelegate::afterLaunchFinished);
        shell.delegate->launch();
        EXPECT_EQ(updates.taken, 1); // the relaunch mark is consumed either way
        EXPECT_EQ(after.wait(2500), !withOption);
        EXPECT_EQ(QFile::exists(shell.folder.file("diagnostics.txt")), !withOption);
        EXPECT_EQ(shell.notifications.posted.size(), withOption ? 0 : 1);
    }
}

TEST(HotKeys, RegisterAtServiceStartAndToggleThePanel)
{
    Shell shell({"mivel", "--selftest"}, true); // a test run registers them too
    FakeGlobalShortcuts *keys = shell.useShortcuts();
    shell.make();
    QSignalSpy registered(shell.delegate.get(), &AppDelegate::hotKeysRegistered);
    shell.delegate->launch();
    ASSERT_TRUE(registered.count() == 1 || registered.wait(2000));
    EXPECT_TRUE(keys->isRegistered(HotKey::Main));
    EXPECT_TRUE(keys->isRegistered(HotKey::Selection));
    EXPECT_EQ(shell.delegate->panel()->state().shortcut(), (QStringList{"Alt", "Space"}));
    EXPECT_TRUE(shell.delegate->launchFacts().hotKeyRegistered);
    EXPECT_EQ(shell.item.toolTip, "Mivel  Alt+Space");
    EXPECT_TRUE(shell.audio.watching());

    // a tap shows the panel, the next hides it
    keys->press(HotKey::Main);
    keys->release(HotKey::Main);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.panelVisible(); }, 2000));
    keys->press(HotKey::Main);
    keys->release(HotKey::Main);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.panelVisible(); }, 2000));
}

TEST(HotKeys, FallBackWhenAltSpaceIsTaken)
{
    Shell shell;
    FakeGlobalShortcuts *keys = shell.useShortcuts();
    keys->taken << HotKeys::kMainChord;
    shell.make();
    QSignalSpy registered(shell.delegate.get(), &AppDelegate::hotKeysRegistered);
    shell.delegate->launch();
    ASSERT_TRUE(registered.count() == 1 || registered.wait(2000));
    EXPECT_TRUE(keys->isRegistered(HotKey::MainFallback));
    const QStringList lines = launchReportText(shell.delegate->launchFacts()).split('\n');
    EXPECT_EQ(lines[1], "hotkey CtrlAltSpace registered true");
    EXPECT_EQ(shell.item.toolTip, "Mivel  Ctrl+Alt+Space");
}

TEST(HotKeys, TheToolTipNamesNoKeyWhenNoneCouldBeHad)
{
    Shell shell;
    FakeGlobalShortcuts *keys = shell.useShortcuts();
    keys->taken << HotKeys::kMainChord << HotKeys::kFallbackChord;
    shell.make();
    QSignalSpy registered(shell.delegate.get(), &AppDelegate::hotKeysRegistered);
    shell.delegate->launch();
    ASSERT_TRUE(registered.count() == 1 || registered.wait(2000));
    EXPECT_FALSE(shell.delegate->launchFacts().hotKeyRegistered);
    EXPECT_EQ(shell.item.toolTip, "Mivel");
}

