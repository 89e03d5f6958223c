#include "app/entry.h"
#include "app/environment.h"
#include "app/log.h"
#include "app/outsideaddresses.h"
#include "app/settingsstore.h"
#include "backup/restorefinish.h"
#include "shell/appdelegate.h"
#include "shell/rootareas.h"
#include "shell/desktopservices.h"
#include "shell/selectionservices.h"
#include "shell/launchmemory.h"
#include "shell/onboardingarea.h"
#include "agent/panel/panelcontroller.h"
#include "shell/quitsignals.h"
#include "shell/storeselftest.h"
#include "shell/urlrouter.h"
#include "app/undojournal.h"
#include "app/updates.h"
#include "agent/chat/activitylog.h"
#include "agent/chat/runregistry.h"
#include "mcp/bridge.h"
#include "mcp/facts.h"
#include "agent/engines/backgroundai.h"
#include "agent/engines/backgroundaiturns.h"
#include "agent/engines/enginesettings.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/updateinstaller.h"
#include "platform/desktopidletime.h"
#include "platform/qtkeychainsecretstore.h"
#include "ui/applicationicons.h"
#include "ui/uiservices.h"
#include "platform/atspiaccessibilitystatus.h"
#include "platform/displaycheck.h"
#include "platform/renderchoice.h"
#include "platform/freedesktopnotifications.h"
#include "platform/globalshortcuts.h"
#include "platform/localinstancechannel.h"
#include "platform/pulseaudiodevices.h"
#include "platform/systemtraystatusnotifier.h"
#include "memory/recorderservices.h"

#include <QApplication>
#include <QDateTime>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <malloc.h>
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
// status icon or the panel on screen, or, the first time, once the first-run window that comes
// after the launch has drawn its first frame (for start-up measurements).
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
    mivel::OnboardingArea *firstRun = nullptr;
    for (mivel::Area *area : delegate.areas()) {
        if (auto *onboarding = dynamic_cast<mivel::OnboardingArea *>(area))
            firstRun = onboarding;
    }
    if (firstRun && firstRun->due()) {
        QObject::connect(&delegate, &mivel::AppDelegate::afterLaunchFinished, &delegate, [report, firstRun] {
            QQuickWindow *window = firstRun->openWindow();
            if (!window || !window->isVisible()) {
                report("status item");
                return;
            }
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [report] { report("first-run window"); },
                             Qt::SingleShotConnection);
        }, Qt::SingleShotConnection);
        return;
    }
    QTimer::singleShot(0, [report] { report("status item"); });
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything else: screen-text recognition keeps to one thread (may start the app again).
    mivel::limitRecognitionThreads(argv);
    // Freed memory goes back to the system: blocks of 128 KB and more (window images, frames,
    // page models) are mapped on their own and returned when freed, where glibc's sliding
    // threshold would keep them in the heap once one was freed. (Fewer heaps for the threads,
    // M_ARENA_MAX, was measured: the launch's threads then wait for each other, 90 ms more.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mivel::reportResidentAfter(QStringLiteral("loading"));
    QElapsedTimer sinceStart;
    sinceStart.start();
    std::signal(SIGPIPE, SIG_IGN);
    mivel::installLogFormat();
    const QStringList arguments = argumentsOf(argc, argv);
    mivel::setProcessArguments(arguments);
    // The outside services' addresses an end-to-end run overrides are read once, now.
    (void)mivel::outsideAddresses();

    const mivel::EntryChoice choice = mivel::chooseEntry(arguments);
    if (choice.kind == mivel::EntryChoice::Kind::Usage) {
        std::fputs(qPrintable(mivel::usageText()), stdout);
        return 0;
    }
    if (choice.kind == mivel::EntryChoice::Kind::EngineBridge)
        mivel::runBridge(choice.socketPath, choice.runToken); // never returns
    if (choice.kind == mivel::EntryChoice::Kind::ExternalBridge)
        mivel::runExternalBridge(); // never returns
    // The stores' self-test needs no display and no instance of its own: a harness starts it on
    // a data folder of its own.
    if (mivel::isStoreSelfTest(arguments))
        return mivel::runStoreSelfTest(argc, argv);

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
        // A restore staged by the previous run swaps its folder in before anything opens the data
        // folder or reads the settings it brings.
        mivel::SettingsStore &defaults = mivel::settingsDefaults();
        mivel::restorefinish::finishPendingRestore(mivel::appFolder(), defaults, QDateTime::currentDateTime());
        mivel::migrateSettings(defaults.persistentDomain(QLatin1String(mivel::kOldSettingsDomain)), defaults,
                               QString::fromLatin1(mivel::kSettingsDomain));
    }

    // The chat runs' table outlives the application object: a tool call finishing on a worker
    // thread while the application ends still finds it.
    mivel::RunRegistry runs;
    QApplication app(argc, argv);
    // Before the first window: where GL would be drawn in software (llvmpipe, a virtual display
    // or card) Qt Quick's software renderer draws the windows without loading a GL driver, which
    // there costs about half a second and 90 MB; with a hardware driver they are drawn on the GPU,
    // with their blurs and glows. The probe reads the render nodes and the display, not GL.
    if (mivel::chooseRenderer(mivel::MachineGraphicsProbe()) == mivel::Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication::setApplicationName(QStringLiteral("Mivel"));
    QApplication::setDesktopFileName(QStringLiteral("mivel"));
    QApplication::setQuitOnLastWindowClosed(false);
    mivel::quitOnTerminationSignals(&app);
    mivel::reportResidentAfter(QStringLiteral("application"));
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

    // Each service once, handed by reference to whoever reads it: the undo journal, the chat
    // runs' table (above), the engines' settings, the updater, and each desktop service with the one
    // Undoer over the journal and every part it can put back (the Trash, settings, remembered
    // facts, reopened apps).
    mivel::UndoJournal journal(QDir(mivel::dataFolder()).filePath(QLatin1String(mivel::UndoJournal::kFileName)));
    mivel::EngineSettings engines(mivel::settingsDefaults(), std::make_shared<mivel::QtKeychainSecretStore>());
    // Work done without the user (reading mail, short texts) runs on the engine settings' background
    // engine, one turn at a time in the whole app.
    mivel::BackgroundAI::setEngineChoice(
        [&engines](mivel::EngineSettings::Workload workload) { return engines.backgroundEngine(workload); });
    mivel::BackgroundAITurns backgroundTurns;
    mivel::Updates updates(mivel::UpdatesConfig::forThisBuild(), mivel::settingsDefaults(),
                           std::make_unique<mivel::DesktopIdleTime>(), std::make_unique<mivel::AppImageInstaller>());
    mivel::DesktopServices desktop(journal, mivel::settingsDefaults(), mivel::Facts::defaultPath());
    // The kit's application icons read the one desktop-file reader.
    mivel::ApplicationIcons applicationIcons(desktop.entries);
    mivel::UiServices::instance().setApplicationIcons(&applicationIcons);
    // A failed write of the activity list is said once, on the main thread; the list stays in
    // memory and is written again at the next add and when the app quits.
    const std::shared_ptr<mivel::ActivityLog> activityLog = std::make_shared<mivel::ActivityLog>(
        QDir(mivel::dataFolder()).filePath(QLatin1String(mivel::ActivityLog::kFileName)));
    activityLog->setOnSaveFailed([&notifications](const QString &message) {
        QMetaObject::invokeMethod(&notifications, [&notifications, message] {
            notifications.post({QStringLiteral("Couldn't save what Mivel did"), message});
        });
    });

    // The areas, each once (shell/rootareas.cpp lists them); their tools go into one catalogue
    // and the one registry of the process is built from it.
    mivel::reportResidentAfter(QStringLiteral("shared services"));
    mivel::RootAreas areas({.desktop = desktop,
                            .settings = mivel::settingsDefaults(),
                            .journal = journal,
                            .runs = runs,
                            .engines = engines,
                            .updates = updates,
                            .notices = notifications,
                            .activity = activityLog,
                            .accessibility = &accessibility,
                            .backgroundTurns = backgroundTurns});
    mivel::ToolCatalogue catalogue;
    const mivel::ToolRegistry registry = areas.plugIn(catalogue);
    mivel::reportResidentAfter(QStringLiteral("tools"));

    // The selection hot key reads the front app's selected text; the panel writes answers back.
    mivel::SelectionServices selections(desktop);
    mivel::ShellServices services = areas.shellServices();
    services.captureSelection = selections.captureHook();
    services.panel.replaceSelection = selections.replaceHook(&notifications);
    mivel::AppDelegate delegate(environment, platform, std::move(services));
    QObject::connect(&instance, &mivel::InstanceChannel::requested, &delegate, &mivel::AppDelegate::handleInstanceRequest);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &mivel::AppDelegate::shutDown);
    delegate.launch();
    // Links given to the first start are opened as a second start's would be.
    const QList<QUrl> urls = mivel::urlsInArguments(arguments);
    if (!urls.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, urls] { delegate.openUrls(urls); });
    reportReadyWhenShown(delegate, sinceStart);
    // Asked to stop while the launch ran: no event loop; shut-down runs as after one.
    const int status = mivel::terminationRequested() ? 0 : QApplication::exec();
    // The areas are shut down (once) before anything they hold goes.
    delegate.shutDown();
    // What was left to delete later goes now, while what it uses is still there: a network
    // manager kept alive past the event loop would keep its thread running into the exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mivel::UiServices::instance().setApplicationIcons(nullptr);
    mivel::BackgroundAI::setEngineChoice({});
    // Nothing the assistant did is lost at quit: the activity list's last writes land first.
    activityLog->setOnSaveFailed({});
    (void)activityLog->flush();
    return status;
}
