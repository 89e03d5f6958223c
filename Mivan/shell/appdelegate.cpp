#include "shell/appdelegate.h"

#include "mcp/backgroundlifetime.h"

#include "app/audioroutewatch.h"
#include "app/hotkeys.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "agent/chat/chat.h"
#include "agent/chat/savedchat.h"
#include "agent/panel/panelcontroller.h"
#include "shell/chatconversation.h"
#include "shell/mainmenu.h"
#include "app/undojournal.h"
#include "shell/statusicon.h"
#include "shell/summonadapters.h"
#include "app/summonactions.h"
#include "mcp/socketserver.h"
#include "mcp/toolsocket.h"
#include "mcp/unixsocket.h"
#include "platform/accessibilitystatus.h"
#include "platform/audiodevices.h"
#include "platform/globalshortcuts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcShell, "mivel.shell")

// afterLaunch waits this long, so that the status area has drawn the icon before it is checked.
constexpr int kAfterLaunchDelayMs = 1500;
constexpr qint64 kForgetWindowSeconds = 3600;

constexpr auto kPlanMyDay = "mivel:plan-my-day";
constexpr auto kWeekBrief = "mivel:week-brief";

bool anyOptionArgument(const QStringList &arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString &a) { return a.startsWith(QLatin1String("--")); });
}

// A hook's answer, or `otherwise` when the hook is empty.
template<class R, class... A>
R ask(const std::function<R(A...)> &hook, std::type_identity_t<R> otherwise, std::type_identity_t<A>... args)
{
    return hook ? hook(args...) : otherwise;
}

} // namespace

// The launch, in order, on the main thread. A step whose area is not part of this build is
// not listed; wire it here (and in main.cpp) when the area lands.
std::span<const AppDelegate::LaunchStep> AppDelegate::launchSteps()
{
    static constexpr LaunchStep steps[] = {
        {"main menu", &AppDelegate::buildMainMenu},
        {"panel", &AppDelegate::makePanel},
        {"status item", &AppDelegate::makeStatusItem},
        {"panel anchor", &AppDelegate::installAnchor},
        {"updates", &AppDelegate::startUpdates},
        {"notice routes", &AppDelegate::installNoticeRoutes},
        {"hot-key and snap actions", &AppDelegate::makeSummonActions},
        {"audio-device watch", &AppDelegate::startAudioWatch},
        {"services", &AppDelegate::startServices},
        {"after launch", &AppDelegate::scheduleAfterLaunch},
    };
    return steps;
}

// The long-running services, in order. A test run starts those marked EveryRun and stops at the
// first that is not.
std::span<const AppDelegate::ServiceStep> AppDelegate::serviceSteps()
{
    static constexpr ServiceStep steps[] = {
        {"tool socket", Scope::EveryRun, &AppDelegate::openToolSocket},
        {"hot keys", Scope::EveryRun, &AppDelegate::registerHotKeys},
        // the memory database opens and the recorder starts on it
        {"memory recorder", Scope::EveryRun, &AppDelegate::startRecorder},
    };
    return steps;
}

QStringList AppDelegate::launchOrder()
{
    QStringList names;
    for (const LaunchStep &s : launchSteps())
        names << QString::fromLatin1(s.name);
    return names;
}

QStringList AppDelegate::serviceOrder()
{
    QStringList names;
    for (const ServiceStep &s : serviceSteps())
        names << QString::fromLatin1(s.name);
    return names;
}

AppDelegate::AppDelegate(const ShellEnvironment &environment, const ShellPlatform &platform, ShellServices services,
                         QObject *parent)
    : QObject(parent)
    , m_env(environment)
    , m_platform(platform)
    , m_services(std::move(services))
{
    quit = [] { QCoreApplication::quit(); };
    // The tooltip names the hot key once it is known to be registered.
    connect(this, &AppDelegate::hotKeysRegistered, this, &AppDelegate::refreshStatusTitle);
}

AppDelegate::~AppDelegate()
{
    // The actions and the watch hold the ports; they go first.
    m_audioWatch.reset();
    m_summon.reset();
    m_hotKeys.reset();
    if (m_platform.statusNotifier)
        m_platform.statusNotifier->setContextMenu(nullptr);
    if (m_platform.notifications) {
        m_platform.notifications->onOpen = nullptr;
        m_platform.notifications->onOpenLink = nullptr;
        m_platform.notifications->onOpenChat = nullptr;
    }
}

void AppDelegate::launch()
{
    // Under a unit-test host the delegate does nothing at all.
    if (m_env.underTestHost || m_launched)
        return;
    m_launched = true;
    for (const LaunchStep &step : launchSteps()) {
        m_ran << QString::fromLatin1(step.name);
        (this->*step.run)();
    }
    Q_EMIT launchFinished();
}

void AppDelegate::startServices()
{
    if (m_servicesStarted)
        return;
    m_servicesStarted = true;
    for (const ServiceStep &step : serviceSteps()) {
        if (step.scope == Scope::NotInTestRun && m_env.testRun)
            return;
        m_ran << QString::fromLatin1(step.name);
        (this->*step.run)();
    }
}

void AppDelegate::buildMainMenu()
{
    m_mainMenu = std::make_unique<MainMenuKeys>();
    m_mainMenu->quit = [this] { perform(MenuAction::Quit); };
    m_mainMenu->undo = [this] { undoAction(); };
    m_mainMenu->panelWindow = [this]() -> QWindow * { return m_panel ? m_panel->window() : nullptr; };
    m_mainMenu->draft = [this] { return m_services.conversation ? m_services.conversation->draft() : QString(); };
    m_mainMenu->install();
}

void AppDelegate::makePanel()
{
    // The panel's one conversation, kept for the life of the process; coding-agent engines
    // reach its tools through the tool socket.
    const std::expected<QString, QString> socket = mivel::toolSocketPath();
    m_chat = std::make_unique<Chat>(nullptr, UndoJournal::shared(), socket.value_or(QString()), *m_services.chatPorts);
    m_panel = std::make_unique<PanelController>(*m_chat, panelServices());
    // The hot keys, notices and the status menu act on it too (unless the build gave another).
    if (!m_services.conversation) {
        m_ownConversation = std::make_unique<ChatConversation>(*m_chat, m_services.undoLatestChange);
        m_services.conversation = m_ownConversation.get();
    }
}

PanelServices AppDelegate::panelServices()
{
    PanelServices s = m_services.panel;
    const WindowHooks &w = m_services.windows;
    if (!s.openToday)
        s.openToday = w.openToday;
    if (!s.openSettings)
        s.openSettings = w.showSettings;
    if (!s.openDashboard && w.showDashboard)
        s.openDashboard = [this] { showDashboard(QStringLiteral("today"), std::nullopt); };
    if (!s.openConversation && m_services.chats.showChatsWindow)
        s.openConversation = [this](Chat &chat) { return openConversation(chat); };
    return s;
}

bool AppDelegate::openConversation(Chat &chat)
{
    const auto &show = m_services.chats.showChatsWindow;
    if (!show)
        return false;
    // A finished conversation moves: saved, the panel's chat started afresh, and the chats
    // window opened on it. A running one stays where it is and the window just opens.
    if (!chat.turns().isEmpty() && !chat.isRunning()) {
        const SavedChat saved = chat.savedChat();
        if (const auto written = chat.save(); written) {
            chat.reset(true);
            show(saved.id);
            return true;
        } else {
            qCWarning(lcShell).noquote() << "Couldn't save the conversation for the chats window:" << written.error();
        }
    }
    show(std::nullopt);
    return true;
}

void AppDelegate::makeStatusItem()
{
    StatusNotifier *item = m_platform.statusNotifier;
    const bool available = item && item->hostAvailable();
    m_statusMenu = std::make_unique<QMenu>();
    connect(m_statusMenu.get(), &QMenu::aboutToShow, this, &AppDelegate::rebuildStatusMenu);
    if (m_env.settings) {
        connect(m_env.settings, &SettingsStore::changed, this, [this] { rebuildStatusMenu(); });
        // Where the desktop lets the user order status icons, this is the position to start at.
        const QString position = QStringLiteral("NSStatusItem Preferred Position Mivel");
        if (!m_env.settings->contains(position))
            m_env.settings->setValue(position, 260.0);
    }
    if (m_platform.accessibility)
        connect(m_platform.accessibility, &AccessibilityStatus::changed, this, [this] { rebuildStatusMenu(); });
    rebuildStatusMenu();
    if (!available) {
        // Said once, plainly: the panel becomes an ordinary window so the user can still reach it.
        logLine(QStringLiteral("This desktop shows no status icons (no StatusNotifier host or system tray), "
                               "so Mivel opens its panel as a window instead."));
        m_panel->setPresentation(PanelController::Presentation::Standalone);
        // Started in the background for another app's tools: the panel waits for the user.
        if (!startedInBackground())
            m_panel->show();
        return;
    }
    refreshStatusTitle();
    item->setContextMenu(m_statusMenu.get());
    connect(item, &StatusNotifier::clicked, this, &AppDelegate::statusClicked);
    item->show();
}

void AppDelegate::installAnchor()
{
    // The panel outlives no delegate: both belong to it.
    m_panel->anchor = [this] { return anchor(); };
}

void AppDelegate::installNoticeRoutes()
{
    if (!m_platform.notifications)
        return;
    QPointer<AppDelegate> self(this);
    m_platform.notifications->onOpen = [self](const std::optional<NoticePrompt> &prompt) {
        if (self)
            self->openNotice(prompt);
    };
    m_platform.notifications->onOpenChat = [self](const QUuid &chat) {
        if (self)
            self->openSavedChat(chat);
    };
    // Only web pages: a link in a notice never opens a local program or file.
    m_platform.notifications->onOpenLink = [](const QUrl &link) {
        if (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(link);
    };
}

void AppDelegate::startUpdates()
{
    const UpdateHooks &u = m_services.updates;
    if (u.start) {
        QPointer<AppDelegate> self(this);
        u.start([self] { return self && self->isBusy(); });
    }
    if (u.takeRelaunchedFrom)
        m_relaunchedFrom = u.takeRelaunchedFrom(); // consumed even when afterLaunch won't run
}

void AppDelegate::makeSummonActions()
{
    if (!m_env.settings)
        return;
    m_summonPanel = std::make_unique<PanelSummon>(*m_panel);
    m_summonChat = std::make_unique<ConversationSummon>(m_services.conversation);
    SummonVoice *voice = m_services.voiceControls;
    if (!voice) {
        m_noVoice = std::make_unique<NoVoice>();
        voice = m_noVoice.get();
    }
    m_summon = std::make_unique<SummonActions>(SummonPorts{m_summonPanel.get(), m_summonChat.get(), voice, {}},
                                               *m_env.settings);
}

void AppDelegate::startAudioWatch()
{
    if (!m_platform.audioDevices || !m_summon)
        return;
    m_audioWatch = std::make_unique<AudioRouteWatch>(*m_platform.audioDevices, m_summon.get(),
                                                     SummonPorts{m_summonPanel.get(), m_summonChat.get(),
                                                                 m_services.voiceControls ? m_services.voiceControls : m_noVoice.get(), {}});
    m_audioWatch->start();
}

void AppDelegate::openToolSocket()
{
    // A socket that can't open has been logged; the app goes on without one.
    if (m_services.toolSocket && m_env.settings)
        m_socket = mivel::openToolSocket(m_services.toolSocket, *m_env.settings);
    if (m_socket && startedInBackground()) {
        m_background = std::make_unique<BackgroundLifetime>(*m_socket, [this] {
            logLine(QStringLiteral("The last app using Mivel's tools left; Mivel, started for it, quits."));
            quit();
        });
        if (m_panel)
            connect(m_panel.get(), &PanelController::shown, m_background.get(), &BackgroundLifetime::stay);
    }
}

bool AppDelegate::startedInBackground() const
{
    return m_env.arguments.contains(QStringLiteral("--background"));
}

void AppDelegate::registerHotKeys()
{
    if (!m_platform.makeGlobalShortcuts || !m_summon) {
        Q_EMIT hotKeysRegistered();
        return;
    }
    registerHotKeysWith(QPointer<AppDelegate>(this));
}

void AppDelegate::startRecorder()
{
    if (!m_services.memory.open)
        return;
    // Its menu items appear once it is open, and the icon shows whether it records.
    QPointer<AppDelegate> self(this);
    m_services.memory.open([self] {
        if (self) {
            self->rebuildStatusMenu();
            self->refreshStatusTitle();
        }
    });
}

QCoro::Task<void> AppDelegate::registerHotKeysWith(QPointer<AppDelegate> self)
{
    // Finding the desktop's mechanism asks the session bus (each call with its own time-out).
    std::unique_ptr<GlobalShortcuts> shortcuts = co_await self->m_platform.makeGlobalShortcuts();
    if (!self || !shortcuts)
        co_return;
    self->m_shortcuts = std::move(shortcuts);
    self->m_hotKeys = std::make_unique<HotKeys>(*self->m_shortcuts);
    co_await self->m_summon->registerHotKeys(*self->m_hotKeys);
    if (!self)
        co_return;
    Q_EMIT self->hotKeysRegistered();
}

void AppDelegate::scheduleAfterLaunch()
{
    if (anyOptionArgument(m_env.arguments))
        return;
    QTimer::singleShot(kAfterLaunchDelayMs, Qt::PreciseTimer, this, [this] { afterLaunch(m_relaunchedFrom); });
}

void AppDelegate::afterLaunch(const std::optional<QString> &relaunchedFrom)
{
    m_panel->state().setIconHidden(!statusIconVisible());
    writeLaunchReport();
    const WindowHooks &w = m_services.windows;
    if (relaunchedFrom) {
        if (w.showUnderstandingConsent && !ask(w.understandingConsented, false))
            w.showUnderstandingConsent();
        if (m_platform.notifications) {
            const QString version = m_services.updates.versionText ? m_services.updates.versionText() : QStringLiteral("?");
            m_platform.notifications->post(
                {QStringLiteral("Mivel is up to date"),
                 QStringLiteral("Updated to ") + version + QStringLiteral(" while you were away.")});
        }
    } else {
        // Without an onboarding window in this build there is nothing to walk through: the
        // panel is where the user starts.
        if (ready() || !w.showOnboarding)
            showPanel();
        else
            w.showOnboarding();
        if (ready() && w.showUnderstandingConsent && !ask(w.understandingConsented, false))
            w.showUnderstandingConsent();
    }
    Q_EMIT afterLaunchFinished();
}

bool AppDelegate::ready() const
{
    const bool skipped = m_env.settings && m_env.settings->boolValue(QStringLiteral("onboarding.skipped"));
    return ask(m_services.windows.onboarded, false) || skipped;
}

void AppDelegate::shutDown()
{
    // Stores write their files on every change; nothing else needs flushing. The tool socket
    // stops accepting and its file goes (while it is still ours); open connections end with
    // the process.
    m_background.reset();
    if (m_socket) {
        m_socket->close();
        m_socket.reset();
    }
}

void AppDelegate::showPanel()
{
    if (m_panel)
        m_panel->show();
}

void AppDelegate::togglePanel()
{
    if (!m_panel)
        return;
    if (m_panel->isVisible())
        m_panel->hide();
    else
        m_panel->show();
}

void AppDelegate::handleReopen()
{
    qCDebug(lcShell) << "Started again: showing the panel";
    showPanel();
}

void AppDelegate::handleInstanceRequest(const InstanceRequest &request)
{
    if (request.urls.isEmpty()) {
        handleReopen();
        return;
    }
    QList<QUrl> urls;
    for (const QString &text : request.urls)
        urls << QUrl(text);
    openUrls(urls);
}

void AppDelegate::openUrls(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        qCDebug(lcShell).noquote() << "Opening" << url.toString();
        if (const std::optional<UrlRoute> route =
                routeForUrl(url, m_services.windows.dashboardPage, m_services.windows.isSettingsTab))
            openRoute(*route);
    }
}

void AppDelegate::showDashboard(const QString &section, const std::optional<QString> &focus)
{
    if (m_services.windows.showDashboard)
        m_services.windows.showDashboard(section, focus);
    else
        showPanel();
}

void AppDelegate::openRoute(const UrlRoute &route)
{
    const WindowHooks &w = m_services.windows;
    switch (route.kind) {
    case UrlRoute::Kind::Panel:
        showPanel();
        return;
    case UrlRoute::Kind::Chats:
        if (m_services.chats.showChatsWindow)
            m_services.chats.showChatsWindow(std::nullopt);
        else
            showPanel();
        return;
    case UrlRoute::Kind::Dashboard:
        showDashboard(route.section, route.focus);
        return;
    case UrlRoute::Kind::Health:
        if (!w.ensureHealthWindow || !w.showDashboard) {
            showPanel();
            return;
        }
        w.ensureHealthWindow();
        w.showDashboard(QStringLiteral("health"), route.focus);
        if (route.sync && w.syncWearables)
            w.syncWearables();
        return;
    case UrlRoute::Kind::Today:
        perform(MenuAction::OpenToday);
        return;
    case UrlRoute::Kind::Money:
        perform(MenuAction::OpenMoney);
        return;
    case UrlRoute::Kind::Settings:
        if (w.showSettings)
            w.showSettings(route.tab);
        else
            showPanel();
        return;
    }
}

void AppDelegate::openNotice(const std::optional<NoticePrompt> &prompt)
{
    if (!prompt) {
        showPanel();
        return;
    }
    const QString text = prompt->text();
    const WindowHooks &w = m_services.windows;
    if (text == QLatin1String(kPlanMyDay) || text == QLatin1String(kWeekBrief)) {
        const auto &open = text == QLatin1String(kPlanMyDay) ? w.planMyDay : w.weekBrief;
        if (open)
            open();
        else
            showPanel(); // its window isn't part of this build: the panel is the next best place
        return;
    }
    showPanel();
    if (ShellConversation *chat = m_services.conversation) {
        chat->reset(ShellConversation::Archive::Yes);
        chat->send(text);
    }
}

void AppDelegate::openSavedChat(const QUuid &chatId)
{
    // The chats window, when it holds that chat, opens on it; otherwise the panel loads it. A
    // chat id no saved chat has changes nothing.
    const ChatHooks &c = m_services.chats;
    if (c.chatsWindowChat && c.showChatsWindow && c.chatsWindowChat() == chatId) {
        c.showChatsWindow(chatId);
        return;
    }
    if (m_services.conversation && m_services.conversation->restore(chatId))
        showPanel();
}

bool AppDelegate::isBusy() const
{
    const ShellServices &s = m_services;
    return (s.conversation && s.conversation->isRunning()) || ask(s.chats.chatsWindowRunning, false)
        || ask(s.voice.listening, false) || ask(s.voice.speaking, false) || ask(s.busy.backupRunning, false)
        || ask(s.busy.restoreRunning, false) || ask(s.voice.meetingNotesActive, false)
        || ask(s.busy.routineRunning, false);
}

void AppDelegate::statusClicked(StatusNotifier::Click click)
{
    switch (click) {
    case StatusNotifier::Click::Primary:
        togglePanel();
        return;
    case StatusNotifier::Click::Context:
        rebuildStatusMenu(); // the desktop pops the menu up itself
        return;
    case StatusNotifier::Click::Middle:
        return;
    }
}

QList<MenuEntry> AppDelegate::statusMenu() const
{
    const ShellServices &s = m_services;
    const WindowHooks &w = s.windows;
    StatusMenuFacts f;
    f.today = bool(w.openToday);
    f.chats = bool(s.chats.showChatsWindow);
    f.dashboard = bool(w.showDashboard);
    f.health = bool(w.ensureHealthWindow);
    f.money = bool(w.ensureLifeWindow);
    f.pairPhone = bool(w.pairPhone);
    f.voice = s.voice.enabled && s.voice.setEnabled && s.voice.startSnapListener && s.voice.stopSnapListener;
    f.voiceEnabled = ask(s.voice.enabled, false);
    f.snapEnabled = m_env.settings && m_env.settings->boolValue(QStringLiteral("snap.enabled"));
    f.updater = s.updates.running && s.updates.checkForUpdates;
    f.updateReady = s.updates.ready ? s.updates.ready() : std::nullopt;
    f.updateAvailable = s.updates.available ? s.updates.available() : std::nullopt;
    f.updaterRunning = ask(s.updates.running, false);
    f.memory = s.memory.paused && s.memory.setPaused && s.memory.forgetSince && ask(s.memory.available, false);
    f.memoryPaused = memoryPaused();
    f.memorySettings = bool(w.showSettings);
    // With no way to ask for it there is no item to offer.
    f.accessibilityEnabled = !m_platform.accessibility || m_platform.accessibility->enabled();
    return statusMenuEntries(f);
}

void AppDelegate::rebuildStatusMenu()
{
    if (!m_statusMenu)
        return;
    m_statusMenu->clear();
    for (const MenuEntry &entry : statusMenu()) {
        if (entry.separator) {
            m_statusMenu->addSeparator();
            continue;
        }
        QAction *action = m_statusMenu->addAction(entry.title);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        action->setShortcut(entry.shortcut);
        const MenuAction what = entry.action;
        connect(action, &QAction::triggered, this, [this, what] { perform(what); });
    }
}

void AppDelegate::perform(MenuAction action)
{
    ShellServices &s = m_services;
    WindowHooks &w = s.windows;
    switch (action) {
    case MenuAction::None:
        return;
    case MenuAction::OpenPanel:
        showPanel();
        return;
    case MenuAction::OpenToday:
        if (w.openToday)
            w.openToday();
        else
            showPanel();
        return;
    case MenuAction::OpenChats:
        if (s.chats.showChatsWindow)
            s.chats.showChatsWindow(std::nullopt);
        return;
    case MenuAction::OpenDashboard:
        showDashboard(QStringLiteral("today"), std::nullopt);
        return;
    case MenuAction::OpenHealth:
        if (w.ensureHealthWindow)
            w.ensureHealthWindow();
        showDashboard(QStringLiteral("health"), std::nullopt);
        return;
    case MenuAction::OpenMoney:
        if (w.ensureLifeWindow)
            w.ensureLifeWindow();
        showDashboard(QStringLiteral("life"), std::nullopt);
        return;
    case MenuAction::PairPhone:
        if (w.pairPhone)
            w.pairPhone();
        return;
    case MenuAction::ToggleVoice:
        if (s.voice.enabled && s.voice.setEnabled)
            s.voice.setEnabled(!s.voice.enabled());
        return;
    case MenuAction::ToggleSnap: {
        if (!m_env.settings)
            return;
        const bool was = m_env.settings->boolValue(QStringLiteral("snap.enabled"));
        m_env.settings->setValue(QStringLiteral("snap.enabled"), !was);
        const auto &next = was ? s.voice.stopSnapListener : s.voice.startSnapListener;
        if (next)
            next();
        return;
    }
    case MenuAction::InstallUpdate:
        if (s.updates.installNow)
            s.updates.installNow();
        return;
    case MenuAction::CheckForUpdates:
        if (s.updates.checkForUpdates)
            s.updates.checkForUpdates();
        return;
    case MenuAction::TogglePause:
        if (s.memory.setPaused)
            s.memory.setPaused(!memoryPaused());
        refreshStatusTitle();
        return;
    case MenuAction::ForgetHour:
        if (s.memory.forgetSince)
            s.memory.forgetSince(QDateTime::currentDateTime().addSecs(-kForgetWindowSeconds));
        return;
    case MenuAction::OpenMemorySettings:
        if (w.showSettings)
            w.showSettings(std::nullopt);
        return;
    case MenuAction::AskAccessibility:
        if (m_platform.accessibility)
            m_platform.accessibility->requestEnable();
        return;
    case MenuAction::Quit:
        if (quit)
            quit();
        return;
    }
}

void AppDelegate::undoAction()
{
    if (m_services.conversation)
        m_services.conversation->undoLast();
    else if (m_services.undoLatestChange)
        m_services.undoLatestChange();
}

bool AppDelegate::memoryPaused() const
{
    if (m_services.memory.paused)
        return m_services.memory.paused();
    return m_env.settings && m_env.settings->boolValue(QStringLiteral("memory.paused"));
}

void AppDelegate::refreshStatusTitle()
{
    StatusNotifier *item = m_platform.statusNotifier;
    if (!item)
        return;
    const bool paused = memoryPaused();
    const bool recording = ask(m_services.memory.recording, false) && !paused;
    item->setIcon(statusIcon(recording));
    const bool hotKey = m_summon && m_summon->hotKey() && m_summon->hotKey()->registered() && m_panel;
    item->setToolTip(statusToolTip(recording, paused, hotKey ? m_panel->state().shortcut() : QStringList{}));
}

bool AppDelegate::statusIconVisible() const
{
    return m_platform.statusNotifier && m_platform.statusNotifier->iconOnScreen();
}

std::optional<QRect> AppDelegate::anchor() const
{
    const StatusNotifier *item = m_platform.statusNotifier;
    if (!item || !item->isShown())
        return std::nullopt;
    const QRect frame = item->geometry();
    if (!frame.isEmpty())
        return frame;
    if (const std::optional<QPoint> click = item->lastClickPoint())
        return QRect(*click, QSize(1, 1));
    return std::nullopt;
}

LaunchFacts AppDelegate::launchFacts() const
{
    const ReportHooks &r = m_services.report;
    LaunchFacts f;
    f.launched = QDateTime::currentDateTimeUtc();
    f.shortcut = m_panel ? m_panel->state().shortcut() : QStringList{};
    f.hotKeyRegistered = m_summon && m_summon->hotKey() && m_summon->hotKey()->registered();
    f.statusIconVisible = statusIconVisible();
    if (m_platform.statusNotifier && m_platform.statusNotifier->isShown())
        f.statusIconFrame = m_platform.statusNotifier->geometry();
    f.accessibility = m_platform.accessibility && m_platform.accessibility->enabled();
    // On X11 any client may read the screen; Wayland asks through a portal each time.
    f.screenRecording = QGuiApplication::platformName() == QLatin1String("xcb");
    // No desktop gates the microphone per app; what matters is whether the sound server answers.
    const bool soundServer = m_platform.audioDevices && m_platform.audioDevices->hasSnapshot();
    f.microphone = r.microphone ? r.microphone() : (soundServer ? 3 : 0);
    f.speech = ask(r.speech, 0);
    f.mailAutomation = r.mailAutomation ? r.mailAutomation() : QStringLiteral("unknown (no mail reader)");
    f.calendarAllowed = ask(r.calendarAllowed, false);
    return f;
}

void AppDelegate::writeLaunchReport()
{
    // A report that can't be written is dropped; it only helps diagnosis.
    if (const auto written = mivel::writeLaunchReport(m_env.appFolder, launchReportText(launchFacts())); !written)
        qCDebug(lcShell).noquote() << "Couldn't write the launch report:" << written.error();
}

} // namespace mivel
