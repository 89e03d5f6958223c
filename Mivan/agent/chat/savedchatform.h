#pragma once

// How a live chat becomes a SavedChat and back. Texts and errors are kept as they are; every
// card is frozen into a note of three lines (symbol, title, detail) that a reopened chat shows
// as a static row; tool rows are dropped. An area's card is saved as the note its area made
// with it, untouched; the agent makes the notes of its own kinds. Observable fields are read at the moment of saving.
//
//   SavedChat saved = savedChat({chatID, created, session, sessionEngine}, turns, now);
//   QList<TurnPtr> turns = restoredTurns(saved);

#include "agent/chat/turn.h"
#include "agent/chat/savedchat.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <functional>
#include <optional>

namespace mivel {

// What the saved form takes of the chat itself.
struct ChatIdentity {
    QUuid chatID;
    QDateTime created;
    std::optional<QString> session;       // the engine's session, when the chat has one
    std::optional<QString> sessionEngine; // the id of the engine that owns it
};

// The saved form of one item; none for an activity (tool rows are not kept).
[[nodiscard]] std::optional<SavedChat::SavedItem> savedItem(const ChatItem &item,
                                                            const QLocale &locale = QLocale());

// The saved form of a turn: its prompt, its kept items in order, its model. A running turn is
// saved with what it has so far.
[[nodiscard]] SavedChat::SavedTurn savedTurn(const Turn &turn, const QLocale &locale = QLocale());

// The saved chat: titled by the first turn's whole prompt ("Chat" without turns), `updated`
// now; "engine" only beside a session.
[[nodiscard]] SavedChat savedChat(const ChatIdentity &chat, const QList<TurnPtr> &turns, const QDateTime &now,
                                  const QLocale &locale = QLocale());

// A saved item as a chat item with a new id: text, error, or an archived row for a note.
[[nodiscard]] ChatItem restoredItem(const SavedChat::SavedItem &item);

// A saved turn as a new turn (new id): prompt, model and items, not running, not spoken.
[[nodiscard]] TurnPtr restoredTurn(const SavedChat::SavedTurn &turn);
[[nodiscard]] QList<TurnPtr> restoredTurns(const SavedChat &chat);

// The engine a restored chat's session belongs to: the saved one, else (an older file without
// it) the id of the engine selected now; none without a session.
[[nodiscard]] std::optional<QString> restoredSessionEngine(const SavedChat &chat,
                                                           const std::function<QString()> &selectedEngineID);

// The date in the locale's abbreviated style ("Mar 5, 2026"), with the short time when asked
// ("Mar 5, 2026, 9:41 AM"), in the local time zone.
enum class WithTime { No, Yes };
[[nodiscard]] QString abbreviatedDate(const QDateTime &when, WithTime withTime, const QLocale &locale = QLocale());

} // namespace mivel
