#include "agent/sidechat/sidechat.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/chatstore.h"
#include "agent/chat/savedchat.h"
#include "agent/sidechat/chatplaces.h"
#include "agent/sidechat/pagecontext.h"
#include "agent/sidechat/sidechatvoice.h"
#include "app/environment.h"
#include "app/relativedate.h"
#include "app/undojournal.h"

#include <QDir>

namespace mivel {

SideChat::SideChat(std::shared_ptr<SideChatServices> services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_chat(makeChat(*m_services))
{
    connect(m_chat.get(), &Chat::runningChanged, this, &SideChat::runningChanged);
    connect(m_chat.get(), &Chat::turnsChanged, this, &SideChat::turnsChanged);
    if (SideChatVoice *voice = m_services->voice) {
        connect(voice, &SideChatVoice::enabledChanged, this, &SideChat::voiceChanged);
        connect(voice, &SideChatVoice::listeningChanged, this, &SideChat::voiceChanged);
    }
    // The saved chats change under an open drawer too (a chat taken by the chats window, one
    // finished in the panel): its recent list follows them.
    const auto follow = [this] {
        if (m_open)
            reloadRecent();
    };
    if (auto *archive = dynamic_cast<ChatArchive *>(m_services->chat.store))
        connect(archive, &ChatArchive::didChange, this, follow);
    // A new conversation in the drawer lists the one it replaced.
    connect(m_chat.get(), &Chat::chatIDChanged, this, follow);
}

void SideChat::reloadRecent()
{
    const QList<SavedChat> saved = m_services->chat.store ? m_services->chat.store->loadAll() : QList<SavedChat>{};
    setRecent(recentFrom(saved, m_chat->chatID()));
}

SideChat::~SideChat() = default;

std::unique_ptr<Chat> SideChat::makeChat(const SideChatServices &services)
{
    auto chat = std::make_unique<Chat>(nullptr, services.journal, services.socketPath, services.chat);
    chat->setOrigin(QStringLiteral("Dashboard"));
    // The app in front is the dashboard itself: its context would only mislead the agent.
    chat->setShareContext(false);
    return chat;
}

QObject *SideChat::chatObject() const
{
    return m_chat.get();
}

bool SideChat::running() const
{
    return m_chat->isRunning();
}

bool SideChat::hasTurns() const
{
    return !m_chat->turns().isEmpty();
}

bool SideChat::voiceEnabled() const
{
    return m_services->voice && m_services->voice->enabled();
}

bool SideChat::listening() const
{
    return m_services->voice && m_services->voice->listening();
}

bool SideChat::canOpenInChats() const
{
    return m_services->places != nullptr;
}

QDateTime SideChat::now() const
{
    return m_services->chat.environment.now();
}

QVariantList SideChat::recentRows() const
{
    const QDateTime reference = now();
    QVariantList rows;
    for (const SavedChat &saved : m_recent)
        rows << QVariantMap{{QStringLiteral("id"), saved.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("title"), saved.title},
                            {QStringLiteral("when"), relativeDateText(saved.updated, reference).value_or(QString())}};
    return rows;
}

void SideChat::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void SideChat::setRecent(const QList<SavedChat> &recent)
{
    if (m_recent == recent)
        return;
    m_recent = recent;
    Q_EMIT recentChanged();
}

void SideChat::bumpFocus()
{
    ++m_focus;
    Q_EMIT focusChanged();
}

QList<SavedChat> SideChat::recentFrom(const QList<SavedChat> &saved, const QUuid &current)
{
    QList<SavedChat> kept;
    for (const SavedChat &chat : saved) {
        if (kept.size() == kRecentLimit)
            break;
        if (chat.id == current || SavedChat::isLightning(chat.title))
            continue;
        kept << chat;
    }
    return kept;
}

// ---- opening and closing ------------------------------------------------------------------

void SideChat::show()
{
    reloadRecent();
    setOpen(true);
    bumpFocus();
}

void SideChat::close()
{
    setOpen(false);
}

void SideChat::toggle()
{
    if (m_open)
        close();
    else
        show();
}

// ---- the conversation ---------------------------------------------------------------------

void SideChat::openSaved(const SavedChat &saved)
{
    if (ChatPlaces *places = m_services->places) {
        if (places->chatsWindowChatID() == saved.id) {
            close();
            places->showChatsWindow();
            return;
        }
        if (Chat *panel = places->panelChat(); panel && panel->chatID() == saved.id) {
            if (panel->isRunning()) {
                // It stays where it runs.
                places->showPanel();
                return;
            }
            panel->reset(true);
        }
    }
    m_chat->restore(saved);
    bumpFocus();
}

void SideChat::openSaved(const QString &id)
{
    const QUuid uuid(id);
    for (const SavedChat &saved : std::as_const(m_recent)) {
        if (saved.id == uuid) {
            // A copy: what follows may reload the list it comes from.
            const SavedChat chosen = saved;
            openSaved(chosen);
            return;
        }
    }
}

void SideChat::newChat()
{
    m_chat->reset(true);
    bumpFocus();
}

void SideChat::openInChats()
{
    close();
    if (m_services->places)
        m_services->places->adoptIntoChatsWindow(*m_chat);
}

void SideChat::ask(DashboardSection section, const std::optional<QString> &text)
{
    // Written before every send, also one that is refused, so the next ask never carries the
    // section of an earlier page.
    m_chat->setExtraInstructions(pageContext(section));
    m_chat->send(text);
}

void SideChat::askFromPage(DashboardSection section, const QString &question)
{
    show();
    ask(section, question);
}

void SideChat::askFromPage(DashboardSection section, const QString &question, const QString &context)
{
    show();
    const QString page = pageContext(section);
    m_chat->setExtraInstructions(context.isEmpty() ? page : page + QStringLiteral("\n\n") + context);
    m_chat->send(question);
}

void SideChat::askFromPage(const QString &section, const QString &question)
{
    askFromPage(dashboardSectionNamed(section).value_or(DashboardSection::Today), question);
}

void SideChat::planMyDay()
{
    askFromPage(DashboardSection::Today,
                QStringLiteral("Plan the rest of my day around my meetings and what needs me."));
}

void SideChat::dictate(DashboardSection section)
{
    m_chat->setExtraInstructions(pageContext(section));
    if (m_services->voice)
        m_services->voice->toggle(*m_chat);
}

void SideChat::stop()
{
    if (m_chat->isRunning())
        m_chat->cancelRun();
}

// ---- what other windows tell it -----------------------------------------------------------

void SideChat::savedChatOpenedElsewhere(const QUuid &id)
{
    if (m_chat->chatID() == id && !m_chat->isRunning())
        m_chat->reset(true);
}

void SideChat::savedChatDeleted(const QUuid &id)
{
    if (m_chat->chatID() == id)
        m_chat->reset(false);
}

} // namespace mivel
