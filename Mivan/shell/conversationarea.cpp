#include "shell/conversationarea.h"

#include "agent/chat/cardopener.h"
#include "agent/chat/chat.h"
#include "agent/chat/chatlibrary.h"
#include "agent/chat/chatundo.h"
#include "agent/chats/chatswindow.h"
#include "app/settingsstore.h"
#include "agent/qml/cardactions.h"
#include "agent/tools/plantool.h"
#include "agent/tools/screentools.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "shell/appdelegate.h"
#include "shell/desktopservices.h"
#include "ui/desktopopener.h"
#include "ui/linkopener.h"
#include "ui/uiservices.h"

#include <QDBusConnection>
#include <QPointer>
#include <QUrlQuery>

namespace mivel {

ConversationArea::ConversationArea(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                                   std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility,
                                   Reach reach, UndoJournal *journal)
    : m_desktop(desktop)
    , m_wiring(desktop, runs, engines, std::move(activity), accessibility)
    // A card's "show on the dashboard" goes through the app's own link, as a second start's would.
    , m_cardOpener(std::make_unique<DesktopCardOpener>([this](const QString &section) {
        if (m_shell)
            m_shell->openUrl(QUrl(QStringLiteral("mivel://dashboard?section=") + QUrl::toPercentEncoding(section)));
    }))
    , m_reach(std::move(reach))
    , m_journal(journal)
{
    CardActions::setOpener(m_cardOpener.get());
}

ConversationArea::~ConversationArea()
{
    // The window's chat and views go before the parts they are made with.
    m_chats.reset();
    m_library.reset();
    if (CardActions::opener() == m_cardOpener.get())
        CardActions::setOpener(nullptr);
    if (m_links)
        UiServices::instance().setLinks(nullptr);
}

void ConversationArea::addTools(ToolCatalogue &catalogue)
{
    m_wiring.installTools(catalogue);
    // The screen and interface tools read the root's front-app reader and desktop files; what
    // they read off the screen has secrets blanked first.
    m_screen = std::make_shared<ScreenToolSet>(desktopScreenToolServices(
        &m_desktop.front, &m_desktop.entries, QDBusConnection::sessionBus(), m_reach.redact));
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
    m_shell = s;
    if (m_registry)
        m_wiring.installChatTools(*m_registry, [s] { return s->panelVisible(); });
    // Cards and answers open links through one opener; the app's own links go to the shell.
    m_opener = std::make_unique<XdgDesktopOpener>();
    m_links = std::make_unique<LinkOpener>(*m_opener);
    m_links->setAppLinkHandler([s](const QUrl &url) { s->openUrl(url); });
    m_links->setHealthDashboard([s] { s->openUrl(QUrl(QStringLiteral("mivel://dashboard?section=health"))); });
    UiServices::instance().setLinks(m_links.get());
}

PanelServices ConversationArea::panelServices()
{
    PanelServices services = m_wiring.panelServices();
    if (!m_journal)
        return services;
    // The panel's "Open in big window" and its history hand conversations to the chats window.
    services.openConversation = [this](Chat &chat) {
        if (ChatsWindow *window = chatsWindow()) {
            window->takeOver(chat);
            return true;
        }
        return false;
    };
    services.history.showInOtherWindow = [this](const SavedChat &saved) {
        if (!m_chats || m_chats->chat().chatID() != saved.id)
            return false;
        m_chats->show();
        return true;
    };
    services.history.forgetInOtherWindows = [this](const QUuid &id) {
        if (m_chats && m_chats->chat().chatID() == id)
            m_chats->newChat(false);
        // An idle side chat showing it starts fresh, so its next turn can't write the file back.
        Chat *side = m_sideChat ? m_sideChat() : nullptr;
        if (side && side->chatID() == id && !side->isRunning())
            side->reset(false);
    };
    return services;
}

ChatLibrary &ConversationArea::chatLibrary()
{
    if (!m_library) {
        ChatArchive &archive = m_wiring.archive();
        Trash *trash = &m_desktop.trash;
        UndoJournal *journal = m_journal;
        ChatLibrary::Services services;
        // A deleted chat goes to the Trash with one undo entry, as from the panel's history.
        if (journal)
            services.moveToTrash = [&archive, trash, journal](const QUuid &id, const QString &title) {
                return archive.moveToTrash(id, title, *trash, *journal);
            };
        const ChatPorts *ports = &m_wiring.chatPorts();
        services.undo = [ports](QUuid entry) { return ports->undo.undo(entry); };
        m_library = std::make_unique<ChatLibrary>(archive, std::move(services));
    }
    return *m_library;
}

ChatsWindow *ConversationArea::chatsWindow()
{
    if (m_chats || !m_journal)
        return m_chats.get();
    ChatsWindowServices services{m_wiring.chatPorts()};
    services.journal = m_journal;
    services.socketPath = m_reach.toolSocket;
    services.panel = m_wiring.panelServices();
    AreaShell *shell = m_shell;
    services.panelChat = [this]() -> Chat * { return panelChat(); };
    services.showPanel = [shell] {
        if (shell)
            shell->showPanel();
    };
    services.sideChat = [this]() -> Chat * { return m_sideChat ? m_sideChat() : nullptr; };
    services.settings = &settingsDefaults();
    m_chats = std::make_unique<ChatsWindow>(chatLibrary(), std::move(services));
    return m_chats.get();
}

QList<AreaRoute> ConversationArea::routes()
{
    if (!m_journal)
        return {};
    return {{QStringLiteral("chats"), [this](const QUrl &url) {
                 ChatsWindow *window = chatsWindow();
                 if (!window)
                     return;
                 const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"));
                 const QUuid chat = QUuid::fromString(id);
                 // An id no saved chat has opens the window as it is.
                 if (chat.isNull() || !window->showChat(chat))
                     window->show();
             }}};
}

QList<AreaMenuItem> ConversationArea::menuItems() const
{
    if (!m_journal)
        return {};
    auto *self = const_cast<ConversationArea *>(this);
    AreaMenuItem item;
    item.title = QStringLiteral("Chats");
    item.place = AreaMenuItem::Place::Chats;
    item.run = [self] {
        if (ChatsWindow *window = self->chatsWindow())
            window->show();
    };
    item.group = AreaMenuItem::Group::Top;
    return {item};
}

bool ConversationArea::busy() const
{
    return m_chats && m_chats->isRunning();
}

} // namespace mivel
