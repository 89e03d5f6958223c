#pragma once

#include <QString>

#include <expected>
#include <functional>

namespace mivel {

// What runCatchingException reports when the action threw.
struct CaughtException {
    QString domain = QStringLiteral("Mivel.Exception");
    int code = 1;
    // The exception's type name, ": ", and its what() text (empty when it has none).
    QString message;
};

// Runs `action`; an exception thrown inside it (some libraries throw where our code uses error
// values) becomes an error value instead of unwinding into the event loop.
[[nodiscard]] std::expected<void, CaughtException> runCatchingException(const std::function<void()> &action);

} // namespace mivel
