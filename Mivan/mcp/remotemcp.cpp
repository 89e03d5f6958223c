#include "mcp/remotemcp.h"

#include "agent/engines/runhandle.h"

#include "mcp/signintokens.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace mivel {

using MCPSignIn::Failure;

namespace {

bool isEventStream(const QByteArray &contentType)
{
    return contentType.toLower().contains("text/event-stream");
}

// Compact JSON bytes of an object or a list; none for anything else.
std::optional<QByteArray> compactJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return std::nullopt;
}

// Whether `value` is a JSON number whose whole value is `id`.
bool isId(const QJsonValue &value, qint64 id)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::trunc(number) == double(id);
}

QString appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

} // namespace

// ---- event stream ----------------------------------------------------------------------

RemoteEventStream::RemoteEventStream(qint64 id)
    : m_id(id)
    , m_reader(RemoteMCP::kMaxAnswerBytes)
{
}

std::optional<QJsonObject> RemoteEventStream::feed(QByteArrayView bytes)
{
    m_reader.append(bytes);
    while (auto event = m_reader.next()) {
        if (auto answer = readEvent(event->data))
            return answer;
    }
    return std::nullopt;
}

std::optional<QJsonObject> RemoteEventStream::readEvent(const QString &data) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!isId(object.value(u"id"), m_id))
        return std::nullopt;
    return object;
}

// ---- client ------------------------------------------------------------------------------

RemoteMCP::RemoteMCP(QString id, QUrl url, std::shared_ptr<MCPTokens> tokens, QNetworkAccessManager *network)
    : m_id(std::move(id))
    , m_url(std::move(url))
    , m_tokens(std::move(tokens))
    , m_network(network)
{
}

QString RemoteMCP::turnedDownMessage()
{
    return QStringLiteral("The service turned Mivel down — connect it again in Settings → Connections.");
}

QString RemoteMCP::noAnswerMessage()
{
    return QStringLiteral("The service's answer didn't come.");
}

std::expected<QJsonObject, Failure> RemoteMCP::readAnswer(const QByteArray &body, const QString &contentType, qint64 id)
{
    if (isEventStream(contentType.toUtf8())) {
        RemoteEventStream stream(id);
        if (auto answer = stream.feed(body))
            return *answer;
        return std::unexpected(Failure::problem(noAnswerMessage()));
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(Failure::problem(QStringLiteral("The service's answer couldn't be read.")));
    return document.object();
}

std::optional<RemoteMCP::Tool> RemoteMCP::readTool(const QJsonObject &object)
{
    // A tool without a name (or a blank one) can't be called: it isn't listed.
    if (!object.value(u"name").isString() || object.value(u"name").toString().trimmed().isEmpty())
        return std::nullopt;
    const QJsonValue annotationsValue = object.value(u"annotations");
    const std::optional<QJsonObject> annotations =
        annotationsValue.isObject() ? std::optional(annotationsValue.toObject()) : std::nullopt;
    Tool tool;
    tool.name = object.value(u"name").toString();
    if (object.value(u"title").isString())
        tool.title = object.value(u"title").toString();
    else if (annotations && annotations->value(u"title").isString())
        tool.title = annotations->value(u"title").toString();
    tool.description = object.value(u"description").toString();
    tool.schema = compactJson(object.value(u"inputSchema")).value_or(QByteArray(R"({"type":"object"})"));
    if (annotations && annotations->value(u"readOnlyHint").isBool())
        tool.readOnly = annotations->value(u"readOnlyHint").toBool();
    if (annotations && annotations->value(u"destructiveHint").isBool())
        tool.destructive = annotations->value(u"destructiveHint").toBool();
    return tool;
}

RemoteMCP::Output RemoteMCP::readOutput(const QJsonObject &result)
{
    Output output;
    QStringList texts;
    for (const QJsonValue &item : result.value(u"content").toArray()) {
        const QJsonObject part = item.toObject();
        if (part.value(u"type").toString() == u"text" && part.value(u"text").isString())
            texts << part.value(u"text").toString();
    }
    output.text = texts.join(u'\n');
    if (result.contains(u"structuredContent")) {
        const QJsonValue structured = result.value(u"structuredContent");
        if (auto bytes = compactJson(structured))
            output.structured = *bytes;
        else if (auto bare = json::encode(structured))
            output.structured = *bare;
    }
    output.isError = result.value(u"isError").isBool() && result.value(u"isError").toBool();
    return output;
}

QCoro::Task<std::expected<RemoteMCP::Posted, Failure>> RemoteMCP::post(QJsonObject body, std::optional<qint64> answerId,
                                                                       std::shared_ptr<RunHandle> stop)
{
    auto self = shared_from_this(); // kept alive while the request is in flight
    const QString host = MCPSignIn::hostOf(m_url, QStringLiteral("the service"));
    if (!isSafeEndpoint(m_url))
        co_return std::unexpected(Failure::problem(
            QStringLiteral("%1 can't be used over an address that isn't safe (it must be https).").arg(host)));

    auto token = co_await m_tokens->token(m_id, QDateTime::currentDateTimeUtc(), stop);
    if (!token)
        co_return std::unexpected(token.error());

    HttpRequest request;
    request.url = m_url;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/json"},
                       {"Accept", "application/json, text/event-stream"},
                       {"Authorization", "Bearer " + token->toUtf8()}};
    if (m_session)
        request.headers.append({"Mcp-Session-Id", m_session->toUtf8()});
    if (m_version)
        request.headers.append({"MCP-Protocol-Version", m_version->toUtf8()});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.deadline = kRequestTimeout;
    request.maxBody = kMaxAnswerBytes;

    // An event stream is read only until the answer to this request has come.
    auto stream = answerId ? std::make_shared<RemoteEventStream>(*answerId) : nullptr;
    auto found = std::make_shared<std::optional<QJsonObject>>();
    HttpBodyReader reader;
    if (stream)
        reader = [stream, found](QByteArrayView piece, const HttpAnswer &soFar) {
            if (soFar.status != 200 || !isEventStream(soFar.header("Content-Type").value_or(QByteArray())))
                return false;
            *found = stream->feed(piece);
            return found->has_value();
        };
    auto answer = co_await httpFetch(m_network, std::move(request), std::move(stop), std::move(reader));
    if (!answer)
        co_return std::unexpected(Failure::network(answer.error().message()));
    if (answer->status == 0)
        co_return std::unexpected(Failure::problem(QStringLiteral("No answer from %1.").arg(host)));
    if (auto session = answer->header("Mcp-Session-Id"))
        m_session = QString::fromUtf8(*session);
    co_return Posted{std::move(*answer), std::move(*found)};
}

QCoro::Task<std::expected<QJsonObject, Failure>> RemoteMCP::request(QString method, QJsonObject params, Attempt attempt,
                                                                    std::shared_ptr<RunHandle> stop)
{
    auto self = shared_from_this();
    const qint64 id = ++m_counter;
    const QJsonObject body{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                           {QStringLiteral("id"), double(id)},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("params"), params}};
    auto posted = co_await post(body, id, stop);
    if (!posted)
        co_return std::unexpected(posted.error());
    const HttpAnswer &http = posted->http;
    const bool repeat = attempt == Attempt::Repeat;

    if (http.status == 200) {
        std::expected<QJsonObject, Failure> answer = std::unexpected(Failure::problem(noAnswerMessage()));
        const QByteArray contentType = http.header("Content-Type").value_or(QByteArray());
        if (isEventStream(contentType)) {
            if (posted->streamAnswer)
                answer = *posted->streamAnswer;
        } else {
            answer = readAnswer(http.body, QString::fromUtf8(contentType), id);
        }
        if (!answer)
            co_return std::unexpected(answer.error());
        if (const QJsonValue error = answer->value(u"error"); error.isObject()) {
            const QJsonValue message = error.toObject().value(u"message");
            co_return std::unexpected(
                Failure::problem(message.isString() ? message.toString() : QStringLiteral("The service said no.")));
        }
        co_return answer->value(u"result").toObject();
    }
    if (http.status == 401 && !repeat) {
        auto renewed = co_await m_tokens->refresh(m_id, stop);
        if (!renewed)
            co_return std::unexpected(renewed.error());
        co_return co_await request(method, params, Attempt::Repeat, stop);
    }
    if (http.status == 401 || http.status == 403)
        co_return std::unexpected(Failure::problem(turnedDownMessage()));
    if (http.status == 404 && !repeat && m_session) {
        // The service forgot the session: a new handshake, then the call once more.
        m_session.reset();
        m_version.reset();
        if (method == u"initialize")
            co_return co_await request(method, params, Attempt::Repeat, stop);
        auto initialized = co_await initialize(stop);
        if (!initialized)
            co_return std::unexpected(initialized.error());
        co_return co_await request(method, params, Attempt::Repeat, stop);
    }
    co_return std::unexpected(Failure::problem(
        QStringLiteral("The service answered %1: %2").arg(http.status).arg(MCPSignIn::leadingText(http.body, 160))));
}

QCoro::Task<std::expected<void, Failure>> RemoteMCP::initialize(std::shared_ptr<RunHandle> stop)
{
    auto self = shared_from_this();
    if (m_version)
        co_return {};
    const QJsonObject params{
        {QStringLiteral("protocolVersion"), QString::fromLatin1(kProtocolVersion)},
        {QStringLiteral("capabilities"), QJsonObject{}},
        {QStringLiteral("clientInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Mivel")},
                                                   {QStringLiteral("version"), appVersion()}}}};
    auto result = co_await request(QStringLiteral("initialize"), params, Attempt::First, stop);
    if (!result)
        co_return std::unexpected(result.error());
    const QJsonValue agreed = result->value(u"protocolVersion");
    m_version = agreed.isString() ? agreed.toString() : QString::fromLatin1(kProtocolVersion);
    // The notification's answer and failures are not looked at.
    const QJsonObject initialized{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                  {QStringLiteral("method"), QStringLiteral("notifications/initialized")}};
    (void)co_await post(initialized, std::nullopt, stop);
    co_return {};
}

QCoro::Task<std::expected<QList<RemoteMCP::Tool>, Failure>> RemoteMCP::listTools(std::shared_ptr<RunHandle> stop)
{
    auto self = shared_from_this();
    auto initialized = co_await initialize(stop);
    if (!initialized)
        co_return std::unexpected(initialized.error());
    QList<Tool> tools;
    QJsonObject params;
    QSet<QString> cursors;
    for (int page = 1;; ++page) {
        auto result = co_await request(QStringLiteral("tools/list"), params, Attempt::First, stop);
        if (!result)
            co_return std::unexpected(result.error());
        for (const QJsonValue &item : result->value(u"tools").toArray())
            if (item.isObject())
                if (auto tool = readTool(item.toObject()))
                    tools << std::move(*tool);
        const QJsonValue next = result->value(u"nextCursor");
        // Stops at 500 tools, at the page limit, and at a cursor seen before (a service that
        // keeps handing out empty pages would otherwise never end).
        if (!next.isString() || tools.size() >= kMaxTools || page >= kMaxPages || cursors.contains(next.toString()))
            break;
        cursors.insert(next.toString());
        params = QJsonObject{{QStringLiteral("cursor"), next.toString()}};
    }
    co_return tools;
}

QCoro::Task<std::expected<RemoteMCP::Output, Failure>> RemoteMCP::callTool(QString name, QJsonObject arguments,
                                                                          std::shared_ptr<RunHandle> stop)
{
    auto self = shared_from_this();
    auto initialized = co_await initialize(stop);
    if (!initialized)
        co_return std::unexpected(initialized.error());
    const QJsonObject params{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}};
    auto result = co_await request(QStringLiteral("tools/call"), params, Attempt::First, stop);
    if (!result)
        co_return std::unexpected(result.error());
    co_return readOutput(*result);
}

} // namespace mivel
