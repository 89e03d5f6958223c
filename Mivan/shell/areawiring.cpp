#include "shell/areawiring.h"

#include "agent/chat/activitylog.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/engines/enginesettings.h"
#include "agent/engines/keychain.h"
#include "agent/qml/cardactions.h"
#include "agent/tools/plantool.h"
#include "agent/tools/screentools.h"
#include "agent/tools/toolcatalogue.h"
#include "app/environment.h"
#include "app/frontapp.h"
#include "app/settingsstore.h"
#include "mcp/remoteservices.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "memory/insights/insighttools.h"
#include "memory/insights/memorycardmodels.h"
#include "memory/insights/memorycardsqml.h"
#include "memory/insights/vcardbook.h"
#include "memory/insights/vdircalendar.h"
#include "memory/memoryfilters.h"
#include "memory/memorystore.h"
#include "shell/desktopservices.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/x11frontwindow.h"
#include "ui/desktopopener.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <QCoro/QCoroFuture>

namespace mivel {
namespace {

// The documents the mention picker offers: what the screen memory saw open in the period; none
// when the memory can't be read.
QCoro::Task<std::optional<QList<MentionSession>>> recordedDocuments(MemoryStore *store, QDateTime from, QDateTime to)
{
    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
    const MemoryResult<QList<MemoryStore::Session>> sessions = co_await reading;
    if (!sessions) {
        qCWarning(lcMemory) << "recent documents left out:" << sessions.error().message;
        co_return std::nullopt;
    }
    QList<MentionSession> found;
    found.reserve(sessions->size());
    for (const MemoryStore::Session &session : *sessions)
        found.append(MentionSession{session.document, session.start, session.end});
    co_return found;
}

// The user's contacts and calendars, in the folders vdirsyncer, khard and khal share.
QString dataHome(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + name;
}

} // namespace

struct AreaWiring::Parts {
    Parts(DesktopServices &d, MemoryStore &m)
        : desktopServices(d)
        , memory(m)
        , sessions(m)
    {
    }
    DesktopServices &desktopServices;
    MemoryStore &memory;
    std::shared_ptr<ScreenToolSet> screen;
    std::shared_ptr<RemoteServices> remote;
    XdgDesktopOpener desktop;
    std::unique_ptr<LinkOpener> links;
    MemorySessionSource sessions;
};

AreaWiring::AreaWiring(DesktopServices &desktop, MemoryStore &memory)
    : m_parts(std::make_unique<Parts>(desktop, memory))
{
}

AreaWiring::~AreaWiring()
{
    CardActions::setSessionSource(nullptr);
}

void AreaWiring::installTools(ToolCatalogue &catalogue)
{
    Parts &p = *m_parts;
    DesktopServices &desktop = p.desktopServices;

    p.screen = std::make_shared<ScreenToolSet>(
        desktopScreenToolServices(&desktop.front, &desktop.entries, QDBusConnection::sessionBus(),
                                  [](const QString &text) { return redactSecrets(text); }));
    catalogue.addTools(p.screen->provider());
    catalogue.addTools([] { return QList<ToolPtr>{std::make_shared<UpdatePlan>()}; });

    InsightSources insights;
    insights.memory = &p.memory;
    const QString contacts = dataHome(QStringLiteral("contacts"));
    if (QDir(contacts).exists())
        insights.contacts = std::make_shared<VcardBook>(QStringList{contacts});
    const QString calendars = dataHome(QStringLiteral("calendars"));
    if (QDir(calendars).exists())
        insights.calendar = std::make_shared<VdirCalendar>(VdirCalendar::underRoot(calendars));
    addInsightTools(catalogue, std::move(insights));

    p.remote = RemoteServices::create({dataFolder(), EngineSettings::shared().secretStore(), keychainServiceName(),
                                       ActivityLog::shared(), std::make_shared<MCPSignIn::DesktopSignInBrowser>(),
                                       &settingsDefaults()});
    catalogue.setRemoteTools(p.remote->tools()->provider());

    MentionCatalogue::shared().setSessions([store = &p.memory](QDateTime from, QDateTime to) {
        return recordedDocuments(store, from, to);
    });
}

void AreaWiring::installCardViews()
{
    registerMemoryCardViews();
    CardActions::setSessionSource(&m_parts->sessions);
}

void AreaWiring::installLinks(std::function<void(const QUrl &)> appLinks)
{
    Parts &p = *m_parts;
    p.links = std::make_unique<LinkOpener>(p.desktop);
    p.links->setAppLinkHandler(appLinks);
    p.links->setHealthDashboard([appLinks] { appLinks(QUrl(QStringLiteral("mivel://health"))); });
    UiServices::instance().setLinks(p.links.get());
}

void AreaWiring::startServices()
{
    // Runs on by itself; the services outlive it (they are kept in Parts).
    auto refreshing = m_parts->remote->start(isTestRun() ? RemoteServices::Refresh::Skip : RemoteServices::Refresh::All);
    Q_UNUSED(refreshing)
}

} // namespace mivel
