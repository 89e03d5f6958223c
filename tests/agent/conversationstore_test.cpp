// Stored HTTP-engine conversations: trimming, photos, broken files.
#include "agent/engines/conversationstore.h"

#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QJsonObject user(const QString &text)
{
    return {{"role", "user"}, {"content", text}};
}
QJsonObject assistant(const QString &text)
{
    return {{"role", "assistant"}, {"content", text}};
}
// Anthropic: an answer that calls a tool, and the user message with its result.
QJsonObject toolUse(const QString &id)
{
    return {{"role", "assistant"},
            {"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"id", id}, {"name", "find_files"}, {"input", QJsonObject{}}}}}};
}
QJsonObject toolResult(const QString &id)
{
    return {{"role", "user"},
            {"content", QJsonArray{QJsonObject{{"type", "tool_result"}, {"tool_use_id", id}, {"content", "ok"}, {"is_error", false}}}}};
}
// OpenAI-compatible: the tool message.
QJsonObject toolMessage(const QString &id)
{
    return {{"role", "tool"}, {"tool_call_id", id}, {"content", "ok"}};
}

QString roles(const QList<QJsonObject> &messages)
{
    QStringList out;
    for (const auto &m : messages) {
        QString role = m["role"].toString();
        if (m["content"].isArray() && m["content"].toArray().first().toObject()["type"].toString() == "tool_result")
            role = "result";
        out << role;
    }
    return out.join(' ');
}

QString uniqueId()
{
    static int n = 0;
    return QStringLiteral("SESSION-%1").arg(++n);
}

} // namespace

TEST(ConversationStore, SixtyOneMessagesKeepTheLastSixtyWhenTheyStartWithAQuestion)
{
    QList<QJsonObject> messages{assistant("lead")};
    for (int i = 0; i < 30; ++i)
        messages << user(QString::number(i)) << assistant(QString::number(i));
    ASSERT_EQ(messages.size(), 61);
    const QString id = uniqueId();
    saveConversation(id, messages);
    const auto loaded = loadConversation(id);
    ASSERT_EQ(loaded.size(), 60);
    EXPECT_EQ(loaded.first(), user("0"));
    EXPECT_EQ(loaded.last(), assistant("29"));
}

TEST(ConversationStore, TrimmingNeverOrphansAToolResultOrStartsWithAnAnswer)
{
    struct Case {
        const char *name;
        QList<QJsonObject> messages;
        qsizetype limit;
        QString expectedRoles;
    };
    QList<QJsonObject> anthropicLoop{user("q1"), toolUse("a"), toolResult("a"), toolUse("b"), toolResult("b"), assistant("done"),
                                     user("q2"), assistant("answer")};
    QList<QJsonObject> openaiLoop{user("q1"), assistant("calls"), toolMessage("a"), toolMessage("b"), assistant("done"),
                                  user("q2"), assistant("answer")};
    const QList<Case> cases{
        // The plain cut would start at a tool result: move on to the next question.
        {"anthropic", anthropicLoop, 6, "user assistant"},
        // The plain cut would start at a tool message.
        {"openai", openaiLoop, 5, "user assistant"},
        // The last messages hold no question: keep the current turn whole.
        {"one long turn", {user("old"), assistant("x"), user("q"), toolUse("a"), toolResult("a"), toolUse("b"), toolResult("b")}, 3,
         "user assistant result assistant result"},
        {"no question at all", {assistant("x"), toolMessage("a"), assistant("y")}, 2, ""},
        {"short enough", {assistant("x"), user("q")}, 60, "assistant user"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(roles(trimConversation(c.messages, c.limit)), c.expectedRoles) << c.name;
}

TEST(ConversationStore, PhotosAreStoredAsANote)
{
    const QJsonObject message{{"role", "user"},
                              {"content", QJsonArray{QJsonObject{{"type", "image"}, {"source", QJsonObject{{"data", "AAAA"}}}},
                                                     QJsonObject{{"type", "text"}, {"text", "what is it?"}},
                                                     QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{}}}}}};
    const QJsonArray parts = withoutImages(message)["content"].toArray();
    ASSERT_EQ(parts.size(), 3);
    const QJsonObject note{{"type", "text"}, {"text", "[a photo was attached]"}};
    EXPECT_EQ(parts[0].toObject(), note);
    EXPECT_EQ(parts[1].toObject()["text"].toString(), "what is it?");
    EXPECT_EQ(parts[2].toObject(), note);
    EXPECT_EQ(withoutImages(user("plain")), user("plain"));
}

TEST(ConversationStore, ACorruptFileLoadsEmptyAndIsReplacedByTheNextSave)
{
    const QString id = uniqueId();
    (void)loadConversation(id); // creates the folder
    QFile file(conversationsFolder() + "/" + id + ".json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{\"role\": \"user\", \"content\": ");
    file.close();
    EXPECT_TRUE(loadConversation(id).isEmpty());

    saveConversation(id, {user("hi")});
    EXPECT_EQ(loadConversation(id), QList<QJsonObject>{user("hi")});
    EXPECT_EQ(QFile::permissions(file.fileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
}

// On a full disk the save says so, and the conversation stored before stays whole for the next turn.
TEST(ConversationStore, ASaveTheDiskCantTakeKeepsTheConversationBefore)
{
    const QString id = uniqueId();
    ASSERT_TRUE(saveConversation(id, {user("hi"), assistant("hello")}));
    QList<QJsonObject> longer{user("hi"), assistant("hello")};
    for (int i = 0; i < 20; ++i)
        longer << user(QString(2000, QLatin1Char('a' + i))) << assistant(QStringLiteral("ok"));
    {
        mivel::test::FileSizeLimit limit(8192);
        const auto saved = saveConversation(id, longer);
        ASSERT_FALSE(saved) << "a conversation cut short was saved";
        EXPECT_TRUE(saved.error().startsWith(QStringLiteral("Couldn't save "))) << saved.error().toStdString();
    }
    EXPECT_EQ(loadConversation(id), (QList<QJsonObject>{user("hi"), assistant("hello")}));
}

TEST(ConversationStore, AnArrayWithANonObjectIsNotAConversation)
{
    const QString id = uniqueId();
    (void)loadConversation(id);
    QFile file(conversationsFolder() + "/" + id + ".json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"role":"user","content":"a"}, 5])");
    file.close();
    EXPECT_TRUE(loadConversation(id).isEmpty());
}

TEST(ConversationStore, ASessionIdNeverNamesAPathOutsideTheFolder)
{
    const QString outside = QDir(conversationsFolder()).absoluteFilePath("../escaped.json");
    saveConversation("../escaped", {user("x")});
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(loadConversation("../escaped").isEmpty());
    EXPECT_TRUE(loadConversation("").isEmpty());
}
