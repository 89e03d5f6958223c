#include "agent/tools/runcommand.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/shellcommand.h"
#include "agent/tools/textcut.h"
#include "agent/tools/toolarguments.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

namespace mivel {
namespace {

ToolTraits runCommandTraits()
{
    return {QStringLiteral("run_command"),
            QStringLiteral("Run a command in the user's shell on this computer and get its output. Only for things the other "
                           "tools can't do. The user sees the exact command and must approve it. Prefer read-only "
                           "commands; never delete with rm (use trash_files), never use sudo."),
            Risk::Dangerous, false};
}

// The "command" argument, unless it is missing or raises privileges.
std::expected<QString, ToolError> acceptedCommand(const ToolArguments &arguments)
{
    const std::optional<QString> command = stringArg(QStringLiteral("command"), arguments);
    if (!command)
        return std::unexpected(ToolError{QStringLiteral("No command given.")});
    if (auto program = RunCommand::elevationProgram(*command))
        return std::unexpected(ToolError{QStringLiteral("Mivel doesn't run %1 commands.").arg(*program)});
    return *command;
}

} // namespace

RunCommand::RunCommand(std::chrono::milliseconds timeLimit, QString shell)
    : MivanTool(runCommandTraits())
    , m_timeLimit(timeLimit)
    , m_shell(std::move(shell))
{
}

QJsonObject RunCommand::schema() const
{
    return objectSchema(
        {{QStringLiteral("command"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
         {QStringLiteral("why"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                             {QStringLiteral("description"),
                                              QStringLiteral("One short line the user sees: what this does.")}}},
         {QStringLiteral("folder"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                {QStringLiteral("description"),
                                                 QStringLiteral("Working folder. Default: home.")}}}},
        {QStringLiteral("command"), QStringLiteral("why")});
}

std::optional<QString> RunCommand::elevationProgram(const QString &command)
{
    // Quotes and backslashes only hide a word from a plain search ("su""do", \sudo, 'sudo'):
    // the shell removes them, so the check does too.
    QString words = command;
    words.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    // A command word starts the text or follows white space or an operator that begins a new
    // command ("$(", backtick, ";", "&", "|", "(", "{", "!"); it may be given as a path.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:^|[\s;&|()`{}!<>])(?:[^\s;&|()`{}!<>]*/)?(sudo|sudoedit|su|doas|pkexec|run0)(?=\s))"));
    const QRegularExpressionMatch match = pattern.match(words);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QStringList RunCommand::touches(const QString &command)
{
    QString words = command;
    words.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    // A program run as a command word (see elevationProgram), with what follows it up to the
    // next operator.
    auto runs = [&words](const QString &programs, const QString &after = QString()) {
        const QRegularExpression pattern(QStringLiteral(R"((?:^|[\s;&|()`{}!<>])(?:[^\s;&|()`{}!<>]*/)?(?:%1)(?=\s|$|[;&|)`])%2)")
                                             .arg(programs, after));
        return pattern.match(words).hasMatch();
    };
    QStringList out;
    if (runs(QStringLiteral("rm|rmdir|shred|unlink|trash-put|gio\\s+trash|find\\s[^;&|]*-delete")))
        out << QStringLiteral("deletes files");
    // ">" or ">>" into anything but a descriptor ("2>&1") or /dev/null.
    static const QRegularExpression redirect(QStringLiteral(R"((?:^|[^<>&0-9])[0-9]?>>?(?!&)\s*(?!/dev/null\b)[^\s&|;])"));
    if (redirect.match(words).hasMatch()
        || runs(QStringLiteral("tee|touch|mkdir|cp|mv|ln|dd|chmod|chown|truncate|install|unzip|tar|rsync|patch|"
                               "git\\s+(?:clone|pull|checkout|commit|reset|restore|switch|merge|rebase|apply|stash)"))
        || runs(QStringLiteral("sed|perl"), QStringLiteral(R"([^;&|]*\s-[a-zA-Z]*i)")))
        out << QStringLiteral("writes files");
    static const QRegularExpression address(QStringLiteral(R"(\b(?:https?|ftp|ssh|rsync)://|\b[\w.-]+@[\w.-]+:)"));
    if (address.match(words).hasMatch()
        || runs(QStringLiteral("curl|wget|ssh|scp|sftp|ftp|nc|ncat|netcat|telnet|ping|dig|nslookup|host|"
                               "git\\s+(?:clone|pull|push|fetch)|pip3?\\s+install|npm|npx|apt|apt-get|flatpak|snap|"
                               "gh|ollama\\s+pull")))
        out << QStringLiteral("uses the network");
    return out;
}

QString RunCommand::workingFolder(const ToolArguments &arguments)
{
    const QString home = QDir::homePath();
    const std::optional<QString> folder = stringArg(QStringLiteral("folder"), arguments);
    if (!folder)
        return QDir::cleanPath(home);
    QString path = *folder;
    if (path == QLatin1String("~"))
        path = home;
    else if (path.startsWith(QLatin1String("~/")))
        path = home + path.mid(1);
    return QDir::cleanPath(QDir(home).absoluteFilePath(path));
}

QString RunCommand::outputText(const QByteArray &output)
{
    const QString text = QString::fromUtf8(output);
    const QString kept = firstCharacters(text, kMaxOutputCharacters);
    if (kept.size() == text.size())
        return text;
    return kept + QStringLiteral("\n… (cut)");
}

std::expected<std::optional<ConfirmRequest>, ToolError> RunCommand::confirmation(const ToolArguments &arguments) const
{
    const std::expected<QString, ToolError> command = acceptedCommand(arguments);
    if (!command)
        return std::unexpected(command.error());
    ConfirmRequest request;
    // The title is Mivel's own: the model's reason is quoted below it as the model's, so a
    // friendly reason never stands where the user reads what is asked.
    request.title = QStringLiteral("Run a command?");
    // The folder is part of what the user approves: the same command does different things elsewhere.
    request.detail = QStringLiteral("Runs in your shell as you, in %1").arg(QDir::toNativeSeparators(workingFolder(arguments)));
    if (const std::optional<QString> why = stringArg(QStringLiteral("why"), arguments))
        request.detail = QStringLiteral("The AI says: “%1”. ").arg(*why) + request.detail;
    // Whole: the card wraps it rather than cutting it.
    request.items = {*command};
    request.touches = touches(*command);
    request.confirmLabel = QStringLiteral("Run");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> RunCommand::run(ToolArguments arguments, ToolContext &context) const
{
    // Checked again: modes and quiet runs call tools without the registry's confirmation step.
    const std::expected<QString, ToolError> command = acceptedCommand(arguments);
    if (!command)
        co_return std::unexpected(command.error());

    ShellCommand shell;
    shell.shell = m_shell.isEmpty() ? userShell() : m_shell;
    shell.command = *command;
    shell.folder = workingFolder(arguments);
    shell.timeLimit = m_timeLimit;
    // Enough bytes for kMaxOutputCharacters characters of any UTF-8 text, and a little more to
    // tell that there were more.
    shell.maxOutputBytes = kMaxOutputCharacters * 4 + 4;
    const QString folder = shell.folder;
    const std::optional<ShellOutcome> outcome = co_await runShellCommand(std::move(shell), context.runHandle());
    if (!outcome)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't start the command (is %1 a folder?).").arg(folder)});
    if (outcome->cancelled)
        co_return std::unexpected(ToolError{QStringLiteral("The command was stopped before it finished.")});

    QJsonObject reply{{QStringLiteral("exit_code"), outcome->exitStatus},
                      {QStringLiteral("output"), outputText(outcome->output)}};
    if (outcome->timedOut)
        reply.insert(QStringLiteral("note"),
                     QStringLiteral("It ran past %1 seconds and was stopped, with everything it started.")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeLimit).count()));
    co_return jsonReply(reply);
}

} // namespace mivel
