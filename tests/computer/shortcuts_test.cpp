// The user's shortcuts: which files count, the confirmation, what a run hands the program and
// gets back, refused names, failures, and no temporary file left behind.
#include "computer/shortcuts.h"

#include "../agent/tooltestsupport.h"
#include "replytesting.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

class Shortcuts : public ::testing::Test
{
protected:
    QString add(const QString &name, const QByteArray &script, bool executable = true)
    {
        const QString path = m_home.write(QStringLiteral("shortcuts/") + name, "#!/bin/sh\n" + script);
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    [[nodiscard]] ShortcutPlaces places() const
    {
        return {m_home.file(QStringLiteral("shortcuts")), m_home.file(QStringLiteral("temp")), timeLimit};
    }
    [[nodiscard]] QStringList leftovers() const
    {
        return QDir(places().temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    std::expected<ToolReply, ToolError> run(const ToolArguments &arguments)
    {
        const RunShortcut tool(places());
        return await(tool.run(arguments, context));
    }

    TempFolder m_home;
    FakeToolContext context;
    std::chrono::milliseconds timeLimit{120000};
};

} // namespace

TEST_F(Shortcuts, ListsTheExecutableFilesByName)
{
    add(QStringLiteral("Zebra"), "true\n");
    add(QStringLiteral("backup"), "true\n");
    add(QStringLiteral("Morning Routine"), "true\n");
    add(QStringLiteral("notes.txt"), "not a program\n", false);
    add(QStringLiteral(".hidden"), "true\n");
    add(QStringLiteral("-rf"), "true\n");
    QDir().mkpath(places().folder + QStringLiteral("/a folder"));
    EXPECT_EQ(ListShortcuts::names(places().folder),
              (QStringList{QStringLiteral("backup"), QStringLiteral("Morning Routine"), QStringLiteral("Zebra")}));

    const ListShortcuts tool(places());
    const std::expected<ToolReply, ToolError> reply = await(tool.run({}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(jqSorted(reply->text), reply->text);
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("shortcuts")).toArray().size(), 3);
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Your Shortcuts"));
    EXPECT_EQ(card->subtitle, QStringLiteral("3"));
    EXPECT_EQ(card->rows.value(1).title, QStringLiteral("Morning Routine"));
}

TEST_F(Shortcuts, AnEmptyFolderIsMadeAndSaysWhereShortcutsGo)
{
    const ListShortcuts tool(places());
    const std::expected<ToolReply, ToolError> reply = await(tool.run({}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(QFileInfo(places().folder).isDir());
    const QJsonObject object = replyObject(*reply);
    EXPECT_EQ(object.value(QStringLiteral("shortcuts")).toArray().size(), 0);
    EXPECT_EQ(object.value(QStringLiteral("folder")).toString(), places().folder);
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_EQ(context.shown[0].as<Card::ListCard>()->subtitle, QStringLiteral("0"));
}

TEST_F(Shortcuts, TheConfirmationNamesTheShortcutAndItsInput)
{
    const RunShortcut tool(places());
    auto asked = tool.confirmation({{QStringLiteral("name"), QStringLiteral("Morning")}, {QStringLiteral("input"), QStringLiteral("hello")}});
    ASSERT_TRUE(asked.has_value() && asked->has_value());
    EXPECT_EQ((*asked)->title, QStringLiteral("Run the shortcut “Morning”?"));
    EXPECT_EQ((*asked)->items, QStringList{QStringLiteral("hello")});
    EXPECT_EQ((*asked)->confirmLabel, QStringLiteral("Run"));
    asked = tool.confirmation({{QStringLiteral("name"), QStringLiteral("Morning")}, {QStringLiteral("input"), QStringLiteral("   ")}});
    ASSERT_TRUE(asked.has_value() && asked->has_value());
    EXPECT_TRUE((*asked)->items.isEmpty());
    EXPECT_EQ(tool.risk(), Risk::Change);
}

TEST_F(Shortcuts, RunsWithInputAndOutputFiles)
{
    // It records its arguments and input, and answers in upper case.
    add(QStringLiteral("Morning"), "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../args\"\n"
                                   "cp \"$2\" \"$(dirname \"$0\")/../input\"\n"
                                   "tr a-z A-Z < \"$2\" > \"$4\"\n");
    const std::expected<ToolReply, ToolError> reply =
        run({{QStringLiteral("name"), QStringLiteral("Morning")}, {QStringLiteral("input"), QStringLiteral("hello")}});
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral(R"({"output":"HELLO","ran":"Morning"})"));
    QFile args(m_home.file(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = args.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "--input-path");
    EXPECT_TRUE(lines[1].startsWith(QFile::encodeName(places().temp) + "/mivan-shortcut-"));
    EXPECT_TRUE(lines[1].endsWith(".txt"));
    EXPECT_EQ(lines[2], "--output-path");
    EXPECT_TRUE(lines[3].startsWith(QFile::encodeName(places().temp) + "/mivan-shortcut-out-"));
    QFile input(m_home.file(QStringLiteral("input")));
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_EQ(input.readAll(), "hello");
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Shortcuts, NoInputNoOutputFileAndALongOutputCut)
{
    add(QStringLiteral("quiet"), "[ \"$1\" = --output-path ] || exit 3\n");
    std::expected<ToolReply, ToolError> reply = run({{QStringLiteral("name"), QStringLiteral("quiet")}, {QStringLiteral("input"), QStringLiteral("  ")}});
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(reply->text, QStringLiteral(R"({"output":"","ran":"quiet"})"));

    // 5000 characters, each an "e" with a combining accent: 4000 of them come back whole.
    add(QStringLiteral("long"), "out=\"$2\"; i=0; while [ $i -lt 5000 ]; do printf 'e\\314\\201'; i=$((i+1)); done > \"$out\"\n");
    reply = run({{QStringLiteral("name"), QStringLiteral("long")}});
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    const QString output = replyObject(*reply).value(QStringLiteral("output")).toString();
    EXPECT_EQ(output.size(), 8000);
    EXPECT_TRUE(output.endsWith(QString::fromUtf8("e\xcc\x81")));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Shortcuts, FailuresGiveTheProgramsWordsAndLeaveNothingBehind)
{
    add(QStringLiteral("silent"), "exit 1\n");
    add(QStringLiteral("loud"), "echo 'The printer is offline.' >&2\nexit 2\n");
    std::expected<ToolReply, ToolError> reply = run({{QStringLiteral("name"), QStringLiteral("silent")}, {QStringLiteral("input"), QStringLiteral("x")}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("The shortcut failed."));
    reply = run({{QStringLiteral("name"), QStringLiteral("loud")}, {QStringLiteral("input"), QStringLiteral("x")}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("The printer is offline."));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Shortcuts, NamesThatCouldEscapeTheFolderOrReadAsOptionsAreRefused)
{
    const TempFolder outside;
    const QString marker = outside.file(QStringLiteral("ran"));
    // A program outside the folder that would show it ran.
    const QString elsewhere = outside.write(QStringLiteral("evil"), QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    add(QStringLiteral("-x"), "true\n");
    const RunShortcut tool(places());
    for (const QString &name : {QStringLiteral("../../") + QDir(places().folder).relativeFilePath(elsewhere), elsewhere,
                                QStringLiteral("-x"), QStringLiteral("--help"), QStringLiteral(".."), QStringLiteral(".")}) {
        const ToolArguments arguments{{QStringLiteral("name"), name}};
        EXPECT_FALSE(tool.confirmation(arguments).has_value()) << name.toStdString();
        const std::expected<ToolReply, ToolError> reply = run(arguments);
        ASSERT_FALSE(reply.has_value()) << name.toStdString();
        EXPECT_EQ(reply.error().message, QStringLiteral("A shortcut's name can't contain \"/\" or start with \"-\".")) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(marker));

    std::expected<ToolReply, ToolError> reply = run({{QStringLiteral("name"), QStringLiteral("   ")}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("Which shortcut?"));
    reply = run({{QStringLiteral("name"), QStringLiteral("Nothing Here")}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_TRUE(reply.error().message.startsWith(QStringLiteral("There's no shortcut called “Nothing Here”."))) << reply.error().message.toStdString();
}

TEST_F(Shortcuts, AShortcutThatRunsTooLongIsStoppedAndSaysSo)
{
    timeLimit = std::chrono::milliseconds(1000);
    add(QStringLiteral("forever"), "echo started\nsleep 60\n");
    const std::expected<ToolReply, ToolError> reply =
        run({{QStringLiteral("name"), QStringLiteral("forever")}, {QStringLiteral("input"), QStringLiteral("x")}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("The shortcut ran longer than 1 seconds and was stopped."));
    EXPECT_EQ(leftovers(), QStringList());
}
