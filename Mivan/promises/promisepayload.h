#pragma once

// A promise as the value of a "promise" result card in a chat turn, and back: the chat stores
// the value with the conversation and hands it to the card when it draws it.

#include "promises/briefpromise.h"

#include <QJsonObject>

#include <optional>

namespace mivel::promises {

[[nodiscard]] QJsonObject promisePayload(const brief::Promise &promise);
// None when "text" is missing or not a text, or "at" is not a time; other fields that are
// missing or of the wrong type are left empty.
[[nodiscard]] std::optional<brief::Promise> promiseFromPayload(const QJsonObject &payload);

} // namespace mivel::promises
