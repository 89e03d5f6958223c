#pragma once

// The command line and the standard input of one Claude Code run.

#include "agent/engines/engine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// What a run's command line needs besides the request.
struct ClaudeLaunch {
    QString model;                     // the request's model, or its alias on the retry
    QString ownExecutable;             // started by the agent with "--mcp-bridge"
    std::optional<QString> promptFile; // the system prompt in a private file, when the program takes one
    bool noSessionPersistence = false; // the lean form's flag, when the program knows it
    bool useUserMCP = false;           // also allow the MCP servers the user set up for Claude Code
};

// The empty MCP configuration: no servers at all.
inline constexpr auto kEmptyMcpConfig = R"({"mcpServers":{}})";

// The arguments of a run (without the program itself), in the lean form for a lean request
// and in the normal form otherwise.
[[nodiscard]] QStringList claudeArguments(const EngineRequest &request, const ClaudeLaunch &launch);

// The bytes for standard input: the lean form's one stream-json user line, or the prompt.
[[nodiscard]] QByteArray claudeInput(const EngineRequest &request);

// The names of the user's own Claude Code MCP servers (the keys of "mcpServers" in
// ~/.claude.json), sorted; empty when the file can't be read. The file is never written.
[[nodiscard]] QStringList userMCPServers();

// The built-in tools a normal run may use, and the folders it may read ("--add-dir").
[[nodiscard]] QStringList claudeToolList(const EngineRequest &request);
[[nodiscard]] QStringList claudeReadableFolders(const EngineRequest &request);
// Files the agent's Read tool must never open even inside a readable folder: keys, tokens,
// password stores, and the app's own data.
[[nodiscard]] QStringList claudeReadDenyRules();

} // namespace mivel
