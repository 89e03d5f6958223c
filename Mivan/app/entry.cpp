#include "app/entry.h"

namespace mivel {

EntryChoice chooseEntry(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1))
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {EntryChoice::Kind::Usage, {}, {}};
    // Only the first "--mcp-bridge" counts; without its two values the form is ignored.
    const qsizetype i = arguments.indexOf(QStringLiteral("--mcp-bridge"));
    if (i >= 0 && i + 2 < arguments.size())
        return {EntryChoice::Kind::EngineBridge, arguments.at(i + 1), arguments.at(i + 2)};
    if (arguments.contains(QStringLiteral("--mcp")))
        return {EntryChoice::Kind::ExternalBridge, {}, {}};
    return {};
}

QString usageText()
{
    return QStringLiteral(
        "Usage: mivel [OPTION...] [LINK...]\n"
        "\n"
        "Mivel, a personal assistant in the desktop's status area.\n"
        "\n"
        "  mivel                          start the app, or bring the running one forward\n"
        "  mivel LINK...                  open mivel: links in the running app, starting it when\n"
        "                                 needed: for example mivel://settings?tab=ai opens Settings\n"
        "                                 at AI, mivel://chats the chats window\n"
        "  mivel --mcp                    serve Mivel's shared tools to another AI app over standard\n"
        "                                 input and output (MCP); starts the app in the background\n"
        "                                 when it isn't running\n"
        "  mivel --mcp-bridge SOCKET TOKEN\n"
        "                                 join a coding-agent run of Mivel's own chat to the tool\n"
        "                                 socket SOCKET (started by the app itself)\n"
        "  mivel --selftest, --snapshot, --design..., --record...\n"
        "                                 a test run: its own settings, data folder and instance,\n"
        "                                 apart from the user's Mivel\n"
        "  mivel --help, -h               print this text and exit\n"
        "\n"
        "The app needs a graphical desktop session; --mcp-bridge and --help don't, and --mcp needs\n"
        "one only to start the app.\n");
}

} // namespace mivel
