#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The work page.
void RootAreas::wireWork(const RootParts &p, Building &b)
{
    const std::shared_ptr<const EventSource> &calendar = b.calendar;
    // The work page: the monitor's coding agents and the dev servers, promises, mails waiting
    // for an answer, and the desktop's window raising and folders.
    if (MonitorArea *monitorArea = areaPart<MonitorArea>(list())) {
        WorkArea::Parts work;
        CodingAgentMonitor *agents = &monitorArea->agents();
        MacMonitor *monitor = &monitorArea->monitor();
        work.agents.list = [agents] { return agents->agents(); };
        work.agents.scanned = [agents] { return agents->scanned(); };
        work.agents.tokens = [agents] { return agents->tokens(); };
        work.agents.stop = [agents](AgentProcess agent, bool force) { return agents->stopAgent(std::move(agent), force); };
        work.agents.watch = [monitor](bool on) {
            if (on)
                monitor->watch();
            else
                monitor->unwatch();
        };
        work.agents.follow = [agents](QObject *receiver, std::function<void()> changed) {
            QObject::connect(agents, &CodingAgentMonitor::agentsChanged, receiver, changed);
            QObject::connect(agents, &CodingAgentMonitor::tokensChanged, receiver, changed);
        };
        work.settings = &p.settings;
        // The page's requests to the assistant: the dashboard's side chat, started afresh.
        work.ask = [this](const QString &text) {
            if (DashboardArea *dashboard = areaPart<DashboardArea>(list())) {
                dashboard->show(DashboardSection::Work);
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Work, text);
                }
            }
        };
        work.servers = &DevServerWatch::shared();
        work.proc = &monitor->sampler().proc();
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list()))
            if (auto found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource()))
                work.promises = surePromises(found);
        SignalMarks *workMarks = m_signalMarks.get();
        work.promiseDone = [workMarks](const QString &key, const QString &place) { return workMarks->markDone(SignalKind::Promise, key, place); };
        if (MailArea *mailArea = areaPart<MailArea>(list())) {
            LooseEndStore *ends = &mailArea->looseEnds();
            work.waiting = [ends] { return ends->open(); };
            work.closeWaiting = [ends](const QString &key) { return ends->close(key); };
        }
        WindowControl *windows = &p.desktop.windowsControl;
        work.activate = [windows](std::int32_t pid) { return windows->activate(pid); };
        // Claude Code started in a terminal in a project's folder, after the page asked.
        work.terminal = std::make_shared<DesktopTerminal>();
        work.locateClaude = [] { return locateClaude(); };
        // Folders shown through the file manager's ShowFolders, else opened.
        auto folders = std::make_shared<FileManagerFolders>();
        work.showFolder = [folders](QString path) { return folders->showFolder(std::move(path)); };
        work.openUrl = [](const QUrl &url) {
            if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                return false;
            return QDesktopServices::openUrl(url);
        };
        work.home = QDir::homePath();
        // Reply opens the waiting mail as the paperwork page's does (its Message-ID as the mail
        // reader stored it when the loose end has none); a promise's app by its desktop id.
        {
            auto client = std::make_shared<XdgMailClient>();
            work.mail = client;
            work.openApp = [client](const QString &id) { return client->launchApplication(id); };
            if (MailArea *mailArea = areaPart<MailArea>(list()))
                work.messageId = [reading = &mailArea->readingStore()](const QString &key) { return reading->messageID(key); };
        }
        work.openSettings = [this](const QString &tab) {
            if (SettingsArea *settingsArea = areaPart<SettingsArea>(list()))
                settingsArea->showSettingsWindow(settingstab::fromRaw(tab));
        };
        // "Your recap" from the proactive settings' recap hour on, opening the end-of-day window.
        work.recapHour = [this] {
            ProactiveArea *proactive = areaPart<ProactiveArea>(list());
            return proactive ? proactive->settings().recapHour() : 24;
        };
        work.openRecap = [this] {
            if (MorningArea *morning = areaPart<MorningArea>(list()))
                morning->openEndOfDay();
        };
        work.timeText = [](const QDateTime &at) { return clockText(at, TripClock::desktop()); };
        // Meetings from the calendars, as the briefs read them (access as the calendar tools').
        work.events = [settings = &p.settings](QDateTime from, QDateTime to) {
            return brief::fetchEvents(brief::EventReach::fromSettings(*settings), from, to);
        };
        // Today's free time as the day plan finds it in the user's working day; Keep writes into
        // the calendar the settings name, with an entry in the one undo journal.
        work.freeTime = [settings = &p.settings](const QList<brief::Event> &events, const QDateTime &now) {
            QList<work::FreeSpan> free;
            for (const day::Interval &span : day::freeTime(events, UserProfile::load(*settings), now))
                free << work::FreeSpan{span.start, span.end};
            return free;
        };
        work.journal = &p.journal;
        work.undo = [undoer = &p.desktop.undoer](QUuid entry) { return undoJournalEntry(undoer, entry); };
        // The week and the week before from the screen memory, as the dashboard read them last;
        // the 30-day span read from the memory itself.
        if (DayArea *dayArea = areaPart<DayArea>(list())) {
            work.memory.week = [dayArea]() -> std::optional<std::pair<QList<day::WorkDay>, QList<day::WorkDay>>> {
                day::TodaySources *today = dayArea->today();
                if (!today || !today->week())
                    return std::nullopt;
                return std::pair{*today->week(), today->weekBefore().value_or(QList<day::WorkDay>())};
            };
            work.memory.follow = [dayArea](QObject *receiver, std::function<void()> changed) {
                if (day::TodaySources *today = dayArea->today())
                    QObject::connect(today, &day::TodaySources::weekChanged, receiver, changed);
            };
        }
        if (MemoryArea *memory = areaPart<MemoryArea>(list())) {
            work.memory.on = [memory] { return memory->openStore() != nullptr; };
            work.memory.sessions = [memory]() -> day::SessionReader {
                MemoryStore *store = memory->openStore();
                if (!store)
                    return {};
                return [store](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                    const MemoryResult<QList<MemoryStore::Session>> sessions = store->sessions(from, to, 0).result();
                    if (!sessions)
                        return std::nullopt;
                    return *sessions;
                };
            };
            work.memory.distractions = defaultDistractions();
        }
        // The code card: GitHub through the user's own gh, its answer kept five minutes.
        const QStringList ghPlaces = work::GitHubAccess::candidates(QDir::homePath());
        auto github = std::make_shared<work::GitHubAccess>(work::GitHubAccess::Setup{ghPlaces});
        work.github = [github](QDateTime now) { return work::GitHubAccess::load(github, std::move(now)); };
        work.ghFound = [ghPlaces] { return work::GitHubAccess::ghPath(ghPlaces).has_value(); };
        // The tracker's open issues while the "linear" connection is signed in.
        if (McpArea *mcp = areaPart<McpArea>(list())) {
            auto tracker = std::make_shared<work::TrackerIssues>(
                [mcp] {
                    const std::shared_ptr<RemoteServices> remote = mcp->remote();
                    return remote && remote->signIns()->isConnected(QStringLiteral("linear"));
                },
                [mcp](std::chrono::milliseconds timeout) {
                    const std::shared_ptr<RemoteServices> remote = mcp->remote();
                    return callTracker(remote ? std::weak_ptr<RemoteTools>(remote->tools()) : std::weak_ptr<RemoteTools>(), timeout);
                });
            work.issues = [tracker](QDateTime now) { return work::TrackerIssues::load(tracker, std::move(now)); };
            // The Connectors part: the connections catalogue and sign-ins, and the settings'
            // own connect and disconnect.
            work.connectors = remoteConnectors([mcp] { return mcp->remote(); });
        }
        measured(std::make_unique<WorkArea>(std::move(work)));
    }
}

} // namespace mivel
