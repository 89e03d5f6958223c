#pragma once

// What each area registered for its kinds of result card, by kind id ("memoryHits",
// "timeline"): the QML view that draws the card, the setup an engine needs before it can load
// that view, and optionally the card's summary. The agent can't link the areas above it, so each
// area registers its own kinds at start-up (the memory from memory/insights/memorycardsqml);
// a kind whose area registered nothing (or isn't built: the brief, meals, promises, trips) is
// drawn as its summary only. The agent's own kinds (files, confirmations, changes, storage,
// lists, plans...) have built-in views and need no entry.
//
// An area's card reaches the chat as its kind id, its payload (a JSON object only the area reads)
// and its note (Card::Area). A card's summary is the note its saved form keeps (symbol, title,
// detail: savedchatform.h), unless its area registered a summary of its own, made from the
// payload. Views read both through the turn's items
// model (roles "hasView" and "summary"), never by naming kinds.
//
// Process-wide, main thread only; register before the first window loads (views made later see
// later registrations).

#include "agent/chat/chatitem.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QQmlEngine;

namespace mivel {

struct CardKind {
    // A QML component with the properties `chat` (the Chat of the item) and `value` (the item's
    // "value" role); empty: the summary is drawn.
    QUrl view;
    // Readies an engine for the view (import paths, providers).
    std::function<void(QQmlEngine &engine)> setup;
    // The card's summary from the item's "value" role (the payload as a map): {"symbol",
    // "title", "detail"}; empty (or an empty map for a payload it can't read): the card's note.
    std::function<QVariantMap(const QVariant &value)> summary;
};

namespace cardkinds {

// Replaces what was registered for `kind`.
void add(const QString &kind, CardKind entry);
// The kind's cards go back to their summary.
bool remove(const QString &kind);
[[nodiscard]] std::optional<CardKind> find(const QString &kind);
// kind → entry, for the views' registry.
[[nodiscard]] QList<QString> kinds();

// The item is a card of an area above the agent (its view comes from the registry).
[[nodiscard]] bool isAreaKind(ChatItem::Kind kind);
// The item has a view to draw: any of the agent's own kinds, or an area's card whose area
// registered a view.
[[nodiscard]] bool hasView(const ChatItem &item);
// {"symbol", "title", "detail"}: what a one-line row says of the item; all empty for an
// activity (tool rows have no summary), the message for an error, the text for a text block.
[[nodiscard]] QVariantMap summary(const ChatItem &item);

} // namespace cardkinds
} // namespace mivel
