#pragma once

// The memory's result cards in a chat: the hits of a memory search ("memoryHits") and what the
// user worked on over a span of time ("timeline"). The memory owns them: it makes them, encodes
// them into the payload of the chat's area card (Card::Area) and reads them back for its views,
// and says what their one-line notes and summaries are. The agent only carries the kind id, the
// payload and the note.
//
//   context.show(memorycards::card(MemoryHitsCard{query, hits}));
//   if (std::optional<TimelineCard> timeline = memorycards::timelineCard(area.payload)) ...
//
// Payloads are JSON objects: texts as they are, absent optional texts left out, dates as seconds
// since 1970 (fractions kept), session ids as numbers.
//   memoryHits: {"query", "hits": [{"app", "title", "bundleID", "sessionID"?, "document"?, "url"?,
//                "kind", "at", "snippet"}]}
//   timeline:   {"title", "subtitle", "blocks": [{"id", "app", "bundleID", "title", "document"?,
//                "url"?, "start", "end", "active", "sessionIDs"}]}

#include "agent/chat/reopen.h"
#include "agent/tools/card.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mivel {

// The hits of a search in the screen memory.
struct MemoryHitsCard {
    // What the card reads of one screen-memory hit (memorycardtext.h makes it from a MemoryHit).
    struct Hit {
        QString app;       // the app's name
        QString title;     // window, page or document title
        QString desktopId; // the app's desktop-file id
        std::optional<qint64> sessionID;
        std::optional<QString> document; // a file path
        std::optional<QString> url;
        // What the card's row shows: the hit's kind by name ("session", "screen", "clip",
        // "file"), when it was seen, and the text around the match with the matched words
        // between « and ».
        QString kind{};
        QDateTime at{};
        QString snippet{};
        bool operator==(const Hit &) const = default;
    };
    QString query; // as the tool received it
    QList<Hit> hits;
    bool operator==(const MemoryHitsCard &) const = default;
};

// What the user worked on over a span of time.
struct TimelineCard {
    // One span of work in one app.
    struct Block {
        QString app;
        QString desktopId;
        QString title;
        std::optional<QString> document; // as the screen memory recorded it
        std::optional<QString> url;      // as the screen memory recorded it
        QDateTime start;
        QDateTime end;
        double active = 0; // seconds the user was active in it
        QList<qint64> sessionIDs;

        // The desktop id, "-" and the start as seconds since 1970 in shortest decimal form
        // that always shows a fraction: "firefox-90.0", "…-1700000000.25".
        [[nodiscard]] QString id() const;
        bool operator==(const Block &) const = default;
    };
    QString title;
    QString subtitle;
    QList<Block> blocks;
    bool operator==(const TimelineCard &) const = default;
};

namespace memorycards {

// The kind ids the memory registers its cards under.
inline constexpr QLatin1StringView kHitsKind{"memoryHits"};
inline constexpr QLatin1StringView kTimelineKind{"timeline"};

[[nodiscard]] QJsonObject payload(const MemoryHitsCard &card);
[[nodiscard]] QJsonObject payload(const TimelineCard &card);
// The card a payload holds; none when it isn't one (not an object of that shape: a text where
// a list belongs, a hit that isn't an object).
[[nodiscard]] std::optional<MemoryHitsCard> hitsCard(const QJsonObject &payload);
[[nodiscard]] std::optional<TimelineCard> timelineCard(const QJsonObject &payload);

// The one-line notes a saved chat keeps: "brain.head.profile", "2 memories for “q”",
// "Firefox · Invoice 12" (the first hit; empty without hits); "clock", title, subtitle.
[[nodiscard]] Card::Note note(const MemoryHitsCard &card);
[[nodiscard]] Card::Note note(const TimelineCard &card);

// The chat's cards: kind id, payload and note.
[[nodiscard]] Card card(const MemoryHitsCard &card);
[[nodiscard]] Card card(const TimelineCard &card);

// The registered summaries: {"symbol", "title", "detail"} of the note, from the item's "value"
// (the payload as a map); empty for a value that isn't such a card.
[[nodiscard]] QVariantMap hitsSummary(const QVariant &value);
[[nodiscard]] QVariantMap timelineSummary(const QVariant &value);

// What reopening reads of a hit (its session too) and of a block (not its sessions).
[[nodiscard]] RecordedPlace recordedPlace(const MemoryHitsCard::Hit &hit);
[[nodiscard]] RecordedPlace recordedPlace(const TimelineCard::Block &block);

} // namespace memorycards
} // namespace mivel
