#include "agent/chat/chatturnsmodel.h"

#include <algorithm>

namespace mivel {

ChatTurnsModel::ChatTurnsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ChatTurnsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_turns.size());
}

QVariant ChatTurnsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    Turn *turn = m_turns.at(index.row()).get();
    switch (role) {
    case TurnRole:
        return QVariant::fromValue<QObject *>(turn);
    case PromptRole:
        return turn->prompt();
    case RunningRole:
        return turn->running();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatTurnsModel::roleNames() const
{
    return {{TurnRole, "turn"}, {PromptRole, "prompt"}, {RunningRole, "running"}};
}

void ChatTurnsModel::setTurns(const QList<TurnPtr> &turns)
{
    beginResetModel();
    m_turns = turns;
    endResetModel();
    Q_EMIT countChanged();
}

void ChatTurnsModel::append(const TurnPtr &turn)
{
    const int row = int(m_turns.size());
    beginInsertRows({}, row, row);
    m_turns.append(turn);
    endInsertRows();
    Q_EMIT countChanged();
}

bool ChatTurnsModel::runningChanged(const Turn *turn)
{
    const auto row = std::find_if(m_turns.cbegin(), m_turns.cend(), [turn](const TurnPtr &t) { return t.get() == turn; });
    if (row == m_turns.cend())
        return false;
    const QModelIndex at = index(int(row - m_turns.cbegin()));
    Q_EMIT dataChanged(at, at, {RunningRole});
    return true;
}

} // namespace mivel
