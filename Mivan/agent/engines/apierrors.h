#pragma once

#include "agent/engines/engine.h"

#include <QJsonObject>
#include <QNetworkReply>

#include <optional>

namespace mivel {

// The API's own error message in a JSON error body: {"error": {"message": ...}} first, then a
// top-level "message"; none when neither is a text.
[[nodiscard]] std::optional<QString> apiErrorMessage(const QJsonObject &object);

// What the user reads when the API answers `status` (not 2xx) with the start of `body`.
[[nodiscard]] QString apiFailureText(int status, const QString &body);

// The failure an unsuccessful answer ends the turn with: NotSignedIn for 401 and 403,
// RateLimited for 429, Failed for every other status, each with apiFailureText.
[[nodiscard]] EngineFailure failureForStatus(int status, const QString &body);

// The failure of a request that got no usable answer (no connection, a dropped stream), in the
// network layer's own words: Offline when the server could not be reached or went away,
// Failed otherwise.
[[nodiscard]] EngineFailure transportFailure(QNetworkReply::NetworkError error, const QString &errorString);

// A failure to reach a server, naming the engine and the address it was tried at:
// "Couldn't reach Ollama at http://127.0.0.1:11434: connection refused." Other failures pass
// unchanged.
[[nodiscard]] EngineFailure namedUnreachable(const QString &engineName, const QString &address, EngineFailure failure);

// The words of an inactivity time-out.
[[nodiscard]] EngineFailure timedOutFailure();

} // namespace mivel
