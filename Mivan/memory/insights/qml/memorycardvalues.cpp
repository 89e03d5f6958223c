#include "memory/insights/qml/memorycardvalues.h"

#include "agent/qml/cardactions.h"
#include "memory/insights/memorycardmodels.h"
#include "memory/insights/memorycardtext.h"

#include <QJsonObject>


namespace mivel {

MemoryCardValues::MemoryCardValues(QObject *parent)
    : QObject(parent)
{
}

MemoryHitsCard MemoryCardValues::hitsCard(const QVariantMap &value)
{
    return memorycards::hitsCard(QJsonObject::fromVariantMap(value)).value_or(MemoryHitsCard{});
}

TimelineCard MemoryCardValues::timelineCard(const QVariantMap &value)
{
    return memorycards::timelineCard(QJsonObject::fromVariantMap(value)).value_or(TimelineCard{});
}

QObject *MemoryCardValues::hits(const QVariantMap &value, QObject *owner) const
{
    const MemoryHitsCard card = hitsCard(value);
    QList<MemoryHit> hits;
    hits.reserve(card.hits.size());
    for (const MemoryHitsCard::Hit &hit : card.hits)
        hits.append(memorycards::memoryHit(hit));
    auto *model = new MemoryHitsCardModel(card.query, hits, LocalClock{}, owner);
    model->setSessions(CardActions::sessionSource());
    model->setCardOpener(CardActions::opener());
    return model;
}

QObject *MemoryCardValues::timeline(const QVariantMap &value, int collapsed, QObject *owner) const
{
    auto *model = new TimelineCardModel(timelineCard(value), collapsed, LocalClock{}, owner);
    model->setCardOpener(CardActions::opener());
    return model;
}

} // namespace mivel
