#include "agent/engines/claudestream.h"

#include "agent/engines/childrunshared.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace mivel {

namespace {

// Reads "is_error" and "result" of a result line.
void takeResult(const QJsonObject &line, ClaudeLineState &state)
{
    const QJsonValue isError = line.value(QLatin1String("is_error"));
    state.isError = isError.isBool() && isError.toBool();
    state.resultText = jsonText(line, QLatin1String("result")).value_or(QString());
}

QList<EngineEvent> streamEvent(const QJsonObject &line, ClaudeLineState &state)
{
    const QJsonValue eventValue = line.value(QLatin1String("event"));
    if (!eventValue.isObject())
        return {};
    // A sub-agent's events are its own business; the chat shows the main agent's.
    if (const auto parent = jsonText(line, QLatin1String("parent_tool_use_id")); parent && !parent->isEmpty())
        return {};
    const QJsonObject event = eventValue.toObject();
    const QString type = event.value(QLatin1String("type")).toString();
    if (type == QLatin1String("message_start")) {
        const QJsonValue message = event.value(QLatin1String("message"));
        if (message.isObject())
            if (auto model = jsonText(message.toObject(), QLatin1String("model")))
                state.model = *model;
        return {};
    }
    if (type == QLatin1String("content_block_start")) {
        const QJsonObject block = event.value(QLatin1String("content_block")).toObject();
        const QString blockType = block.value(QLatin1String("type")).toString();
        if (blockType != QLatin1String("tool_use") && blockType != QLatin1String("server_tool_use")
            && blockType != QLatin1String("mcp_tool_use"))
            return {};
        const auto id = jsonText(block, QLatin1String("id"));
        auto name = jsonText(block, QLatin1String("name"));
        if (!id || !name)
            return {};
        // The app's own tools come through its "mivan" MCP server; show their plain names.
        static const QLatin1String ownPrefix("mcp__mivan__");
        if (name->startsWith(ownPrefix))
            name->remove(0, ownPrefix.size());
        return {EngineEvent::toolStarted(*id, *name)};
    }
    if (type == QLatin1String("content_block_delta")) {
        const QJsonObject delta = event.value(QLatin1String("delta")).toObject();
        if (delta.value(QLatin1String("type")).toString() != QLatin1String("text_delta"))
            return {};
        if (auto text = jsonText(delta, QLatin1String("text")))
            return {EngineEvent::text(*text)};
    }
    return {};
}

} // namespace

std::optional<EngineEvent> toolResultEvent(const QJsonObject &block)
{
    if (block.value(QLatin1String("type")).toString() != QLatin1String("tool_result"))
        return std::nullopt;
    const auto id = jsonText(block, QLatin1String("tool_use_id"));
    if (!id)
        return std::nullopt;
    const QJsonValue isError = block.value(QLatin1String("is_error"));
    return EngineEvent::toolFinished(*id, isError.isBool() && isError.toBool());
}

QList<EngineEvent> parseClaudeLine(const QString &line, ClaudeLineState &state)
{
    const std::optional<QJsonObject> parsed = jsonLineObject(line);
    if (!parsed)
        return {};
    const QJsonObject &object = *parsed;
    const QJsonValue typeValue = object.value(QLatin1String("type"));
    const QString type = typeValue.isString() ? typeValue.toString() : QString();

    if (type == QLatin1String("system")) {
        const auto sessionId = jsonText(object, QLatin1String("session_id"));
        if (object.value(QLatin1String("subtype")).toString() != QLatin1String("init") || !sessionId)
            return {};
        state.model = jsonText(object, QLatin1String("model"));
        return {EngineEvent::session(*sessionId)};
    }
    if (type == QLatin1String("stream_event"))
        return streamEvent(object, state);
    if (type == QLatin1String("user")) {
        const QJsonValue content = object.value(QLatin1String("message")).toObject().value(QLatin1String("content"));
        QList<EngineEvent> events;
        if (!content.isArray())
            return events;
        for (const QJsonValue &block : content.toArray())
            if (block.isObject())
                if (auto event = toolResultEvent(block.toObject()))
                    events.append(*event);
        return events;
    }
    if (type == QLatin1String("result")) {
        takeResult(object, state);
        const QJsonValue usage = object.value(QLatin1String("modelUsage"));
        if (usage.isObject()) {
            QStringList models;
            for (const QString &key : usage.toObject().keys())
                if (!key.contains(QLatin1String("haiku")))
                    models.append(key);
            std::sort(models.begin(), models.end());
            if (!models.isEmpty())
                state.model = models.last();
        }
        return {};
    }
    // Some versions print the result without its "type"; its three keys give it away.
    if (object.contains(QLatin1String("is_error")) && object.contains(QLatin1String("session_id"))
        && object.contains(QLatin1String("duration_api_ms")))
        takeResult(object, state);
    return {};
}

std::expected<ClaudeAttempt, EngineFailure> judgeClaudeAttempt(const ClaudeLineState &state, bool sawOutput,
                                                               const QString &standardError, int exitStatus,
                                                               bool cancelled)
{
    if (cancelled)
        return std::unexpected(EngineFailure::cancelled());
    if (state.resultText) {
        if (!state.isError)
            return ClaudeAttempt{state.model, std::nullopt}; // the exit status doesn't matter then
        if (!sawOutput && isModelRejection(*state.resultText))
            return ClaudeAttempt{std::nullopt, *state.resultText};
        return std::unexpected(classifyClaudeError(*state.resultText));
    }
    if (!sawOutput && isModelRejection(standardError))
        return ClaudeAttempt{std::nullopt, standardError};
    const QString text = standardError.isEmpty()
        ? QStringLiteral("Claude Code stopped unexpectedly (exit %1).").arg(exitStatus)
        : standardError;
    return std::unexpected(classifyClaudeError(text));
}

} // namespace mivel
