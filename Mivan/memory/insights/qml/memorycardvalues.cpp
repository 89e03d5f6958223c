#include "memory/insights/qml/memorycardvalues.h"

#include "agent/qml/cardactions.h"
#include "memory/insights/memorycardmodels.h"
#include "memory/insights/memorycardtext.h"

#include <optional>

namespace mivel {

namespace {

// Absent, null (from JavaScript) and empty all mean none.
std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> optionalNumber(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString text(const QVariantMap &map, const QString &key)
{
    return optionalText(map, key).value_or(QString());
}

QDateTime moment(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.canConvert<QDateTime>() ? value.toDateTime() : QDateTime();
}

} // namespace

MemoryCardValues::MemoryCardValues(QObject *parent)
    : QObject(parent)
{
}

Card::MemoryHits MemoryCardValues::hitsCard(const QVariantMap &value)
{
    Card::MemoryHits card{value.value(QStringLiteral("query")).toString(), {}};
    for (const QVariant &entry : value.value(QStringLiteral("hits")).toList()) {
        const QVariantMap hit = entry.toMap();
        card.hits.append({text(hit, QStringLiteral("app")),
                          text(hit, QStringLiteral("title")),
                          text(hit, QStringLiteral("bundleID")),
                          optionalNumber(hit, QStringLiteral("sessionID")),
                          optionalText(hit, QStringLiteral("document")),
                          optionalText(hit, QStringLiteral("url")),
                          text(hit, QStringLiteral("kind")),
                          moment(hit, QStringLiteral("at")),
                          text(hit, QStringLiteral("snippet"))});
    }
    return card;
}

Card::Timeline MemoryCardValues::timelineCard(const QVariantMap &value)
{
    Card::Timeline card{text(value, QStringLiteral("title")), text(value, QStringLiteral("subtitle")), {}};
    for (const QVariant &entry : value.value(QStringLiteral("blocks")).toList()) {
        const QVariantMap map = entry.toMap();
        Card::Timeline::Block block;
        block.app = text(map, QStringLiteral("app"));
        block.desktopId = text(map, QStringLiteral("bundleID"));
        block.title = text(map, QStringLiteral("title"));
        block.document = optionalText(map, QStringLiteral("document"));
        block.url = optionalText(map, QStringLiteral("url"));
        block.start = moment(map, QStringLiteral("start"));
        block.end = moment(map, QStringLiteral("end"));
        block.active = map.value(QStringLiteral("active")).toDouble();
        card.blocks.append(block);
    }
    return card;
}

QObject *MemoryCardValues::hits(const QVariantMap &value, QObject *owner) const
{
    const Card::MemoryHits card = hitsCard(value);
    QList<MemoryHit> hits;
    hits.reserve(card.hits.size());
    for (const Card::MemoryHits::Hit &hit : card.hits)
        hits.append(memorycards::memoryHit(hit));
    auto *model = new MemoryHitsCardModel(card.query, hits, LocalClock{}, owner);
    model->setSessions(CardActions::sessionSource());
    return model;
}

QObject *MemoryCardValues::timeline(const QVariantMap &value, int collapsed, QObject *owner) const
{
    return new TimelineCardModel(timelineCard(value), collapsed, LocalClock{}, owner);
}

} // namespace mivel
