#pragma once

// What a chat does with the cards of its turns: a tool's card becomes a chat item (a done card
// takes the files it removed off every file card), files go from a file card to the Trash
// with the outcome recorded in the card's turn, and a done item's change is put back with its
// files returned to their card. Part of a Chat, which it works on through its public
// interface.

#include "agent/chat/card.h"
#include "agent/chat/donestate.h"
#include "agent/chat/fileitem.h"
#include "agent/chat/filecardstate.h"
#include "agent/chat/turn.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

namespace mivel {

class Chat;

class ChatCardActions
{
public:
    // `chat` owns the actions.
    explicit ChatCardActions(Chat &chat);
    ChatCardActions(const ChatCardActions &) = delete;
    ChatCardActions &operator=(const ChatCardActions &) = delete;

    // Puts a tool's card into the turn as a chat item.
    void addCard(const Card &card, const TurnPtr &turn);
    // Moves files of a file card to the Trash and records the result in the card's turn.
    void trashFromCard(const QList<FileItem> &files, const std::shared_ptr<FileCardState> &card);
    // The files of the file card `card` (a FileCardState of the chat) with these paths, all of
    // its items when `paths` is empty. Anything else is ignored.
    void trashFromCard(QObject *card, const QStringList &paths);
    // Undoes the change behind a done item and returns its files to their file card.
    void putBack(const std::shared_ptr<DoneState> &done);
    void putBack(QObject *done);
    // Puts back the newest change of the chat that can still be undone.
    void undoLatest();

private:
    [[nodiscard]] static QCoro::Task<void> trashTask(QPointer<Chat> chat, QList<FileItem> files,
                                                     std::shared_ptr<FileCardState> card);
    [[nodiscard]] static QCoro::Task<void> putBackTask(QPointer<Chat> chat, std::shared_ptr<DoneState> done);
    [[nodiscard]] TurnPtr turnShowing(const FileCardState *card) const;
    [[nodiscard]] std::shared_ptr<FileCardState> fileCardFor(const QObject *object) const;
    [[nodiscard]] std::shared_ptr<DoneState> doneStateFor(const QObject *object) const;

    Chat &m_chat;
    QSet<const DoneState *> m_puttingBack; // put-backs under way
};

} // namespace mivel
