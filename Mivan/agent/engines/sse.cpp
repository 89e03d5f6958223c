#include "agent/engines/sse.h"

#include "agent/engines/apierrors.h"
#include "agent/engines/runhandle.h"

#include <limits>

namespace mivel {

namespace {

// Error bodies are read only until a little more than this many characters are in.
constexpr qsizetype kErrorBodyChars = 2000;

// Payloads handed out in a row before the reader lets the event loop run (see
// SignalWait::nextTurn): keeps the stack flat when a large answer is already buffered.
constexpr int kPayloadsPerTurn = 64;

} // namespace

EngineFailure eventTooLongFailure()
{
    return EngineFailure::failed(QStringLiteral("The answer held an event too long to read."));
}

QCoro::AsyncGenerator<PayloadResult> streamEvents(QNetworkAccessManager *session, HttpRequest request,
                                                  std::shared_ptr<RunHandle> handle, qsizetype maxEventBytes)
{
    PayloadResult item; // built before each co_yield: g++ 12 may destroy co_yield temporaries twice
    // The stream has no deadline of its own: it ends when nothing arrives for too long.
    request.deadline = std::chrono::milliseconds::zero();
    request.maxBody = std::numeric_limits<qsizetype>::max();
    HttpExchange call(session, std::move(request), handle.get());

    while (!call.headersIn()) {
        SignalWait wait = call.activity();
        co_await wait;
        if (!call.headersIn())
            (void)call.read(); // nothing arrived yet: this only notes a stop or a time-out
    }

    const int status = call.status();
    if (status != 0 && (status < 200 || status > 299)) {
        // The start of the error body, its lines joined without separators.
        NewlineLines lines;
        QString text;
        std::optional<HttpError> broke;
        for (;;) {
            auto piece = call.read();
            if (!piece) {
                broke = piece.error();
                break;
            }
            lines.append(*piece);
            if (call.atEnd())
                lines.finish();
            while (auto line = lines.next()) {
                text += *line;
                if (text.size() > kErrorBodyChars)
                    break;
            }
            if (text.size() > kErrorBodyChars || lines.finished() || lines.overflowed())
                break;
            if (!piece->isEmpty())
                continue;
            SignalWait wait = call.activity();
            co_await wait;
        }
        // When the error body itself broke off, that read error is the failure.
        const bool complete = text.size() > kErrorBodyChars || lines.overflowed();
        if (!complete && broke) {
            item = std::unexpected(engineFailure(*broke));
            co_yield item;
            co_return;
        }
        item = std::unexpected(failureForStatus(status, text));
        co_yield item;
        co_return;
    }

    EventStreamReader events(maxEventBytes);
    int handedOut = 0; // payloads given since the last wait
    for (;;) {
        auto chunk = call.read();
        if (!chunk) {
            item = std::unexpected(engineFailure(chunk.error()));
            co_yield item;
            co_return;
        }
        const bool ended = chunk->isEmpty() && call.atEnd();
        if (!chunk->isEmpty())
            events.append(*chunk);
        while (auto event = events.next()) {
            if (event->data == QLatin1String("[DONE]"))
                co_return;
            item = std::move(event->data);
            co_yield item;
            if (++handedOut == kPayloadsPerTurn) {
                handedOut = 0;
                co_await SignalWait::nextTurn();
            }
        }
        if (events.overflowed()) {
            item = std::unexpected(eventTooLongFailure());
            co_yield item;
            co_return;
        }
        if (ended)
            co_return;
        if (!chunk->isEmpty())
            continue;
        handedOut = 0;
        SignalWait wait = call.activity();
        co_await wait;
    }
}

} // namespace mivel
