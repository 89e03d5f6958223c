// What a coding agent said last, from transcript tails checked by hand (and with jq where it is
// installed), the transcripts' folder names, the newest transcript picked, a read that starts
// inside a character, and the parents of a process against procps' ps.
#include "platform/procfs.h"
#include "work/agentsessions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <utime.h>

using namespace mivel;
using namespace mivel::work;

namespace {

QByteArray assistant(const QByteArray &blocks)
{
    return R"({"type":"assistant","message":{"role":"assistant","content":[)" + blocks + "]}}\n";
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

TEST(AgentSessions, TheLastWordsOfATail)
{
    const QByteArray text = R"({"type":"text","text":"Done.\nAll green"})";
    const QByteArray tool = R"({"type":"tool_use","name":"Bash","input":{}})";
    const QByteArray blank = R"({"type":"text","text":"  \n "})";
    struct Case {
        const char *name;
        QByteArray tail;
        bool fromStart;
        std::optional<QString> said;
    };
    const std::vector<Case> cases = {
        {"text, its line breaks made spaces", assistant(text), true, QStringLiteral("Done. All green")},
        {"a tool call alone", assistant(tool), true, QStringLiteral("Wants to use Bash")},
        {"text beats a tool call on the same line", assistant(tool + "," + text), true, QStringLiteral("Done. All green")},
        {"a blank line is passed over for the one before", assistant(text) + assistant(blank), true, QStringLiteral("Done. All green")},
        {"the user's lines are not the agent's", assistant(text) + R"({"type":"user","message":{"content":[{"type":"text","text":"no"}]}})" "\n", true,
         QStringLiteral("Done. All green")},
        {"a content that isn't a list of objects", assistant("1,2"), true, std::nullopt},
        {"nothing", QByteArray(), true, std::nullopt},
        {"a tail's first piece is dropped", R"(ext","text":"cut"}]}})" "\n" + assistant(tool), false, QStringLiteral("Wants to use Bash")},
        {"a tail without a line break has no whole line", assistant(text).chopped(1), false, std::nullopt},
        {"words of control characters alone are none", assistant(R"({"type":"text","text":"\u0013\u0013"})"), true, std::nullopt},
        {"control characters leave", assistant(R"({"type":"text","text":"red \u001b[31m!"})"), true, QStringLiteral("red [31m!")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lastAgentMessage(c.tail, c.fromStart), c.said) << c.name;

    // At most 220 characters, counted as the user sees them.
    QString longText;
    for (int i = 0; i < 250; ++i)
        longText += QStringLiteral("é");
    const auto said = lastAgentMessage(assistant(R"({"type":"text","text":")" + longText.toUtf8() + "\"}"), true);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->size(), 220);
}

TEST(AgentSessions, FolderNamesAndTheNewestTranscript)
{
    EXPECT_EQ(transcriptFolderName(QStringLiteral("/Users/ana/my_app.beta")), QStringLiteral("-Users-ana-my-app-beta"));
    EXPECT_EQ(transcriptFolderName(QStringLiteral("/a/Café")), QStringLiteral("-a-Caf-"));
    EXPECT_EQ(transcriptFolderName(QStringLiteral("/a/😀")), QStringLiteral("-a--"));
    EXPECT_EQ(transcriptFolderNameUtf16(QStringLiteral("/a/😀")), QStringLiteral("-a---"));

    QTemporaryDir home;
    const QString folder = QStringLiteral("/work/😀app");
    EXPECT_EQ(lastSaid(home.path(), folder), std::nullopt);
    // Only the UTF-16 form is there: it is read.
    const QString dir = home.path() + "/.claude/projects/" + transcriptFolderNameUtf16(folder);
    write(dir + "/old.jsonl", assistant(R"({"type":"text","text":"old"})"));
    write(dir + "/new.jsonl", assistant(R"({"type":"text","text":"new"})"));
    write(dir + "/notes.txt", assistant(R"({"type":"text","text":"not a transcript"})"));
    const QByteArray oldPath = QFile::encodeName(dir + "/old.jsonl");
    utimbuf times{1000000000, 1000000000};
    ASSERT_EQ(::utime(oldPath.constData(), &times), 0);
    EXPECT_EQ(lastSaid(home.path(), folder), QStringLiteral("new"));

    // A long transcript whose last 96,000 bytes begin inside a two-byte character.
    const QString big = home.path() + "/.claude/projects/" + transcriptFolderName(QStringLiteral("/w/big")) + "/s.jsonl";
    QByteArray last = assistant(R"({"type":"text","text":"the end"})");
    QByteArray padding(kTranscriptTail - last.size() - 2, 'x');
    padding.prepend("\xc3\xa9");
    write(big, QByteArray(50000, 'y') + "\xc3" + "\xa9" + padding + "\n" + last);
    EXPECT_EQ(lastSaid(home.path(), QStringLiteral("/w/big")), QStringLiteral("the end"));
}

TEST(AgentSessions, ParentsMatchPs)
{
    const ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    const QList<std::int32_t> parents = parentsOf(proc, std::int32_t(::getpid()));
    ASSERT_FALSE(parents.isEmpty());
    if (QFile::exists(QStringLiteral("/bin/ps"))) {
        QProcess ps;
        ps.start(QStringLiteral("/bin/ps"), {"-o", "ppid=", "-p", QString::number(::getpid())});
        ps.waitForFinished(5000);
        EXPECT_EQ(parents.first(), ps.readAll().trimmed().toInt());
    }
    for (const std::int32_t pid : parents)
        EXPECT_GE(pid, 2);
    EXPECT_TRUE(parentsOf(proc, 999999999).isEmpty());
}
