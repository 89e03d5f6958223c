#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

// Lets other AI apps use the assistant's memory: registers this executable, started with
// "--mcp", as the MCP server "mivan-memory" in the app's own configuration (and switches
// sharing on), or removes it. Where each app keeps its MCP servers on Linux:
//
//   Claude Desktop  $XDG_CONFIG_HOME/Claude/claude_desktop_config.json   (edited here)
//   Claude Code     ~/.claude.json, through its own "claude mcp add/remove --scope user"
//   Cursor          ~/.cursor/mcp.json                                      (edited here)
//
// Editing another app's file changes only Mivel's entry: every other byte of the file stays as
// it was (64-bit numbers, key order, layout), it is replaced whole in one step, keeps its
// permissions, and is written through a symbolic link to the file it points at (a dotfile kept
// in a repository stays linked). Before every change the file is copied beside it: the first
// copy, ".mivan-backup" added, holds the file as it was before Mivel ever touched it and is
// never replaced; each later change leaves a copy of its own, ".mivan-backup.<UTC time>".
// A file that is missing is made, pretty-printed.
class AIConnections
{
public:
    enum class App { ClaudeDesktop, ClaudeCode, Cursor };

    // Where the apps live; by default the user's home, the XDG config folder and the XDG
    // application folders.
    struct Places {
        QString home;
        QString configHome;
        QStringList applicationFolders;
    };

    struct ProgramResult {
        int exitStatus = -1; // -1 when it couldn't run or didn't end in time
        QString output;      // standard output and error together
    };
    using ClaudeFinder = std::function<QCoro::Task<std::optional<QString>>()>;
    using ProgramRunner = std::function<QCoro::Task<ProgramResult>(QString program, QStringList arguments,
                                                                   std::chrono::milliseconds limit)>;

    // Without `finder` the engines' own finder of Claude Code is asked; without `runner`,
    // runProgram.
    explicit AIConnections(SettingsStore &settings, Places places = defaultPlaces(), ClaudeFinder finder = {},
                           ProgramRunner runner = {});

    [[nodiscard]] static Places defaultPlaces();
    [[nodiscard]] static QList<App> apps();
    [[nodiscard]] static QString rawValue(App app); // "claudeDesktop", "claudeCode", "cursor"
    [[nodiscard]] static QString shownName(App app);

    // The file holding the app's MCP servers that Mivel edits; none for Claude Code.
    [[nodiscard]] std::optional<QString> configPath(App app) const;
    // Where the app's MCP servers are read back from (Claude Code: ~/.claude.json).
    [[nodiscard]] QString serversPath(App app) const;
    [[nodiscard]] QCoro::Task<bool> isInstalled(App app) const;
    // Whether the app's servers include "mivan-memory"; any problem reading them is no.
    [[nodiscard]] bool isConnected(App app) const;

    // Connects (`on`) or disconnects the app. The error is the message to show.
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> set(App app, bool on);

    // {"mcpServers": {"mivan-memory": entry}}, pretty-printed with sorted keys, for any other MCP
    // client.
    [[nodiscard]] static QString setupSnippet(const QString &program = programPath());
    // {"command": program, "args": ["--mcp"]}
    [[nodiscard]] static QJsonObject serverEntry(const QString &program = programPath());
    // The executable to register: the AppImage or this executable; "mivel" (found on PATH)
    // when neither can be told.
    [[nodiscard]] static QString programPath();

    // Runs `program` with standard input on the null device and ends it after `limit`.
    [[nodiscard]] static QCoro::Task<ProgramResult> runProgram(QString program, QStringList arguments,
                                                               std::chrono::milliseconds limit);

    // Called after an app's file is read and before it is replaced (tests write the file there,
    // as the app itself might meanwhile).
    std::function<void()> onFileRead;

    static constexpr auto kServerName = "mivan-memory";
    static constexpr auto kBackupExtension = "mivan-backup";
    static constexpr std::chrono::milliseconds kClaudeLimit{30000};

private:
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> setClaudeCode(bool on);
    [[nodiscard]] std::expected<void, QString> setConfigFile(App app, bool on);
    // One read-edit-replace; the error kChangedMeanwhile when the file changed in between.
    [[nodiscard]] std::expected<void, QString> editConfigFile(App app, bool on);
    static constexpr int kEditAttempts = 5;

    SettingsStore &m_settings;
    Places m_places;
    ClaudeFinder m_finder;
    ProgramRunner m_runner;
};

} // namespace mivel
