#include "agent/sidechat/sidechat.h"

#include "agent/chat/chat.h"
#include "agent/sidechat/pagecontext.h"
#include "agent/sidechat/sidechatvoice.h"
#include "app/environment.h"
#include "app/relativedate.h"
#include "app/undojournal.h"

#include <QDir>

namespace mivel {

SideChat::SideChat(std::shared_ptr<SideChatServices> services, QObject *parent)
    : QObject(parent)
    , m_services(services ? std::move(services) : SideChatServices::standard())
    , m_ownJournal(m_services->journal ? nullptr : std::make_unique<UndoJournal>(std::nullopt))
    , m_chat(makeChat(*m_services, m_services->journal ? *m_services->journal : *m_ownJournal))
{
    connect(m_chat.get(), &Chat::runningChanged, this, &SideChat::runningChanged);
    connect(m_chat.get(), &Chat::turnsChanged, this, &SideChat::turnsChanged);
    if (SideChatVoice *voice = m_services->voice) {
        connect(voice, &SideChatVoice::enabledChanged, this, &SideChat::voiceChanged);
        connect(voice, &SideChatVoice::listeningChanged, this, &SideChat::voiceChanged);
    }
}

SideChat::~SideChat() = default;

std::unique_ptr<Chat> SideChat::makeChat(const SideChatServices &services, UndoJournal &journal)
{
    const QString socket = services.socketPath ? services.socketPath()
                                               : QDir(dataFolder()).filePath(QStringLiteral("mcp.sock"));
    auto chat = std::make_unique<Chat>(nullptr, journal, socket, services.chatServices);
    chat->origin = QStringLiteral("Dashboard");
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
    return bool(m_services->adoptIntoChatsWindow);
}

QDateTime SideChat::now() const
{
    return m_services->now ? m_services->now() : QDateTime::currentDateTime();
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
    const QList<SavedChat> saved = m_services->loadSavedChats ? m_services->loadSavedChats() : SavedChat::loadAll();
    setRecent(recentFrom(saved, m_chat->chatID()));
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
    if (m_services->chatsWindowChatID && m_services->chatsWindowChatID() == saved.id) {
        close();
        if (m_services->showChatsWindow)
            m_services->showChatsWindow();
        return;
    }
    if (Chat *panel = m_services->panelChat ? m_services->panelChat() : nullptr; panel && panel->chatID() == saved.id) {
        if (panel->isRunning()) {
            // It stays where it runs.
            if (m_services->showPanel)
                m_services->showPanel();
            return;
        }
        panel->reset(true);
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
    if (m_services->adoptIntoChatsWindow)
        m_services->adoptIntoChatsWindow(*m_chat);
}

void SideChat::ask(DashboardSection section, const std::optional<QString> &text)
{
    // Written before every send, also one that is refused, so the next ask never carries the
    // section of an earlier page.
    m_chat->extraInstructions = pageContext(section);
    m_chat->send(text);
}

void SideChat::askFromPage(DashboardSection section, const QString &question)
{
    show();
    ask(section, question);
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
    m_chat->extraInstructions = pageContext(section);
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
