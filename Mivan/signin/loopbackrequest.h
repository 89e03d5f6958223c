#pragma once

// One HTTP request as the sign-in's loopback listener reads it: the bytes that arrived so far on
// a connection, read until the request is whole (its head, and a body of Content-Length bytes),
// at most 16 KiB. What it gives is only what the wait needs: the method, the raw target, its
// path and its query items.

#include "mcp/oauthform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace mivel::signin {

inline constexpr qsizetype kLargestRequest = 16384;

struct LoopbackRequest {
    enum class State {
        Incomplete, // more bytes are needed
        Complete,   // a whole request
        Bad,        // not a request this listener reads (too large, malformed, chunked)
    };
    State state = State::Incomplete;
    QByteArray method;
    QByteArray target; // as sent: "/whoop?code=…&state=…"
    QByteArray path;   // the target up to "?" (or "#"), not decoded
    QList<MCPSignIn::QueryItem> query;
};

[[nodiscard]] LoopbackRequest readLoopbackRequest(QByteArrayView bytes);

} // namespace mivel::signin
