#pragma once

// The memory cards as a chat turn shows them: the chat's item view hands a card view the item's
// value (the turn's items model "value" role) and the view asks for its model here.
//
//   MemoryHitsCard { value: item; model: MemoryCards.hits(value, this) }
//   TimelineCard { value: item; model: MemoryCards.timeline(value, 8, this) }
//
// The values are the cards' payloads (memorychatcards.h) as maps; a value that isn't one reads as
// an empty card. A card opened from here opens through CardActions' opener, and a hit finds
// its recorded session through CardActions' session source.

#include "memory/insights/memorychatcards.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class MemoryCardValues : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MemoryCards)
    QML_SINGLETON

public:
    explicit MemoryCardValues(QObject *parent = nullptr);

    [[nodiscard]] static MemoryHitsCard hitsCard(const QVariantMap &value);
    [[nodiscard]] static TimelineCard timelineCard(const QVariantMap &value);

    // A MemoryHitsCardModel of the value, owned by `owner` (the view).
    Q_INVOKABLE QObject *hits(const QVariantMap &value, QObject *owner) const;
    // A TimelineCardModel of the value folded to `collapsed` rows, owned by `owner`.
    Q_INVOKABLE QObject *timeline(const QVariantMap &value, int collapsed, QObject *owner) const;
};

} // namespace mivel
