#pragma once

// Starting a program in a new terminal window, in a folder: the user's $TERMINAL, else
// x-terminal-emulator, gnome-terminal, konsole or xterm, whichever is found first on PATH,
// started detached. The program and its arguments are handed on as separate arguments, never as
// shell text: the terminal runs a fixed script that takes the folder and the program as its
// positional arguments, changes to the folder, runs the program and then leaves the user's shell
// open in that folder. Main thread.

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

namespace mivel {

class TerminalLauncher
{
public:
    virtual ~TerminalLauncher() = default;
    // Opens a terminal in `folder` running `program` (an absolute path) with `arguments`. The
    // error says why it couldn't ("no terminal found", the folder missing).
    virtual std::expected<void, QString> start(const QString &folder, const QString &program, const QStringList &arguments) = 0;
};

class DesktopTerminal final : public TerminalLauncher
{
public:
    // How a terminal is started: program, arguments, working folder; false when it couldn't be.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments, const QString &folder)>;
    // `environment`: reads a variable ($TERMINAL, $PATH); none: the process's. `starter`: none:
    // QProcess::startDetached.
    explicit DesktopTerminal(std::function<QString(const char *)> environment = {}, Starter starter = {});

    std::expected<void, QString> start(const QString &folder, const QString &program, const QStringList &arguments) override;

    // The fixed script the terminal runs: sh -c <script> mivel-terminal <folder> <program> <arguments…>.
    static constexpr auto script = "cd -- \"$1\" || exit 1; shift; \"$@\"; exec \"${SHELL:-/bin/sh}\"";
    // The terminal's program and the arguments before the command (["-e"], ["--"]); none found: empty.
    [[nodiscard]] std::pair<QString, QStringList> terminal() const;
    // The whole command the terminal is started with, after its own arguments.
    [[nodiscard]] static QStringList command(const QString &folder, const QString &program, const QStringList &arguments);

private:
    [[nodiscard]] QString found(const QString &name) const;
    std::function<QString(const char *)> m_environment;
    Starter m_starter;
};

} // namespace mivel
