#pragma once

// The turns of a chat as a list model for views (role "turn": the Turn object, "prompt",
// "running"). It holds the chat's list of turns; the chat changes it through setTurns and
// append, and tells it when a turn starts or stops running.

#include "agent/chat/turn.h"

#include <QAbstractListModel>
#include <QList>

namespace mivel {

class ChatTurnsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TurnRole = Qt::UserRole + 1, PromptRole, RunningRole };

    explicit ChatTurnsModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_turns.size()); }

    [[nodiscard]] const QList<TurnPtr> &turns() const { return m_turns; }
    // Replaces every turn (a model reset).
    void setTurns(const QList<TurnPtr> &turns);
    void append(const TurnPtr &turn);
    // The turn's running flag changed; false when it isn't one of the model's turns.
    bool runningChanged(const Turn *turn);

Q_SIGNALS:
    void countChanged();

private:
    QList<TurnPtr> m_turns;
};

} // namespace mivel
