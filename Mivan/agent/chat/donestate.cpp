#include "agent/chat/donestate.h"

#include <utility>

namespace mivel {

DoneState::DoneState(const Card::Done &done, const std::shared_ptr<FileCardState> &card)
    : m_title(done.title)
    , m_detail(done.detail)
    , m_undoID(done.undoID)
{
    setCard(card);
}

void DoneState::setUndone(bool undone)
{
    if (m_undone == undone)
        return;
    m_undone = undone;
    Q_EMIT undoneChanged();
}

void DoneState::setUndoMessage(const std::optional<QString> &message)
{
    if (m_undoMessage == message)
        return;
    m_undoMessage = message;
    Q_EMIT undoMessageChanged();
}

void DoneState::setCard(const std::shared_ptr<FileCardState> &card)
{
    m_card = card;
    Q_EMIT cardChanged();
}

void DoneState::setRestoredItems(const QList<FileItem> &items)
{
    if (m_restoredItems == items)
        return;
    m_restoredItems = items;
    Q_EMIT restoredItemsChanged();
}

} // namespace mivel
