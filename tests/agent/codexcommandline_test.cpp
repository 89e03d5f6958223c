// The command line of Codex runs, and the TOML quoting of its "-c" values checked by a real
// TOML parser (Python's tomllib).
#include "agent/engines/codexcommandline.h"

#include "clienginesupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

EngineRequest request()
{
    EngineRequest r;
    r.prompt = QStringLiteral("Summarise my day");
    r.systemPrompt = QStringLiteral("You are Mivel.");
    r.effort = QStringLiteral("low");
    r.socketPath = QStringLiteral("/run/user/1000/Mivan/mcp.sock");
    r.runToken = QStringLiteral("tok-1");
    return r;
}

// Parses `document` with tomllib and gives the table as JSON; nothing when it doesn't parse.
std::optional<QJsonObject> parseToml(const QByteArray &document, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, tomllib\n"
                                 "try:\n"
                                 "    print(json.dumps(tomllib.loads(sys.stdin.buffer.read().decode('utf-8'))))\n"
                                 "except Exception as e:\n"
                                 "    print('ERROR', e, file=sys.stderr); sys.exit(3)\n")});
    if (!python.waitForStarted(10000)) {
        *error = QStringLiteral("python3 didn't start");
        return std::nullopt;
    }
    python.write(document);
    python.closeWriteChannel();
    python.waitForFinished(20000);
    if (python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return std::nullopt;
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace

TEST(CodexCommandLine, TomlQuoting)
{
    EXPECT_EQ(tomlQuoted(QStringLiteral("never")), QStringLiteral("\"never\""));
    EXPECT_EQ(tomlQuoted(QStringLiteral("a\"b\\c")), QStringLiteral("\"a\\\"b\\\\c\""));
    EXPECT_EQ(tomlQuoted(QStringLiteral("a\nb\x01")), QStringLiteral("\"a\\nb\\u0001\""));
}

TEST(CodexCommandLine, QuotedValuesParseBackToThemselves)
{
    const QStringList values = {
        QStringLiteral("never"),
        QStringLiteral("/home/ana/My \"Apps\"/mivel"),
        QStringLiteral("C:\\path\\to\\tok"),
        QStringLiteral("line one\nline two\r\n\ttabbed"),
        QString::fromUtf16(u"bell\u0007 nul\u0000 esc\u001b del\u007f end", 24),
        QStringLiteral("\\u0041 is not an escape here"),
        QStringLiteral("'single' and \"\"\"triple\"\"\""),
        QString::fromUtf8("ünïcödé – 日本語 – 🙂"),
        QString(),
    };
    QByteArray document;
    for (qsizetype i = 0; i < values.size(); ++i)
        document += QStringLiteral("k%1 = %2\n").arg(i).arg(tomlQuoted(values.at(i))).toUtf8();
    // The array form the bridge arguments use.
    document += QStringLiteral("args = [%1,%2]\n").arg(tomlQuoted(values.at(1)), tomlQuoted(values.at(4))).toUtf8();
    QString error;
    const auto parsed = parseToml(document, &error);
    ASSERT_TRUE(parsed) << error.toStdString() << "\n" << document.toStdString();
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ((*parsed)[QStringLiteral("k%1").arg(i)].toString(), values.at(i)) << i;
    EXPECT_EQ((*parsed)[QStringLiteral("args")].toArray(), (QJsonArray{values.at(1), values.at(4)}));
}

TEST(CodexCommandLine, TheMinimalRun)
{
    const EngineRequest r = request();
    EXPECT_EQ(codexArguments(r, QStringLiteral("/usr/bin/mivel"), CodexPromptPlace::StandardInput),
              (QStringList{"exec", "--json", "--skip-git-repo-check", "--sandbox", "read-only", "-c",
                           "approval_policy=\"never\"", "-c", "features.shell_tool=false", "-c",
                           "model_reasoning_effort=\"low\"", "-"}));
    EXPECT_EQ(codexArguments(r, QStringLiteral("/usr/bin/mivel"), CodexPromptPlace::LastArgument).last(),
              QStringLiteral("<mivan-instructions>\nYou are Mivel.\n</mivan-instructions>\n\nSummarise my day"));
}

TEST(CodexCommandLine, EveryPermissionAndInput)
{
    EngineRequest r = request();
    r.resume = QStringLiteral("0199a213");
    r.allowComputer = true;
    r.allowWeb = true;
    r.effort = QStringLiteral("Low");
    r.runToken = QStringLiteral("to\"k\\en");
    r.images = {QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.jpg")};
    r.model = QStringLiteral("ignored");
    EXPECT_EQ(codexArguments(r, QStringLiteral("/opt/Mivel/mivel"), CodexPromptPlace::StandardInput),
              (QStringList{"exec", "resume", "0199a213", "--json", "--skip-git-repo-check", "--sandbox", "read-only",
                           "-c", "approval_policy=\"never\"", "-c", "features.shell_tool=false",
                           "-c", "mcp_servers.mivan.command=\"/opt/Mivel/mivel\"",
                           "-c", R"(mcp_servers.mivan.args=["--mcp-bridge","/run/user/1000/Mivan/mcp.sock","to\"k\\en"])",
                           "-c", "mcp_servers.mivan.tool_timeout_sec=900",
                           "-c", "model_reasoning_effort=\"high\"",
                           "-c", "tools.web_search=true",
                           "-i", "/tmp/a.png", "-i", "/tmp/b.jpg", "--", "-"}));
    r.effort = QStringLiteral("medium");
    EXPECT_TRUE(codexArguments(r, QString(), CodexPromptPlace::StandardInput).contains(QStringLiteral("model_reasoning_effort=\"high\"")));
    r.effort.clear();
    EXPECT_TRUE(codexArguments(r, QString(), CodexPromptPlace::StandardInput).contains(QStringLiteral("model_reasoning_effort=\"high\"")));
}
