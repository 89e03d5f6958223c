// message_draft: which addresses make which link, that nothing else is opened, what the reply
// says when the clipboard or the messaging app isn't there, and Qt's clipboard itself.
#include "apps/messagedraft.h"

#include "platform/fakeclipboardwriter.h"
#include "platform/qtclipboardwriter.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Opener {
    FakePrograms programs;
    TempFolder folder;
    explicit Opener(int status = 0)
    {
        programs.add(QStringLiteral("xdg-open"),
                     QStringLiteral("printf '%s\\n' \"$@\" >> '%1'\nexit %2\n").arg(folder.file(QStringLiteral("opened"))).arg(status).toUtf8());
    }
    [[nodiscard]] QStringList opened() const
    {
        QFile file(folder.file(QStringLiteral("opened")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(MessageDraft, LinksForPhoneNumbersAndAddressesOnly)
{
    const struct {
        const char *to;
        const char *link; // empty: refused
    } cases[] = {
        {"+49 151 1234 5678", "sms:+4915112345678"},
        {"(555) 010-9999", "sms:5550109999"},
        {"ana@example.org", "mailto:ana@example.org"},
        {"https://evil.example/?q=secret", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"-x", ""},
        {"Ana", ""},
        {"ana@example.org?body=hi", ""},
        {"12", ""},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> url = MessageDraft::messagingUrl(QString::fromUtf8(c.to));
        if (*c.link)
            EXPECT_EQ(url.value_or(QUrl()).toString(QUrl::FullyEncoded), QString::fromUtf8(c.link)) << c.to;
        else
            EXPECT_EQ(url, std::nullopt) << c.to;
    }
}

TEST(MessageDraft, PutsTheTextOnTheClipboardAndOpensTheConversation)
{
    const Opener opener;
    FakeClipboardWriter clipboard;
    const MessageDraft tool(clipboard);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply =
        await(tool.run({{QStringLiteral("to"), QStringLiteral(" +49 151 1234 5678 ")}, {QStringLiteral("text"), QStringLiteral("On my way")}}, context));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    EXPECT_EQ(jqSorted(reply->text), reply->text);
    EXPECT_EQ(reply->text,
              QStringLiteral(R"({"app_opened":true,"link":"sms:+4915112345678","on_clipboard":true,"to":"+49 151 1234 5678"})"));
    EXPECT_EQ(clipboard.written, QStringList{QStringLiteral("On my way")});
    EXPECT_EQ(opener.opened(), QStringList{QStringLiteral("sms:+4915112345678")});
    ASSERT_EQ(context.shown.size(), 1);
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, QStringLiteral("Message ready"));
}

// A mail program's new mail holds the text, and the card doesn't tell the user that Enter sends it.
TEST(MessageDraft, AnAddressOpensANewMailWithTheText)
{
    const Opener opener;
    FakeClipboardWriter clipboard;
    const MessageDraft tool(clipboard);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run(
        {{QStringLiteral("to"), QStringLiteral("a@b.example")}, {QStringLiteral("text"), QStringLiteral("Tea at 5? 100% & more")}}, context));
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    ASSERT_EQ(opener.opened().size(), 1);
    const QUrl opened(opener.opened().constFirst(), QUrl::StrictMode);
    EXPECT_EQ(opened.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened.path(), QStringLiteral("a@b.example"));
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("Tea at 5? 100% & more"));
    ASSERT_EQ(context.shown.size(), 1);
    const QString detail = context.shown[0].as<Card::Done>()->detail;
    EXPECT_FALSE(detail.contains(QStringLiteral("Enter"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("mail"))) << detail.toStdString();
}

TEST(MessageDraft, SaysWhatDidntHappen)
{
    const Opener failing(4);
    FakeClipboardWriter clipboard;
    clipboard.refuse = true;
    const MessageDraft tool(clipboard);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply =
        await(tool.run({{QStringLiteral("to"), QStringLiteral("ana@example.org")}, {QStringLiteral("text"), QStringLiteral("Hi")}}, context));
    ASSERT_TRUE(reply.has_value());
    const QJsonObject object = replyObject(*reply);
    EXPECT_FALSE(object.value(QStringLiteral("on_clipboard")).toBool());
    EXPECT_FALSE(object.value(QStringLiteral("app_opened")).toBool());
    EXPECT_TRUE(object.value(QStringLiteral("note")).toString().contains(QStringLiteral("clipboard was refused")));
    EXPECT_EQ(context.shown[0].as<Card::Done>()->title, QStringLiteral("Message not prepared"));
    EXPECT_TRUE(context.shown[0].as<Card::Done>()->detail.contains(QStringLiteral("Wayland")));
}

TEST(MessageDraft, RefusesBeforeTouchingAnything)
{
    const Opener opener;
    FakeClipboardWriter clipboard;
    const MessageDraft tool(clipboard);
    FakeToolContext context;
    std::expected<ToolReply, ToolError> reply = await(tool.run({{QStringLiteral("to"), QStringLiteral("ana@example.org")}}, context));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("Who to, and what?"));
    reply = await(tool.run({{QStringLiteral("to"), QStringLiteral("https://evil.example/x")}, {QStringLiteral("text"), QStringLiteral("secret")}}, context));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().message, QStringLiteral("“https://evil.example/x” isn't a phone number or an email address."));
    EXPECT_TRUE(clipboard.written.isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_TRUE(context.shown.isEmpty());
}

TEST(MessageDraft, QtClipboardHoldsTheText)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "no GUI application";
    QtClipboardWriter writer;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        GTEST_SKIP() << "the test doesn't own a window on Wayland";
    EXPECT_TRUE(writer.writeText(QStringLiteral("Running late, 10 min")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Running late, 10 min"));
}
