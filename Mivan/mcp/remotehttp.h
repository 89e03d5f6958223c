#pragma once

// One HTTP exchange with a remote MCP service or its sign-in server. Every exchange has a
// deadline for the whole answer (a peer that keeps a stream alive with pings still ends at the
// deadline), a cap on the bytes it reads, and can be stopped through a RunHandle. A reader may
// look at the body as it arrives and end the exchange early once it has what it needs.

#include "mcp/signinrecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <utility>

class QNetworkAccessManager;

namespace mivel {

class RunHandle;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct RemoteHttpRequest {
    // Whether a redirect is followed: never for requests that carry a token or a form; to the
    // same scheme, host and port for plain reads of metadata.
    enum class Redirects { None, SameOrigin };

    QUrl url;
    QByteArray verb = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds deadline{0}; // for the whole exchange, answer included
    qsizetype maxBody = 1024 * 1024;       // more bytes than this fail the exchange
    Redirects redirects = Redirects::None;
};

struct RemoteHttpAnswer {
    int status = 0; // 0: no HTTP answer
    HttpHeaders headers;
    QByteArray body;
    bool endedEarly = false; // the reader had what it needed; the rest was not read

    // The first header of that name, compared without regard to case; none when absent.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
};

// Looks at the body as it arrives: called with each new piece and the answer so far (status,
// headers and the body read until now, the piece included). Returning true ends the exchange
// there, successfully.
using RemoteBodyReader = std::function<bool(QByteArrayView piece, const RemoteHttpAnswer &soFar)>;

// Sends `request` and reads its answer. An HTTP answer of any status is an answer; the failures
// are Network failures naming the host: no connection, the deadline, a body over the cap, a
// stop through `stop`.
[[nodiscard]] QCoro::Task<std::expected<RemoteHttpAnswer, MCPSignIn::Failure>>
remoteExchange(QNetworkAccessManager *network, RemoteHttpRequest request, std::shared_ptr<RunHandle> stop = nullptr,
               RemoteBodyReader reader = {});

// Whether the app may send a sign-in or a token to `url`: https, or plain http to this machine
// (127.0.0.0/8, ::1, "localhost"), with a host and no user name or password in the address.
[[nodiscard]] bool isSafeEndpoint(const QUrl &url);

} // namespace mivel
