// Notes: HTML files in a folder: what a note's file holds (escaped, so no markup or remote
// pictures ride along), file names made from titles, never overwriting, and the search.
#include "apps/notes.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <utime.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::expected<ToolReply, ToolError> create(const NotesFolder &notes, ToolArguments arguments, FakeToolContext &context)
{
    const NotesCreate tool(notes);
    return await(tool.run(std::move(arguments), context));
}

void setModified(const QString &path, time_t when)
{
    const utimbuf times{when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

TEST(Notes, FileTitles)
{
    const struct {
        const char *title;
        const char *file;
    } cases[] = {
        {"Groceries", "Groceries"},
        {"../../.ssh/authorized_keys", "ssh authorized_keys"},
        {"a/b\\c", "a b c"},
        {"..", "Note"},
        {"-rf", "rf"},
        {"  ", "Note"},
        {"line\nbreak\ttab", "line break tab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotesFolder::fileTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.file)) << c.title;
    EXPECT_EQ(NotesFolder::fileTitle(QString(300, QLatin1Char('x'))).size(), 100);
}

TEST(Notes, TitleAndBodyAreWrittenAsText)
{
    const TempFolder home;
    const NotesFolder notes(home.file(QStringLiteral("notes")));
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply =
        create(notes,
               {{QStringLiteral("title"), QStringLiteral("Plan <b>\"A\"</b> & more")},
                {QStringLiteral("body"), QStringLiteral("Step 1\n<img src=\"https://tracker.example/p.gif\">\n<script>alert(1)</script>")}},
               context);
    ASSERT_TRUE(reply.has_value()) << reply.error().message.toStdString();
    const QString path = replyObject(*reply).value(QStringLiteral("file")).toString();
    EXPECT_EQ(QFileInfo(path).dir().path(), notes.folder());
    const QByteArray html = readAll(path);
    EXPECT_FALSE(html.contains("<img")) << html.constData();
    EXPECT_FALSE(html.contains("<script")) << html.constData();
    EXPECT_FALSE(html.contains("<b>")) << html.constData();
    EXPECT_TRUE(html.contains("<h1>Plan &lt;b&gt;&quot;A&quot;&lt;/b&gt; &amp; more</h1>")) << html.constData();
    EXPECT_TRUE(html.contains("Step 1<br>")) << html.constData();
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    ASSERT_EQ(context.shown.size(), 1);
    const auto *done = context.shown[0].as<Card::Done>();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->title, QStringLiteral("Note created"));
    EXPECT_EQ(done->detail, QStringLiteral("Plan <b>\"A\"</b> & more"));
    // Its Undo moves the new file to the Trash: the entry names the file as made by the call.
    ASSERT_TRUE(done->undoID);
    EXPECT_EQ(context.named, QList<QUuid>{*done->undoID});
    const std::optional<UndoJournal::Entry> entry = context.journal().entry(*done->undoID);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->moves, (QList<UndoJournal::Move>{{path, path, true}}));
    EXPECT_EQ(replyObject(*reply).value(QStringLiteral("undo")).toString(), done->undoID->toString(QUuid::WithoutBraces));

    // The text reads back as it was given.
    const QList<Note> found = notes.search(QStringLiteral("tracker.example"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text, QStringLiteral("Step 1\n<img src=\"https://tracker.example/p.gif\">\n<script>alert(1)</script>"));
}

TEST(Notes, ASecondNoteOfATitleNeverReplacesTheFirst)
{
    const TempFolder home;
    const NotesFolder notes(home.file(QStringLiteral("notes")));
    FakeToolContext context;
    ASSERT_TRUE(create(notes, {{QStringLiteral("title"), QStringLiteral("Ideas")}, {QStringLiteral("body"), QStringLiteral("first")}}, context));
    ASSERT_TRUE(create(notes, {{QStringLiteral("title"), QStringLiteral("Ideas")}, {QStringLiteral("body"), QStringLiteral("second")}}, context));
    // A link where the next name would be is not followed.
    const QString target = home.write(QStringLiteral("precious.txt"), "keep me");
    QFile::link(target, notes.folder() + QStringLiteral("/Ideas 3.html"));
    const std::expected<ToolReply, ToolError> third =
        create(notes, {{QStringLiteral("title"), QStringLiteral("Ideas")}, {QStringLiteral("body"), QStringLiteral("third")}}, context);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(readAll(target), "keep me");
    EXPECT_TRUE(readAll(notes.folder() + QStringLiteral("/Ideas.html")).contains("first"));
    EXPECT_TRUE(readAll(notes.folder() + QStringLiteral("/Ideas 2.html")).contains("second"));
    EXPECT_TRUE(readAll(notes.folder() + QStringLiteral("/Ideas 4.html")).contains("third"));

    // Without a title the note is called "Note", without a body it is only the heading.
    ASSERT_TRUE(create(notes, {}, context));
    const QList<Note> untitled = notes.search(QStringLiteral("Note"));
    ASSERT_FALSE(untitled.isEmpty());
    EXPECT_EQ(untitled[0].title, QStringLiteral("Note"));
    EXPECT_EQ(untitled[0].text, QString());
}

TEST(Notes, SearchFindsTitleOrTextNewestFirstAtMostTen)
{
    const TempFolder home;
    const NotesFolder notes(home.file(QStringLiteral("notes")));
    for (int i = 0; i < 12; ++i) {
        const std::expected<QString, QString> made = notes.create(QStringLiteral("Trip %1").arg(i), QStringLiteral("day %1").arg(i));
        ASSERT_TRUE(made.has_value());
        setModified(*made, 1700000000 + i * 60);
    }
    const std::expected<QString, QString> other = notes.create(QStringLiteral("Shopping"), QStringLiteral("Milk\tand BREAD\n") + QString(4000, QLatin1Char('x')));
    ASSERT_TRUE(other.has_value());
    setModified(*other, 1600000000);
    // A note the user wrote elsewhere.
    home.write(QStringLiteral("notes/mine.html"), "<html><body><p>Call&nbsp;Ana &amp; Bo</p><p>about the &#x1F600; party</p></body></html>");
    setModified(home.file(QStringLiteral("notes/mine.html")), 1500000000);

    QList<Note> found = notes.search(QStringLiteral("trip"));
    ASSERT_EQ(found.size(), 10);
    EXPECT_EQ(found[0].title, QStringLiteral("Trip 11"));
    EXPECT_EQ(found[9].title, QStringLiteral("Trip 2"));
    found = notes.search(QStringLiteral("ana & bo"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text, QString::fromUtf8("Call Ana & Bo\nabout the \xF0\x9F\x98\x80 party"));

    const NotesSearch tool(notes);
    FakeToolContext context;
    const std::expected<ToolReply, ToolError> reply = await(tool.run({{QStringLiteral("matching"), QStringLiteral("bread")}}, context));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(jqSorted(reply->text), reply->text);
    const QJsonArray list = replyObject(*reply).value(QStringLiteral("notes")).toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject note = list[0].toObject();
    EXPECT_EQ(note.value(QStringLiteral("title")).toString(), QStringLiteral("Shopping"));
    EXPECT_EQ(note.value(QStringLiteral("text")).toString().size(), 3000);
    EXPECT_TRUE(note.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Milk\tand BREAD\n")));
    EXPECT_EQ(note.value(QStringLiteral("modified")).toString(), QStringLiteral("2020-09-13T12:26:40Z"));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::ListCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("1 note"));
    EXPECT_EQ(card->subtitle, QStringLiteral("“bread”"));
    ASSERT_EQ(card->rows.size(), 1);
    EXPECT_EQ(card->rows[0].subtitle.size(), 90);
    EXPECT_TRUE(card->rows[0].subtitle.startsWith(QStringLiteral("Milkand BREAD x")));
    EXPECT_EQ(card->rows[0].open, std::optional<QString>(*other));

    FakeToolContext none;
    const std::expected<ToolReply, ToolError> nothing = await(tool.run({{QStringLiteral("matching"), QStringLiteral("zebra")}}, none));
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->text, QStringLiteral(R"({"notes":[]})"));
    EXPECT_EQ(none.shown[0].as<Card::ListCard>()->title, QStringLiteral("0 notes"));
}
