#include "memory/insights/memorycardtext.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace mivel::memorycards {

QString hitsHeader(qsizetype count, const QString &query)
{
    const QString quoted = QStringLiteral("“") + query + QStringLiteral("”");
    if (count == 0)
        return QStringLiteral("Nothing in memory for ") + quoted;
    return QStringLiteral("%1 %2 for ").arg(count).arg(count == 1 ? QStringLiteral("memory") : QStringLiteral("memories"))
           + quoted;
}

QList<SnippetPiece> highlightedSnippet(const QString &snippet)
{
    QList<SnippetPiece> pieces;
    QString buffer;
    bool marked = false;
    auto emitPiece = [&] {
        if (!buffer.isEmpty())
            pieces.append({QString(buffer).replace(QLatin1Char('\n'), QLatin1Char(' ')), marked});
        buffer.clear();
    };
    for (QChar c : snippet) {
        if (c == QChar(0x00AB)) {
            emitPiece();
            marked = true;
        } else if (c == QChar(0x00BB)) {
            emitPiece();
            marked = false;
        } else {
            buffer.append(c);
        }
    }
    emitPiece();
    return pieces;
}

QString snippetMarkup(const QString &snippet)
{
    QString markup;
    for (const SnippetPiece &piece : highlightedSnippet(snippet)) {
        const QString text = piece.text.toHtmlEscaped();
        markup += piece.marked ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return markup;
}

QString hitSource(const MemoryHit &hit, const QString &home)
{
    if (hit.url) {
        const QString host = QUrl(*hit.url).host();
        return host.isEmpty() ? *hit.url : host;
    }
    if (hit.document) {
        if (!home.isEmpty() && (*hit.document == home || hit.document->startsWith(home + QLatin1Char('/'))))
            return QLatin1Char('~') + hit.document->mid(home.size());
        return *hit.document;
    }
    switch (hit.kind) {
    case MemoryKind::Screen:
        return QStringLiteral("Seen in ") + hit.app;
    case MemoryKind::Clip:
        return QStringLiteral("Copied in ") + hit.app;
    case MemoryKind::File:
        return QStringLiteral("File");
    case MemoryKind::Session:
        break;
    }
    return hit.app;
}

QString kindSymbol(MemoryKind kind)
{
    switch (kind) {
    case MemoryKind::Session:
        return QStringLiteral("macwindow");
    case MemoryKind::Screen:
        return QStringLiteral("text.viewfinder");
    case MemoryKind::Clip:
        return QStringLiteral("doc.on.clipboard");
    case MemoryKind::File:
        return QStringLiteral("doc");
    }
    return QStringLiteral("doc");
}

MemoryHitsCard::Hit cardHit(const MemoryHit &hit)
{
    return {hit.app,
            hit.title,
            hit.desktopId,
            hit.sessionID,
            hit.document,
            hit.url,
            memoryKindName(hit.kind),
            hit.at,
            hit.snippet};
}

MemoryHit memoryHit(const MemoryHitsCard::Hit &hit)
{
    MemoryHit found;
    found.kind = memoryKindFromName(hit.kind).value_or(MemoryKind::Screen);
    found.at = hit.at;
    found.app = hit.app;
    found.desktopId = hit.desktopId;
    found.title = hit.title;
    found.snippet = hit.snippet;
    found.sessionID = hit.sessionID;
    found.document = hit.document;
    found.url = hit.url;
    return found;
}

QStringList topApps(const QList<Block> &blocks)
{
    QHash<QString, double> sums;
    QStringList order; // first appearance, so equal sums come out the same way every time
    for (const Block &block : blocks) {
        if (!sums.contains(block.desktopId))
            order << block.desktopId;
        sums[block.desktopId] += block.active;
    }
    std::stable_sort(order.begin(), order.end(), [&](const QString &a, const QString &b) { return sums[a] > sums[b]; });
    return order.mid(0, 4);
}

QList<Block> visibleBlocks(const QList<Block> &blocks, int collapsed, bool showAll)
{
    if (showAll || blocks.size() <= collapsed)
        return blocks;
    QList<qsizetype> order(blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return blocks[a].active > blocks[b].active; });
    QSet<QString> kept;
    for (qsizetype i = 0; i < std::max(0, collapsed) && i < order.size(); ++i)
        kept.insert(blocks[order[i]].id());
    QList<Block> visible;
    for (const Block &block : blocks)
        if (kept.contains(block.id()))
            visible << block;
    return visible;
}

double longestActive(const QList<Block> &blocks)
{
    if (blocks.isEmpty())
        return 1;
    double longest = 0;
    for (const Block &block : blocks)
        longest = std::max(longest, block.active);
    return longest;
}

double barWidth(double available, double active, double longest)
{
    const double proportional = longest > 0 ? available * active / longest : 0;
    return std::max(4.0, std::min(available, proportional));
}

QString showMoreLabel(qsizetype blocks, int collapsed, bool showAll)
{
    if (collapsed >= blocks)
        return {};
    if (showAll)
        return QStringLiteral("Show fewer");
    return QStringLiteral("Show %1 more").arg(blocks - collapsed);
}

QString blockTooltip(const Block &block)
{
    QStringList parts{block.app};
    if (block.document)
        parts << *block.document;
    if (block.url)
        parts << *block.url;
    return parts.join(QStringLiteral(" · "));
}

} // namespace mivel::memorycards
