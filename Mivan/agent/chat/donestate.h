#pragma once

#include "agent/chat/card.h"
#include "agent/chat/filecardstate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace mivel {

// A finished change that may be undone.
class DoneState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool canUndo READ canUndo CONSTANT)
    Q_PROPERTY(bool undone READ undone NOTIFY undoneChanged)
    // empty while there is no message
    Q_PROPERTY(QString undoMessage READ undoMessageText NOTIFY undoMessageChanged)
    Q_PROPERTY(bool hasUndoMessage READ hasUndoMessage NOTIFY undoMessageChanged)
    Q_PROPERTY(QObject *card READ cardObject NOTIFY cardChanged)

public:
    // Title, detail and undo id are copied; the card's removed list is not kept.
    DoneState(const Card::Done &done, const std::shared_ptr<FileCardState> &card);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] const std::optional<QUuid> &undoID() const { return m_undoID; }
    [[nodiscard]] bool canUndo() const { return m_undoID.has_value(); }
    [[nodiscard]] bool undone() const { return m_undone; }
    [[nodiscard]] const std::optional<QString> &undoMessage() const { return m_undoMessage; }
    [[nodiscard]] QString undoMessageText() const { return m_undoMessage.value_or(QString()); }
    [[nodiscard]] bool hasUndoMessage() const { return m_undoMessage.has_value(); }
    // The file card the change came from; null once that card is gone. Never keeps it alive.
    [[nodiscard]] std::shared_ptr<FileCardState> card() const { return m_card.lock(); }
    [[nodiscard]] QObject *cardObject() const { return m_card.lock().get(); }
    [[nodiscard]] const QList<FileItem> &restoredItems() const { return m_restoredItems; }

    void setUndone(bool undone);
    void setUndoMessage(const std::optional<QString> &message);
    // Notifies on every assignment.
    void setCard(const std::shared_ptr<FileCardState> &card);
    void setRestoredItems(const QList<FileItem> &items);

Q_SIGNALS:
    void undoneChanged();
    void undoMessageChanged();
    void cardChanged();
    void restoredItemsChanged();

private:
    const QString m_title;
    const QString m_detail;
    const std::optional<QUuid> m_undoID;
    bool m_undone = false;
    std::optional<QString> m_undoMessage;
    std::weak_ptr<FileCardState> m_card;
    QList<FileItem> m_restoredItems;
};

} // namespace mivel
