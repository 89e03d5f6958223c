#include "agent/engines/sse.h"

#include "agent/engines/apierrors.h"
#include "agent/engines/httpcall.h"

namespace mivel {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Error bodies are read only until a little more than this many characters are in.
constexpr qsizetype kErrorBodyChars = 2000;

// Payloads handed out in a row before the reader lets the event loop run (see
// SignalWait::nextTurn): keeps the stack flat when a large answer is already buffered.
constexpr int kPayloadsPerTurn = 64;

} // namespace

SseLineKind sseLine(QByteArrayView line, QString *payload)
{
    if (!line.startsWith("data:"))
        return SseLineKind::Other;
    QByteArrayView rest = line.sliced(5);
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isBlank(rest.back()))
        rest.chop(1);
    if (rest == "[DONE]")
        return SseLineKind::Done;
    if (payload)
        *payload = decodeLine(rest);
    return SseLineKind::Payload;
}

EngineFailure lineTooLongFailure()
{
    return EngineFailure::failed(QStringLiteral("The answer held a line too long to read."));
}

QCoro::AsyncGenerator<PayloadResult> streamLines(QNetworkAccessManager *session, QNetworkRequest request, QByteArray body,
                                                 std::chrono::milliseconds inactivityTimeout,
                                                 std::shared_ptr<RunHandle> handle, qsizetype maxLineBytes)
{
    PayloadResult item; // built before each co_yield: g++ 12 may destroy co_yield temporaries twice
    if (!session) {
        item = std::unexpected(EngineFailure::offline(QStringLiteral("Mivel's network connection is closed.")));
        co_yield item;
        co_return;
    }
    HttpCall call(*session, request, "POST", body, inactivityTimeout);
    if (handle)
        call.abortOnCancel(*handle);
    QNetworkReply *reply = call.reply();

    while (!call.headersIn()) {
        if (co_await call.activity() == SignalWait::Result::TimedOut)
            call.timeOut();
    }

    NewlineLines lines(maxLineBytes);
    const std::optional<int> status = call.status();
    if (status && (*status < 200 || *status > 299)) {
        // The start of the error body, its lines joined without separators.
        QString text;
        for (;;) {
            lines.append(call.readAvailable());
            if (reply->isFinished())
                lines.finish();
            while (auto line = lines.next()) {
                text += *line;
                if (text.size() > kErrorBodyChars)
                    break;
            }
            if (text.size() > kErrorBodyChars || lines.finished() || lines.overflowed())
                break;
            if (co_await call.activity() == SignalWait::Result::TimedOut)
                call.timeOut();
        }
        // When the error body itself broke off, that read error is the failure. Errors below
        // ContentAccessDenied are the network's own; the HTTP-status ones come after it.
        const bool complete = text.size() > kErrorBodyChars || lines.overflowed();
        if (!complete && (call.timedOut() || (reply->error() != QNetworkReply::NoError
                                              && reply->error() < QNetworkReply::ContentAccessDenied))) {
            item = std::unexpected(*call.transportError());
            co_yield item;
            co_return;
        }
        item = std::unexpected(failureForStatus(*status, text));
        co_yield item;
        co_return;
    }

    QString payload;
    int handedOut = 0; // payloads given since the last wait
    for (;;) {
        const QByteArray chunk = call.readAvailable();
        const bool ended = reply->isFinished() && reply->bytesAvailable() == 0;
        if (!chunk.isEmpty())
            lines.append(chunk);
        if (ended) {
            if (auto error = call.transportError()) {
                item = std::unexpected(*error);
                co_yield item;
                co_return;
            }
            lines.finish();
        }
        while (auto line = lines.nextBytes()) {
            switch (sseLine(*line, &payload)) {
            case SseLineKind::Done:
                co_return;
            case SseLineKind::Payload:
                item = std::move(payload);
                co_yield item;
                if (++handedOut == kPayloadsPerTurn) {
                    handedOut = 0;
                    co_await SignalWait::nextTurn();
                }
                break;
            case SseLineKind::Other:
                break;
            }
        }
        if (lines.overflowed()) {
            item = std::unexpected(lineTooLongFailure());
            co_yield item;
            co_return;
        }
        if (ended)
            co_return;
        // The reply may have ended while the payloads were being handed out: its finished
        // signal is gone then, so look before waiting for it.
        if (reply->bytesAvailable() > 0 || reply->isFinished())
            continue;
        handedOut = 0;
        if (co_await call.activity() == SignalWait::Result::TimedOut)
            call.timeOut();
    }
}

} // namespace mivel
