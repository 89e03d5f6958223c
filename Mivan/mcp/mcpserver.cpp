#include "mcp/mcpserver.h"

#include "app/jsontext.h"
#include "mcp/externalcontext.h"
#include "mcp/socketserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace mivel {
namespace {

QByteArray serialised(const QJsonObject &reply)
{
    // Qt writes "/" as it is and never fails on an object it built; an empty result still
    // reads as JSON.
    QByteArray bytes = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    return bytes.isEmpty() ? QByteArrayLiteral("{}") : bytes;
}

QByteArray resultReply(const QJsonValue &id, const QJsonObject &result)
{
    return serialised(QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("result"), result},
    });
}

QJsonObject initializeResult(const QJsonObject &params, const QString &name, const QString &instructions)
{
    // The client's version is echoed, never refused: the four methods are the same in every
    // version so far.
    const QJsonValue asked = params.value(QLatin1String("protocolVersion"));
    return QJsonObject{
        {QStringLiteral("protocolVersion"),
         asked.isString() ? asked : QJsonValue(QLatin1String(MCPServer::kProtocolVersion))},
        {QStringLiteral("capabilities"),
         QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), name},
                     {QStringLiteral("version"), QLatin1String(MCPServer::kServerVersion)}}},
        {QStringLiteral("instructions"), instructions},
    };
}

// The text, then the picture that goes with it (look_at_screen's capture) as MCP image content,
// so a client that reads images sees the screen without opening the file.
QJsonObject callResult(const ToolReply &reply)
{
    QJsonArray content{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), reply.text}}};
    if (reply.image && !reply.isError && !reply.image->data.isEmpty())
        content.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                                   {QStringLiteral("data"), QString::fromLatin1(reply.image->data.toBase64())},
                                   {QStringLiteral("mimeType"), QString::fromLatin1(reply.image->mediaType)}});
    return QJsonObject{
        {QStringLiteral("content"), content},
        {QStringLiteral("isError"), reply.isError},
    };
}

} // namespace

std::optional<QByteArray> MCPServer::textCallReply(const QJsonValue &id, const QString &text, bool isError)
{
    // Only what is written the same way without the writer: an id that is a string or a whole
    // number within a double's exact range, and text of whole UTF-16 (a lone surrogate goes
    // through the writer, which has its own way with it).
    QByteArray idText;
    if (id.isString()) {
        const QString idString = id.toString();
        if (!QStringView(idString).isValidUtf16())
            return std::nullopt;
        appendJsonString(idText, idString);
    } else if (id.isDouble()) {
        const double number = id.toDouble();
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (!(number >= -kExact && number <= kExact) || number != double(qint64(number)))
            return std::nullopt;
        idText = QByteArray::number(qint64(number));
    } else {
        return std::nullopt;
    }
    if (!QStringView(text).isValidUtf16())
        return std::nullopt;
    // Keys in the writer's order (ascending), compact. Room for the text's escapes and some
    // multi-byte characters besides, so that the reply is allocated once.
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + idText.size() + 96);
    out += "{\"id\":";
    out += idText;
    out += ",\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":";
    appendJsonString(out, text);
    out += ",\"type\":\"text\"}],\"isError\":";
    out += isError ? "true" : "false";
    out += "}}";
    return out;
}

MCPServer::MCPServer(ToolRegistry registry, QString instructions, QString name)
    : m_registry(std::move(registry))
    , m_instructions(std::move(instructions))
    , m_name(std::move(name))
{
}

QJsonObject MCPServer::describe(const MivanTool &tool)
{
    const bool readOnly = tool.readOnly();
    return QJsonObject{
        {QStringLiteral("name"), tool.name()},
        {QStringLiteral("description"), tool.description()},
        {QStringLiteral("inputSchema"), tool.schema()},
        {QStringLiteral("annotations"),
         QJsonObject{{QStringLiteral("readOnlyHint"), readOnly},
                     {QStringLiteral("destructiveHint"), !readOnly && tool.risk() != Risk::Safe}}},
    };
}

QByteArray MCPServer::errorReply(const QJsonValue &id, int code, const QString &message)
{
    return jsonRpcError(id, code, message);
}

namespace {

QCoro::Task<std::optional<QByteArray>> ready(QByteArray reply)
{
    co_return reply;
}

} // namespace

std::optional<QCoro::Task<std::optional<QByteArray>>> MCPServer::handleHere(const QByteArray &line,
                                                                           const McpContextPtr &context)
{
    if (std::optional<QByteArray> pong = pingReply(line))
        return ready(std::move(*pong));
    // Most lines aren't one: they are told apart without a parse.
    if (m_anyThreadTools.isEmpty() || !line.contains("\"tools/call\"") || !dynamic_cast<ExternalContext *>(context.get()))
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const QJsonValue id = message.value(QLatin1String("id"));
    if (message.value(QLatin1String("method")).toString() != QLatin1String("tools/call") || id.isUndefined() || id.isNull())
        return std::nullopt;
    const QJsonObject params = message.value(QLatin1String("params")).toObject();
    const QString name = params.value(QLatin1String("name")).toString();
    if (!m_anyThreadTools.contains(name))
        return std::nullopt;
    const ToolPtr tool = m_registry.find(name);
    if (!tool || tool->risk() != Risk::Safe || !tool->readOnly())
        return std::nullopt;
    // A call that must be put to the user is asked on the handler's thread, as every question is.
    const ToolArguments arguments = params.value(QLatin1String("arguments")).toObject();
    const ToolRegistry::MustAskRule &mustAsk = m_registry.services().mustAsk;
    try {
        if ((mustAsk && mustAsk(name, arguments)) || tool->mustAskReason(arguments))
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return call(m_registry, id, params, context);
}

std::optional<QByteArray> MCPServer::pingReply(const QByteArray &line)
{
    // Most lines aren't one: they are told apart without a parse.
    if (!line.contains("\"ping\""))
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const QJsonValue id = message.value(QLatin1String("id"));
    if (message.value(QLatin1String("method")).toString() != QLatin1String("ping") || id.isUndefined() || id.isNull())
        return std::nullopt;
    return resultReply(id, QJsonObject{});
}

QCoro::Task<std::optional<QByteArray>> MCPServer::handle(QByteArray line, McpContextPtr context)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return errorReply(QJsonValue(QJsonValue::Null), kParseError, QStringLiteral("Parse error"));
    const QJsonObject message = document.object();

    const QJsonValue methodValue = message.value(QLatin1String("method"));
    const QString method = methodValue.isString() ? methodValue.toString() : QString();
    const QJsonValue id = message.value(QLatin1String("id"));
    // A notification ("notifications/initialized", a cancellation): nothing is carried out.
    if (id.isUndefined() || id.isNull())
        co_return std::nullopt;
    const QJsonObject params = message.value(QLatin1String("params")).toObject();
    auto *outside = dynamic_cast<ExternalContext *>(context.get());

    if (method == QLatin1String("initialize")) {
        if (outside) {
            const QJsonValue clientInfo = params.value(QLatin1String("clientInfo"));
            outside->noteClient(clientInfo.isObject() ? std::optional<QJsonObject>(clientInfo.toObject()) : std::nullopt);
        }
        co_return resultReply(id, initializeResult(params, m_name, m_instructions));
    }
    if (method == QLatin1String("ping"))
        co_return resultReply(id, QJsonObject{});
    if (method == QLatin1String("tools/list")) {
        QJsonArray tools;
        for (const ToolPtr &tool : m_registry.tools())
            if (tool)
                tools.append(describe(*tool));
        co_return resultReply(id, QJsonObject{{QStringLiteral("tools"), tools}});
    }
    if (method == QLatin1String("tools/call"))
        co_return co_await call(m_registry, id, params, std::move(context));
    co_return errorReply(id, kMethodNotFound, QStringLiteral("Method not found: ") + method);
}

QCoro::Task<std::optional<QByteArray>> MCPServer::call(ToolRegistry registry, QJsonValue id, QJsonObject params,
                                                       McpContextPtr context)
{
    // `registry` is a copy: it stays alive for the call, whatever happens to the server.
    const QJsonValue nameValue = params.value(QLatin1String("name"));
    if (!nameValue.isString())
        co_return errorReply(id, kInvalidParams, QStringLiteral("Missing tool name"));
    const QString name = nameValue.toString();
    const ToolArguments arguments = params.value(QLatin1String("arguments")).toObject();
    auto *outside = dynamic_cast<ExternalContext *>(context.get());
    const ToolReply reply = co_await registry.run(name, arguments, context);
    if (outside)
        outside->logCall(name, arguments, reply.text, reply.isError);
    // A reply of text alone (nearly every one) is written straight, without a JSON object.
    if (!reply.image || reply.isError || reply.image->data.isEmpty())
        if (std::optional<QByteArray> written = textCallReply(id, reply.text, reply.isError))
            co_return *written;
    co_return resultReply(id, callResult(reply));
}

} // namespace mivel
