#include "agent/engines/codexstream.h"

#include "agent/engines/childrunshared.h"

#include <QUuid>

namespace mivel {

namespace {

const QString kCodexFailed = QStringLiteral("Codex failed.");

QList<EngineEvent> parseItem(const QJsonObject &line, bool completed, CodexLineState &state)
{
    const QJsonValue itemValue = line.value(QLatin1String("item"));
    if (!itemValue.isObject())
        return {};
    const QJsonObject item = itemValue.toObject();
    std::optional<QString> id = jsonText(item, QLatin1String("id"));
    if (!id)
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> kind = jsonText(item, QLatin1String("type"));
    if (!kind)
        kind = jsonText(item, QLatin1String("item_type")).value_or(QString());

    if (*kind == QLatin1String("agent_message") || *kind == QLatin1String("assistant_message")) {
        if (!completed)
            return {};
        const auto text = jsonText(item, QLatin1String("text"));
        if (!text || text->isEmpty())
            return {};
        state.sawOutput = true;
        return {EngineEvent::text(*text + QLatin1Char('\n'))};
    }
    if (*kind == QLatin1String("mcp_tool_call")) {
        state.sawOutput = true;
        if (!completed)
            return {EngineEvent::toolStarted(*id, jsonText(item, QLatin1String("tool")).value_or(QStringLiteral("tool")))};
        const bool failed = item.value(QLatin1String("status")).toString() == QLatin1String("failed")
            || item.contains(QLatin1String("error"));
        return {EngineEvent::toolFinished(*id, failed)};
    }
    if (*kind == QLatin1String("web_search") || *kind == QLatin1String("command_execution")) {
        state.sawOutput = true;
        if (!completed)
            return {EngineEvent::toolStarted(
                *id, *kind == QLatin1String("web_search") ? QStringLiteral("WebSearch") : QStringLiteral("run_command"))};
        return {EngineEvent::toolFinished(*id, false)};
    }
    if (*kind == QLatin1String("error"))
        state.failureText = jsonText(item, QLatin1String("message"));
    return {};
}

} // namespace

QList<EngineEvent> parseCodexMsg(const QJsonObject &msg, CodexLineState &state)
{
    const auto type = jsonText(msg, QLatin1String("type"));
    if (!type)
        return {};
    if (*type == QLatin1String("session_configured")) {
        state.model = jsonText(msg, QLatin1String("model"));
        if (auto session = jsonText(msg, QLatin1String("session_id")))
            return {EngineEvent::session(*session)};
        return {};
    }
    if (*type == QLatin1String("agent_message")) {
        state.sawOutput = true;
        if (auto message = jsonText(msg, QLatin1String("message")))
            return {EngineEvent::text(*message + QLatin1Char('\n'))};
        return {};
    }
    if (*type == QLatin1String("mcp_tool_call_begin")) {
        state.sawOutput = true;
        const QJsonObject invocation = msg.value(QLatin1String("invocation")).toObject();
        return {EngineEvent::toolStarted(jsonText(msg, QLatin1String("call_id")).value_or(QString()),
                                         jsonText(invocation, QLatin1String("tool")).value_or(QStringLiteral("tool")))};
    }
    if (*type == QLatin1String("mcp_tool_call_end")) {
        const QJsonValue result = msg.value(QLatin1String("result"));
        const bool isError = result.isObject() && result.toObject().contains(QLatin1String("Err"));
        return {EngineEvent::toolFinished(jsonText(msg, QLatin1String("call_id")).value_or(QString()), isError)};
    }
    if (*type == QLatin1String("error") || *type == QLatin1String("stream_error"))
        state.failureText = jsonText(msg, QLatin1String("message")).value_or(kCodexFailed);
    return {};
}

QList<EngineEvent> parseCodexLine(const QString &line, CodexLineState &state)
{
    const std::optional<QJsonObject> parsed = jsonLineObject(line);
    if (!parsed)
        return {};
    const QJsonObject &object = *parsed;
    if (const QJsonValue msg = object.value(QLatin1String("msg")); msg.isObject())
        return parseCodexMsg(msg.toObject(), state);
    const auto type = jsonText(object, QLatin1String("type"));
    if (!type)
        return {};
    if (*type == QLatin1String("thread.started")) {
        if (auto thread = jsonText(object, QLatin1String("thread_id")))
            return {EngineEvent::session(*thread)};
        return {};
    }
    if (*type == QLatin1String("turn.failed") || *type == QLatin1String("error")) {
        const QJsonValue errorValue = object.value(QLatin1String("error"));
        std::optional<QString> text;
        if (errorValue.isObject())
            text = jsonText(errorValue.toObject(), QLatin1String("message"));
        if (!text)
            text = jsonText(object, QLatin1String("message"));
        state.failureText = text.value_or(kCodexFailed);
        return {};
    }
    if (*type == QLatin1String("item.started") || *type == QLatin1String("item.completed"))
        return parseItem(object, *type == QLatin1String("item.completed"), state);
    return {};
}

QString codexSignInMessage()
{
    return QStringLiteral("Codex needs you to sign in. Open a terminal, run “codex login” once and log in.");
}

EngineFailure classifyCodexError(const QString &text)
{
    EngineFailure failure = classifyClaudeError(text);
    if (failure.kind == EngineFailure::Kind::NotSignedIn)
        failure.message = codexSignInMessage();
    return failure;
}

std::expected<EngineEvent, EngineFailure> judgeCodexRun(const CodexLineState &state, int exitStatus,
                                                        const QString &standardError, bool cancelled)
{
    if (cancelled)
        return std::unexpected(EngineFailure::cancelled());
    if (state.failureText)
        return std::unexpected(classifyCodexError(*state.failureText));
    if (exitStatus == 0 || state.sawOutput)
        return EngineEvent::finished(state.model, false);
    const QString text = standardError.isEmpty() ? QStringLiteral("Codex stopped (exit %1).").arg(exitStatus)
                                                 : standardError;
    return std::unexpected(classifyCodexError(text));
}

} // namespace mivel
