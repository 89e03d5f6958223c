#include "agent/engines/codexcommandline.h"

namespace mivel {

QString tomlQuoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\b': out.append(QLatin1String("\\b")); break;
        case u'\t': out.append(QLatin1String("\\t")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\f': out.append(QLatin1String("\\f")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        default:
            // TOML allows no other control character raw in a basic string.
            if (u < 0x20 || u == 0x7f)
                out.append(QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

QString codexPromptText(const EngineRequest &request)
{
    return QStringLiteral("<mivan-instructions>\n") + request.systemPrompt
        + QStringLiteral("\n</mivan-instructions>\n\n") + request.prompt;
}

QStringList codexArguments(const EngineRequest &request, const QString &ownExecutable, CodexPromptPlace promptPlace)
{
    QStringList args{QStringLiteral("exec")};
    if (request.resume)
        args << QStringLiteral("resume") << *request.resume;
    args << QStringLiteral("--json") << QStringLiteral("--skip-git-repo-check") << QStringLiteral("--sandbox")
         << QStringLiteral("read-only") << QStringLiteral("-c")
         << QStringLiteral("approval_policy=") + tomlQuoted(QStringLiteral("never"));
    // Codex's own shell reads any file its sandbox can see (the read-only sandbox sees them all):
    // a turn that may not read files gets no shell, and the app's tools come through the bridge.
    if (!request.allowFileReading)
        args << QStringLiteral("-c") << QStringLiteral("features.shell_tool=false");
    if (request.allowComputer) {
        args << QStringLiteral("-c") << QStringLiteral("mcp_servers.mivan.command=") + tomlQuoted(ownExecutable);
        const QStringList bridge{tomlQuoted(QStringLiteral("--mcp-bridge")), tomlQuoted(request.socketPath),
                                 tomlQuoted(request.runToken)};
        args << QStringLiteral("-c")
             << QStringLiteral("mcp_servers.mivan.args=[") + bridge.join(QLatin1Char(',')) + QLatin1Char(']');
        args << QStringLiteral("-c") << QStringLiteral("mcp_servers.mivan.tool_timeout_sec=900");
    }
    const QString effort = request.effort == QLatin1String("low") ? QStringLiteral("low") : QStringLiteral("high");
    args << QStringLiteral("-c") << QStringLiteral("model_reasoning_effort=") + tomlQuoted(effort);
    if (request.allowWeb)
        args << QStringLiteral("-c") << QStringLiteral("tools.web_search=true");
    if (!request.images.isEmpty()) {
        for (const QString &image : request.images)
            args << QStringLiteral("-i") << image;
        args << QStringLiteral("--"); // "-i" takes several values; this ends them
    }
    if (promptPlace == CodexPromptPlace::StandardInput)
        args << QStringLiteral("-");
    else
        args << codexPromptText(request);
    return args;
}

} // namespace mivel
