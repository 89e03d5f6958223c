#include "memory/insights/memorychatcards.h"

#include "app/jsoncodec.h"
#include "memory/insights/memorycardtext.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace mivel {

QString TimelineCard::Block::id() const
{
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    return desktopId + QLatin1Char('-') + doubleText(seconds);
}

namespace memorycards {

namespace {

const QString kQuery = QStringLiteral("query");
const QString kHits = QStringLiteral("hits");
const QString kApp = QStringLiteral("app");
const QString kTitle = QStringLiteral("title");
const QString kSubtitle = QStringLiteral("subtitle");
const QString kBundle = QStringLiteral("bundleID");
const QString kSession = QStringLiteral("sessionID");
const QString kSessions = QStringLiteral("sessionIDs");
const QString kDocument = QStringLiteral("document");
const QString kUrl = QStringLiteral("url");
const QString kKind = QStringLiteral("kind");
const QString kAt = QStringLiteral("at");
const QString kSnippet = QStringLiteral("snippet");
const QString kBlocks = QStringLiteral("blocks");
const QString kId = QStringLiteral("id");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kActive = QStringLiteral("active");

QJsonValue moment(const QDateTime &when)
{
    if (!when.isValid())
        return QJsonValue::Null;
    return double(when.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime momentOf(const QJsonValue &value)
{
    // Seconds within a few hundred thousand years of 1970: a number past them (or one that
    // isn't finite) would not fit the milliseconds' integer.
    const double seconds = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(seconds) || std::fabs(seconds) > 1.0e13)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000.0));
}

void putText(QJsonObject &object, const QString &key, const std::optional<QString> &text)
{
    if (text)
        object.insert(key, *text);
}

// A text field: absent or null read as empty; anything else that isn't text makes the card unreadable.
bool readText(const QJsonObject &object, const QString &key, QString &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.clear();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// Absent, null and empty all mean none.
bool readOptionalText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    QString text;
    if (!readText(object, key, text))
        return false;
    out = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    return true;
}

QVariantMap row(const Card::Note &note)
{
    return {{QStringLiteral("symbol"), note.symbol},
            {QStringLiteral("title"), note.title},
            {QStringLiteral("detail"), note.detail}};
}

} // namespace

QJsonObject payload(const MemoryHitsCard &card)
{
    QJsonArray hits;
    for (const MemoryHitsCard::Hit &hit : card.hits) {
        QJsonObject object{{kApp, hit.app},   {kTitle, hit.title},  {kBundle, hit.desktopId},
                           {kKind, hit.kind}, {kAt, moment(hit.at)}, {kSnippet, hit.snippet}};
        if (hit.sessionID)
            object.insert(kSession, double(*hit.sessionID));
        putText(object, kDocument, hit.document);
        putText(object, kUrl, hit.url);
        hits.append(object);
    }
    return {{kQuery, card.query}, {kHits, hits}};
}

QJsonObject payload(const TimelineCard &card)
{
    QJsonArray blocks;
    for (const TimelineCard::Block &block : card.blocks) {
        QJsonArray sessions;
        for (qint64 id : block.sessionIDs)
            sessions.append(double(id));
        QJsonObject object{{kId, block.id()},
                           {kApp, block.app},
                           {kBundle, block.desktopId},
                           {kTitle, block.title},
                           {kStart, moment(block.start)},
                           {kEnd, moment(block.end)},
                           {kActive, block.active},
                           {kSessions, sessions}};
        putText(object, kDocument, block.document);
        putText(object, kUrl, block.url);
        blocks.append(object);
    }
    return {{kTitle, card.title}, {kSubtitle, card.subtitle}, {kBlocks, blocks}};
}

std::optional<MemoryHitsCard> hitsCard(const QJsonObject &payload)
{
    MemoryHitsCard card;
    const QJsonValue hits = payload.value(kHits);
    if (!readText(payload, kQuery, card.query) || !(hits.isArray() || hits.isUndefined()))
        return std::nullopt;
    for (const QJsonValue &entry : hits.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        MemoryHitsCard::Hit hit;
        if (!readText(object, kApp, hit.app) || !readText(object, kTitle, hit.title)
            || !readText(object, kBundle, hit.desktopId) || !readOptionalText(object, kDocument, hit.document)
            || !readOptionalText(object, kUrl, hit.url) || !readText(object, kKind, hit.kind)
            || !readText(object, kSnippet, hit.snippet))
            return std::nullopt;
        hit.sessionID = json::exactWhole(object.value(kSession));
        hit.at = momentOf(object.value(kAt));
        card.hits.append(std::move(hit));
    }
    return card;
}

std::optional<TimelineCard> timelineCard(const QJsonObject &payload)
{
    TimelineCard card;
    const QJsonValue blocks = payload.value(kBlocks);
    if (!readText(payload, kTitle, card.title) || !readText(payload, kSubtitle, card.subtitle)
        || !(blocks.isArray() || blocks.isUndefined()))
        return std::nullopt;
    for (const QJsonValue &entry : blocks.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        TimelineCard::Block block;
        if (!readText(object, kApp, block.app) || !readText(object, kBundle, block.desktopId)
            || !readText(object, kTitle, block.title) || !readOptionalText(object, kDocument, block.document)
            || !readOptionalText(object, kUrl, block.url))
            return std::nullopt;
        block.start = momentOf(object.value(kStart));
        block.end = momentOf(object.value(kEnd));
        block.active = object.value(kActive).toDouble();
        for (const QJsonValue &id : object.value(kSessions).toArray())
            if (const std::optional<qint64> session = json::exactWhole(id))
                block.sessionIDs.append(*session);
        card.blocks.append(std::move(block));
    }
    return card;
}

Card::Note note(const MemoryHitsCard &card)
{
    // The same words as the card's own header ("1 memory", "Nothing in memory for").
    const QString title = hitsHeader(card.hits.size(), card.query);
    const QString detail =
        card.hits.isEmpty() ? QString() : card.hits.first().app + QStringLiteral(" · ") + card.hits.first().title;
    return {QStringLiteral("brain.head.profile"), title, detail};
}

Card::Note note(const TimelineCard &card)
{
    return {QStringLiteral("clock"), card.title, card.subtitle};
}

Card card(const MemoryHitsCard &card)
{
    return Card{Card::Area{QString(kHitsKind), payload(card), note(card)}};
}

Card card(const TimelineCard &card)
{
    return Card{Card::Area{QString(kTimelineKind), payload(card), note(card)}};
}

QVariantMap hitsSummary(const QVariant &value)
{
    const std::optional<MemoryHitsCard> card = hitsCard(QJsonObject::fromVariantMap(value.toMap()));
    return card ? row(note(*card)) : QVariantMap();
}

QVariantMap timelineSummary(const QVariant &value)
{
    const std::optional<TimelineCard> card = timelineCard(QJsonObject::fromVariantMap(value.toMap()));
    return card ? row(note(*card)) : QVariantMap();
}

RecordedPlace recordedPlace(const MemoryHitsCard::Hit &hit)
{
    return {hit.desktopId, hit.sessionID, hit.document, hit.url};
}

RecordedPlace recordedPlace(const TimelineCard::Block &block)
{
    return {block.desktopId, std::nullopt, block.document, block.url};
}

} // namespace memorycards
} // namespace mivel
