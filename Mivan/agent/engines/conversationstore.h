#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>

namespace mivel {

// The stored conversations of the HTTP engines: one JSON array of messages per session id,
// exactly as the engine sends them to its API, in "api-conversations" in the data folder.

inline constexpr qsizetype kStoredConversationMessages = 60;

// <dataFolder>/api-conversations
[[nodiscard]] QString conversationsFolder();

// The messages stored under `sessionId`; empty when nothing (usable) is stored, or when the id
// is not a plain file name.
[[nodiscard]] QList<QJsonObject> loadConversation(const QString &sessionId);

// Stores the conversation (trimmed, photos replaced), replacing the file atomically, readable by
// the user alone. A failure (a full disk) is logged and returned, and the file stored before
// stays as it was: the next turn starts from it.
std::expected<void, QString> saveConversation(const QString &sessionId, const QList<QJsonObject> &messages);

// The last `limit` messages at most, cut only before a plain user message (a "user" message
// that carries no tool results), so that the kept part never begins with an assistant message
// or a tool result whose call was dropped. When the last `limit` messages hold no such place,
// the cut moves back to the last plain user message before them (the current turn is kept
// whole); with none at all, nothing is kept.
[[nodiscard]] QList<QJsonObject> trimConversation(const QList<QJsonObject> &messages, qsizetype limit);

// The message with every image part of its content ("type" "image" or "image_url") replaced by
// the text part "[a photo was attached]".
[[nodiscard]] QJsonObject withoutImages(const QJsonObject &message);

} // namespace mivel
