#pragma once

// What the two command-line engines (Claude Code, Codex) share: the child's environment, the
// working folder, the path of this executable, finding a program, and the words that classify
// a failure.

#include "agent/engines/engine.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace mivel {

// Every look-up in the user's login shell ends within this time (rc files may be slow, but
// must never hang a turn).
inline constexpr std::chrono::milliseconds kLoginShellLookupLimit{10000};
// A version or help probe of an installed agent ends within this time.
inline constexpr std::chrono::milliseconds kProgramProbeLimit{15000};
// A run ends when its agent prints nothing on either output for this long. Tool calls may
// take up to 900 s (MCP_TOOL_TIMEOUT, "tool_timeout_sec"), so the limit lies well above that.
inline constexpr std::chrono::milliseconds kAgentRunIdleLimit{1200000};

// The environment of every child of the two agents: the app's own, with PATH led by the
// usual install folders, the nesting and editor-integration variables removed, and the
// agent's MCP time-outs set.
[[nodiscard]] QProcessEnvironment claudeEnvironment();

// "workspace" in the app folder: the current folder of every run, also in a test run.
[[nodiscard]] QString agentWorkspaceFolder();

// This executable.
[[nodiscard]] QString ownExecutablePath();

// The program the agents start with "--mcp-bridge" to reach the app's tools: this executable,
// unless another was set. Tests set a stand-in, so that a real agent never starts a test
// program (which would run its tests again) as its MCP server.
[[nodiscard]] QString bridgeExecutable();
void setBridgeExecutable(const QString &program);

// True for an existing regular file (links followed) that we may execute.
[[nodiscard]] bool isExecutableFile(const QString &path);
// The first of `paths` that is an executable file.
[[nodiscard]] std::optional<QString> firstExecutable(const QStringList &paths);

// The user's login shell: $SHELL, else the one in the password database, else /bin/sh.
[[nodiscard]] QString userLoginShell();

// Where the user's login shell finds `program` ("command -v"), with standard input and error
// on the null device and a time limit: the last line it prints, trimmed; nothing when the
// shell can't start, prints nothing, runs out of time or `handle` is cancelled. `program` must
// be a plain name.
[[nodiscard]] QCoro::Task<std::optional<QString>> loginShellLookup(
    QString program, std::chrono::milliseconds limit = kLoginShellLookupLimit, std::shared_ptr<RunHandle> handle = nullptr);

// The kind and the message of a failure reported as text: sign-in words first (with the fixed
// Claude Code sign-in message), then rate-limit words, then network words, else Failed; the
// message is the text trimmed and cut to its first 400 characters.
[[nodiscard]] EngineFailure classifyClaudeError(const QString &text);

// Whether an error text says the chosen model is not available to the installed program.
[[nodiscard]] bool isModelRejection(const QString &text);

// One output line of an agent as a JSON object; nothing for an empty line, text that is not
// JSON, or JSON that is not an object.
[[nodiscard]] std::optional<QJsonObject> jsonLineObject(const QString &line);
// The text under `key`; nothing when it is missing or not a text.
[[nodiscard]] std::optional<QString> jsonText(const QJsonObject &object, QLatin1String key);

} // namespace mivel
