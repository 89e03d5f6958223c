#include "agent/engines/childrunshared.h"

#include "agent/engines/childrun.h"
#include "agent/engines/locked.h"
#include "app/containsany.h"
#include "app/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace mivel {

QProcessEnvironment claudeEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QDir::homePath();
    QString inherited = env.value(QStringLiteral("PATH"));
    if (inherited.isEmpty())
        inherited = QStringLiteral("/usr/bin:/bin");
    // The user's own bin, Homebrew on Linux, the local prefix: where installers put the agents.
    env.insert(QStringLiteral("PATH"), QStringList{home + QStringLiteral("/.local/bin"),
                                                   QStringLiteral("/home/linuxbrew/.linuxbrew/bin"),
                                                   QStringLiteral("/usr/local/bin"), inherited}
                                           .join(QLatin1Char(':')));
    env.remove(QStringLiteral("CLAUDECODE"));
    env.insert(QStringLiteral("MCP_TOOL_TIMEOUT"), QStringLiteral("900000"));
    env.insert(QStringLiteral("MCP_TIMEOUT"), QStringLiteral("20000"));
    env.insert(QStringLiteral("CLAUDE_CODE_AUTO_CONNECT_IDE"), QStringLiteral("false"));
    env.insert(QStringLiteral("CLAUDE_CODE_IDE_SKIP_AUTO_INSTALL"), QStringLiteral("1"));
    env.remove(QStringLiteral("CLAUDE_CODE_SSE_PORT"));
    env.remove(QStringLiteral("ENABLE_IDE_INTEGRATION"));
    return env;
}

QString agentWorkspaceFolder()
{
    return appFolder() + QStringLiteral("/workspace");
}

QString ownExecutablePath()
{
    if (QCoreApplication::instance()) {
        const QString path = QCoreApplication::applicationFilePath();
        if (!path.isEmpty())
            return path;
    }
    const QStringList arguments = processArguments();
    return arguments.isEmpty() ? QString() : arguments.first();
}

namespace {

Locked<QString> &bridgeOverride()
{
    static Locked<QString> box;
    return box;
}

} // namespace

QString bridgeExecutable()
{
    const QString set = bridgeOverride().get();
    return set.isEmpty() ? ownExecutablePath() : set;
}

void setBridgeExecutable(const QString &program)
{
    bridgeOverride().set(program);
}

bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

std::optional<QString> firstExecutable(const QStringList &paths)
{
    for (const QString &path : paths)
        if (isExecutableFile(path))
            return path;
    return std::nullopt;
}

QString userLoginShell()
{
    const QString fromEnvironment = qEnvironmentVariable("SHELL");
    if (isExecutableFile(fromEnvironment))
        return fromEnvironment;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_shell) {
        const QString fromDatabase = QFile::decodeName(entry->pw_shell);
        if (isExecutableFile(fromDatabase))
            return fromDatabase;
    }
    return QStringLiteral("/bin/sh");
}

QCoro::Task<std::optional<QString>> loginShellLookup(QString program, std::chrono::milliseconds limit,
                                                     std::shared_ptr<RunHandle> handle)
{
    // The name goes into shell text: only a plain program name may.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!plainName.match(program).hasMatch())
        co_return std::nullopt;
    ChildCommand command;
    command.displayName = QStringLiteral("The login shell");
    command.program = userLoginShell();
    command.arguments = {QStringLiteral("-lc"), QStringLiteral("command -v ") + program};
    command.standardError = StandardError::Discard;
    auto output = co_await runProbe(std::move(command), limit, std::move(handle));
    if (!output)
        co_return std::nullopt;
    // rc files may print their own lines first; "command -v" answers on the last one.
    const QStringList lines = output->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            co_return line;
    }
    co_return std::nullopt;
}

EngineFailure classifyClaudeError(const QString &text)
{
    const QString lower = text.toLower();
    if (containsAny(lower, {"login", "log in", "not logged", "api key", "authentication", "401"}))
        return EngineFailure::notSignedIn(
            QStringLiteral("Claude Code needs you to sign in. Open a terminal, run “claude” once and log in."));
    QString message = text.trimmed().left(400);
    if (!message.isEmpty() && message.back().isHighSurrogate())
        message.chop(1); // never leave half a character at the cut

    if (containsAny(lower, {"rate limit", "usage limit", "limit reached", "hit your limit", "429"}))
        return EngineFailure::rateLimited(message);
    if (containsAny(lower, {"enotfound", "econnre", "etimedout", "network", "offline"}))
        return EngineFailure::offline(message);
    return EngineFailure::failed(message);
}

bool isModelRejection(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("does not support this model")))
        return true;
    return lower.contains(QLatin1String("model"))
        && containsAny(lower, {"not available", "not found", "invalid model", "issue with the selected model"});
}

std::optional<QJsonObject> jsonLineObject(const QString &line)
{
    if (line.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> jsonText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace mivel
