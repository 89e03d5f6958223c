#include "shell/rootareas.h"

#include "agent/chat/cardkinds.h"
#include "agent/chats/chatswindow.h"
#include "agent/engines/enginesettings.h"
#include "agent/qml/cardviews.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/log.h"
#include "backup/backupstore.h"
#include "apps/mailtools.h"
#include "apps/readfile.h"
#include "memory/insights/insightformat.h"
#include "memory/memorystore.h"
#include "money/ratescache.h"
#include "money/subscriptiontools.h"
#include "mail/understanding/mailreadings.h"
#include "platform/portalfilepicker.h"
#include "platform/tesseracttextrecognizer.h"
#include "money/subscription.h"
#include "shell/desktopservices.h"
#include "shell/backuparea.h"
#include "shell/appsarea.h"
#include "shell/computerarea.h"
#include "shell/conversationarea.h"
#include "shell/dashboardarea.h"
#include "shell/dashboardbills.h"
#include "shell/filesarea.h"
#include "shell/launchmemory.h"
#include "shell/lifearea.h"
#include "agent/sidechat/sidechat.h"
#include "shell/mailarea.h"
#include "shell/monitorarea.h"
#include "shell/mcparea.h"
#include "shell/memoryarea.h"
#include "shell/moneyarea.h"
#include "shell/onboardingarea.h"
#include "proactive/notices.h"
#include "shell/proactivearea.h"
#include "platform/desktopidletime.h"
#include "platform/logindsessionwatch.h"
#include "proactive/planclashes.h"
#include "app/environment.h"
#include "shell/settingsarea.h"
#include "shell/updatesarea.h"
#include "shell/voicearea.h"
#include "voice/speaker.h"
#include "mail/maillister.h"
#include "mail/understanding/mailunderstander.h"
#include "mail/views/updatecontrol.h"
#include "mail/skiplists.h"
#include "mcp/unixsocket.h"

#include <algorithm>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace mivel {

namespace {

// The first-run window's look at the user's mail: the accounts of the mail store and the
// desktop, and the readable ones named the way the Mail tab names them.
QCoro::Task<std::optional<OnboardingModel::MailFound>> lookForMail(MailLister *lister, SettingsStore *settings)
{
    const std::optional<QList<MailAccounts::Account>> accounts = co_await lister->accounts();
    if (!accounts)
        co_return std::nullopt;
    const QStringList skipped = skiplist::read(*settings, QLatin1String(kSkippedAccountsKey));
    const bool readable = std::any_of(accounts->begin(), accounts->end(), [&](const MailAccounts::Account &a) {
        return a.enabled && !skipped.contains(a.name);
    });
    OnboardingModel::MailFound found;
    found.accounts = int(accounts->size());
    if (readable)
        found.readable = MailAccounts::summary(*accounts, skipped);
    co_return found;
}

// How much the subscriptions' services were used: the screen memory's sessions of the last 62
// days; none while the memory isn't open or can't be read.
QCoro::Task<std::optional<UsageMap>> screenUsage(MemoryArea *memory, QDateTime now)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(now.addDays(-62), now, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    std::optional<UsageMap> usage = usageMap(*sessions, now);
    co_return usage;
}

// The screen memory's sessions overlapping [from, to], for the focus nudge; none while the
// memory isn't open or can't be read.
QCoro::Task<std::optional<QList<Proactive::ScreenSession>>> recentScreenSessions(MemoryArea *memory, QDateTime from,
                                                                                 QDateTime to)
{
    MemoryStore *store = memory->openStore();
    if (!store)
        co_return std::nullopt;
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions)
        co_return std::nullopt;
    QList<Proactive::ScreenSession> found;
    for (const MemoryStore::Session &s : *sessions)
        found.append({s.app, s.desktopId, s.url, s.start, s.end});
    co_return found;
}

// Today's planned blocks that clash, read from the calendar off the main thread.
QCoro::Task<QList<PlanClash>> calendarClashes(std::shared_ptr<const EventSource> calendar, QDateTime now)
{
    QFuture<QList<PlanClash>> reading = QtConcurrent::run([calendar, now] {
        if (calendar->access() != EventSource::Access::Full)
            return QList<PlanClash>();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDate today = now.toTimeZone(zone).date();
        const QDateTime from(today, QTime(0, 0), zone);
        const QDateTime to(today.addDays(1), QTime(0, 0), zone);
        return planClashes(calendar->events(from.addSecs(-3600), to.addSecs(3600)), now, zone);
    });
    QList<PlanClash> clashes = co_await reading;
    co_return clashes;
}

} // namespace

ToolRegistry plugInAreas(const QList<Area *> &areas, ToolCatalogue &catalogue)
{
    for (Area *area : areas)
        area->addTools(catalogue);
    // Every area's tools are in the catalogue: the one registry of the process.
    const ToolRegistry registry = catalogue.build();
    for (Area *area : areas)
        area->useRegistry(registry);
    QSet<QString> kinds;
    for (const Area *area : areas) {
        for (const AreaCardKind &kind : area->cardKinds()) {
            // Two areas can't draw one kind: the first keeps it, and the clash is logged.
            if (kinds.contains(kind.kind)) {
                logLine(QStringLiteral("Card kind \"%1\" is registered twice; %2's view is left out.")
                            .arg(kind.kind, area->name()));
                continue;
            }
            kinds.insert(kind.kind);
            CardViews::registerView(kind.kind, kind.view, kind.prepareEngine, kind.summary);
        }
    }
    return registry;
}

// The list: one line per area, in launch order.
RootAreas::RootAreas(const RootParts &p)
    : m_journal(p.journal)
{
    // What each area costs at launch (for the start-up benchmark).
    auto measured = [this](std::unique_ptr<Area> area) {
        const QString name = area->name();
        m_areas.push_back(std::move(area));
        reportResidentAfter(QStringLiteral("area ") + name);
    };
    auto conversation = std::make_unique<ConversationArea>(p.desktop, p.runs, p.engines, p.activity, p.accessibility,
                                                           &p.journal);
    MentionCatalogue &mentions = conversation->mentions();
    ChatArchive &chats = conversation->chatArchive();
    CardOpener &opener = conversation->cardOpener();
    measured(std::move(conversation));
    // Every answer's "Read it aloud" reads through the voice area's one speaker.
    {
        auto voice = std::make_unique<VoiceArea>();
        Speaker *speaker = &voice->speaker();
        areaPart<ConversationArea>(list())->useSpeech([speaker] { return speaker->speaking(); },
                                                      [speaker] { speaker->stop(); },
                                                      [speaker](const QString &text) { speaker->speak(text); });
        measured(std::move(voice));
    }
    measured(std::make_unique<McpArea>(p.desktop, p.settings, p.journal, p.runs, p.engines.secretStore(), p.activity));
    measured(std::make_unique<MemoryArea>(p.desktop, p.settings, p.notices, mentions, opener));
    measured(std::make_unique<FilesArea>(p.desktop, p.journal));
    measured(std::make_unique<MoneyArea>(p.settings, p.engines.secretStore()));
    // A subscription the agent added or changed is put back on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        p.desktop.records.add(QString::fromLatin1(Subscriptions::kUndoStore),
                              [subscriptions = &money->subscriptions()](const UndoJournal::Record &record) {
                                  return subscriptions->restore(record.id, record.before);
                              });
    // The life page works on the money area's stores.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        auto life = std::make_unique<LifeArea>(
            p.settings, p.journal,
            LifeArea::MoneyParts{money->ledger(), money->bills(), money->watch(), money->subscriptions(),
                                 money->lockedFiles(), &money->rates()});
        // "Add statement" asks the desktop's own file chooser.
        life->useFilePicker(std::make_shared<PortalFilePicker>(QDBusConnection::sessionBus()));
        measured(std::move(life));
    }
    measured(std::make_unique<ComputerArea>(p.desktop, p.settings));
    measured(std::make_unique<MonitorArea>(p.desktop, p.settings, isTestRun()));
    // The mail area makes the one local mail gateway; the apps area's mail tools read through it.
    auto mail = std::make_unique<MailArea>(p.desktop, p.settings, p.notices, p.engines.secretStore(),
                                           p.backgroundTurns, p.engines);
    auto apps = std::make_unique<AppsArea>(p.desktop, p.settings, p.notices, mail->localMail());
    std::shared_ptr<const EventSource> calendar = apps->calendar();
    // The mail reader's pass reads bookings from the apps area's calendar.
    mail->useCalendar(apps->calendar());
    // The mail tools search and read Gmail through the mail area's connector.
    MailToolHooks hooks;
    hooks.search = mail->allMailSearch();
    hooks.readGmail = mail->gmailReader();
    apps->useMailHooks(std::move(hooks));
    // Attachments are read with read_file's PDF and picture readers.
    mail->useDocumentText([recognizer = std::shared_ptr<TextRecognizer>(std::make_shared<TesseractTextRecognizer>())](QString path) {
        return ReadFile::documentText(std::move(path), recognizer);
    });
    // The money tools refuse the folders read_file refuses, and the subscriptions' use comes from
    // the screen memory.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        money->useRefusedPaths([](const QString &path) { return ReadFile::secretReason(path, QDir::homePath()); });
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            money->useScreenUsage([memory](QDateTime now) { return screenUsage(memory, now); });
    }
    MailLister *lister = &mail->lister();
    measured(std::move(apps));
    measured(std::move(mail));
    measured(std::make_unique<UpdatesArea>(p.updates, p.settings, p.notices));
    measured(std::make_unique<BackupArea>(p.settings, p.notices));
    // The notifier takes no Approve from a locked screen.
    std::unique_ptr<SessionWatch> session;
    if (!isTestRun())
        session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    // The scheduler's focus nudge reads the screen memory and hears app switches; its clash
    // check reads the calendar.
    ProactiveArea::Checks checks;
    checks.activations = p.desktop.activations.get();
    if (!isTestRun())
        checks.idle = std::make_unique<DesktopIdleTime>();
    if (MemoryArea *memory = areaPart<MemoryArea>(list()))
        checks.recentSessions = [memory](QDateTime from, QDateTime to) { return recentScreenSessions(memory, from, to); };
    if (calendar)
        checks.planClashes = [calendar](QDateTime now) { return calendarClashes(calendar, now); };
    checks.durationText = [](double seconds) { return shortDuration(seconds); };
    measured(std::make_unique<ProactiveArea>(p.settings, p.notices, p.journal, p.desktop.undoer, std::move(session),
                                             std::move(checks)));
    BackupArea *backup = areaPart<BackupArea>(list());
    measured(std::make_unique<OnboardingArea>(
        p.settings,
        [this](const QString &tab) {
            if (SettingsArea *settings = areaPart<SettingsArea>(list()))
                settings->showSettingsWindow(settingstab::fromRaw(tab));
        },
        [backup] { backup->showRestoreWindow(); },
        [lister, settings = &p.settings] { return lookForMail(lister, settings); }));
    // The settings window hosts every other area's pages.
    MemoryArea *memory = areaPart<MemoryArea>(list());
    auto areaTabs = [this] {
        QList<AreaSettingsTab> tabs;
        for (Area *area : list())
            tabs << area->settingsTabs();
        return tabs;
    };
    SettingsArea::Parts settingsParts{p.desktop, p.settings, p.journal, p.engines, p.updates, p.accessibility, memory,
                                      &chats, areaTabs, [onboarding = areaPart<OnboardingArea>(list())] {
                                          if (onboarding)
                                              onboarding->showFirstRun();
                                      },
                                      &p.notices};
    if (backup) {
        BackupStore *backups = &backup->store();
        settingsParts.memoryCopies = [backups] {
            const BackupStore::Copies found = backups->copies();
            const QString folder = backups->folder();
            return MemoryTab::MemoryCopies{found.backups, folder, found.beforeRestore,
                                           !folder.isEmpty() && !QFileInfo(folder).isDir()};
        };
        settingsParts.deleteMemoryCopies = [backups](const MemoryTab::MemoryCopies &copies) -> std::expected<void, QString> {
            const auto deleted = backups->deleteCopies({copies.backups, copies.beforeRestore});
            if (!deleted)
                return std::unexpected(deleted.error().message());
            return {};
        };
    }
    measured(std::make_unique<SettingsArea>(std::move(settingsParts)));
    // The dashboard window holds every area's pages, with the root's one side chat over them.
    ConversationArea *talk = areaPart<ConversationArea>(list());
    DashboardArea::Parts dashboardParts{
        p.settings, p.journal, talk->chatPorts(), toolSocketPath().value_or(QString()), [talk] { return talk->panelServices(); },
        [talk]() -> ChatPlaces * { return talk->chatsWindow(); }, [this] {
            QList<AreaDashboardPage> pages;
            for (Area *area : list())
                pages << area->dashboardPages();
            return pages;
        }};
    // The palette marks the money area's bills paid while the life switch for bills is on.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        dashboardParts.bills = paletteBillsOf(money->bills(), p.settings);
    // The update control reads new mail through the mail area's reader, sharing its status
    // with the Mail tab's Update.
    if (MailArea *mailArea = areaPart<MailArea>(list()))
        dashboardParts.makeUpdate = [mailArea, settings = &p.settings](std::function<void()> reload) -> std::unique_ptr<QObject> {
            return std::make_unique<UpdateControl>(mailArea->status(), *settings, &mailArea->reader(), std::move(reload));
        };
    measured(std::make_unique<DashboardArea>(std::move(dashboardParts)));
    // Files the life page can't read itself go to the side chat over the dashboard.
    if (LifeArea *life = areaPart<LifeArea>(list()); life && areaPart<DashboardArea>(list())) {
        DashboardArea *dashboard = areaPart<DashboardArea>(list());
        HandOverChat chat;
        chat.isRunning = [dashboard] {
            SideChat *side = dashboard->sideChat();
            return side && side->running();
        };
        chat.showPanel = [dashboard] { dashboard->show(DashboardSection::Life); };
        chat.startFresh = [dashboard](const QString &request) {
            dashboard->show(DashboardSection::Life);
            if (SideChat *side = dashboard->sideChat()) {
                // A conversation in the drawer is kept (with whatever is typed there); a new one
                // starts only when there is none.
                if (!side->hasTurns())
                    side->newChat();
                side->askFromPage(DashboardSection::Life, request);
            }
        };
        life->useChat(std::move(chat));
    }
    // The computer monitor's alerts go through the notice queue (a key told once per day: the
    // monitor keeps its own one-a-day and three-a-day rules); its page asks the side chat.
    if (MonitorArea *monitor = areaPart<MonitorArea>(list())) {
        MonitorArea::Hooks hooks;
        if (ProactiveArea *proactive = areaPart<ProactiveArea>(list())) {
            hooks.postAlert = [notices = &proactive->notices()](const QString &key, const QString &title, const QString &body) {
                const QDateTime now = QDateTime::currentDateTime();
                Notice notice;
                notice.key = QStringLiteral("computer:") + key + QLatin1Char(':') + now.date().toString(Qt::ISODate);
                notice.kind = Notice::Kind::Info;
                notice.title = title;
                notice.body = body;
                notice.anyHour = true;
                notice.validUntil = now.addSecs(3600);
                if (notices->post(notice, now))
                    notices->deliver(now);
            };
        }
        if (DashboardArea *dashboard = areaPart<DashboardArea>(list())) {
            hooks.ask = [dashboard](const QString &question) {
                dashboard->show(DashboardSection::Mac);
                if (SideChat *side = dashboard->sideChat()) {
                    side->newChat();
                    side->askFromPage(DashboardSection::Mac, question);
                }
            };
        }
        monitor->useHooks(std::move(hooks));
    }
    // Every area that keeps something read from mail takes it through the mail readings.
    if (MailReadings *readings = areaPart<MailReadings>(list()))
        for (Area *area : list())
            if (dynamic_cast<MailReadings *>(area) != readings)
                area->useMailReadings(*readings);
}

RootAreas::~RootAreas() = default;

QList<Area *> RootAreas::list() const
{
    QList<Area *> list;
    for (const std::unique_ptr<Area> &area : m_areas)
        list << area.get();
    return list;
}

ToolRegistry RootAreas::plugIn(ToolCatalogue &catalogue) const
{
    return plugInAreas(list(), catalogue);
}

ShellServices RootAreas::shellServices() const
{
    ShellServices s;
    s.areas = list();
    s.link = m_link.get();
    s.journal = &m_journal;
    s.memory = areaPart<ShellMemory>(s.areas);
    s.updates = areaPart<ShellUpdates>(s.areas);
    s.firstRun = areaPart<ShellFirstRun>(s.areas);
    s.consent = areaPart<ShellConsent>(s.areas);
    if (ConversationArea *conversation = areaPart<ConversationArea>(s.areas)) {
        s.panel = conversation->panelServices();
        s.chatPorts = &conversation->chatPorts();
    }
    // The "Pause memory" quick command.
    if (MemoryArea *memory = areaPart<MemoryArea>(s.areas)) {
        MemorySettings *settings = &memory->memorySettings();
        s.panel.memoryPaused = [settings] { return settings->paused(); };
        s.panel.toggleMemoryPause = [settings] { settings->setPaused(!settings->paused()); };
    }
    // The footer's dashboard button.
    if (DashboardArea *dashboard = areaPart<DashboardArea>(s.areas))
        s.panel.openDashboard = [dashboard] { dashboard->show(DashboardSection::Today); };
    // The footer's settings button and the engine menu's "Engine settings…".
    if (SettingsArea *settings = areaPart<SettingsArea>(s.areas))
        s.panel.openSettings = [settings](const std::optional<QString> &tab) {
            settings->showSettingsWindow(tab ? settingstab::fromRaw(*tab) : std::nullopt);
        };
    return s;
}

} // namespace mivel
