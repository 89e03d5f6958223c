#pragma once

#include "agent/engines/engine.h"

#include "app/eventstream.h"
#include "app/httpexchange.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

namespace mivel {

using PayloadResult = std::expected<QString, EngineFailure>;

// Sends one request and gives the data of each event of its streamed answer (read by the one
// EventStreamReader) as it arrives, until an event whose data is "[DONE]". An answer
// whose status is not 2xx gives one failure built from its status and the start of its body
// (failureForStatus); a transport failure, a time-out (nothing arriving for the request's
// `inactivity`) or an event longer than `maxEventBytes` gives that failure. A failure is always
// the last item. Cancelling `handle` aborts the request; dropping the generator does too.
[[nodiscard]] QCoro::AsyncGenerator<PayloadResult>
streamEvents(QNetworkAccessManager *session, HttpRequest request, std::shared_ptr<RunHandle> handle,
             qsizetype maxEventBytes = EventStreamReader::kDefaultMaxEventBytes);

// The failure when a peer sends an event longer than the reader keeps.
[[nodiscard]] EngineFailure eventTooLongFailure();

} // namespace mivel
