#pragma once

// Claude Code's output ("-p" with "--output-format stream-json", "--verbose" and
// "--include-partial-messages"): one JSON object per line, turned into engine events, and the
// judgement of how one attempt ended.

#include "agent/engines/engine.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

// What one attempt's lines tell about its end.
struct ClaudeLineState {
    bool isError = false;                // "is_error" of the last result line
    std::optional<QString> resultText;   // "result" of the last result line; nothing: no result line came
    std::optional<QString> model;        // the model that answered, as last learned
};

// The events of one output line, in order; a line it can't use gives none. Never fails.
[[nodiscard]] QList<EngineEvent> parseClaudeLine(const QString &line, ClaudeLineState &state);

// A "tool_result" content block as a ToolFinished event.
[[nodiscard]] std::optional<EngineEvent> toolResultEvent(const QJsonObject &block);

// How one attempt ended, when it didn't fail: with the model it learned, or rejected (the
// installed program refused the model before anything was shown) with the refusal's text.
struct ClaudeAttempt {
    std::optional<QString> model;
    std::optional<QString> rejection;
    [[nodiscard]] bool rejected() const { return rejection.has_value(); }
};

// Judges an attempt after its output ended and the child exited: a cancel wins; then a result
// line decides (success, a model rejection, or a classified failure); without one, standard
// error does (or, when it is empty, the exit status).
[[nodiscard]] std::expected<ClaudeAttempt, EngineFailure> judgeClaudeAttempt(const ClaudeLineState &state, bool sawOutput,
                                                                             const QString &standardError, int exitStatus,
                                                                             bool cancelled);

} // namespace mivel
