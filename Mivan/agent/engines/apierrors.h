#pragma once

#include "agent/engines/engine.h"
#include "app/httpexchange.h"

#include <QJsonObject>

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

// A failure to reach a server, naming the engine and the address it was tried at:
// "Couldn't reach Ollama at http://127.0.0.1:11434: connection refused." Other failures pass
// unchanged.
[[nodiscard]] EngineFailure namedUnreachable(const QString &engineName, const QString &address, EngineFailure failure);

// The words of an inactivity time-out.
[[nodiscard]] EngineFailure timedOutFailure();

// The failure of an exchange that got no usable answer (no connection, a dropped stream), in
// the network layer's own words: Offline when the server could not be reached or went away,
// Cancelled for a stop, timedOutFailure for a time-out, Failed otherwise.
[[nodiscard]] EngineFailure engineFailure(const HttpError &error);

// A request for a JSON API: POST with the content type set, redirects never followed (an API
// key must never be sent on to another address), no deadline: `inactivity` ends a silent peer.
[[nodiscard]] HttpRequest apiRequest(const QUrl &url, QByteArray body, std::chrono::milliseconds inactivity);

} // namespace mivel
