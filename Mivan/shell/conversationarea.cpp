#include "shell/conversationarea.h"

#include "agent/tools/plantool.h"
#include "agent/tools/screentools.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "memory/memoryfilters.h"
#include "shell/desktopservices.h"
#include "ui/desktopopener.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QDBusConnection>

namespace mivel {

ConversationArea::ConversationArea(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                                   std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility)
    : m_desktop(desktop)
    , m_wiring(desktop, runs, engines, std::move(activity), accessibility)
{
}

ConversationArea::~ConversationArea()
{
    if (m_links)
        UiServices::instance().setLinks(nullptr);
}

void ConversationArea::addTools(ToolCatalogue &catalogue)
{
    m_wiring.installTools(catalogue);
    // The screen and interface tools read the root's front-app reader and desktop files; what
    // they read off the screen has secrets blanked first.
    m_screen = std::make_shared<ScreenToolSet>(
        desktopScreenToolServices(&m_desktop.front, &m_desktop.entries, QDBusConnection::sessionBus(),
                                  [](const QString &text) { return redactSecrets(text); }));
    catalogue.addTools(m_screen->provider());
    catalogue.addTools([] { return QList<ToolPtr>{std::make_shared<UpdatePlan>()}; });
}

void ConversationArea::useRegistry(const ToolRegistry &registry)
{
    m_registry = std::make_unique<ToolRegistry>(registry);
    m_wiring.installToolHost(registry);
}

void ConversationArea::attach(AreaShell &shell)
{
    AreaShell *s = &shell;
    if (m_registry)
        m_wiring.installChatTools(*m_registry, [s] { return s->panelVisible(); });
    // Cards and answers open links through one opener; the app's own links go to the shell.
    m_opener = std::make_unique<XdgDesktopOpener>();
    m_links = std::make_unique<LinkOpener>(*m_opener);
    m_links->setAppLinkHandler([s](const QUrl &url) { s->openUrl(url); });
    UiServices::instance().setLinks(m_links.get());
}

} // namespace mivel
