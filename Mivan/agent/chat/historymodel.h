#pragma once

// The panel's history in place of its conversation: the saved chats, searchable by title and by
// the words of their answers, each reopened in the panel or deleted; and, beside them, what the
// assistant did (`activity`, historyactivity.h). The panel makes the model when it shows the
// history, so the saved chats are read from disk each time the history opens:
//
//   auto *history = new HistoryModel(&panelChat, activityLog, services, panel);
//   // QML: HistoryView { history: panelHistory; onCloseRequested: state.showHistory = false
//   //                    showsActivity: state.historyShowsActivity
//   //                    onShowsActivityChanged: state.historyShowsActivity = showsActivity }

#include "agent/chat/activitylog.h"
#include "agent/chat/historyactivity.h"
#include "agent/chat/savedchat.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>

namespace mivel {

class Chat;
class UndoJournal;

// What the history reaches outside the panel's chat. Empty hooks use the app's chat archive
// and leave the other windows alone.
struct HistoryServices {
    std::function<QList<SavedChat>()> loadChats;        // newest first; empty: the chat's store
    // Moves the chat's files to the Trash with one undo entry in `journal`; the entry's id, or
    // why nothing was deleted. Empty: chats can't be deleted here (the view offers no Delete).
    std::function<std::expected<QUuid, QString>(const SavedChat &saved, UndoJournal &journal)> deleteChat;
    // When another window's own chat (the chats window's) shows this saved chat: brings that
    // window forward and answers true; false when no window shows it.
    std::function<bool(const SavedChat &saved)> showInOtherWindow;
    // Starts afresh every other window's chat (the chats window's, the side chat's) showing
    // the chat about to be deleted.
    std::function<void(const QUuid &id)> forgetInOtherWindows;
    std::function<QDateTime()> now; // empty: the clock
};

class HistoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    Q_PROPERTY(QObject *activity READ activity CONSTANT)
    Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
    // After a delete: "Deleted “<title>”", or why it couldn't; empty otherwise.
    Q_PROPERTY(QString deletedText READ deletedText NOTIFY deletedChanged)
    // The last delete can still be put back (its Undo button).
    Q_PROPERTY(bool canUndoDelete READ canUndoDelete NOTIFY deletedChanged)

public:
    enum Role { ChatIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole };

    // Reads the saved chats at once. `chat` is the panel's; the action list undoes through its
    // undo journal and services, so the chat must outlive the model.
    HistoryModel(Chat *chat, std::shared_ptr<ActivityLog> log, HistoryServices services = {},
                 QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] int count() const { return int(m_shown.size()); }
    // "No conversations yet." without saved chats, "Nothing matches." when the search finds
    // none of them, empty otherwise.
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] ActivityListModel *activity() { return &m_activity; }
    [[nodiscard]] const QList<SavedChat> &chats() const { return m_chats; }
    [[nodiscard]] const QList<SavedChat> &shown() const { return m_shown; }

    // Reads the saved chats again.
    Q_INVOKABLE void reload();
    // Closes the history, then brings forward the window that shows this chat, or else
    // restores it into the panel's chat.
    Q_INVOKABLE void open(int row);
    // Deletes the chat without asking, undoably: its file goes to the Trash with an entry in the
    // panel chat's undo journal, every chat showing it starts afresh, and the list is read again.
    Q_INVOKABLE void remove(int row);
    // Puts the last deleted chat back through the app's undo path and reads the list again.
    Q_INVOKABLE void undoDelete();

    [[nodiscard]] bool canDelete() const { return bool(m_services.deleteChat); }
    [[nodiscard]] const QString &deletedText() const { return m_deletedText; }
    [[nodiscard]] bool canUndoDelete() const { return m_deletedEntry.has_value(); }

    // The chats whose title, or one of whose answers, contains `query` (tabs and spaces trimmed
    // from its ends, case ignored), in their order; all of them for a blank query. The user's
    // prompts, errors and card notes are not searched.
    [[nodiscard]] static QList<SavedChat> filtered(const QList<SavedChat> &chats, const QString &query);
    // When it was last updated, " · " and the number of its turns with "message" or "messages".
    [[nodiscard]] static QString rowSubtitle(const SavedChat &chat, const QDateTime &now,
                                             const QLocale &locale = QLocale());

Q_SIGNALS:
    void queryChanged();
    void rowsChanged();
    // The history should close (a chat was opened).
    void closeRequested();
    void deletedChanged();
    // An undo of a delete ended (put back or not; deletedText says which).
    void undoDeleteFinished();

private:
    void refilter();
    void setDeleted(QString text, std::optional<QUuid> entry);
    static QCoro::Task<void> undoDeleteTask(QPointer<HistoryModel> self, QUuid entry, QString title);

    QPointer<Chat> m_chat;
    HistoryServices m_services;
    QString m_deletedText;
    std::optional<QUuid> m_deletedEntry;
    QString m_deletedTitle;
    bool m_undoingDelete = false;
    ActivityListModel m_activity;
    QList<SavedChat> m_chats;
    QList<SavedChat> m_shown;
    QString m_query;
};

} // namespace mivel
