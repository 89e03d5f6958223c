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
};
using McpHandlerPtr = std::shared_ptr<McpHandler>;

} // namespace mivel
