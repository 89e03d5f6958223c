#include "agent/engines/openaicompatibleengine.h"
#include "agent/engines/apierrors.h"

#include "agent/engines/apierrors.h"

#include "agent/engines/conversationstore.h"
#include "agent/engines/detachedtask.h"
#include "agent/engines/engineimages.h"
#include "agent/engines/ollama.h"
#include "agent/engines/sse.h"
#include "agent/engines/toolrelevance.h"
#include "app/jsoncodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <map>

namespace mivel {

namespace {

// One tool call being assembled from the deltas of one index.
struct CallParts {
    QString id;
    QString name;
    QString arguments;
};

QJsonArray toolObjects(const QList<ToolSpec> &tools)
{
    QJsonArray out;
    for (const ToolSpec &tool : tools)
        out.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function")},
                               {QStringLiteral("function"),
                                QJsonObject{{QStringLiteral("name"), tool.name},
                                            {QStringLiteral("description"), tool.description},
                                            {QStringLiteral("parameters"), tool.schema}}}});
    return out;
}

// Reads one streamed chunk into the cycle's state.
void readChunk(const QString &payload, QString &cycleText, std::map<qint64, CallParts> &calls, QString &finishReason,
               std::optional<QString> &piece)
{
    piece.reset();
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    if (!choices.isArray() || choices.toArray().isEmpty())
        return;
    const QJsonObject choice = choices.toArray().first().toObject();
    const QJsonObject delta = choice.value(QLatin1String("delta")).toObject();

    const QJsonValue content = delta.value(QLatin1String("content"));
    if (content.isString() && !content.toString().isEmpty()) {
        cycleText += content.toString();
        piece = content.toString();
    }
    const QJsonValue toolCalls = delta.value(QLatin1String("tool_calls"));
    if (toolCalls.isArray()) {
        for (const QJsonValue &entry : toolCalls.toArray()) {
            const QJsonObject call = entry.toObject();
            const QJsonValue indexValue = call.value(QLatin1String("index"));
            // A fraction or a number beyond 64 bits reads as the first call.
            const qint64 index = json::exactWhole(indexValue).value_or(0);
            // A peer could name any index; the entries are only as many as the chunks sent.
            CallParts &parts = calls[index];
            if (call.value(QLatin1String("id")).isString())
                parts.id = call.value(QLatin1String("id")).toString();
            const QJsonObject function = call.value(QLatin1String("function")).toObject();
            if (function.value(QLatin1String("name")).isString())
                parts.name += function.value(QLatin1String("name")).toString();
            if (function.value(QLatin1String("arguments")).isString())
                parts.arguments += function.value(QLatin1String("arguments")).toString();
        }
    }
    const QJsonValue reason = choice.value(QLatin1String("finish_reason"));
    if (reason.isString())
        finishReason = reason.toString();
}

EngineStream chatCompletionsTurn(OpenAICompatibleEngine::Config config, EngineRequest request,
                                 std::shared_ptr<RunHandle> handle)
{
    EngineResult item; // built before each co_yield, see anthropicTurn
    const bool ollama = config.id == QLatin1String("ollama");
    // A server that can't be reached is named with the address it was tried at.
    const QString address = ollama ? ollamaServerRoot(config.baseURL) : config.baseURL;
    auto fail = [&handle, &config, &address](EngineFailure failure) {
        return EngineResult(std::unexpected(
            EngineFailure::unlessCancelled(*handle, namedUnreachable(config.name, address, std::move(failure)))));
    };

    std::optional<QString> apiKey;
    if (!ollama) {
        std::expected<QString, SecretFailure> key = std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, {}});
        if (config.key)
            key = co_await awaitDetached(config.key->read());
        if (!key) {
            QString message =
                QStringLiteral("Add your ") + config.name + QStringLiteral(" API key in Mivel Settings \u2192 AI.");
            if (key.error().kind != SecretFailure::Kind::NotFound)
                message = keyringUnavailableMessage(config.name);
            item = fail(EngineFailure::notSignedIn(message));
            co_yield item;
            co_return;
        }
        apiKey = *key;
    }

    const QString model = config.models.isEmpty() ? request.model : config.models.first().id;
    if (model.isEmpty()) {
        item = fail(EngineFailure::failed(
            QStringLiteral("Choose a %1 model in Mivel Settings \u2192 AI.").arg(config.name)));
        co_yield item;
        co_return;
    }

    if (ollama && request.lean && request.images.isEmpty()) {
        auto native = ollamaChat(config, request, model, handle);
        for (auto it = co_await native.begin(); it != native.end(); co_await ++it) {
            item = std::move(*it);
            co_yield item;
        }
        co_return;
    }

    const QUrl url(config.baseURL + QStringLiteral("/chat/completions"));
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        item = fail(EngineFailure::failed(QStringLiteral("The ") + config.name
                                          + QStringLiteral(" address in Mivel's settings isn't a valid web address.")));
        co_yield item;
        co_return;
    }

    const QString sessionId = request.resume ? *request.resume : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item = EngineEvent::session(sessionId);
    co_yield item;

    QList<QJsonObject> messages = loadConversation(sessionId);
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), userContent(request)}});

    QList<ToolSpec> offered = config.tools ? config.tools->toolsForRequest(request) : QList<ToolSpec>{};
    if (ollama)
        offered = relevantTools(offered, request.prompt, OpenAICompatibleEngine::kOllamaToolLimit);
    const QJsonArray tools = toolObjects(offered);
    const QJsonObject systemMessage{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), request.systemPrompt}};

    if (handle->isCancelled()) {
        item = std::unexpected(EngineFailure::cancelled());
        co_yield item;
        co_return;
    }

    for (int cycle = 0;; ++cycle) {
        QJsonArray sent{systemMessage};
        for (const QJsonObject &m : messages)
            sent.append(m);
        QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("stream"), true}, {QStringLiteral("messages"), sent}};
        if (!tools.isEmpty())
            body.insert(QStringLiteral("tools"), tools);

        HttpRequest http = apiRequest(url, QJsonDocument(body).toJson(QJsonDocument::Compact), config.inactivityTimeout);
        if (apiKey)
            http.headers.emplaceBack("Authorization", "Bearer " + apiKey->toUtf8());

        QString cycleText;
        std::map<qint64, CallParts> calls; // sorted by index
        QString finishReason;
        {
            auto payloads = streamEvents(config.session, std::move(http), handle);
            std::optional<QString> piece;
            for (auto it = co_await payloads.begin(); it != payloads.end(); co_await ++it) {
                if (!*it) {
                    item = fail((*it).error());
                    co_yield item;
                    co_return;
                }
                readChunk(**it, cycleText, calls, finishReason, piece);
                if (piece) {
                    item = EngineEvent::text(*piece);
                    co_yield item;
                }
            }
        }
        if (handle->isCancelled()) {
            item = std::unexpected(EngineFailure::cancelled());
            co_yield item;
            co_return;
        }

        // Ids first: a call that came without one is known by its place in the sorted list.
        QList<CallParts> ordered;
        for (auto &[index, parts] : calls) {
            if (parts.id.isEmpty())
                parts.id = QStringLiteral("call_") + QString::number(ordered.size());
            ordered.append(parts);
        }
        QJsonObject assistant{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), cycleText}};
        if (!ordered.isEmpty()) {
            QJsonArray toolCalls;
            for (const CallParts &call : ordered)
                toolCalls.append(QJsonObject{
                    {QStringLiteral("id"), call.id},
                    {QStringLiteral("type"), QStringLiteral("function")},
                    {QStringLiteral("function"),
                     QJsonObject{{QStringLiteral("name"), call.name},
                                 {QStringLiteral("arguments"), call.arguments.isEmpty() ? QStringLiteral("{}") : call.arguments}}},
                });
            assistant.insert(QStringLiteral("tool_calls"), toolCalls);
        }
        messages.append(assistant);

        const bool runsCalls = finishReason.isEmpty() || finishReason == QLatin1String("tool_calls")
            || finishReason == QLatin1String("stop");
        if (ordered.isEmpty() || !runsCalls)
            break;

        for (const CallParts &call : ordered) {
            if (handle->isCancelled()) {
                item = std::unexpected(EngineFailure::cancelled());
                co_yield item;
                co_return;
            }
            item = EngineEvent::toolStarted(call.id, call.name);
            co_yield item;
            const QString arguments = call.arguments.isEmpty() ? QStringLiteral("{}") : call.arguments;
            // A local model is shown only the tools that fit the prompt, to keep its prompt short;
            // what it may run is what the chat's switches allow, which the tool host decides (an
            // unknown tool or one a switch keeps back runs nothing).
            auto running = awaitDetached(runTool(config.tools, call.name, arguments, request));
            const ToolReply reply = co_await std::move(running);
            item = EngineEvent::toolFinished(call.id, reply.isError);
            co_yield item;
            messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("tool")},
                                        {QStringLiteral("tool_call_id"), call.id},
                                        {QStringLiteral("content"), reply.text}});
        }
        if (cycle + 1 >= OpenAICompatibleEngine::kMaxRequestsPerTurn)
            break;
        if (handle->isCancelled()) {
            item = std::unexpected(EngineFailure::cancelled());
            co_yield item;
            co_return;
        }
    }

    if (!request.lean)
        saveConversation(sessionId, messages);
    item = EngineEvent::finished(model, false);
    co_yield item;
}

QCoro::Task<EngineHealth> keyHealth(OpenAICompatibleEngine::Config config)
{
    std::expected<QString, SecretFailure> key = std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, {}});
    if (config.key)
        key = co_await config.key->read();
    const QString missing = QStringLiteral("No ") + config.name + QStringLiteral(" key");
    if (!key && key.error().kind == SecretFailure::Kind::NotFound)
        co_return EngineHealth{false, missing, apiKeyHowTo(config.key ? config.key->account : QString())};
    if (!key)
        co_return EngineHealth{false, missing, keyringUnavailableFix()};
    co_return EngineHealth{true, config.name, std::nullopt};
}

} // namespace

OpenAICompatibleEngine::OpenAICompatibleEngine(Config config)
    : m_config(std::move(config))
{
}

QCoro::Task<EngineHealth> OpenAICompatibleEngine::health(std::shared_ptr<RunHandle> handle) const
{
    if (isOllama())
        return ollamaHealth(m_config, std::move(handle));
    return keyHealth(m_config); // a keyring read, which has nothing to stop
}

EngineStream OpenAICompatibleEngine::stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const
{
    if (!handle)
        handle = RunHandle::make();
    return chatCompletionsTurn(m_config, std::move(request), std::move(handle));
}

} // namespace mivel
