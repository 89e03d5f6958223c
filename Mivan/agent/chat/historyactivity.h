#pragma once

// "What Mivel did": every action the activity log holds, newest first, each with an Undo for
// as long as one of its undo-journal entries can still be put back. While `active` (the history
// shows this list) the log is read again every 2 seconds, so new actions appear at the top and a
// change put back elsewhere turns its row's Undo into "Undone".

#include "agent/chat/activitylog.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <expected>
#include <functional>
#include <memory>

namespace mivel {

class UndoJournal;

class ActivityListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)

public:
    // Puts back one undo-journal entry: the number of things put back, or why it failed.
    using Undo = std::function<QCoro::Task<std::expected<int, QString>>(QUuid id)>;

    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole, // the origin, " · " and when
        SymbolRole,
        OkRole,
        DetailRole,
        CanUndoRole,
        TrailingTextRole, // "Undone", "No undo", or empty (an Undo button, or an outside program's action)
    };

    static constexpr int kReloadMilliseconds = 2000;

    // `journal` must outlive the model. `undo` empty: undoing fails with "Undo isn't available.".
    ActivityListModel(std::shared_ptr<ActivityLog> log, UndoJournal &journal, Undo undo,
                      std::function<QDateTime()> now = {}, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool isActive() const { return m_active; }
    // On: a fresh list (read now, no message) kept current every 2 seconds. Off: the timer stops
    // and the message goes.
    void setActive(bool active);
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QList<ActivityEntry> entries() const;

    // Reads the log again, newest first.
    Q_INVOKABLE void reload();
    // Puts back the row's action: its undo entries from the last to the first, passing over
    // those gone or already undone; a failure doesn't stop the rest. Then the message is the
    // last failure's text, or "Put back: <title>.", and the list is read again.
    Q_INVOKABLE void undo(int row);

    // Some undo id of the entry names a journal entry not yet undone.
    [[nodiscard]] bool canUndo(const ActivityEntry &entry) const;
    // The row's symbol for a tool (exact name), "checkmark" for other tools.
    [[nodiscard]] static QString symbolFor(const QString &tool);

Q_SIGNALS:
    void activeChanged();
    void countChanged();
    void messageChanged();
    // An undo walk has ended (the message and rows are current).
    void undoFinished();

private:
    struct Row {
        ActivityEntry entry;
        QString subtitle;
        bool canUndo = false;
        QString trailingText;
        bool operator==(const Row &) const = default;
    };
    [[nodiscard]] Row rowFor(const ActivityEntry &entry, const QDateTime &now) const;
    void setRows(QList<Row> rows);
    void setMessage(const QString &message, bool failed = false);
    [[nodiscard]] static QCoro::Task<void> undoTask(QPointer<ActivityListModel> self, ActivityEntry entry);

    std::shared_ptr<ActivityLog> m_log;
    UndoJournal &m_journal;
    Undo m_undo;
    std::function<QDateTime()> m_now;
    QList<Row> m_rows;
    QString m_message;
    bool m_failed = false;
    bool m_active = false;
    QTimer m_timer;
    QSet<QUuid> m_undoing; // entries whose undo walk is under way
};

} // namespace mivel
