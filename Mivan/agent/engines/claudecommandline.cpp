#include "agent/engines/claudecommandline.h"

#include "agent/engines/engineimages.h"
#include "agent/tools/screencaptures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace mivel {

namespace {

QString mcpConfig(const EngineRequest &request, const ClaudeLaunch &launch)
{
    if (!request.allowComputer)
        return QString::fromLatin1(kEmptyMcpConfig);
    const QJsonObject server{
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("command"), launch.ownExecutable},
        {QStringLiteral("args"), QJsonArray{QStringLiteral("--mcp-bridge"), request.socketPath, request.runToken}},
    };
    const QJsonObject config{{QStringLiteral("mcpServers"), QJsonObject{{QStringLiteral("mivan"), server}}}};
    // QJsonDocument leaves forward slashes unescaped.
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

QStringList allowedList(const EngineRequest &request, const ClaudeLaunch &launch, const QStringList &tools)
{
    QStringList allowed;
    if (request.allowComputer)
        allowed.append(QStringLiteral("mcp__mivan"));
    if (launch.useUserMCP) {
        for (const QString &name : userMCPServers())
            if (name != QLatin1String("mivan") && name != QLatin1String("mivan-memory"))
                allowed.append(QStringLiteral("mcp__") + name);
    }
    allowed.append(tools);
    return allowed;
}

QStringList leanArguments(const EngineRequest &request, const ClaudeLaunch &launch)
{
    QStringList args{
        QStringLiteral("-p"),
        QStringLiteral("--input-format"), QStringLiteral("stream-json"),
        QStringLiteral("--output-format"), QStringLiteral("stream-json"),
        QStringLiteral("--verbose"),
        QStringLiteral("--include-partial-messages"),
        QStringLiteral("--model"), launch.model,
        QStringLiteral("--effort"), request.effort,
        QStringLiteral("--strict-mcp-config"),
        QStringLiteral("--mcp-config"), QString::fromLatin1(kEmptyMcpConfig),
        QStringLiteral("--tools"), QString(),
    };
    if (launch.promptFile)
        args << QStringLiteral("--system-prompt-file") << *launch.promptFile;
    else
        args << QStringLiteral("--system-prompt") << request.systemPrompt;
    if (launch.noSessionPersistence)
        args << QStringLiteral("--no-session-persistence");
    return args;
}

QStringList normalArguments(const EngineRequest &request, const ClaudeLaunch &launch)
{
    const QStringList tools = claudeToolList(request);
    QStringList args{
        QStringLiteral("-p"),
        QStringLiteral("--output-format"), QStringLiteral("stream-json"),
        QStringLiteral("--verbose"),
        QStringLiteral("--include-partial-messages"),
        QStringLiteral("--model"), launch.model,
        QStringLiteral("--effort"), request.effort,
        QStringLiteral("--mcp-config"), mcpConfig(request, launch),
    };
    if (!launch.useUserMCP)
        args << QStringLiteral("--strict-mcp-config");
    args << QStringLiteral("--tools") << tools.join(QLatin1Char(','));
    args << QStringLiteral("--allowedTools") << allowedList(request, launch, tools).join(QLatin1Char(','));
    // Reading reaches only the folders a turn needs: the home folder when the user allowed
    // reading files (never its keys and tokens), the attached images' folders otherwise.
    const QStringList folders = claudeReadableFolders(request);
    if (!folders.isEmpty()) {
        args << QStringLiteral("--add-dir") << folders;
        if (request.allowFileReading)
            args << QStringLiteral("--disallowedTools") << claudeReadDenyRules().join(QLatin1Char(','));
    }
    if (launch.promptFile)
        args << QStringLiteral("--append-system-prompt-file") << *launch.promptFile;
    else
        args << QStringLiteral("--append-system-prompt") << request.systemPrompt;
    if (request.resume)
        args << QStringLiteral("--resume") << *request.resume;
    return args;
}

} // namespace

QStringList claudeToolList(const EngineRequest &request)
{
    QStringList tools;
    if (request.allowFileReading)
        tools << QStringLiteral("Read") << QStringLiteral("Glob") << QStringLiteral("Grep");
    else if (!request.images.isEmpty() || request.allowComputer) // attached images, look_at_screen's captures
        tools << QStringLiteral("Read");
    if (request.allowWeb)
        tools << QStringLiteral("WebSearch") << QStringLiteral("WebFetch");
    return tools;
}

QStringList claudeReadableFolders(const EngineRequest &request)
{
    QStringList folders;
    if (request.allowFileReading)
        folders.append(QDir::homePath());
    else
        for (const QString &image : request.images) {
            const QString folder = QFileInfo(image).absolutePath();
            if (!folders.contains(folder))
                folders.append(folder);
        }
    // look_at_screen answers with a capture's path for the agent to read.
    const QString captures = screenCapturesFolder();
    if (request.allowComputer && !folders.contains(captures)
        && !(request.allowFileReading && captures.startsWith(QDir::homePath() + QLatin1Char('/'))))
        folders.append(captures);
    return folders;
}

QStringList claudeReadDenyRules()
{
    static const char *const secrets[] = {
        "~/.ssh/**", "~/.gnupg/**", "~/.password-store/**", "~/.local/share/keyrings/**",
        "~/.aws/**", "~/.config/gcloud/**", "~/.azure/**", "~/.kube/**", "~/.docker/config.json",
        "~/.netrc", "~/.git-credentials", "~/.pgpass", "~/.claude/.credentials.json", "~/.codex/auth.json",
    };
    QStringList rules;
    for (const char *path : secrets)
        rules.append(QStringLiteral("Read(%1)").arg(QLatin1String(path)));
    return rules;
}

QStringList claudeArguments(const EngineRequest &request, const ClaudeLaunch &launch)
{
    return request.lean ? leanArguments(request, launch) : normalArguments(request, launch);
}

QByteArray claudeInput(const EngineRequest &request)
{
    if (!request.lean)
        return request.prompt.toUtf8();
    const QJsonObject line{
        {QStringLiteral("type"), QStringLiteral("user")},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                     {QStringLiteral("content"), anthropicContent(request)}}},
    };
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    // Written the way the program's own SDKs write JSON: forward slashes escaped. A "/" only
    // ever occurs inside a string in JSON text, so this keeps the line valid.
    bytes.replace("/", "\\/");
    bytes.append('\n');
    return bytes;
}

QStringList userMCPServers()
{
    QFile file(QDir::homePath() + QStringLiteral("/.claude.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return {};
    QStringList names = document.object().value(QLatin1String("mcpServers")).toObject().keys();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace mivel
