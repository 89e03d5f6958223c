#include "app/settingsstore.h"
#include "shell/appdelegate.h"
#include "shell/journalundo.h"
#include "agent/panel/panelcontroller.h"
#include "app/hotkeys.h"
#include "app/summonactions.h"
#include "mcp/socketserver.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"
#include "platform/fakeaccessibilitystatus.h"
#include "platform/fakeaudiodevices.h"
#include "platform/fakeglobalshortcuts.h"
#include "platform/trashdouble.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakestatusnotifier.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "../agent/chatdoubles.h"

#include <QAction>
#include <QFileInfo>
#include <QLocalSocket>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QCoro::Task<std::unique_ptr<GlobalShortcuts>> handOver(std::unique_ptr<GlobalShortcuts> shortcuts)
{
    co_return shortcuts;
}

class FakeConversation final : public ShellConversation
{
public:
    [[nodiscard]] bool isRunning() const override { return running; }
    [[nodiscard]] bool hasTurns() const override { return false; }
    [[nodiscard]] QString draft() const override { return {}; }
    void reset(Archive archive) override { calls << (archive == Archive::Yes ? "reset archived" : "reset"); }
    void send(const QString &text) override { calls << "send " + text; }
    void undoLast() override { calls << "undo last"; }
    bool restore(const QUuid &id) override
    {
        if (!saved.contains(id))
            return false;
        calls << "restore " + id.toString();
        return true;
    }
    void setSelection(const std::optional<SelectedText> &s) override { calls << "selection " + (s ? s->text : "-"); }

    bool running = false;
    QList<QUuid> saved; // the saved chats
    QStringList calls;
};

// A delegate on doubles, in a folder of its own.
struct Shell {
    explicit Shell(QStringList arguments = {"mivel"}, bool testRun = false)
        : settings(folder.path() + "/config", "shell.test")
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

    // Hooks that record their calls into `calls`.
    ShellServices recordingServices()
    {
        ShellServices s;
        auto note = [this](const QString &what) { return [this, what] { calls << what; }; };
        s.windows.openToday = note("today");
        s.windows.planMyDay = note("plan my day");
        s.windows.weekBrief = note("week brief");
        s.windows.showDashboard = [this](const QString &section, const std::optional<QString> &focus) {
            calls << "dashboard " + section + (focus ? " " + *focus : QString());
        };
        s.windows.ensureHealthWindow = note("health window");
        s.windows.syncWearables = note("sync");
        s.windows.ensureLifeWindow = note("life window");
        s.windows.pairPhone = note("pair phone");
        s.windows.showSettings = [this](const std::optional<QString> &tab) { calls << "settings " + tab.value_or("-"); };
        s.windows.isSettingsTab = [](const QString &t) { return t == "voice"; };
        s.chats.showChatsWindow = [this](const std::optional<QUuid> &id) {
            calls << "chats " + (id ? id->toString() : QString("-"));
        };
        s.voice.enabled = [this] { return voiceOn; };
        s.voice.setEnabled = [this](bool on) { calls << QString("voice %1").arg(on); };
        s.voice.startSnapListener = note("snap start");
        s.voice.stopSnapListener = note("snap stop");
        s.memory.available = [] { return true; };
        s.memory.recording = [] { return true; };
        s.memory.paused = [this] { return memoryPaused; };
        s.memory.setPaused = [this](bool p) { memoryPaused = p; calls << QString("paused %1").arg(p); };
        s.memory.forgetSince = [this](const QDateTime &t) { forgotSince = t; calls << "forget"; };
        s.updates.running = [] { return true; };
        s.updates.ready = [] { return std::optional<QString>(); };
        s.updates.available = [] { return std::optional<QString>(); };
        s.updates.installNow = [this] { calls << "install"; };
        s.updates.checkForUpdates = note("check updates");
        return s;
    }

    test::TempFolder folder;
    SettingsStore settings;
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
    bool voiceOn = true;
    bool memoryPaused = false;
    QDateTime forgotSince;
};

QStringList menuTitles(QMenu *menu)
{
    QStringList titles;
    for (QAction *a : menu->actions())
        titles << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return titles;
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

TEST(Launch, RunsItsStepsInOrderAndNoServiceThatIsNotBuilt)
{
    EXPECT_EQ(AppDelegate::launchOrder(),
              (QStringList{"main menu", "panel", "status item", "panel anchor", "updates", "notice routes",
                           "hot-key and snap actions", "audio-device watch", "services", "after launch"}));
    EXPECT_EQ(AppDelegate::serviceOrder(), (QStringList{"tool socket", "hot keys", "memory recorder"}));
    // Services whose areas are not part of this build have no step (rather than one that
    // pretends to start them).
    for (const char *absent : {"snap listener", "remote tools", "routine scheduler", "proactive",
                               "phone link", "downloads watch", "mac monitor", "backup", "notifier"}) {
        EXPECT_FALSE(AppDelegate::serviceOrder().contains(absent)) << absent;
        EXPECT_FALSE(AppDelegate::launchOrder().contains(absent)) << absent;
    }
    Shell shell;
    AppDelegate &d = shell.launch();
    QStringList expected = AppDelegate::launchOrder();
    expected.insert(expected.indexOf("services") + 1, AppDelegate::serviceOrder().join('\n'));
    expected.removeAll(QString());
    EXPECT_EQ(d.ranSteps().join('\n'), expected.join('\n'));
    EXPECT_TRUE(d.servicesStarted());
    // a second call does nothing
    d.startServices();
    d.launch();
    EXPECT_EQ(d.ranSteps().join('\n'), expected.join('\n'));
}

// The tool socket's side of the app: a server that answers nothing and no chat runs.
class SilentToolSocket final : public ToolSocketServices
{
    class Silent final : public McpHandler
    {
    public:
        QCoro::Task<std::optional<QByteArray>> handle(QByteArray, McpContextPtr) override { co_return std::nullopt; }
    };

public:
    McpHandlerPtr makeServer(const McpServerInfo &) override { return std::make_shared<Silent>(); }
    McpContextPtr runContext(const QString &) override { return nullptr; }
    McpContextPtr newOutsideContext(const QString &) override { return nullptr; }
};

TEST(Launch, OpensTheToolSocketFirstAndRemovesItAtShutDown)
{
    Shell shell;
    ShellServices services;
    services.toolSocket = std::make_shared<SilentToolSocket>();
    AppDelegate &d = shell.launch(std::move(services));
    ASSERT_NE(d.toolSocket(), nullptr);
    const auto path = toolSocketPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(d.toolSocket()->path(), *path);
    QLocalSocket peer;
    peer.connectToServer(*path);
    EXPECT_TRUE(peer.waitForConnected(2000));

    d.shutDown();
    EXPECT_EQ(d.toolSocket(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(*path));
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

TEST(StatusMenu, ActionsReachTheirAreas)
{
    Shell shell;
    AppDelegate &d = shell.launch(shell.recordingServices());
    QMenu *menu = d.statusMenuWidget();
    EXPECT_EQ(menuTitles(menu).size(), 17);
    struct Case {
        const char *title;
        QStringList calls;
    } cases[] = {
        {"Your Day", {"today"}},
        {"Chats", {"chats -"}},
        {"Dashboard", {"dashboard today"}},
        {"Health", {"health window", "dashboard health"}},
        {"Money & Documents", {"life window", "dashboard life"}},
        {"Pair iPhone…", {"pair phone"}},
        {"Talk by Voice", {"voice 0"}},
        {"Check for Updates…", {"check updates"}},
        {"Forget Last Hour", {"forget"}},
        {"Settings…", {"settings -"}},
    };
    for (const Case &c : cases) {
        shell.calls.clear();
        QAction *action = menuAction(menu, QString::fromUtf8(c.title));
        ASSERT_NE(action, nullptr) << c.title;
        action->trigger();
        EXPECT_EQ(shell.calls, c.calls) << c.title;
    }
    EXPECT_LE(std::abs(shell.forgotSince.secsTo(QDateTime::currentDateTime()) - 3600), 2);

    shell.calls.clear();
    d.perform(MenuAction::InstallUpdate);
    EXPECT_EQ(shell.calls, QStringList{"install"});
}

TEST(StatusMenu, SnapSwitchFlipsItsSettingAndTheListener)
{
    Shell shell;
    AppDelegate &d = shell.launch(shell.recordingServices());
    EXPECT_FALSE(menuAction(d.statusMenuWidget(), "Snap to Talk")->isChecked());
    menuAction(d.statusMenuWidget(), "Snap to Talk")->trigger();
    EXPECT_TRUE(shell.settings.boolValue("snap.enabled"));
    EXPECT_EQ(shell.calls, QStringList{"snap start"});
    // the menu is rebuilt from the setting
    EXPECT_TRUE(menuAction(d.statusMenuWidget(), "Snap to Talk")->isChecked());
    menuAction(d.statusMenuWidget(), "Snap to Talk")->trigger();
    EXPECT_FALSE(shell.settings.boolValue("snap.enabled"));
    EXPECT_EQ(shell.calls, (QStringList{"snap start", "snap stop"}));

    // with voice off the item shows disabled
    shell.voiceOn = false;
    Q_EMIT d.statusMenuWidget()->aboutToShow();
    EXPECT_FALSE(menuAction(d.statusMenuWidget(), "Snap to Talk")->isEnabled());
}

TEST(StatusMenu, PauseShowsOnTheIcon)
{
    Shell shell;
    AppDelegate &d = shell.launch(shell.recordingServices());
    EXPECT_EQ(shell.item.toolTip, "Mivel  ·  remembering");
    menuAction(d.statusMenuWidget(), "Pause Memory")->trigger();
    EXPECT_TRUE(shell.memoryPaused);
    EXPECT_EQ(shell.item.toolTip, "Mivel  ·  memory paused");
    Q_EMIT d.statusMenuWidget()->aboutToShow();
    EXPECT_NE(menuAction(d.statusMenuWidget(), "Resume Memory"), nullptr);
}

TEST(Routes, LinksOpenTheirWindowsOrThePanel)
{
    Shell shell;
    AppDelegate &d = shell.launch(shell.recordingServices());
    d.openUrls({QUrl("mivel://settings?tab=voice"), QUrl("mivel://health?focus=sleep&sync=1"),
                QUrl("https://example.com"), QUrl("mivel://money?focus=bills")});
    EXPECT_EQ(shell.calls, (QStringList{"settings voice", "health window", "dashboard health sleep", "sync",
                                        "life window", "dashboard life"}));
    EXPECT_FALSE(shell.panelVisible());
    d.openUrls({QUrl("mivel://plan/abc")});
    EXPECT_TRUE(shell.panelVisible());

    // without the windows, every link opens the panel
    Shell bare;
    AppDelegate &b = bare.launch();
    b.openUrls({QUrl("mivel://dashboard?page=bills")});
    EXPECT_TRUE(bare.panelVisible());
}

TEST(Routes, ASecondStartComesForwardOrOpensItsLinks)
{
    Shell shell;
    AppDelegate &d = shell.launch(shell.recordingServices());
    d.handleInstanceRequest({{"mivel://today"}});
    EXPECT_EQ(shell.calls, QStringList{"today"});
    EXPECT_FALSE(shell.panelVisible());
    d.handleInstanceRequest({});
    EXPECT_TRUE(shell.panelVisible());
}

TEST(Notices, RouteByWhatTheyCarry)
{
    Shell shell;
    FakeConversation chat;
    ShellServices services = shell.recordingServices();
    services.conversation = &chat;
    shell.launch(std::move(services));

    shell.notifications.open(NoticePrompt("mivel:week-brief"));
    EXPECT_EQ(shell.calls, QStringList{"week brief"});
    EXPECT_FALSE(shell.panelVisible());
    shell.notifications.open(NoticePrompt("mivel:plan-my-day"));
    EXPECT_EQ(shell.calls, (QStringList{"week brief", "plan my day"}));
    EXPECT_FALSE(shell.panelVisible());
    EXPECT_TRUE(chat.calls.isEmpty());

    shell.notifications.open(NoticePrompt("Summarise my afternoon"));
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls, (QStringList{"reset archived", "send Summarise my afternoon"}));

    shell.delegate->panel()->hide();
    shell.notifications.open(std::nullopt);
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
    ShellServices services = shell.recordingServices();
    services.conversation = &chat;
    const QUuid known = QUuid::createUuid();
    const QUuid inWindow = QUuid::createUuid();
    chat.saved = {known, inWindow};
    services.chats.chatsWindowChat = [&] { return std::optional<QUuid>(inWindow); };
    shell.launch(std::move(services));

    // Opening a notice about a saved chat reaches the route.
    shell.notifications.openChat(QUuid::createUuid()); // no such saved chat: nothing
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(chat.calls.isEmpty());
    EXPECT_FALSE(shell.panelVisible());

    shell.notifications.openChat(inWindow);
    EXPECT_EQ(shell.calls, QStringList{"chats " + inWindow.toString()});
    EXPECT_FALSE(shell.panelVisible());

    shell.notifications.openChat(known);
    EXPECT_TRUE(shell.panelVisible());
    EXPECT_EQ(chat.calls, QStringList{"restore " + known.toString()});
}

TEST(Busy, AnyRunningWorkHoldsAnUpdateBack)
{
    Shell shell;
    FakeConversation chat;
    QString busyOne;
    ShellServices services;
    services.conversation = &chat;
    auto flag = [&busyOne](const char *name) { return [&busyOne, name] { return busyOne == QLatin1String(name); }; };
    services.chats.chatsWindowRunning = flag("chats window");
    services.voice.listening = flag("dictation");
    services.voice.speaking = flag("speech");
    services.busy.backupRunning = flag("backup");
    services.busy.restoreRunning = flag("restore");
    services.voice.meetingNotesActive = flag("meeting");
    services.busy.routineRunning = flag("routine");
    AppDelegate &d = shell.make(std::move(services));
    EXPECT_FALSE(d.isBusy());
    for (const char *name : {"chats window", "dictation", "speech", "backup", "restore", "meeting", "routine"}) {
        busyOne = QString::fromLatin1(name);
        EXPECT_TRUE(d.isBusy()) << name;
    }
    busyOne.clear();
    chat.running = true;
    EXPECT_TRUE(d.isBusy());
    // with nothing to ask, nothing is busy
    Shell bare;
    EXPECT_FALSE(bare.make().isBusy());
}

TEST(Undo, UndoesTheConversationsChangeOrTheJournalsNewest)
{
    Shell shell;
    FakeConversation chat;
    ShellServices services;
    services.conversation = &chat;
    services.undoLatestChange = [&] { shell.calls << "journal"; };
    shell.launch(std::move(services)).undoAction();
    EXPECT_EQ(chat.calls, QStringList{"undo last"});
    EXPECT_TRUE(shell.calls.isEmpty());

    Shell noChat;
    ShellServices journalOnly;
    journalOnly.undoLatestChange = [&] { noChat.calls << "journal"; };
    noChat.launch(std::move(journalOnly)).undoAction();
    EXPECT_EQ(noChat.calls, QStringList{"journal"});
}

TEST(AfterLaunch, ChecksTheIconWritesTheReportAndOpensTheStart)
{
    struct Case {
        bool onboarded;
        bool skipped;
        bool consented;
        bool onScreen;
        QStringList calls;
        bool panel;
    } cases[] = {
        {false, false, false, true, {"onboarding"}, false},
        {false, true, false, true, {"consent"}, true},
        {true, false, true, false, {}, true},
    };
    for (const Case &c : cases) {
        Shell shell;
        shell.settings.setValue("onboarding.skipped", c.skipped);
        shell.item.onScreen = c.onScreen;
        ShellServices services;
        services.windows.onboarded = [&] { return c.onboarded; };
        services.windows.showOnboarding = [&] { shell.calls << "onboarding"; };
        services.windows.understandingConsented = [&] { return c.consented; };
        services.windows.showUnderstandingConsent = [&] { shell.calls << "consent"; };
        AppDelegate &d = shell.launch(std::move(services));
        d.afterLaunch(std::nullopt);
        EXPECT_EQ(shell.calls, c.calls);
        EXPECT_EQ(shell.panelVisible(), c.panel);
        EXPECT_EQ(d.panel()->state().iconHidden(), !c.onScreen);
        QFile report(shell.folder.file("diagnostics.txt"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[2].startsWith(c.onScreen ? "status icon visible true" : "status icon visible false"), true);
        EXPECT_TRUE(shell.notifications.posted.isEmpty());
    }
}

TEST(AfterLaunch, AnnouncesAnUpdateInsteadOfOpeningTheStart)
{
    Shell shell;
    ShellServices services;
    services.windows.showOnboarding = [&] { shell.calls << "onboarding"; };
    services.updates.versionText = [] { return QStringLiteral("1.4 (57)"); };
    AppDelegate &d = shell.launch(std::move(services));
    d.afterLaunch(QStringLiteral("1.3 (50)"));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(shell.panelVisible());
    ASSERT_EQ(shell.notifications.posted.size(), 1);
    EXPECT_EQ(shell.notifications.posted[0].title, "Mivel is up to date");
    EXPECT_EQ(shell.notifications.posted[0].body, "Updated to 1.4 (57) while you were away.");
    EXPECT_FALSE(shell.notifications.posted[0].prompt.has_value());
}

TEST(AfterLaunch, RunsOnlyWithoutOptionArguments)
{
    for (const bool withOption : {true, false}) {
        Shell shell(withOption ? QStringList{"mivel", "--selftest"} : QStringList{"mivel", "mivel://today"}, withOption);
        int taken = 0;
        ShellServices services;
        services.updates.takeRelaunchedFrom = [&] { ++taken; return std::optional<QString>("1.0 (1)"); };
        shell.make(std::move(services));
        QSignalSpy after(shell.delegate.get(), &AppDelegate::afterLaunchFinished);
        shell.delegate->launch();
        EXPECT_EQ(taken, 1); // the relaunch mark is consumed either way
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

TEST(Undo, PutsBackTheJournalsNewestChangeAndSaysSo)
{
    test::TempFolder folder;
    const QString from = folder.file("report.txt");
    const QString to = folder.write("Archive/report.txt", "text");
    UndoJournal journal(std::nullopt);
    journal.recordMoves("Moved report.txt", {{from, to, std::nullopt}});
    TrashDouble trash(folder.file("trash"));
    Undoer undoer(journal, {.trash = &trash, .events = nullptr, .settings = nullptr, .facts = nullptr, .opener = nullptr});
    FakeDesktopNotifications notices;

    test::await(undoNewestChange(journal, undoer, &notices));
    ASSERT_EQ(notices.posted.size(), 1);
    EXPECT_EQ(notices.posted[0].title.toStdString(), "Undone") << notices.posted[0].body.toStdString();
    EXPECT_EQ(notices.posted[0].body.toStdString(), "Moved report.txt");
    EXPECT_TRUE(QFile::exists(from));
    EXPECT_FALSE(QFile::exists(to));

    // nothing left to undo: nothing happens
    test::await(undoNewestChange(journal, undoer, &notices));
    EXPECT_EQ(notices.posted.size(), 1);
}
