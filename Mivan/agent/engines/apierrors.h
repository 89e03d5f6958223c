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

// The words of an inactivity time-out.
[[nodiscard]] EngineFailure timedOutFailure();

} // namespace mivel
