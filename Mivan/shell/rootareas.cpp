#include "shell/rootareas.h"

#include "agent/chat/cardkinds.h"
#include "agent/engines/enginesettings.h"
#include "agent/qml/cardviews.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/log.h"
#include "money/subscription.h"
#include "shell/desktopservices.h"
#include "shell/backuparea.h"
#include "shell/appsarea.h"
#include "shell/computerarea.h"
#include "shell/conversationarea.h"
#include "shell/filesarea.h"
#include "shell/mailarea.h"
#include "shell/mcparea.h"
#include "shell/memoryarea.h"
#include "shell/moneyarea.h"
#include "shell/onboardingarea.h"
#include "shell/settingsarea.h"
#include "shell/updatesarea.h"

#include <QSet>

namespace mivel {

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
    auto conversation = std::make_unique<ConversationArea>(p.desktop, p.runs, p.engines, p.activity, p.accessibility,
                                                           &p.journal);
    MentionCatalogue &mentions = conversation->mentions();
    ChatArchive &chats = conversation->chatArchive();
    CardOpener &opener = conversation->cardOpener();
    m_areas.push_back(std::move(conversation));
    m_areas.push_back(std::make_unique<McpArea>(p.desktop, p.settings, p.journal, p.runs, p.engines.secretStore(), p.activity));
    m_areas.push_back(std::make_unique<MemoryArea>(p.desktop, p.settings, p.notices, mentions, opener));
    m_areas.push_back(std::make_unique<FilesArea>(p.desktop, p.journal));
    m_areas.push_back(std::make_unique<MoneyArea>(p.settings, p.engines.secretStore()));
    // A subscription the agent added or changed is put back on undo.
    if (MoneyArea *money = areaPart<MoneyArea>(list()))
        p.desktop.records.add(QString::fromLatin1(Subscriptions::kUndoStore),
                              [subscriptions = &money->subscriptions()](const UndoJournal::Record &record) {
                                  return subscriptions->restore(record.id, record.before);
                              });
    m_areas.push_back(std::make_unique<ComputerArea>(p.desktop, p.settings));
    // The mail area makes the one local mail gateway; the apps area's mail tools read through it.
    auto mail = std::make_unique<MailArea>(p.desktop, p.settings, p.notices, p.engines.secretStore(),
                                           p.backgroundTurns, p.engines);
    auto apps = std::make_unique<AppsArea>(p.desktop, p.settings, p.notices, mail->localMail());
    // The mail reader's pass reads bookings from the apps area's calendar.
    mail->useCalendar(apps->calendar());
    // The mail tools search and read Gmail through the mail area's connector.
    apps->useMailHooks(mail->mailToolHooks());
    // Bills and the ledger's expenses come from mail too; the reader offers the AI their lists.
    if (MoneyArea *money = areaPart<MoneyArea>(list())) {
        mail->useMoney(money->bills(), money->ledger());
        // Subscription notices from mail reach the finder; the AI's merchant reader files
        // uncategorised spending while mail understanding is on.
        mail->useSubscriptions(money->finder());
        money->useMail([m = mail.get()] { return m->readingAllowed(); }, MoneyArea::merchantReader(mail->textSense()));
        money->useTextSense(mail->textSense());
    }
    m_areas.push_back(std::move(apps));
    m_areas.push_back(std::move(mail));
    m_areas.push_back(std::make_unique<UpdatesArea>(p.updates, p.settings, p.notices));
    m_areas.push_back(std::make_unique<BackupArea>(p.settings, p.notices, opener));
    BackupArea *backup = areaPart<BackupArea>(list());
    m_areas.push_back(std::make_unique<OnboardingArea>(
        p.settings,
        [this](const QString &tab) {
            if (SettingsArea *settings = areaPart<SettingsArea>(list()))
                settings->showSettingsWindow(settingstab::fromRaw(tab));
        },
        [backup] { backup->showRestoreWindow(); }));
    // The settings window hosts every other area's pages.
    MemoryArea *memory = areaPart<MemoryArea>(list());
    auto areaTabs = [this] {
        QList<AreaSettingsTab> tabs;
        for (Area *area : list())
            tabs << area->settingsTabs();
        return tabs;
    };
    m_areas.push_back(std::make_unique<SettingsArea>(
        SettingsArea::Parts{p.desktop, p.settings, p.journal, p.engines, p.updates, p.accessibility, memory, &chats,
                            areaTabs, [onboarding = areaPart<OnboardingArea>(list())] {
                                if (onboarding)
                                    onboarding->showFirstRun();
                            }}));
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
    s.journal = &m_journal;
    s.memory = areaPart<ShellMemory>(s.areas);
    s.updates = areaPart<ShellUpdates>(s.areas);
    s.firstRun = areaPart<ShellFirstRun>(s.areas);
    s.consent = areaPart<ShellConsent>(s.areas);
    if (ConversationArea *conversation = areaPart<ConversationArea>(s.areas)) {
        s.panel = conversation->panelServices();
        s.chatPorts = &conversation->chatPorts();
    }
    // The footer's settings button and the engine menu's "Engine settings…".
    if (SettingsArea *settings = areaPart<SettingsArea>(s.areas))
        s.panel.openSettings = [settings](const std::optional<QString> &tab) {
            settings->showSettingsWindow(tab ? settingstab::fromRaw(*tab) : std::nullopt);
        };
    return s;
}

} // namespace mivel
