#include "app/entry.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "shell/areawiring.h"
#include "shell/appdelegate.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/journalundo.h"
#include "agent/panel/panelcontroller.h"
#include "shell/quitsignals.h"
#include "shell/urlrouter.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/undoservices.h"
#include "app/updates.h"
#include "agent/chat/activitylog.h"
#include "agent/chat/runregistry.h"
#include "agent/tools/toolregistry.h"
#include "mcp/apptoolsocket.h"
#include "mcp/bridge.h"
#include "mcp/dialogapprovals.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/notificationapprovals.h"
#include "agent/tools/toolcatalogue.h"
#include "memory/memorysettings.h"
#include "memory/memorystore.h"
#include "memory/recorder.h"
#include "memory/recorderforget.h"
#include "memory/recorderservices.h"
#include "memory/tools/memorytools.h"
#include "platform/atspiaccessibilitystatus.h"
#include "platform/displaycheck.h"
#include "platform/freedesktopnotifications.h"
#include "platform/globalshortcuts.h"
#include "platform/localinstancechannel.h"
#include "platform/pulseaudiodevices.h"
#include "platform/systemtraystatusnotifier.h"
#include "platform/trash.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// Where the running instance keeps its lock and socket: the private runtime folder, or the
// test-run folder so that a test run never talks to the user's own Mivel.
QString instanceFolder()
{
    return mivel::isTestRun() ? mivel::testRunFolder() : mivel::privateTempFolder(QStringLiteral("mivel"));
}

// With MIVEL_REPORT_READY set, one line on standard error once the event loop runs with the
// status icon or the panel on screen (for start-up measurements).
void reportReadyWhenShown(const mivel::AppDelegate &delegate, const QElapsedTimer &sinceStart)
{
    if (!qEnvironmentVariableIsSet("MIVEL_REPORT_READY"))
        return;
    auto report = [&sinceStart](const char *what) {
        std::fprintf(stderr, "Mivel: ready, %s shown after %lld ms\n", what, static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stderr);
    };
    mivel::PanelController *panel = delegate.panel();
    if (panel && panel->isVisible()) {
        QObject::connect(panel->window(), &QQuickWindow::frameSwapped, panel->window(),
                         [report] { report("panel"); }, Qt::SingleShotConnection);
        return;
    }
    QTimer::singleShot(0, [report] { report("status item"); });
}

std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The updater as the shell reaches it.
mivel::UpdateHooks updateHooks(mivel::Updates &updates)
{
    mivel::UpdateHooks u;
    u.start = [&updates](std::function<bool()> isBusy) {
        updates.setIsBusy(std::move(isBusy));
        updates.start();
    };
    u.takeRelaunchedFrom = [] { return mivel::Updates::takeRelaunchedFrom(); };
    u.versionText = [] { return mivel::Updates::versionText(); };
    u.ready = [&updates] { return unlessEmpty(updates.ready()); };
    u.available = [&updates] { return unlessEmpty(updates.available()); };
    u.running = [&updates] { return updates.running(); };
    u.installNow = [&updates] { updates.installNow(); };
    u.checkForUpdates = [&updates] { updates.checkForUpdates(); };
    return u;
}

// The memory's share of the root: the one memory store (handed to the recorder, the memory
// tools, the insights and the cards), its settings and, once the database opens, the recorder on
// the desktop services the root made.
struct MemoryParts {
    explicit MemoryParts(mivel::DesktopServices &desktop_)
        : store(std::make_unique<mivel::MemoryStore>(mivel::MemoryStore::defaultPath()))
        , settings(mivel::settingsDefaults())
        , desktop(desktop_)
    {
    }
    std::unique_ptr<mivel::MemoryStore> store;
    bool opened = false;
    mivel::MemorySettings settings;
    mivel::DesktopServices &desktop;
    std::unique_ptr<mivel::RecorderServices> recorder;
    std::function<void(bool)> recordingChanged;
};

// Forgets from `moment` on and says in the log what went, or loudly why it couldn't.
// Forgets from `moment` on and tells the user how it went, in a notice as well as the log.
QCoro::Task<void> forgetAndReport(mivel::MemoryStore &store, QDateTime moment, mivel::DesktopNotifications *notices)
{
    const auto done = co_await mivel::forgetSince(store, moment);
    const QString text = done ? mivel::forgetSummary(*done) : done.error().message;
    mivel::logLine(done ? text : QStringLiteral("Forgetting failed: %1").arg(text));
    if (notices)
        notices->post({done ? QStringLiteral("Forgotten") : QStringLiteral("Couldn't forget"), text});
}

// The screen memory as the shell reaches it: the database opens and the recorder starts (in a
// test run too, on the test run's own database), the pause, and forgetting the last hour.
mivel::MemoryHooks memoryHooks(MemoryParts &memory, mivel::DesktopNotifications &notices)
{
    mivel::MemoryHooks m;
    m.open = [&memory, &notices](std::function<void()> done) {
        memory.store->opened().then(qApp, [&memory, &notices, done](const mivel::MemoryResult<void> &opened) {
            memory.opened = opened.has_value();
            if (!opened)
                mivel::logLine(QStringLiteral("Mivel's memory couldn't be opened: %1").arg(opened.error().message));
            if (opened && !memory.recorder) {
                mivel::DesktopServices &d = memory.desktop;
                memory.recorder = std::make_unique<mivel::RecorderServices>(
                    *memory.store, memory.settings, mivel::settingsDefaults(),
                    mivel::RecorderServices::Desktop{&d.front, &d.accessibility, &d.entries},
                    [&memory](bool recording) {
                        if (memory.recordingChanged)
                            memory.recordingChanged(recording);
                    });
                memory.recorder->recorder().onSaveFailed = [&notices](const mivel::MemoryError &error) {
                    notices.post({QStringLiteral("Couldn't save to Mivel's memory"), error.message});
                };
                memory.recorder->start();
            }
            done();
        });
    };
    m.available = [&memory] { return memory.opened; };
    m.recording = [] {
        const mivel::MemoryRecorder *recorder = mivel::MemoryRecorder::running();
        return recorder && recorder->recording();
    };
    m.paused = [&memory] { return memory.settings.paused(); };
    m.setPaused = [&memory](bool paused) { memory.settings.setPaused(paused); };
    m.forgetSince = [&memory, &notices](const QDateTime &moment) {
        (void)forgetAndReport(*memory.store, moment, &notices);
    };
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else: screen-text recognition keeps to one thread (may start the app again).
    mivel::limitRecognitionThreads(argv);
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::signal(SIGPIPE, SIG_IGN);
    mivel::installLogFormat();
    const QStringList arguments = argumentsOf(argc, argv);
    mivel::setProcessArguments(arguments);

    const mivel::EntryChoice choice = mivel::chooseEntry(arguments);
    if (choice.kind == mivel::EntryChoice::Kind::Usage) {
        std::fputs(qPrintable(mivel::usageText()), stdout);
        return 0;
    }
    if (choice.kind == mivel::EntryChoice::Kind::EngineBridge)
        mivel::runBridge(choice.socketPath, choice.runToken); // never returns
    if (choice.kind == mivel::EntryChoice::Kind::ExternalBridge)
        mivel::runExternalBridge(); // never returns

    // One Mivel per session: a second start hands its links (or just "come forward") to the
    // running one and ends. This comes before anything that touches the data folder.
    mivel::LocalInstanceChannel instance(instanceFolder());
    const auto role = instance.claim();
    if (role && *role == mivel::InstanceChannel::Role::Secondary) {
        mivel::InstanceRequest request;
        for (const QUrl &url : mivel::urlsInArguments(arguments))
            request.urls << url.toString(QUrl::FullyEncoded);
        if (const auto sent = instance.forward(request); !sent) {
            std::fprintf(stderr, "Mivel: %s\n", qPrintable(sent.error()));
            return 1;
        }
        return 0;
    }
    if (!role)
        mivel::logLine(role.error() + QStringLiteral(" Starting anyway; a second start won't find this one."));

    // Qt aborts with its own text when no display can be opened; say it plainly first.
    if (!mivel::displayAvailable()) {
        std::fputs(qPrintable(mivel::noDisplayMessage()), stderr);
        return 1;
    }

    if (!mivel::isTestRun()) {
        // A pending restore from a backup is finished here once the backup area is built.
        mivel::SettingsStore &defaults = mivel::settingsDefaults();
        mivel::migrateSettings(defaults.persistentDomain(QLatin1String(mivel::kOldSettingsDomain)), defaults,
                               QString::fromLatin1(mivel::kSettingsDomain));
    }

    // The app's windows are small and mostly still: Qt Quick's software renderer draws them
    // without loading a GL driver, which costs about half a second and 90 MB where GL itself is
    // drawn in software (llvmpipe, virtual displays). QT_QUICK_BACKEND still picks another.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mivel"));
    QApplication::setDesktopFileName(QStringLiteral("mivel"));
    QApplication::setQuitOnLastWindowClosed(false);
    mivel::quitOnTerminationSignals(&app);
    if (role) {
        if (const auto listening = instance.listen(); !listening)
            mivel::logLine(listening.error());
    }

    mivel::SystemTrayStatusNotifier statusItem;
    mivel::FreedesktopNotifications notifications;
    mivel::AtSpiAccessibilityStatus accessibility;
    mivel::PulseAudioDevices audioDevices;

    mivel::ShellEnvironment environment;
    environment.settings = &mivel::settingsDefaults();
    environment.appFolder = mivel::appFolder();
    environment.dataFolder = mivel::dataFolder();
    environment.arguments = arguments;
    environment.testRun = mivel::isTestRun();
    environment.underTestHost = mivel::underTestHost();
    const mivel::ShellPlatform platform{
        .statusNotifier = &statusItem,
        .notifications = &notifications,
        .accessibility = &accessibility,
        .audioDevices = &audioDevices,
        .makeGlobalShortcuts = [] { return mivel::createGlobalShortcuts(QDBusConnection::sessionBus()); },
    };

    // Each desktop service once, the one Undoer over the journal with every part it can put back
    // (the Trash, settings, remembered facts, reopened apps), shared by every area below.
    mivel::UndoJournal &journal = mivel::UndoJournal::shared();
    mivel::DesktopServices desktop(journal, mivel::settingsDefaults(), mivel::Facts::defaultPath());
    // Every area's tools go into this one catalogue; the registry is built from it once below.
    mivel::ToolCatalogue catalogue;

    // The other areas, as they join the build.
    mivel::ShellServices services;
    mivel::Updates &updates = mivel::Updates::shared();
    services.updates = updateHooks(updates);
    updates.setNoticeHook([&notifications](const mivel::UpdateNotice &notice) {
        notifications.post({notice.title, notice.body, std::nullopt, notice.link});
    });
    services.undoLatestChange = [&journal, &desktop, &notifications] {
        (void)mivel::undoNewestChange(journal, desktop.undoer, &notifications);
    };
    MemoryParts memory(desktop);
    services.memory = memoryHooks(memory, notifications);
    // A failed write of the activity list is said once, on the main thread; the list stays in
    // memory and is written again at the next add and when the app quits.
    const std::shared_ptr<mivel::ActivityLog> activityLog = mivel::ActivityLog::shared();
    activityLog->setOnSaveFailed([&notifications](const QString &message) {
        QMetaObject::invokeMethod(&notifications, [&notifications, message] {
            notifications.post({QStringLiteral("Couldn't save what Mivel did"), message});
        });
    });
    // The memory tools, on the root's one store; a store that couldn't be opened answers that
    // the memory can't be read.
    catalogue.addTools([&memory] { return mivel::memoryTools(mivel::appMemoryToolEnv(*memory.store)); });
    // The conversation: its tools, the services of every chat, and what the panel reaches on
    // this desktop.
    mivel::ConversationWiring conversation(desktop, &accessibility);
    conversation.installTools(catalogue);
    services.panel = conversation.panelServices();
    catalogue.addTools([&desktop] { return mivel::factTools(desktop.facts); });
    // The screen and interface tools, the plan tool, the memory's insight tools, the remote MCP
    // services' tools and the documents the mention picker offers.
    mivel::AreaWiring areas(desktop, *memory.store);
    areas.installTools(catalogue);
    areas.installCardViews();
    // Every area's tools are in the catalogue: the one registry of the process.
    const mivel::ToolRegistry registry = catalogue.build();
    // The tool socket: the app's tools for its chat's coding-agent runs (by run token) and, while
    // sharing is on, the memory tools for other AI apps, whose questions come as notices with
    // buttons, or as a window where the desktop's notices have none.
    services.toolSocket = std::make_shared<mivel::AppToolSocketServices>(
        [registry] { return registry; }, mivel::settingsDefaults(), journal,
        std::make_shared<mivel::NotificationApprovals>(QDBusConnection::sessionBus(),
                                                       std::make_shared<mivel::DialogApprovals>()),
        [](const QString &runToken) { return mivel::RunRegistry::shared().context(runToken); });

    conversation.installToolHost(registry);
    mivel::AppDelegate delegate(environment, platform, std::move(services));
    areas.installLinks([&delegate](const QUrl &url) { delegate.openUrls({url}); });
    conversation.installChatServices(registry, [&delegate] {
        const mivel::PanelController *panel = delegate.panel();
        return panel && panel->isVisible();
    });
    QObject::connect(&instance, &mivel::InstanceChannel::requested, &delegate, &mivel::AppDelegate::handleInstanceRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &mivel::AppDelegate::shutDown);
    for (const auto changed : {&mivel::Updates::readyChanged, &mivel::Updates::availableChanged, &mivel::Updates::runningChanged})
        QObject::connect(&updates, changed, &delegate, &mivel::AppDelegate::rebuildStatusMenu);
    // The recorder starting or stopping shows on the icon.
    memory.recordingChanged = [&delegate](bool) { delegate.refreshStatusTitle(); };
    // A pause set elsewhere (the settings window, a spoken command) shows on the icon too.
    QObject::connect(&memory.settings, &mivel::MemorySettings::pausedChanged, &delegate, [&delegate] {
        delegate.refreshStatusTitle();
        delegate.rebuildStatusMenu();
    });
    delegate.launch();
    areas.startServices();
    // Links given to the first start are opened as a second start's would be.
    const QList<QUrl> urls = mivel::urlsInArguments(arguments);
    if (!urls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, urls] { delegate.openUrls(urls); });
    reportReadyWhenShown(delegate, sinceStart);
    const int status = QApplication::exec();
    // Nothing the assistant did is lost at quit: the activity list's last writes land first.
    activityLog->setOnSaveFailed({});
    (void)activityLog->flush();
    return status;
}
