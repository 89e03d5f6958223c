// The other AI apps section over the real registration: another program's settings file keeps
// its symbolic link, its large numbers and every other byte, and each change leaves a backup
// copy of its own. The file is read back by Python's json module, which keeps integers exact.
#include "app/settingsstore.h"
#include "mcp/aiconnections.h"
#include "mcp/toolsocket.h"
#include "settings/aiconnectionssection.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `script` with the file's parsed JSON as `d`; its output.
QByteArray python(const QString &file, const QString &script)
{
    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        return env;
    }());
    p.start("python3", {"-c", "import json,sys\nd=json.load(open(sys.argv[1]))\n" + script, file});
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed();
}

QCoro::Task<std::optional<QString>> noClaude()
{
    co_return std::nullopt;
}

struct Apps {
    TempFolder folder;
    SettingsStore settings{folder.file("settings"), "test"};
    AIConnections connections{settings,
                              {folder.file("home"), folder.file("config"), {folder.file("apps")}},
                              [] { return noClaude(); }};
    QString copied;
    AIConnectionsSection section{settings, connections, [this](const QString &text) { copied = text; }};
    const QString desktop = folder.file("config/Claude/claude_desktop_config.json");
    const QString cursor = folder.file("home/.cursor/mcp.json");

    void change(const QString &app, bool on)
    {
        section.change(app, on);
        await(section.changeDone());
        await(section.refreshed());
    }
    QStringList backups(const QString &path) const
    {
        const QFileInfo info(path);
        return QDir(info.absolutePath()).entryList({info.fileName() + ".mivan-backup*"}, QDir::Files, QDir::Name);
    }
};

} // namespace

TEST(OtherAIApps, ConnectingKeepsTheLinkTheLargeNumbersAndEveryOtherByte)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_FAIL() << "needs python3";
    Apps apps;
    const QByteArray original = "{\n  \"zeta\": 1,\n  \"userID\": 12345678901234567890,\n  \"ratio\": 0.1000000000000000055511151231257827,\n"
                                "  \"mcpServers\": {\n    \"files\": {\"command\": \"/usr/bin/files\", \"args\": []}\n  },\n"
                                "  \"alpha\": \"\\u00e9\\/x\"\n}\n";
    const QString real = apps.folder.write("dotfiles/claude.json", original);
    QDir().mkpath(apps.folder.file("config/Claude"));
    ASSERT_TRUE(QFile::link(real, apps.desktop));

    apps.section.refresh();
    await(apps.section.refreshed());
    ASSERT_EQ(apps.section.apps().size(), 1) << "Claude Desktop's folder is there";
    apps.change("claudeDesktop", true);
    EXPECT_TRUE(apps.section.message().startsWith("Claude Desktop is connected.")) << apps.section.message().toStdString();
    EXPECT_FALSE(apps.section.failed());
    EXPECT_TRUE(apps.section.enabled()) << "connecting turns sharing on";
    EXPECT_EQ(apps.section.apps().value(0).toMap().value("state"), "connected");

    EXPECT_TRUE(QFileInfo(apps.desktop).isSymLink()) << "still a link";
    EXPECT_EQ(QFileInfo(apps.desktop).symLinkTarget(), real);
    const QByteArray written = read(real);
    EXPECT_TRUE(written.contains("\"userID\": 12345678901234567890,"));
    EXPECT_TRUE(written.contains("\"ratio\": 0.1000000000000000055511151231257827,"));
    EXPECT_TRUE(written.contains("\"alpha\": \"\\u00e9\\/x\""));
    EXPECT_TRUE(written.startsWith("{\n  \"zeta\": 1,")) << "its own key order";
    EXPECT_EQ(python(real, "print(d['userID'], sorted(d['mcpServers']), d['mcpServers']['mivan-memory']['args'])"),
              "12345678901234567890 ['files', 'mivan-memory'] ['--mcp']");

    // Disconnecting takes out exactly what connecting put in.
    apps.change("claudeDesktop", false);
    EXPECT_EQ(python(real, "print(d['userID'], sorted(d['mcpServers']))"), "12345678901234567890 ['files']");
    EXPECT_EQ(read(real).size(), original.size() + 0) << read(real).toStdString();

    // A backup per change: the first holds the file from before Mivel's first change.
    const QStringList copies = apps.backups(apps.desktop);
    ASSERT_EQ(copies.size(), 2) << copies.join(", ").toStdString();
    EXPECT_EQ(read(apps.folder.file("config/Claude/" + copies[0])), original);
    EXPECT_TRUE(read(apps.folder.file("config/Claude/" + copies[1])).contains("mivan-memory"));
}

TEST(OtherAIApps, AFileThatIsNoObjectIsLeftAloneAndSaysWhere)
{
    Apps apps;
    apps.folder.write("home/.cursor/mcp.json", "[1, 2]");
    apps.change("cursor", true);
    EXPECT_TRUE(apps.section.message().contains(apps.cursor)) << apps.section.message().toStdString();
    EXPECT_TRUE(apps.section.failed()) << "drawn as an error";
    EXPECT_EQ(read(apps.cursor), "[1, 2]");
    EXPECT_TRUE(apps.backups(apps.cursor).isEmpty());
    EXPECT_FALSE(apps.section.enabled());
}

TEST(OtherAIApps, SharingSwitchesWriteTheirOwnKeysOnly)
{
    Apps apps;
    EXPECT_FALSE(apps.section.enabled());
    EXPECT_TRUE(apps.section.people()) << "on when unset";
    EXPECT_FALSE(apps.section.clipboard());
    QSignalSpy written(&apps.settings, &SettingsStore::changed);
    apps.section.setPeople(true); // as shown: nothing to write
    EXPECT_EQ(written.size(), 0);
    apps.section.setEnabled(true);
    apps.section.setClipboard(true);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0][0].toString(), QLatin1String(kSharingSetting));
    EXPECT_EQ(written[1][0].toString(), "ext.clipboard");
    EXPECT_FALSE(apps.settings.contains("ext.people"));

    apps.section.copySetup();
    EXPECT_TRUE(apps.copied.contains("\"mivan-memory\""));
    EXPECT_EQ(apps.section.message(), "Copied. Paste it into the app's MCP servers settings.");
}
