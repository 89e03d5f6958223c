#include "shell/chatconversation.h"

#include "agent/chat/chat.h"
#include "agent/chat/chatstore.h"
#include "agent/chat/savedchat.h"
#include "agent/panel/turnsummary.h"

namespace mivel {

ChatConversation::ChatConversation(Chat &chat)
    : m_chat(chat)
{
}

bool ChatConversation::isRunning() const
{
    return m_chat.isRunning();
}

bool ChatConversation::hasTurns() const
{
    return !m_chat.turns().isEmpty();
}

QString ChatConversation::draft() const
{
    return m_chat.draft();
}

void ChatConversation::reset(Archive archive)
{
    m_chat.reset(archive == Archive::Yes);
}

void ChatConversation::send(const QString &text)
{
    m_chat.send(text);
}

void ChatConversation::undoLast()
{
    const QList<TurnPtr> &turns = m_chat.turns();
    // Only what this conversation changed: a change the user didn't see here (a routine's, another
    // chat's) is never undone from it.
    if (std::any_of(turns.cbegin(), turns.cend(), [](const TurnPtr &t) { return !TurnSummary::openChanges(*t).isEmpty(); }))
        m_chat.undoLatest();
}

bool ChatConversation::restore(const QUuid &savedChatId)
{
    ChatStore *store = m_chat.ports().store;
    if (!store)
        return false;
    for (const SavedChat &saved : store->loadAll())
        if (saved.id == savedChatId) {
            m_chat.restore(saved);
            return true;
        }
    return false;
}

void ChatConversation::setSelection(const std::optional<SelectedText> &selection)
{
    if (!selection) {
        m_chat.setSelection(std::nullopt);
        return;
    }
    m_chat.setSelection(
        Chat::Selection{selection->text, selection->appName, selection->appId, selection->pid, selection->spot});
}

} // namespace mivel
