#include "app/entry.h"
#include "app/environment.h"
#include "support/testenv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using Kind = EntryChoice::Kind;

TEST(EntryChoice, ChoosesTheRoleFromTheArguments)
{
    struct Case {
        QStringList args;
        Kind kind;
        QString socket;
        QString token;
    } cases[] = {
        {{"mivel"}, Kind::Application, {}, {}},
        {{"mivel", "--mcp-bridge", "/s.sock", "tok"}, Kind::EngineBridge, "/s.sock", "tok"},
        // one value short: the form is ignored
        {{"mivel", "--mcp-bridge", "/s.sock"}, Kind::Application, {}, {}},
        {{"mivel", "--mcp-bridge", "/s.sock", "--mcp"}, Kind::EngineBridge, "/s.sock", "--mcp"},
        // the complete engine form wins wherever "--mcp" stands
        {{"mivel", "--mcp", "--mcp-bridge", "a", "b"}, Kind::EngineBridge, "a", "b"},
        {{"mivel", "x", "--mcp"}, Kind::ExternalBridge, {}, {}},
        // an incomplete engine form still becomes the outside bridge
        {{"mivel", "--mcp", "--mcp-bridge", "a"}, Kind::ExternalBridge, {}, {}},
    };
    for (const Case &c : cases) {
        const EntryChoice choice = chooseEntry(c.args);
        EXPECT_EQ(choice.kind, c.kind) << c.args.join(' ').toStdString();
        EXPECT_EQ(choice.socketPath, c.socket);
        EXPECT_EQ(choice.runToken, c.token);
    }
}

TEST(TestRunSwitch, RecognisesItsArgumentsAndVariable)
{
    struct Case {
        QStringList args;
        bool variable;
        bool expected;
    } cases[] = {
        {{"mivel"}, false, false},
        {{"mivel", "--snapshot"}, false, true},
        {{"mivel", "--snapshotX"}, false, false}, // equality, not prefix
        {{"mivel", "--design-grid"}, false, true},
        {{"mivel", "--selftest-automations"}, false, true},
        {{"mivel", "--record"}, false, true},
        {{"mivel", "-selftest"}, false, false},
        {{"mivel"}, true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isTestRunFor(c.args, c.variable), c.expected) << c.args.join(' ').toStdString();
}

TEST(PrivateFolders, AreOwnerOnlyAndRefuseLinks)
{
    test::TempFolder tmp;
    const QString folder = tmp.file("a/b");
    ASSERT_TRUE(ensurePrivateFolder(folder));
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);

    const QString link = tmp.file("link");
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(ensurePrivateFolder(link));
}

TEST(PrivateFolders, TestRunFolderLivesInTheRuntimeFolder)
{
    const QString folder = privateTempFolder(QStringLiteral("mivan-test-run"));
    EXPECT_EQ(folder, qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/mivan-test-run"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
