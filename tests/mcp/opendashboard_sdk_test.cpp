// open_dashboard as an outside MCP client sees it: the official SDK client runs the real
// executable's "--mcp-bridge" into a tool socket whose registry holds the tool over a window
// with the life page alone, lists it (its input schema compiled and tried with ajv), and calls
// it with the words a model would send.
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "dashboard/palette/opendashboard.h"
#include "mcp/apptoolsocket.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcptestsupport.h"
#include "mcp/sdkclient.h"
#include "mcp/socketserver.h"
#include "support/testenv.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(OpenDashboardOverMcp, TheSdkClientListsCallsAndValidatesIt)
{
    ASSERT_TRUE(sdkAvailable()) << "node or the MCP SDK is missing";
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    UndoJournal journal(std::nullopt);
    RunRegistry runs;
    const QString token = RunRegistry::newRunToken();
    runs.add(token, std::make_shared<FakeContext>(QStringLiteral("the turn")));

    QObject window;
    QList<std::optional<DashboardPageWord>> asked;
    const PalettePage life{DashboardSection::Life, {AreaDashboardPlace{"Bills", "Life", "doc.plaintext", "bills"}}};
    auto show = [&asked](const std::optional<DashboardPageWord> &target) {
        asked << target;
        return DashboardSection::Life;
    };
    const ToolRegistry registry({std::make_shared<OpenDashboardTool>(QList<PalettePage>{life}, &window, show)},
                                ToolRegistry::Connection::Local);
    auto socketServices = std::make_shared<AppToolSocketServices>(
        [registry] { return registry; }, settings, journal, std::make_shared<FakeApprovals>(),
        [&runs](const QString &runToken) { return runs.context(runToken); });
    auto socket = makeToolSocket(folder.file(QStringLiteral("mcp.sock")), socketServices, settings);
    ASSERT_TRUE(socket->start());
    const QStringList bridge{QStringLiteral("--mcp-bridge"), socket->path(), token};

    const QJsonObject parcels = sdkClient(bridge, QStringLiteral("open_dashboard"), QJsonObject{{"page", "parcels"}});
    ASSERT_FALSE(parcels.contains("error")) << parcels.value("error").toString().toStdString();
    EXPECT_TRUE(toolNames(parcels).contains(QStringLiteral("open_dashboard")));
    EXPECT_EQ(callText(parcels), QStringLiteral(R"({"opened":"Life"})"));
    EXPECT_FALSE(parcels.value("call").toObject().value("isError").toBool());
    const QJsonObject training = sdkClient(bridge, QStringLiteral("open_dashboard"), QJsonObject{{"section", " Training "}});
    EXPECT_EQ(callText(training), QStringLiteral(R"({"opened":"Life"})"));
    // A number where a word goes: the registry's argument check answers, nothing is opened.
    const QJsonObject number = sdkClient(bridge, QStringLiteral("open_dashboard"), QJsonObject{{"section", 42}});
    EXPECT_TRUE(number.value("call").toObject().value("isError").toBool()) << QJsonDocument(number).toJson().toStdString();
    EXPECT_EQ(asked, (QList<std::optional<DashboardPageWord>>{DashboardPageWord{DashboardSection::Life, QStringLiteral("orders")},
                                                              std::nullopt}));

    // The schema the client was given, compiled by ajv and tried on calls.
    const QJsonObject schema = parcels.value("schemas").toObject().value("open_dashboard").toObject();
    ASSERT_FALSE(schema.isEmpty()) << QJsonDocument(parcels).toJson().toStdString();
    QProcess node;
    node.setWorkingDirectory(QFileInfo(QStringLiteral(MIVEL_SDK_CLIENT)).absolutePath());
    node.start(QStringLiteral(MIVEL_NODE),
               {QStringLiteral("-e"),
                QStringLiteral("const Ajv = require('ajv'); const check = new Ajv({strict: true}).compile(JSON.parse(process.argv[1]));"
                               "console.log(process.argv.slice(2).map((a) => check(JSON.parse(a))).join(' '));"),
                QString::fromUtf8(QJsonDocument(schema).toJson(QJsonDocument::Compact)), QStringLiteral("{}"),
                QStringLiteral(R"({"section":"bills"})"), QStringLiteral(R"({"section":42})"),
                QStringLiteral(R"({"section":["life"]})")});
    ASSERT_TRUE(node.waitForFinished(30000));
    EXPECT_EQ(node.readAllStandardOutput().trimmed(), QByteArray("true true false false"))
        << node.readAllStandardError().toStdString();
}

} // namespace
