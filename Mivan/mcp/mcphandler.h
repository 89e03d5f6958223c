#pragma once

#include "agent/tools/toolcontext.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace mivel {

// The tool context one socket connection acts in: a chat turn's context for a coding-agent run,
// or an outside client's context. The socket never looks inside; it carries the context chosen
// by a connection's first line to every message of that connection.
using McpContext = ToolContext;
using McpContextPtr = ToolContextPtr;

// The MCP request handler (the server a connection talks to): one JSON-RPC 2.0 message in, at
// most one reply out.
class McpHandler
{
public:
    virtual ~McpHandler() = default;

    // `line` is one received line without its line feed. Answers the reply without a line feed,
    // or none for a notification. Never fails: every problem becomes an error reply. Called for
    // many lines at once; replies may finish in any order.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> handle(QByteArray line, McpContextPtr context) = 0;

    // handle() of `line`, started on the calling thread (the socket's own, however busy the
    // handler's thread is), when that line needs nothing of the thread the handler lives on: a
    // "ping", or a call of a tool that runs on any thread (see MCPServer). None sends the line to
    // handle() on the handler's thread. Called from the socket's thread: it must only read what
    // never changes or is safe from any thread, and the task it gives must not wait on the
    // handler's thread (it may wait on a worker of its own, resumed by the calling thread's loop).
    [[nodiscard]] virtual std::optional<QCoro::Task<std::optional<QByteArray>>> handleHere(const QByteArray &line,
                                                                                         const McpContextPtr &context)
    {
        (void)line;
        (void)context;
        return std::nullopt;
    }
};
using McpHandlerPtr = std::shared_ptr<McpHandler>;

} // namespace mivel
