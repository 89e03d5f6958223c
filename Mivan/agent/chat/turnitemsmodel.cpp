#include "agent/chat/turnitemsmodel.h"

#include "agent/chat/cardkinds.h"

#include <utility>

namespace mivel {

TurnItemsModel::TurnItemsModel(const QList<ChatItem> &items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(items)
{
}

int TurnItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TurnItemsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatItem &item = m_items.at(index.row());
    switch (role) {
    case KindRole:
        return item.cardKind();
    case IdRole:
        return item.id.toString(QUuid::WithoutBraces);
    case StateRole:
        return QVariant::fromValue(item.stateObject());
    case ValueRole:
        return item.viewValue();
    case HasViewRole:
        return cardkinds::hasView(item);
    case SummaryRole:
        return cardkinds::summary(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> TurnItemsModel::roleNames() const
{
    return {{KindRole, "kind"}, {IdRole, "itemId"}, {StateRole, "state"}, {ValueRole, "value"},
            {HasViewRole, "hasView"}, {SummaryRole, "summary"}};
}

} // namespace mivel
