#pragma once

#include "agent/engines/engine.h"

#include "app/httpexchange.h"

#include <QByteArrayView>
#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace mivel {

// What one line of a server-sent event stream means to the engines.
enum class SseLineKind {
    Payload, // a "data:" line: its rest, trimmed of spaces and tabs, is one payload
    Done,    // "data: [DONE]": the payloads end here
    Other,   // event names, comments, ids, blank lines: ignored
};

// Reads one line (without its line break). Data lines are never joined: each is a payload.
[[nodiscard]] SseLineKind sseLine(QByteArrayView line, QString *payload);

using PayloadResult = std::expected<QString, EngineFailure>;

// Sends one request and gives the payloads of its streamed answer as they arrive. An answer
// whose status is not 2xx gives one failure built from its status and the start of its body
// (failureForStatus); a transport failure, a time-out (nothing arriving for the request's
// `inactivity`) or a line longer than `maxLineBytes` gives that failure. A failure is always
// the last item. Cancelling `handle` aborts the request; dropping the generator does too.
[[nodiscard]] QCoro::AsyncGenerator<PayloadResult>
streamLines(QNetworkAccessManager *session, HttpRequest request, std::shared_ptr<RunHandle> handle,
            qsizetype maxLineBytes = NewlineLines::kDefaultMaxLineBytes);

// The failure when a peer sends a line longer than the reader keeps.
[[nodiscard]] EngineFailure lineTooLongFailure();

} // namespace mivel
