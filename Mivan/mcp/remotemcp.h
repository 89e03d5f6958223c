#pragma once

// The client of one remote MCP service over the streamable HTTP transport (protocol version
// "2025-06-18"): JSON-RPC requests POSTed to the service's MCP address with the user's access
// token as a bearer token, answers read as one JSON object or from an event stream, the
// session id the service hands out, the handshake, the paged tool list and tool calls.
//
// A 401 renews the sign-in once and repeats the call; a 404 while a session is held starts a
// new session and repeats the call once. Each request has a deadline of 60 seconds for its
// whole answer (an event stream kept alive with pings still ends there), answers are capped in
// size, and a call can be stopped through a RunHandle. Tool lists stop after 500 tools, after
// a fixed number of pages, or at a cursor seen before.
//
// One client per connected service, used on the thread of its network access manager (the main
// thread); several calls may be in flight at once.

#include "app/eventstream.h"
#include "app/jsoncodec.h"
#include "mcp/remotehttp.h"
#include "mcp/signinrecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

#include <expected>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {

class MCPTokens;
class RunHandle;

// Reads a server-sent event stream as it arrives (through the one EventStreamReader) and picks
// out the JSON-RPC answer with a given id; notifications, requests and answers to other ids are
// skipped, and so is an event the stream ended before finishing.
class RemoteEventStream
{
public:
    explicit RemoteEventStream(qint64 id);

    // Adds bytes; answers the answer once its event is complete.
    std::optional<QJsonObject> feed(QByteArrayView bytes);

private:
    std::optional<QJsonObject> readEvent(const QString &data) const;

    qint64 m_id;
    EventStreamReader m_reader;
};

class RemoteMCP : public std::enable_shared_from_this<RemoteMCP>
{
public:
    inline static constexpr auto kProtocolVersion = "2025-06-18";
    inline static constexpr std::chrono::seconds kRequestTimeout{60};
    inline static constexpr qsizetype kMaxAnswerBytes = 8 * 1024 * 1024;
    inline static constexpr int kMaxTools = 500;
    inline static constexpr int kMaxPages = 50;

    // One tool as the service lists it (the tool cache stores these).
    struct Tool {
        QString name;
        std::optional<QString> title;
        QString description;
        QByteArray schema; // the input JSON schema, serialized
        std::optional<bool> readOnly;
        std::optional<bool> destructive;
        bool operator==(const Tool &) const = default;
        static auto jsonFields()
        {
            return std::tuple{json::field("name", &Tool::name),           json::field("title", &Tool::title),
                              json::field("description", &Tool::description), json::field("schema", &Tool::schema),
                              json::field("readOnly", &Tool::readOnly),   json::field("destructive", &Tool::destructive)};
        }
    };

    // The result of one tool call.
    struct Output {
        QString text; // the text parts of the content, joined with "\n"
        std::optional<QByteArray> structured;
        bool isError = false;
        bool operator==(const Output &) const = default;
    };

    // Whether a request is the first try or the one repeat after a renewal or a lost session.
    enum class Attempt { First, Repeat };

    // What one POST brought back: the HTTP answer, and for a request read from an event
    // stream, the answer picked out of it.
    struct Posted {
        HttpAnswer http;
        std::optional<QJsonObject> streamAnswer;
    };

    RemoteMCP(QString id, QUrl url, std::shared_ptr<MCPTokens> tokens, QNetworkAccessManager *network);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] const std::optional<QString> &session() const { return m_session; }
    [[nodiscard]] const std::optional<QString> &version() const { return m_version; }
    [[nodiscard]] qint64 counter() const { return m_counter; }

    [[nodiscard]] QCoro::Task<std::expected<QList<Tool>, MCPSignIn::Failure>> listTools(std::shared_ptr<RunHandle> stop = nullptr);
    [[nodiscard]] QCoro::Task<std::expected<Output, MCPSignIn::Failure>> callTool(QString name, QJsonObject arguments,
                                                                                std::shared_ptr<RunHandle> stop = nullptr);
    [[nodiscard]] QCoro::Task<std::expected<void, MCPSignIn::Failure>> initialize(std::shared_ptr<RunHandle> stop = nullptr);
    [[nodiscard]] QCoro::Task<std::expected<QJsonObject, MCPSignIn::Failure>>
    request(QString method, QJsonObject params, Attempt attempt, std::shared_ptr<RunHandle> stop = nullptr);
    // POSTs `body`; with `answerId`, an event-stream answer is read until the answer with that id.
    [[nodiscard]] QCoro::Task<std::expected<Posted, MCPSignIn::Failure>> post(QJsonObject body, std::optional<qint64> answerId,
                                                                            std::shared_ptr<RunHandle> stop = nullptr);

    // The JSON-RPC answer in a whole body: from an event stream, the event whose "id" is `id`;
    // otherwise the body as a JSON object.
    [[nodiscard]] static std::expected<QJsonObject, MCPSignIn::Failure> readAnswer(const QByteArray &body,
                                                                                const QString &contentType, qint64 id);
    [[nodiscard]] static std::optional<Tool> readTool(const QJsonObject &tool);
    [[nodiscard]] static Output readOutput(const QJsonObject &result);

    // The messages of this client's own failures.
    [[nodiscard]] static QString turnedDownMessage();
    [[nodiscard]] static QString noAnswerMessage();

private:
    QString m_id;
    QUrl m_url;
    std::shared_ptr<MCPTokens> m_tokens;
    QNetworkAccessManager *m_network;
    std::optional<QString> m_session;
    std::optional<QString> m_version;
    qint64 m_counter = 0;
};

} // namespace mivel
