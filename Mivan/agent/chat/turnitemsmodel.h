#pragma once

#include "agent/chat/chatitem.h"

#include <QAbstractListModel>
#include <QList>

namespace mivel {

// The items of one turn as a list model for views. Rows follow Turn::items.
class TurnItemsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // "hasView": the item has a view of its own (false for an area's card whose area registered
    // none: it is drawn as its summary); "summary": {"symbol", "title", "detail"} (cardkinds.h).
    enum Role { KindRole = Qt::UserRole + 1, IdRole, StateRole, ValueRole, HasViewRole, SummaryRole };

    explicit TurnItemsModel(const QList<ChatItem> &items, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_items.size()); }

Q_SIGNALS:
    void countChanged();

private:
    friend class Turn;
    const QList<ChatItem> &m_items; // the turn's own list
};

} // namespace mivel
