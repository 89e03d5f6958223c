#include "shell/appdelegate.h"

#include "app/audioroutewatch.h"
#include "app/hotkeys.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "agent/chat/chat.h"
#include "agent/panel/panelcontroller.h"
#include "shell/chatconversation.h"
#include "shell/conversationarea.h"
#include "shell/dayarea.h"
#include "shell/launchmemory.h"
#include "shell/mainmenu.h"
#include "shell/shelllink.h"
#include "shell/statusicon.h"
#include "shell/dictationsummon.h"
#include "shell/voicearea.h"
#include "coach/userprofile.h"
#include "voice/snaplistener.h"
#include "shell/summonadapters.h"
#include "voice/dictation.h"
#include "shell/urlrouter.h"
#include "app/summonactions.h"
#include "mcp/unixsocket.h"
#include "platform/accessibilitystatus.h"
#include "platform/audiodevices.h"
#include "platform/freedesktopsound.h"
#include "platform/globalshortcuts.h"
#include "ui/freedmemory.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcShell, "mivel.shell")

// afterLaunch waits this long, so that the status area has drawn the icon before it is checked.
constexpr int kAfterLaunchDelayMs = 1500;

bool anyOptionArgument(const QStringList &arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString &a) { return a.startsWith(QLatin1String("--")); });
}

} // namespace

// The launch, in order, on the main thread. The areas' launch steps run where the entry without
// a name stands, in the order of the root's list of areas.
std::span<const AppDelegate::LaunchStep> AppDelegate::launchSteps()
{
    static constexpr LaunchStep steps[] = {
        {"main menu", &AppDelegate::buildMainMenu},
        {"panel", &AppDelegate::makePanel},
        {"status item", &AppDelegate::makeStatusItem},
        {"panel anchor", &AppDelegate::installAnchor},
        {nullptr, nullptr}, // the areas' launch steps ("updates")
        {"notice routes", &AppDelegate::installNoticeRoutes},
        {"hot-key and snap actions", &AppDelegate::makeSummonActions},
        {"audio-device watch", &AppDelegate::startAudioWatch},
        {"services", &AppDelegate::startServices},
        {"after launch", &AppDelegate::scheduleAfterLaunch},
    };
    return steps;
}

QList<AreaStep> AppDelegate::areaSteps(AreaStep::When when) const
{
    QList<AreaStep> found;
    for (Area *area : m_services.areas) {
        for (AreaStep &step : area->steps()) {
            const bool launchStep = step.when == AreaStep::When::Launch;
            if (launchStep == (when == AreaStep::When::Launch))
                found << std::move(step);
        }
    }
    return found;
}

// The long-running services, in order: the hot keys, then the areas' services. A test run
// skips the steps marked ServicesNotInTestRun.
QList<AreaStep> AppDelegate::serviceSteps() const
{
    QList<AreaStep> steps;
    AppDelegate *self = const_cast<AppDelegate *>(this);
    steps << AreaStep{QStringLiteral("hot keys"), AreaStep::When::Services, [self] { self->registerHotKeys(); }};
    steps << areaSteps(AreaStep::When::Services);
    return steps;
}

QStringList AppDelegate::launchOrder() const
{
    QStringList names;
    for (const LaunchStep &s : launchSteps()) {
        if (s.name) {
            names << QString::fromLatin1(s.name);
            continue;
        }
        for (const AreaStep &step : areaSteps(AreaStep::When::Launch))
            names << step.name;
    }
    return names;
}

QStringList AppDelegate::serviceOrder() const
{
    QStringList names;
    for (const AreaStep &s : serviceSteps())
        names << s.name;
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
    // The today page's orb names the key that was registered (none when none could be).
    connect(this, &AppDelegate::hotKeysRegistered, this, [this] {
        const bool registered = m_summon && m_summon->hotKey() && m_summon->hotKey()->registered() && m_panel;
        for (Area *area : m_services.areas)
            if (auto *day = dynamic_cast<DayArea *>(area))
                day->useHotKey(registered ? m_panel->state().shortcut() : QStringList{});
    });
    if (!m_services.link) {
        m_ownLink = std::make_unique<ShellLink>();
        m_services.link = m_ownLink.get();
    }
    m_services.link->connectTo(*this);
    for (Area *area : m_services.areas)
        area->attach(*m_services.link);
    // The chats window and the panel's mode buttons reach the panel's chat.
    for (Area *area : m_services.areas)
        if (auto *talk = dynamic_cast<ConversationArea *>(area))
            talk->usePanelChat([self = QPointer<AppDelegate>(this)]() -> Chat * { return self ? self->chat() : nullptr; });
}

AppDelegate::~AppDelegate()
{
    // What the areas do from here on (their windows go after the delegate) reaches no one.
    m_services.link->cut();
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
        if (step.name) {
            m_ran << QString::fromLatin1(step.name);
            (this->*step.run)();
            reportResidentAfter(QStringLiteral("step ") + m_ran.last());
            continue;
        }
        for (const AreaStep &areaStep : areaSteps(AreaStep::When::Launch)) {
            m_ran << areaStep.name;
            areaStep.run();
            reportResidentAfter(QStringLiteral("step ") + areaStep.name);
        }
    }
    Q_EMIT launchFinished();
}

void AppDelegate::startServices()
{
    if (m_servicesStarted)
        return;
    m_servicesStarted = true;
    for (const AreaStep &step : serviceSteps()) {
        if (step.when == AreaStep::When::ServicesNotInTestRun && m_env.testRun)
            continue;
        m_ran << step.name;
        step.run();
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
    Q_ASSERT(m_services.journal && m_services.chatPorts);
    // Shown as a window (no status icon), the panel offers the status menu itself.
    m_services.panel.showAppMenu = [this] { showAppMenu(); };
    m_chat = std::make_unique<Chat>(nullptr, *m_services.journal, socket.value_or(QString()), *m_services.chatPorts);
    m_panel = std::make_unique<PanelController>(*m_chat, m_services.panel);
    for (auto &[receiver, shown] : std::exchange(m_panelShownWaiters, {})) {
        if (receiver)
            connect(m_panel.get(), &PanelController::shown, receiver, shown);
    }
    // The hot keys, notices and the status menu act on it too (unless the build gave another).
    if (!m_services.conversation) {
        m_ownConversation = std::make_unique<ChatConversation>(*m_chat);
        m_services.conversation = m_ownConversation.get();
    }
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
        if (m_services.firstRun)
            m_services.firstRun->setNoStatusIcon();
        // The first time, the first-run window comes in its place after launch.
        const bool firstRun = m_services.firstRun && !anyOptionArgument(m_env.arguments) && m_services.firstRun->due();
        if (!startedInBackground() && !firstRun) {
            m_panel->show();
            m_panelShownAtLaunch = true;
        }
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
    // Settings that can't be written are kept in memory; the user hears of it once.
    if (m_env.settings) {
        const auto tell = [this](const QString &message) {
            if (m_settingsWriteTold || !m_platform.notifications)
                return;
            m_settingsWriteTold = true;
            m_platform.notifications->post({QStringLiteral("Settings aren't being saved"), message});
        };
        connect(m_env.settings, &SettingsStore::writeFailed, this, tell);
        if (const QString failed = m_env.settings->writeError(); !failed.isEmpty())
            tell(failed);
    }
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

void AppDelegate::makeSummonActions()
{
    if (!m_env.settings)
        return;
    m_summonPanel = std::make_unique<PanelSummon>(*m_panel);
    m_summonChat = std::make_unique<ConversationSummon>(m_services.conversation);
    // The hot key stops an answer being read aloud, the selection hot key hands the front app's
    // selection to the panel, and with the voice area, holding the hot key talks into the
    // panel's chat and a double snap heard by its snap listener listens for a request.
    if (!m_sound)
        m_sound = std::make_unique<FreedesktopSound>();
    m_noVoice = std::make_unique<NoVoice>(m_services.panel.speaking, m_services.panel.stopSpeaking,
                                          m_services.captureSelection, m_sound.get());
    VoiceArea *voiceArea = nullptr;
    for (Area *area : m_services.areas)
        if ((voiceArea = dynamic_cast<VoiceArea *>(area)))
            break;
    if (auto *dictation = qobject_cast<Dictation *>(m_services.panel.dictation)) {
        m_dictationVoice = std::make_unique<DictationSummon>(
            *dictation, [this] { return m_chat.get(); }, *m_noVoice, voiceArea ? &voiceArea->snapListener() : nullptr,
            voiceArea ? &voiceArea->speaker() : nullptr);
        // "Speak answers: Always" reads the answers to typed requests in the panel too.
        dictation->readAnswersOf(m_chat.get());
    }
    SettingsStore *settings = m_env.settings;
    m_summon = std::make_unique<SummonActions>(
        SummonPorts{m_summonPanel.get(), m_summonChat.get(), summonVoice(),
                    [settings] { return UserProfile::load(*settings).displayName(); }},
        *m_env.settings);
    if (voiceArea && m_dictationVoice) {
        QPointer<SummonActions> summon(m_summon.get());
        voiceArea->snapListener().onSnap = [summon] {
            if (summon)
                summon->snapHeard();
        };
    }
}

SummonVoice *AppDelegate::summonVoice() const
{
    if (m_dictationVoice)
        return m_dictationVoice.get();
    return m_noVoice.get();
}

void AppDelegate::startAudioWatch()
{
    if (!m_platform.audioDevices || !m_summon)
        return;
    m_audioWatch = std::make_unique<AudioRouteWatch>(*m_platform.audioDevices, m_summon.get(),
                                                     SummonPorts{m_summonPanel.get(), m_summonChat.get(),
                                                                 summonVoice(), {}});
    m_audioWatch->start();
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
    // The relaunch mark is consumed even when afterLaunch won't run.
    if (m_services.updates)
        m_relaunchedFrom = m_services.updates->takeRelaunchedFrom();
    if (anyOptionArgument(m_env.arguments))
        return;
    QTimer::singleShot(kAfterLaunchDelayMs, Qt::PreciseTimer, this, [this] { afterLaunch(m_relaunchedFrom); });
}

void AppDelegate::afterLaunch(const std::optional<QString> &relaunchedFrom)
{
    // The launch is over: the code of its one-time steps leaves the process's memory (what
    // runs on maps its pages in again).
    releaseProgramCode();
    m_panel->state().setIconHidden(!statusIconVisible());
    writeLaunchReport();
    if (relaunchedFrom) {
        // Updated while the user was away: the mail question if it is still open, a word, and no
        // other window comes forward.
        if (m_services.consent)
            m_services.consent->askIfUnanswered();
        if (m_platform.notifications) {
            const QString version = m_services.updates ? m_services.updates->versionText() : QStringLiteral("?");
            m_platform.notifications->post(
                {QStringLiteral("Mivel is up to date"),
                 QStringLiteral("Updated to ") + version + QStringLiteral(" while you were away.")});
        }
    } else if (!(m_services.firstRun && m_services.firstRun->openIfDue())) {
        // The panel is where the user starts (the first time, the first-run window; the mail
        // question waits for a launch after it). Opened already at launch (no status icon), it
        // isn't brought back: the user may have put it away meanwhile.
        if (!m_panelShownAtLaunch)
            showPanel();
        if (m_services.consent)
            m_services.consent->askIfUnanswered();
    }
    Q_EMIT afterLaunchFinished();
}

void AppDelegate::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Signals into the shell are cut first: a window an area closes now (and every one that
    // goes with its area later) reaches no delegate, which may be gone by then.
    m_services.link->cut();
    // Stores write their files on every change; the areas close what must not outlive the
    // process (the tool socket's file goes while it is still ours), while everything they hold
    // is still there.
    for (Area *area : m_services.areas)
        area->shutDown();
}

void AppDelegate::showPanel()
{
    if (m_panel)
        m_panel->show();
}

bool AppDelegate::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void AppDelegate::whenPanelShown(QObject *receiver, std::function<void()> shown)
{
    if (m_panel)
        connect(m_panel.get(), &PanelController::shown, receiver, std::move(shown));
    else
        m_panelShownWaiters.append({QPointer<QObject>(receiver), std::move(shown)});
}

void AppDelegate::statusChanged()
{
    // The icon at once; the menu once the event loop is back, since the change may come from
    // one of its own actions (rebuilding deletes them) and several changes make one rebuild.
    refreshStatusTitle();
    if (m_menuRebuildQueued)
        return;
    m_menuRebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_menuRebuildQueued = false;
            rebuildStatusMenu();
        },
        Qt::QueuedConnection);
}

void AppDelegate::quitApp()
{
    if (quit)
        quit();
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
    QList<AreaRoute> routes;
    QStringList hosts;
    for (Area *area : m_services.areas) {
        for (AreaRoute &route : area->routes()) {
            hosts << route.host;
            routes << std::move(route);
        }
    }
    for (const QUrl &url : urls) {
        qCDebug(lcShell).noquote() << "Opening" << url.toString();
        const std::optional<UrlRoute> route = routeForUrl(url, hosts);
        if (!route)
            continue;
        if (route->host.isEmpty()) {
            showPanel();
            continue;
        }
        // The panel floating under the status icon gives way to the window the link opens (as
        // for the footer's settings button); as an ordinary window it just goes behind it.
        if (m_panel && m_panel->isVisible() && m_panel->presentation() == PanelController::Presentation::UnderStatusItem)
            m_panel->hide();
        routes.at(hosts.indexOf(route->host)).open(url);
    }
}

void AppDelegate::openNotice(const std::optional<NoticePrompt> &prompt)
{
    if (!prompt) {
        showPanel();
        return;
    }
    const QString text = prompt->text();
    for (Area *area : m_services.areas) {
        for (const AreaNoticeRoute &route : area->noticeRoutes()) {
            if (route.prompt != text)
                continue;
            if (route.request) {
                // The area forms the request (it may read for it); an empty one just opens the panel.
                showPanel();
                QPointer<AppDelegate> self(this);
                QCoro::connect(route.request(), this, [self](const QString &request) {
                    ShellConversation *chat = self ? self->m_services.conversation : nullptr;
                    if (!chat || request.isEmpty())
                        return;
                    chat->reset(ShellConversation::Archive::Yes);
                    chat->send(request);
                });
            } else if (route.open) {
                route.open();
            }
            return;
        }
    }
    showPanel();
    if (ShellConversation *chat = m_services.conversation) {
        chat->reset(ShellConversation::Archive::Yes);
        chat->send(text);
    }
}

void AppDelegate::openSavedChat(const QUuid &chatId)
{
    // A chat the chats window shows opens there, so one conversation is in one place; else the
    // panel loads it. A chat id no saved chat has changes nothing.
    if (const auto &inOtherWindow = m_services.panel.history.showInOtherWindow) {
        SavedChat shown;
        shown.id = chatId;
        if (inOtherWindow(shown))
            return;
    }
    if (m_services.conversation && m_services.conversation->restore(chatId))
        showPanel();
}

bool AppDelegate::isBusy() const
{
    if (m_services.conversation && m_services.conversation->isRunning())
        return true;
    return std::any_of(m_services.areas.begin(), m_services.areas.end(), [](const Area *a) { return a->busy(); });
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
    QList<QList<AreaMenuItem>> items;
    for (const Area *area : m_services.areas)
        items << area->menuItems();
    // With no way to ask for it there is no item to offer.
    const bool accessibility = !m_platform.accessibility || m_platform.accessibility->enabled();
    return statusMenuEntries(items, accessibility);
}

void AppDelegate::showAppMenu()
{
    if (!m_statusMenu)
        return;
    rebuildStatusMenu();
    m_statusMenu->popup(QCursor::pos());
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
        // A menu reads "&" as the mark of a mnemonic: "Money & Documents" is drawn as written.
        QAction *action = m_statusMenu->addAction(QString(entry.title).replace(u'&', QStringLiteral("&&")));
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        action->setShortcut(entry.shortcut);
        if (entry.action == MenuAction::Area) {
            connect(action, &QAction::triggered, this, [this, run = entry.run] {
                run();
                // The area's state may have changed.
                statusChanged();
            });
        } else {
            const MenuAction what = entry.action;
            connect(action, &QAction::triggered, this, [this, what] { perform(what); });
        }
    }
}

void AppDelegate::perform(MenuAction action)
{
    switch (action) {
    case MenuAction::None:
    case MenuAction::Area: // an area's item runs its own action
        return;
    case MenuAction::OpenPanel:
        showPanel();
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
}

bool AppDelegate::memoryPaused() const
{
    return m_services.memory && m_services.memory->paused();
}

void AppDelegate::refreshStatusTitle()
{
    StatusNotifier *item = m_platform.statusNotifier;
    if (!item)
        return;
    const bool paused = memoryPaused();
    const bool recording = m_services.memory && m_services.memory->recording() && !paused;
    item->setIcon(statusIcon(recording));
    const bool hotKey = m_summon && m_summon->hotKey() && m_summon->hotKey()->registered() && m_panel;
    item->setToolTip(statusToolTip(recording, paused, hotKey ? m_panel->state().shortcut() : QStringList{}));
    if (m_services.firstRun)
        m_services.firstRun->setSummonKey(hotKey ? m_panel->state().shortcut() : QStringList{});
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
    f.microphone = soundServer ? 3 : 0;
    // No speech recogniser or calendar access is asked for in this build; the mail source's
    // state is filled in once it has answered (reportLaunchWith).
    f.speech = 0;
    f.mailAutomation = QStringLiteral("unknown (no mail reader)");
    f.calendarAllowed = false;
    return f;
}

void AppDelegate::writeLaunchReport()
{
    if (m_services.mailSource)
        reportLaunchWith(this);
    else
        saveLaunchReport(launchFacts());
}

QCoro::Task<void> AppDelegate::reportLaunchWith(QPointer<AppDelegate> self)
{
    const MailSourceState state = co_await self->m_services.mailSource();
    if (!self)
        co_return;
    LaunchFacts facts = self->launchFacts();
    facts.mailAutomation = mailAutomationStatus([state] { return state; }).description();
    self->saveLaunchReport(facts);
}

void AppDelegate::saveLaunchReport(const LaunchFacts &facts)
{
    // A report that can't be written is dropped; it only helps diagnosis.
    if (const auto written = mivel::writeLaunchReport(m_env.appFolder, launchReportText(facts)); !written)
        qCDebug(lcShell).noquote() << "Couldn't write the launch report:" << written.error();
}

} // namespace mivel
