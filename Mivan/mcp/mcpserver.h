#pragma once

#include "agent/tools/toolregistry.h"
#include "mcp/mcphandler.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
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
    // "ping", and for an outside app (an ExternalContext) a "tools/call" of one of the tools set
    // with setAnyThreadTools that asks nothing for these arguments (no must-ask reason).
    [[nodiscard]] std::optional<QCoro::Task<std::optional<QByteArray>>> handleHere(const QByteArray &line,
                                                                                 const McpContextPtr &context) override;

    // The tools whose calls may run on whatever thread the message arrives on. Each must be one
    // that only reads (Risk::Safe, never asking), touches nothing but what is safe from any thread
    // and never waits on the main thread (a store's own worker thread it may wait on: the thread
    // the call arrived on runs its loop meanwhile). Set before the server is shared.
    void setAnyThreadTools(QSet<QString> names) { m_anyThreadTools = std::move(names); }

    // The reply to `line` when it is a "ping" request, the same as handle() gives; none for
    // anything else. Needs no server: safe on any thread.
    [[nodiscard]] static std::optional<QByteArray> pingReply(const QByteArray &line);

    [[nodiscard]] const ToolRegistry &registry() const { return m_registry; }
    [[nodiscard]] const QString &instructions() const { return m_instructions; }
    [[nodiscard]] const QString &name() const { return m_name; }

    // The reply to a "tools/call" whose result is `text` alone, byte for byte as the JSON writer
    // makes it from the reply object, written without building one; none for an id or a text it
    // leaves to the writer.
    [[nodiscard]] static std::optional<QByteArray> textCallReply(const QJsonValue &id, const QString &text, bool isError);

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
    // "tools/call" with its parameters read; an error reply for a missing name.
    static QCoro::Task<std::optional<QByteArray>> call(ToolRegistry registry, QJsonValue id, QJsonObject params,
                                                       McpContextPtr context);

    ToolRegistry m_registry;
    QSet<QString> m_anyThreadTools;
    QString m_instructions;
    QString m_name;
};

} // namespace mivel
