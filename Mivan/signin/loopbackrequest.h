#pragma once

// One HTTP request as the sign-in's loopback listener reads it: the bytes that arrived so far on
// a connection, read until the request is whole (its head, and a body of Content-Length bytes),
// at most 16 KiB. What it gives is only what the wait needs: the method, the raw target, its
// path and its query items.

#include "mcp/oauthform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace mivel::signin {

inline constexpr qsizetype kLargestRequest = 16384;

// The query items of a target, decoded as a form, as the MCP sign-ins read theirs.
using MCPSignIn::QueryItem;
using MCPSignIn::queryValue;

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
    QList<QueryItem> query;
};

[[nodiscard]] LoopbackRequest readLoopbackRequest(QByteArrayView bytes);

// The query items of a target, in order; none without a query.
[[nodiscard]] inline QList<QueryItem> targetQuery(const QByteArray &target)
{
    return MCPSignIn::queryItems(target);
}

} // namespace mivel::signin
