#pragma once

// What the memory cards write and how they fold: the hits card's header, snippets with their
// matched words emphasised, where a hit was seen, the timeline card's app icons, the rows a
// folded timeline keeps, the bars and the show-more button. The QML views only draw these.

#include "agent/tools/card.h"
#include "memory/insights/memorychatcards.h"
#include "memory/memorytypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mivel::memorycards {

// "Nothing in memory for “q”", "1 memory for “q”", "12 memories for “q”".
[[nodiscard]] QString hitsHeader(qsizetype count, const QString &query);

// One piece of a snippet: text between the « and » marks is `marked`. Line breaks read as spaces;
// the marks are never shown; a « inside a marked stretch or a » outside one only ends the piece.
struct SnippetPiece {
    QString text;
    bool marked = false;
    bool operator==(const SnippetPiece &) const = default;
};
[[nodiscard]] QList<SnippetPiece> highlightedSnippet(const QString &snippet);
// The pieces as Qt "StyledText": marked pieces in <b>, everything escaped.
[[nodiscard]] QString snippetMarkup(const QString &snippet);

// The source line of a hit: the page's host (the address as stored when it has none); else the
// document with the home folder as "~"; else "Seen in <app>", "Copied in <app>", "File" or the app.
[[nodiscard]] QString hitSource(const MemoryHit &hit, const QString &home);
// "macwindow", "text.viewfinder", "doc.on.clipboard", "doc".
[[nodiscard]] QString kindSymbol(MemoryKind kind);

// A hit as the chat's card carries it, and back (an unknown kind reads as screen text).
[[nodiscard]] MemoryHitsCard::Hit cardHit(const MemoryHit &hit);
[[nodiscard]] MemoryHit memoryHit(const MemoryHitsCard::Hit &hit);

using Block = TimelineCard::Block;

// The (at most 4) app ids with the most active time, most first.
[[nodiscard]] QStringList topApps(const QList<Block> &blocks);
// All blocks when unfolded or when they fit; else the `collapsed` blocks with the most active
// time (equal times: the earlier block), in the card's order.
[[nodiscard]] QList<Block> visibleBlocks(const QList<Block> &blocks, int collapsed, bool showAll);
// The largest active time; 1 when there are no blocks.
[[nodiscard]] double longestActive(const QList<Block> &blocks);
// Width of a block's bar in `available` points: proportional to its active time, at least 4.
[[nodiscard]] double barWidth(double available, double active, double longest);
// "Show 3 more", "Show fewer", or empty when the card needs no button.
[[nodiscard]] QString showMoreLabel(qsizetype blocks, int collapsed, bool showAll);
// The row's tooltip: app, document and address, those present, joined by " · ".
[[nodiscard]] QString blockTooltip(const Block &block);

} // namespace mivel::memorycards
