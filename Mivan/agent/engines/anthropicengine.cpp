#include "agent/engines/anthropicengine.h"
#include "agent/engines/apierrors.h"

#include "agent/engines/anthropicanswer.h"
#include "agent/engines/conversationstore.h"
#include "agent/engines/detachedtask.h"
#include "agent/engines/engineimages.h"
#include "agent/engines/sse.h"

#include "app/jsoncodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace mivel {

namespace {

// Made when asked: the keyring's service name depends on the test-run switch, which is read
// only once the entry has seen its arguments.
QString noKeyMessage()
{
    return QStringLiteral("Add your Anthropic API key in Mivel Settings \u2192 AI.");
}

QJsonArray toolDefinitions(const AnthropicEngine::Config &config, const EngineRequest &request)
{
    QJsonArray tools;
    if (config.tools) {
        for (const ToolSpec &tool : config.tools->toolsForRequest(request))
            tools.append(QJsonObject{{QStringLiteral("name"), tool.name},
                                     {QStringLiteral("description"), tool.description},
                                     {QStringLiteral("input_schema"), tool.schema}});
    }
    if (request.allowWeb) // a tool the API runs itself
        tools.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("web_search_20250305")},
                                 {QStringLiteral("name"), QStringLiteral("web_search")},
                                 {QStringLiteral("max_uses"), 5}});
    return tools;
}

QJsonArray toArray(const QList<QJsonObject> &messages)
{
    QJsonArray array;
    for (const QJsonObject &m : messages)
        array.append(m);
    return array;
}

EngineStream anthropicTurn(AnthropicEngine::Config config, EngineRequest request, std::shared_ptr<RunHandle> handle)
{
    // Every item is built in `item` before it is yielded: g++ 12 destroys some temporaries of a
    // co_yield operand twice (a conditional expression there freed a message under its reader).
    EngineResult item;
    auto fail = [&handle](EngineFailure failure) {
        return EngineResult(std::unexpected(EngineFailure::unlessCancelled(*handle, std::move(failure))));
    };

    const auto key = co_await awaitDetached(config.key.read());
    if (!key) {
        QString message = noKeyMessage();
        if (key.error().kind != SecretFailure::Kind::NotFound)
            message = keyringUnavailableMessage(QStringLiteral("Anthropic"));
        item = fail(EngineFailure::notSignedIn(message));
        co_yield item;
        co_return;
    }
    const QString apiKey = *key;

    const QString sessionId = request.resume ? *request.resume : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item = EngineEvent::session(sessionId);
    co_yield item;

    QList<QJsonObject> messages = loadConversation(sessionId);
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), anthropicContent(request)}});
    const QJsonArray tools = toolDefinitions(config, request);

    if (!config.endpoint.isValid() || config.endpoint.scheme().isEmpty()) {
        item = fail(EngineFailure::failed(QStringLiteral("The Claude API address in Mivel's settings isn't a valid web address.")));
        co_yield item;
        co_return;
    }

    for (int followUps = 0;; ++followUps) {
        if (handle->isCancelled()) {
            item = std::unexpected(EngineFailure::cancelled());
            co_yield item;
            co_return;
        }
        QJsonObject body{
            {QStringLiteral("model"), request.model},
            {QStringLiteral("max_tokens"), AnthropicEngine::kMaxTokens},
            {QStringLiteral("system"), request.systemPrompt},
            {QStringLiteral("messages"), toArray(messages)},
            {QStringLiteral("stream"), true},
        };
        if (!tools.isEmpty())
            body.insert(QStringLiteral("tools"), tools);

        HttpRequest http = apiRequest(config.endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                      config.inactivityTimeout);
        http.headers.emplaceBack("x-api-key", apiKey.toUtf8());
        http.headers.emplaceBack("anthropic-version", "2023-06-01");

        AnthropicAnswer answer;
        QList<EngineEvent> events;
        {
            auto payloads = streamEvents(config.session, std::move(http), handle);
            for (auto it = co_await payloads.begin(); it != payloads.end(); co_await ++it) {
                if (!*it) {
                    item = fail((*it).error());
                    co_yield item;
                    co_return;
                }
                events.clear();
                const std::optional<EngineFailure> failure = answer.handle(**it, events);
                for (EngineEvent &event : events) {
                    item = std::move(event);
                    co_yield item;
                }
                if (failure) {
                    item = fail(*failure);
                    co_yield item;
                    co_return;
                }
            }
        }
        if (handle->isCancelled()) {
            item = std::unexpected(EngineFailure::cancelled());
            co_yield item;
            co_return;
        }

        const QJsonArray content = answer.content();
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}});
        // The API ran its own tools (web search) within the answer.
        for (const QJsonValue &block : content)
            if (block.toObject().value(QLatin1String("type")).toString() == QLatin1String("server_tool_use"))
            {
                item = EngineEvent::toolFinished(block.toObject().value(QLatin1String("id")).toString(), false);
                co_yield item;
            }

        const QString stop = answer.stopReason();
        if (stop == QLatin1String("tool_use")) {
            QJsonArray results;
            for (const QJsonValue &value : content) {
                const QJsonObject block = value.toObject();
                if (block.value(QLatin1String("type")).toString() != QLatin1String("tool_use"))
                    continue;
                if (handle->isCancelled()) {
                    item = std::unexpected(EngineFailure::cancelled());
            co_yield item;
                    co_return;
                }
                const QString id = block.value(QLatin1String("id")).toString();
                const QString name = block.value(QLatin1String("name")).toString();
                const QJsonValue input = block.contains(QLatin1String("input")) ? block.value(QLatin1String("input"))
                                                                                 : QJsonValue(QJsonObject{});
                const QString inputText = QString::fromUtf8(json::encode(input).value_or(QByteArray("{}")));
                const ToolReply reply = co_await awaitDetached(runTool(config.tools, name, inputText, request));
                item = EngineEvent::toolFinished(id, reply.isError);
                co_yield item;
                results.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("tool_result")},
                                           {QStringLiteral("tool_use_id"), id},
                                           {QStringLiteral("content"), anthropicToolResultContent(reply)},
                                           {QStringLiteral("is_error"), reply.isError}});
            }
            messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), results}});
        } else if (stop != QLatin1String("pause_turn")) {
            break;
        }
        if (followUps + 1 >= AnthropicEngine::kMaxRequestsPerTurn)
            break;
    }

    if (!request.lean)
        saveConversation(sessionId, withoutToolResultImages(messages));
    item = EngineEvent::finished(request.model, false);
    co_yield item;
}

QCoro::Task<EngineHealth> anthropicHealth(ApiKeySource source)
{
    const auto key = co_await source.read();
    if (!key && key.error().kind == SecretFailure::Kind::NotFound)
        co_return EngineHealth{false, QStringLiteral("No Anthropic key"), apiKeyHowTo(QStringLiteral("anthropic"))};
    if (!key)
        co_return EngineHealth{false, QStringLiteral("No Anthropic key"), keyringUnavailableFix()};
    co_return EngineHealth{true, QStringLiteral("Claude API"), std::nullopt};
}

} // namespace

AnthropicEngine::AnthropicEngine(Config config)
    : m_config(std::move(config))
{
}

QCoro::Task<EngineHealth> AnthropicEngine::health(std::shared_ptr<RunHandle>) const
{
    return anthropicHealth(m_config.key); // a keyring read, which has nothing to stop
}

EngineStream AnthropicEngine::stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const
{
    if (!handle)
        handle = RunHandle::make();
    return anthropicTurn(m_config, std::move(request), std::move(handle));
}

} // namespace mivel
