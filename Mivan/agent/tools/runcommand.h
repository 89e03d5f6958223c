#pragma once

// run_command: one shell command run as the user, always after the user has seen and approved
// the exact command and the folder it runs in. The agent's last resort, and its only way into
// the shell. Commands that raise privileges are refused before anything is asked.

#include "agent/tools/mivantool.h"

#include <chrono>
#include <optional>

namespace mivel {

class RunCommand final : public MivanTool
{
public:
    static constexpr std::chrono::milliseconds kTimeLimit{120000};
    // Replies keep this many characters of output.
    static constexpr qsizetype kMaxOutputCharacters = 20000;

    // `timeLimit` and `shell` are for tests; the shell defaults to userShell() at each run.
    explicit RunCommand(std::chrono::milliseconds timeLimit = kTimeLimit, QString shell = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The privilege-raising program `command` runs as a command word (sudo, sudoedit, su, doas,
    // pkexec, run0), also behind a path, quotes, "$(", backticks or a separator; none when it
    // runs none. A check against the model's habits, not a sandbox: the user still sees and
    // approves every command.
    [[nodiscard]] static std::optional<QString> elevationProgram(const QString &command);

    // What `command` reaches, read from its words, in the card's order: "deletes files",
    // "writes files" (a redirect into a file, or a program that makes, moves or changes files),
    // "uses the network". A reading for the user, not a guarantee: the card also says the command
    // runs as the user.
    [[nodiscard]] static QStringList touches(const QString &command);

    // The folder a call runs in: "folder" with a leading "~" expanded, relative paths taken
    // from the home folder, cleaned; the home folder when absent.
    [[nodiscard]] static QString workingFolder(const ToolArguments &arguments);

    // `output` decoded as UTF-8 (invalid sequences replaced), cut to kMaxOutputCharacters
    // characters with "\n… (cut)" added when longer.
    [[nodiscard]] static QString outputText(const QByteArray &output);

private:
    std::chrono::milliseconds m_timeLimit;
    QString m_shell;
};

} // namespace mivel
