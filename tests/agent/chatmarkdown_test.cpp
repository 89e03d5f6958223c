// A saved chat as Markdown, read back by cmark (Debian's CommonMark reference parser): the
// document has the structure meant, whatever the texts of the chat hold.
#include "agent/chat/chatmarkdown.h"
#include "support/testenv.h"

#include <QDomDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using Item = SavedChat::SavedItem;

namespace {

// The document as cmark's XML tree.
QDomDocument parsed(const QString &markdown)
{
    QProcess cmark;
    cmark.start(QStringLiteral("cmark"), {QStringLiteral("--to"), QStringLiteral("xml")});
    EXPECT_TRUE(cmark.waitForStarted()) << "cmark is missing (Debian package cmark)";
    cmark.write(markdown.toUtf8());
    cmark.closeWriteChannel();
    EXPECT_TRUE(cmark.waitForFinished());
    QDomDocument doc;
    const QByteArray xml = cmark.readAllStandardOutput();
    // cmark names a DTD the parser would try to read.
    QByteArray body = xml.mid(xml.indexOf("<document"));
    EXPECT_TRUE(doc.setContent(body)) << xml.constData();
    return doc;
}

// The names of the document's top-level blocks, in order.
QStringList topBlocks(const QDomDocument &doc)
{
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

QString allText(const QDomElement &e)
{
    return e.text();
}

SavedChat chatWith(QList<SavedChat::SavedTurn> turns)
{
    SavedChat chat;
    chat.id = QUuid::createUuid();
    chat.title = QStringLiteral("stored");
    chat.created = QDateTime(QDate(2026, 3, 4), QTime(9, 5), Qt::LocalTime);
    chat.updated = chat.created.addSecs(600);
    chat.turns = std::move(turns);
    return chat;
}

SavedChat::SavedTurn turn(const QString &prompt, QList<Item> items)
{
    return SavedChat::SavedTurn{prompt, std::move(items), std::nullopt};
}

} // namespace

TEST(ChatMarkdown, TheDocumentAsWritten)
{
    const SavedChat chat = chatWith({turn(QStringLiteral("Plan a trip"),
                                          {Item{Item::Text{QStringLiteral("Go to *Rome*.")}},
                                           Item{Item::Error{QStringLiteral("The engine stopped.")}},
                                           Item{Item::Note{QStringLiteral("checkmark"), QStringLiteral("Booked"),
                                                           QStringLiteral("2 seats")}},
                                           Item{Item::Note{QStringLiteral("star"), QStringLiteral("Saved"), QString()}}}),
                                     turn(QStringLiteral("Thanks"), {})});
    const QString text = chatMarkdown(chat, QStringLiteral("Rome / Paris"), QLocale::c());
    const QString date = QLocale::c().toString(chat.created.date(), QLocale::LongFormat) + QStringLiteral(" 09:05");
    EXPECT_EQ(text, QStringLiteral("# Rome / Paris\n\n_") + date
                        + QString::fromUtf8("_\n\n---\n\n**You:** Plan a trip\n\nGo to *Rome*.\n\n> \u26a0\ufe0f The engine "
                                            "stopped.\n\n> Booked \u2014 2 seats\n\n> Saved\n\n\n---\n\n**You:** Thanks\n\n"));

    const QDomDocument doc = parsed(text);
    EXPECT_EQ(topBlocks(doc), (QStringList{"heading", "paragraph", "thematic_break", "paragraph", "paragraph",
                                           "block_quote", "block_quote", "block_quote", "thematic_break", "paragraph"}));
    const QDomElement heading = doc.documentElement().firstChildElement(QStringLiteral("heading"));
    EXPECT_EQ(heading.attribute(QStringLiteral("level")), QStringLiteral("1"));
    EXPECT_EQ(allText(heading), QStringLiteral("Rome / Paris"));
    EXPECT_FALSE(doc.documentElement().firstChildElement(QStringLiteral("paragraph"))
                     .firstChildElement(QStringLiteral("emph")).isNull()) << "the date is in italics";
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("strong")).size(), 2);
}

TEST(ChatMarkdown, CodeAndListsInAnswersKeepTheirShape)
{
    const QString answer = QStringLiteral("Steps:\n\n1. one\n2. two\n\n````md\n```js\nlet a = `b`;\n```\n````\n\n- end");
    const SavedChat chat = chatWith({turn(QStringLiteral("Show me"), {Item{Item::Text{answer}}}),
                                     turn(QStringLiteral("next"), {Item{Item::Text{QStringLiteral("fine")}}})});
    const QDomDocument doc = parsed(chatMarkdown(chat, QStringLiteral("Code"), QLocale::c()));
    const QDomNodeList code = doc.elementsByTagName(QStringLiteral("code_block"));
    ASSERT_EQ(code.size(), 1);
    EXPECT_EQ(code.at(0).toElement().text(), QStringLiteral("```js\nlet a = `b`;\n```\n"));
    EXPECT_EQ(code.at(0).toElement().attribute(QStringLiteral("info")), QStringLiteral("md"));
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("list")).size(), 2);
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("thematic_break")).size(), 2);
}

// A fence left open (an answer cut off mid-stream, a message pasted in half) ends with its text:
// the turns after it are still turns.
TEST(ChatMarkdown, AnOpenFenceDoesNotSwallowTheTurnsAfterIt)
{
    struct Case {
        const char *name;
        QString prompt;
        QString answer;
        QString error;
    };
    const QList<Case> cases = {
        {"answer", QStringLiteral("Write code"), QStringLiteral("Here:\n\n```python\nprint('hi')\n"), QString()},
        {"long fence", QStringLiteral("Write code"), QStringLiteral("`````\ncode\n```\n"), QString()},
        {"tilde", QStringLiteral("Write code"), QStringLiteral("~~~\ncode"), QString()},
        {"message", QStringLiteral("fix this\n```\nbroken("), QStringLiteral("Done."), QString()},
        {"message starts with code", QStringLiteral("```\nbroken("), QStringLiteral("Done."), QString()},
        {"error", QStringLiteral("Run it"), QStringLiteral("ok"), QStringLiteral("Failed:\n\n```\ntrace")},
    };
    for (const Case &c : cases) {
        QList<Item> items{Item{Item::Text{c.answer}}};
        if (!c.error.isEmpty())
            items << Item{Item::Error{c.error}};
        const SavedChat chat = chatWith({turn(c.prompt, items), turn(QStringLiteral("Second question"), {})});
        const QDomDocument doc = parsed(chatMarkdown(chat, QStringLiteral("T"), QLocale::c()));
        const QStringList blocks = topBlocks(doc);
        EXPECT_EQ(blocks.count(QStringLiteral("thematic_break")), 2) << c.name << ": " << blocks.join(u' ').toStdString();
        EXPECT_EQ(doc.documentElement().lastChildElement().text(), QStringLiteral("You: Second question")) << c.name;
    }
}

TEST(ChatMarkdown, AMessageThatStartsWithCodeIsACodeBlock)
{
    const SavedChat chat = chatWith({turn(QStringLiteral("```\nint x;\n```\nwhy?"), {})});
    const QDomDocument doc = parsed(chatMarkdown(chat, QStringLiteral("T"), QLocale::c()));
    const QDomNodeList code = doc.elementsByTagName(QStringLiteral("code_block"));
    ASSERT_EQ(code.size(), 1);
    EXPECT_EQ(code.at(0).toElement().text(), QStringLiteral("int x;\n"));
}

TEST(ChatMarkdown, MultiLineErrorsAndNotesStayQuoted)
{
    const SavedChat chat = chatWith({turn(QStringLiteral("go"), {Item{Item::Error{QStringLiteral("first\n\nsecond")}},
                                                                 Item{Item::Note{QStringLiteral("s"), QStringLiteral("T"),
                                                                                 QStringLiteral("a\n\n# not a heading")}}})});
    const QDomDocument doc = parsed(chatMarkdown(chat, QStringLiteral("Title\nwith a break"), QLocale::c()));
    EXPECT_EQ(topBlocks(doc), (QStringList{"heading", "paragraph", "thematic_break", "paragraph", "block_quote",
                                           "block_quote"}));
    EXPECT_EQ(doc.elementsByTagName(QStringLiteral("heading")).size(), 2) << "the one inside the note's quote";
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("heading")).text(),
              QStringLiteral("Title with a break"));
}

TEST(ChatMarkdown, NoTurnsGivesTheHeadingAndDateOnly)
{
    const QString text = chatMarkdown(chatWith({}), QStringLiteral("Empty"), QLocale::c());
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Empty\n\n_")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("_\n")));
    EXPECT_EQ(topBlocks(parsed(text)), (QStringList{"heading", "paragraph"}));
}

TEST(ChatMarkdown, ProposedFileNames)
{
    EXPECT_EQ(chatMarkdownFileName(QStringLiteral("a/b")), QStringLiteral("a-b.md"));
    EXPECT_EQ(chatMarkdownFileName(QString(100, u'x')), QString(60, u'x') + QStringLiteral(".md"));
    EXPECT_EQ(chatMarkdownFileName(QStringLiteral("..")), QStringLiteral("Chat.md"));
    // Cut at a character the user sees, not inside it.
    const QString emoji = QString(59, u'x') + QString::fromUtf8("\U0001F600tail");
    EXPECT_EQ(chatMarkdownFileName(emoji), QString(59, u'x') + QString::fromUtf8("\U0001F600") + QStringLiteral(".md"));
}

TEST(ChatMarkdown, AFailedWriteIsReported)
{
    TempFolder folder;
    const auto ok = writeChatMarkdown(folder.file(QStringLiteral("chat.md")), QString::fromUtf8("# Café\n"));
    ASSERT_TRUE(ok);
    QFile written(folder.file(QStringLiteral("chat.md")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("# Caf\xc3\xa9\n"));
    // A file stands where the folder would be.
    const QString blocker = folder.write(QStringLiteral("blocker"), "x");
    const auto failed = writeChatMarkdown(blocker + QStringLiteral("/chat.md"), QStringLiteral("x"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().startsWith(QStringLiteral("Couldn't export the chat to chat.md"))) << failed.error().toStdString();
}
