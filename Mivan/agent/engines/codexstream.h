#pragma once

// Codex's output ("exec --json"): one JSON object per line, in the item form (a top-level
// "type") or the older message form (an object under "msg"), turned into engine events, and
// the judgement of how a run ended.

#include "agent/engines/engine.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

struct CodexLineState {
    std::optional<QString> failureText; // the last failure the program reported on its output
    std::optional<QString> model;       // named by a message-form "session_configured" line
    bool sawOutput = false;             // an answer text or a tool call was seen
};

// The events of one output line, in order; a line it can't use gives none. Never fails.
[[nodiscard]] QList<EngineEvent> parseCodexLine(const QString &line, CodexLineState &state);
// The message form's object under "msg".
[[nodiscard]] QList<EngineEvent> parseCodexMsg(const QJsonObject &msg, CodexLineState &state);

// The message shown when Codex needs the user to sign in.
[[nodiscard]] QString codexSignInMessage();

// Judges a run after its output ended and the child exited: a cancel wins; then a failure the
// program reported; then success (exit status 0, or any answer or tool call); else standard
// error (or, when it is empty, the exit status) classified. Success gives the Finished event.
[[nodiscard]] std::expected<EngineEvent, EngineFailure> judgeCodexRun(const CodexLineState &state, int exitStatus,
                                                                      const QString &standardError, bool cancelled);

// A failure text classified as for Claude Code, with Codex's own sign-in message.
[[nodiscard]] EngineFailure classifyCodexError(const QString &text);

} // namespace mivel
