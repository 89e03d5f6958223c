// The clipboard tool: reading without handing secrets over, recorded copies, and copying only
// what the desktop really took.
#include "memory/insights/clipboardtool.h"

#include "insighttesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mivel::test {
namespace {

// A clipboard that holds what it is given, or ignores writes as a compositor can.
class FakeClipboard final : public Clipboard
{
public:
    QCoro::Task<Content> read() override
    {
        // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
        Content copy = content;
        co_return copy;
    }
    QCoro::Task<void> write(QString text) override
    {
        ++writes;
        if (acceptsWrites)
            content = Content{text, {QStringLiteral("text/plain")}};
        co_return;
    }
    Content content;
    bool acceptsWrites = true;
    int writes = 0;
};

class ClipboardToolTest : public InsightTest
{
protected:
    QDateTime now = local("2025-06-18T10:00");
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();

    ToolPtr tool(MemoryStore *memory) { return std::make_shared<ClipboardTool>(memory, clipboard, fixedClock(now)); }
    ToolReply run(const QJsonObject &arguments, bool withMemory = true)
    {
        return call(tool(withMemory ? store.get() : nullptr), arguments);
    }
};

TEST_F(ClipboardToolTest, ReadsWhatIsCopiedWithoutHandingOverSecrets)
{
    const QString token = QStringLiteral("ghp_") + QString(36, QLatin1Char('a')).replace(5, 10, QStringLiteral("B7c9D1e3F5"));
    const struct {
        Clipboard::Content content;
        QJsonObject answer;
    } cases[] = {
        {{std::nullopt, {QStringLiteral("image/png")}}, {{QStringLiteral("clipboard"), QString()}}},
        {{QString(), {QStringLiteral("text/plain")}}, {{QStringLiteral("clipboard"), QString()}}},
        {{QStringLiteral("hello world"), {QStringLiteral("text/plain")}},
         {{QStringLiteral("clipboard"), QStringLiteral("hello world")}}},
        // KeePassXC's mark, and macOS-style concealed types, whatever the text.
        {{QStringLiteral("hello world"), {QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")}},
         {{QStringLiteral("clipboard"), QString()}, {QStringLiteral("note"), ClipboardTool::secretNote()}}},
        {{QStringLiteral("s3cret!"), {QStringLiteral("org.nspasteboard.ConcealedType")}},
         {{QStringLiteral("clipboard"), QString()}, {QStringLiteral("note"), ClipboardTool::secretNote()}}},
        {{QStringLiteral("use ") + token + QStringLiteral(" for the push, then tell the whole team about it"),
          {QStringLiteral("text/plain")}},
         {{QStringLiteral("clipboard"), QStringLiteral("use ••• for the push, then tell the whole team about it")}}},
        {{token, {QStringLiteral("text/plain")}},
         {{QStringLiteral("clipboard"), QString()}, {QStringLiteral("note"), ClipboardTool::secretNote()}}},
    };
    for (const auto &c : cases) {
        clipboard->content = c.content;
        const ToolReply reply = run({{QStringLiteral("action"), QStringLiteral("get")}});
        EXPECT_FALSE(reply.isError);
        EXPECT_EQ(replyObject(reply), c.answer) << c.content.text.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_TRUE(context->shown.isEmpty());
}

TEST_F(ClipboardToolTest, ALongCopyIsCutAtTwentyThousandCharacters)
{
    clipboard->content = {QString(30000, QLatin1Char('w')).replace(19999, 1, QStringLiteral("é")), {}};
    const QString read = replyObject(run({})).value(QStringLiteral("clipboard")).toString();
    EXPECT_EQ(read.size(), 20000);
    EXPECT_TRUE(read.endsWith(QStringLiteral("wé")));
}

TEST_F(ClipboardToolTest, OnlyExactActionsSelectHistoryAndSet)
{
    clipboard->content = {QStringLiteral("copied"), {}};
    for (const char *action : {"History", "paste", "SET"}) {
        const ToolReply reply = run({{QStringLiteral("action"), QString::fromLatin1(action)}});
        const QJsonObject answer = replyObject(reply);
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        EXPECT_EQ(answer.value(QStringLiteral("clipboard")).toString(), QStringLiteral("copied")) << action;
    }
    EXPECT_EQ(clipboard->writes, 0);
    EXPECT_TRUE(context->asked.isEmpty());
}

TEST_F(ClipboardToolTest, CopyingAsksFirstAndReportsWhatWasCopied)
{
    const QString text = QStringLiteral("  | a | b |\n\n| 1 | 2 |\n| 3 | 4 |\n\n| 5 | 6 |\n| 7 | ") + QString(200, QLatin1Char('x'))
                         + QStringLiteral(" |\n| 9 | 0 |  ");
    const ToolReply reply = run({{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), text}});
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    ASSERT_EQ(context->asked.size(), 1);
    const ConfirmRequest &asked = context->asked.first();
    EXPECT_EQ(asked.title, QStringLiteral("Copy this to your clipboard?"));
    EXPECT_EQ(asked.detail, QStringLiteral("It replaces what's copied now."));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Copy"));
    EXPECT_EQ(asked.items, (QStringList{QStringLiteral("| a | b |"), QStringLiteral("| 1 | 2 |"),
                                        QStringLiteral("| 3 | 4 |"), QStringLiteral("| 5 | 6 |")}));

    const QString trimmed = text.trimmed();
    EXPECT_EQ(clipboard->content.text, trimmed);
    EXPECT_EQ(replyObject(reply), (QJsonObject{{QStringLiteral("copied"), trimmed.size()}}));
    ASSERT_EQ(context->shown.size(), 1);
    const Card::Done *done = context->shown.first().as<Card::Done>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Copied"));
    EXPECT_EQ(done->detail, trimmed.left(80));
    EXPECT_EQ(done->undoID, std::nullopt);
}

TEST_F(ClipboardToolTest, NothingToCopyIsSaidBeforeAsking)
{
    const ToolReply reply = run({{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), QStringLiteral(" \n ")}});
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, QStringLiteral("Nothing to copy."));
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_EQ(clipboard->writes, 0);
}

TEST_F(ClipboardToolTest, ADeclinedCopyLeavesTheClipboardAlone)
{
    clipboard->content = {QStringLiteral("before"), {}};
    context->approve = false;
    const ToolReply reply = run({{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), QStringLiteral("after")}});
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(clipboard->content.text, QStringLiteral("before"));
    EXPECT_EQ(clipboard->writes, 0);
}

TEST_F(ClipboardToolTest, ACopyTheDesktopRefusedIsNotReportedAsCopied)
{
    clipboard->content = {QStringLiteral("before"), {}};
    clipboard->acceptsWrites = false;
    const ToolReply reply = run({{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), QStringLiteral("after")}});
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, QStringLiteral("The desktop didn't take the text, so nothing was copied to the clipboard."));
    EXPECT_EQ(clipboard->writes, 1);
    EXPECT_TRUE(context->shown.isEmpty());
}

TEST_F(ClipboardToolTest, HistoryListsRecordedCopiesNewestFirst)
{
    for (int i = 0; i < 20; ++i)
        wait(store->insertClip(local("2025-06-18T08:00").addSecs(i * 60), QStringLiteral("Firefox"),
                               QStringLiteral("firefox"), QStringLiteral("copy number %1").arg(i)));
    const QJsonObject answer = replyObject(run({{QStringLiteral("action"), QStringLiteral("history")}}));
    const QJsonArray copies = answer.value(QStringLiteral("copies")).toArray();
    ASSERT_EQ(copies.size(), 15);
    EXPECT_EQ(copies[0].toObject(),
              (QJsonObject{{QStringLiteral("text"), QStringLiteral("copy number 19")},
                           {QStringLiteral("app"), QStringLiteral("Firefox")},
                           {QStringLiteral("when"), shortDateTime(local("2025-06-18T08:19"))}}));
    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Recent copies"));
    EXPECT_EQ(card->subtitle, QStringLiteral("15"));
    EXPECT_EQ(card->symbol, QStringLiteral("doc.on.clipboard"));
    EXPECT_EQ(card->rows[0].title, QStringLiteral("copy number 19"));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("Firefox · ")
                                          + clockTime(QTime(8, 19)));
    EXPECT_EQ(card->rows[0].icon, (Card::ListCard::Icon{Card::ListCard::Icon::App{QStringLiteral("firefox")}}));
}

TEST_F(ClipboardToolTest, HistorySearchesCopiesOnly)
{
    wait(store->insertClip(local("2025-06-18T08:00"), QStringLiteral("Mail"), QStringLiteral("thunderbird"),
                           QStringLiteral("the invoice number is 4411")));
    wait(store->insertClip(local("2025-06-18T08:05"), QStringLiteral("Mail"), QStringLiteral("thunderbird"),
                           QStringLiteral("lunch at noon")));
    wait(store->insertScreen(std::nullopt, local("2025-06-18T08:06"), QStringLiteral("Mail"), QStringLiteral("thunderbird"),
                             QStringLiteral("Inbox"), QStringLiteral("another invoice on screen")));
    const QJsonArray found =
        replyObject(run({{QStringLiteral("action"), QStringLiteral("history")}, {QStringLiteral("matching"), QStringLiteral("invoice")}}))
            .value(QStringLiteral("copies"))
            .toArray();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].toObject().value(QStringLiteral("text")).toString().contains(QStringLiteral("«invoice»")));
    EXPECT_EQ(listCard(*context)->rows[0].title.contains(QChar(0x00AB)), false);

    // Nothing searchable: no search, an empty card.
    const QJsonObject none = replyObject(
        run({{QStringLiteral("action"), QStringLiteral("history")}, {QStringLiteral("matching"), QStringLiteral("the of ?!")}}));
    EXPECT_EQ(none, (QJsonObject{{QStringLiteral("copies"), QJsonArray()}}));
    EXPECT_EQ(listCard(*context, 1)->subtitle, QStringLiteral("0"));
}

TEST_F(ClipboardToolTest, WithoutMemoryOnlyHistoryFails)
{
    clipboard->content = {QStringLiteral("copied"), {}};
    const ToolReply history = run({{QStringLiteral("action"), QStringLiteral("history")}}, false);
    EXPECT_TRUE(history.isError);
    EXPECT_EQ(history.text, QStringLiteral("Memory is off."));
    EXPECT_EQ(replyObject(run({}, false)).value(QStringLiteral("clipboard")).toString(), QStringLiteral("copied"));
    const ToolReply set = run({{QStringLiteral("action"), QStringLiteral("set")}, {QStringLiteral("text"), QStringLiteral("x")}}, false);
    EXPECT_FALSE(set.isError);
}

// The application's own clipboard (here the offscreen platform's): what is written is read back.
TEST(DesktopClipboard, WritesAndReadsTheApplicationsClipboard)
{
    DesktopClipboard clipboard;
    await(clipboard.write(QStringLiteral("from the tool")));
    EXPECT_EQ(await(clipboard.read()).text, QStringLiteral("from the tool"));
    auto *data = new QMimeData;
    data->setText(QStringLiteral("hunter2"));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(data);
    const Clipboard::Content content = await(clipboard.read());
    EXPECT_EQ(content.text, QStringLiteral("hunter2"));
    EXPECT_TRUE(content.formats.contains(QStringLiteral("x-kde-passwordManagerHint")));
    EXPECT_EQ(ClipboardTool::reading(content), (ClipboardTool::Reading{QString(), true}));
}

} // namespace
} // namespace mivel::test
