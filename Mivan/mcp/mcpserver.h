#pragma once

#include "agent/tools/toolregistry.h"
#include "mcp/mcphandler.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace mivel {

// The MCP request handler: turns one JSON-RPC 2.0 message into at most one reply, for the four
// methods an MCP client needs to use the app's tools ("initialize", "ping", "tools/list",
// "tools/call"). Stateless: the socket owns the connection and hands in the tool context the
// connection's first line chose. Tool calls run through ToolRegistry::run, as the chat's own
// do, so confirmation, undo and the activity log behave the same for every caller.
class MCPServer final : public McpHandler
{
public:
    MCPServer(ToolRegistry registry, QString instructions, QString name);

    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> handle(QByteArray line, McpContextPtr context) override;

    [[nodiscard]] const ToolRegistry &registry() const { return m_registry; }
    [[nodiscard]] const QString &instructions() const { return m_instructions; }
    [[nodiscard]] const QString &name() const { return m_name; }

    // One tool as "tools/list" shows it.
    [[nodiscard]] static QJsonObject describe(const MivanTool &tool);
    // A JSON-RPC error reply, compact, "/" unescaped.
    [[nodiscard]] static QByteArray errorReply(const QJsonValue &id, int code, const QString &message);

    // Answered to "initialize" when the client names no version of its own.
    static constexpr auto kProtocolVersion = "2025-06-18";
    static constexpr auto kServerVersion = "0.1";

    static constexpr int kParseError = -32700;
    static constexpr int kMethodNotFound = -32601;
    static constexpr int kInvalidParams = -32602;

private:
    ToolRegistry m_registry;
    QString m_instructions;
    QString m_name;
};

} // namespace mivel
