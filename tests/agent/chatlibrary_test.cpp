// "chat-library.json": its form with dates counted from 2001, reading files written by earlier
// versions, setting an undecodable file aside, and what pruning may delete.
#include "agent/chat/chatlibrary.h"
#include "app/undoer.h"
#include "chattestsupport.h"
#include "platform/trashdouble.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QUuid kFolder = QUuid::fromString(QStringLiteral("0D6C1E55-3C1B-4A57-8E0F-6B1E8C9D2A10"));
const QUuid kPinned = QUuid::fromString(QStringLiteral("5A1F0C3E-7B2D-4E8A-9C61-2F4B8D0E1A93"));
const QUuid kFiled = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0"));

QString writeText(const TempFolder &folder, const QByteArray &text)
{
    return folder.write(QStringLiteral("chat-library.json"), text);
}

} // namespace

TEST(ChatLibraryFile, ReadsAFileWrittenByAnEarlierVersion)
{
    TempFolder folder;
    const QString path = writeText(folder, readFixture(QStringLiteral("chats/chat-library.json")));
    const ChatLibraryRead read = ChatLibraryFile::load(path);
    ASSERT_EQ(read.status, ChatLibraryRead::Status::Loaded) << read.error.toStdString();
    ASSERT_EQ(read.data.folders.size(), 1);
    const ChatFolder &home = read.data.folders.first();
    EXPECT_EQ(home.id, kFolder);
    EXPECT_EQ(home.name, QStringLiteral("Home"));
    EXPECT_EQ(home.color, QStringLiteral("#8B5CF6"));
    // 794396467.5 seconds after 2001-01-01: the same moment, not one counted from 1970.
    EXPECT_EQ(home.created, QDateTime::fromString(QStringLiteral("2026-03-05T09:41:07.500Z"), Qt::ISODateWithMs));
    EXPECT_EQ(read.data.pinned, QList<QUuid>{kPinned});
    EXPECT_EQ(read.data.titles.at(kPinned.toString(QUuid::WithoutBraces).toUpper()), QStringLiteral("Desktop clean-up"));
    EXPECT_EQ(*ChatLibraryFile::pinnedOrFiled(path), (QSet<QUuid>{kPinned, kFiled}));
}

TEST(ChatLibraryFile, WritesCompactOwnerOnlyWithDatesFrom2001)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("chat-library.json"));
    ChatLibraryData data;
    const QDateTime created = QDateTime::fromString(QStringLiteral("2026-03-05T09:41:07.500Z"), Qt::ISODateWithMs);
    data.folders = {ChatFolder{kFolder, QStringLiteral("Home"), ChatLibraryFile::folderColor(0), created}};
    ASSERT_TRUE(ChatLibraryFile::save(path, data));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // All four keys, always; checked with jq when it is there.
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty())
        GTEST_FAIL() << "jq is not installed";
    QProcess process;
    process.start(jq, {QStringLiteral("-c"), QStringLiteral("[keys, .folders[0].created, .placement, .pinned, .titles]"), path});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(),
              QByteArray(R"([["folders","pinned","placement","titles"],794396467.5,{},[],{}])"));
    EXPECT_EQ(ChatLibraryFile::load(path).data, data);
}

TEST(ChatLibraryFile, MissingUnreadableAndUndecodable)
{
    TempFolder folder;
    const QString missing = folder.file(QStringLiteral("chat-library.json"));
    EXPECT_EQ(ChatLibraryFile::load(missing).status, ChatLibraryRead::Status::Missing);
    EXPECT_EQ(*ChatLibraryFile::pinnedOrFiled(missing), QSet<QUuid>{});

    // A missing key fails the whole file.
    const QString path = writeText(folder, R"({"folders":[],"placement":{},"pinned":[]})");
    const ChatLibraryRead read = ChatLibraryFile::load(path);
    EXPECT_EQ(read.status, ChatLibraryRead::Status::Undecodable);
    EXPECT_TRUE(read.data.folders.isEmpty());
    ASSERT_TRUE(read.setAside);
    const QString name = QFileInfo(*read.setAside).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("chat-library.unreadable-"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".json")));
    const qint64 seconds = name.mid(24, name.size() - 24 - 5).toLongLong();
    EXPECT_LE(std::abs(seconds - QDateTime::currentSecsSinceEpoch()), 5);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A second bad file within the same second doesn't replace the first one set aside.
    writeText(folder, "not json");
    const auto refused = ChatLibraryFile::pinnedOrFiled(path);
    EXPECT_FALSE(refused);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("chat-library.unreadable-*.json")}).size(), 2);
}

TEST(ChatLibraryFile, FolderColoursCycleThroughThePalette)
{
    EXPECT_EQ(ChatLibraryFile::folderColor(0), QStringLiteral("#8B5CF6"));
    EXPECT_EQ(ChatLibraryFile::folderColor(6), QStringLiteral("#64748B"));
    EXPECT_EQ(ChatLibraryFile::folderColor(7), QStringLiteral("#8B5CF6"));
    EXPECT_EQ(ChatLibraryFile::folderColor(9), QStringLiteral("#10B981"));
}

// ---- the library over the archive: folders, pins, titles, sections, search, delete and undo ----


namespace {

using Item = SavedChat::SavedItem;

SavedChat savedChat(const QString &title, const QDateTime &updated, QList<SavedChat::SavedTurn> turns = {})
{
    SavedChat chat;
    chat.id = QUuid::createUuid();
    chat.title = title;
    chat.created = updated.addSecs(-60);
    chat.updated = updated;
    if (turns.isEmpty())
        turns = {SavedChat::SavedTurn{title, {Item{Item::Text{QStringLiteral("An answer.")}}}, std::nullopt}};
    chat.turns = std::move(turns);
    return chat;
}

QStringList titlesOf(const QList<SavedChat> &chats)
{
    QStringList list;
    for (const SavedChat &chat : chats)
        list << chat.title;
    return list;
}

QJsonObject libraryJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

struct LibraryFixture {
    TempFolder data;
    ChatArchive archive{data.path()};
    TrashDouble trash{data.file(QStringLiteral("Trash"))};
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{&trash}};
    const QDateTime now = QDateTime::currentDateTime();

    [[nodiscard]] ChatLibrary::Services services()
    {
        ChatLibrary::Services s;
        s.moveToTrash = [this](const QUuid &id, const QString &title) {
            return archive.moveToTrash(id, title, trash, journal);
        };
        s.undo = undoThrough(undoer);
        return s;
    }

    SavedChat add(const QString &title, qint64 secondsAgo = 3600)
    {
        const SavedChat chat = savedChat(title, now.addSecs(-secondsAgo));
        EXPECT_TRUE(archive.save(chat));
        return chat;
    }
};

} // namespace

// A damaged library set aside takes its pins and folders with it: the chats saved by then are
// never pruned, while chats saved after it are, as usual.
TEST(ChatLibrary, ChatsFromBeforeADamagedLibraryWasSetAsideAreNotPruned)
{
    LibraryFixture fx;
    const qsizetype limit = ChatArchive::kOrdinaryLimit;
    const SavedChat pinned = fx.add(QStringLiteral("Pinned long ago"), 90 * 86400);
    ChatLibraryData data;
    data.pinned = {pinned.id};
    ASSERT_TRUE(ChatLibraryFile::save(fx.archive.libraryPath(), data));
    for (qsizetype i = 0; i < limit; ++i)
        fx.add(QStringLiteral("Chat %1").arg(i), 86400 + i * 60);
    ASSERT_EQ(fx.archive.loadAll().size(), limit + 1) << "the pinned chat is kept beyond the limit";

    // The library is damaged, set aside when read, and written anew without the pins.
    fx.data.write(QStringLiteral("chat-library.json"), "{\"folders\": [");
    {
        ChatLibrary library(fx.archive);
        EXPECT_TRUE(library.data().pinned.isEmpty());
        library.createFolder(QStringLiteral("Work"));
    }
    ASSERT_EQ(QDir(fx.data.path()).entryList({QStringLiteral("chat-library.unreadable-*.json")}).size(), 1);

    // Newer chats: the old ones all stay; beyond the limit the newer ones go as before.
    for (qsizetype i = 0; i < limit + 2; ++i)
        EXPECT_TRUE(fx.archive.save(savedChat(QStringLiteral("New %1").arg(i), fx.now.addSecs(120 + i))));
    const QList<SavedChat> all = fx.archive.loadAll();
    const QStringList titles = titlesOf(all);
    EXPECT_TRUE(titles.contains(QStringLiteral("Pinned long ago")));
    EXPECT_EQ(titles.filter(QStringLiteral("Chat ")).size(), limit);
    EXPECT_EQ(titles.filter(QStringLiteral("New ")).size(), limit);
    EXPECT_FALSE(titles.contains(QStringLiteral("New 0")));
}

TEST(ChatLibrary, WithoutAFileItIsEmptyAndTheFirstFolderWritesAllFourKeys)
{
    LibraryFixture fx;
    ChatLibrary library(fx.archive);
    EXPECT_EQ(library.data(), ChatLibraryData{});
    const ChatFolder folder = library.createFolder(QStringLiteral("  Work\n"));
    EXPECT_EQ(folder.name, QStringLiteral("Work"));
    EXPECT_EQ(folder.color, QStringLiteral("#8B5CF6"));
    const QJsonObject json = libraryJson(library.file());
    EXPECT_EQ(json.keys(), (QStringList{"folders", "pinned", "placement", "titles"}));
    EXPECT_EQ(json.value("folders").toArray().size(), 1);
    EXPECT_TRUE(json.value("pinned").toArray().isEmpty());

    library.renameFolder(folder.id, QStringLiteral("   "));
    EXPECT_EQ(library.data().folders.first().name, QStringLiteral("Work"));
    library.renameFolder(QUuid::createUuid(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(library.data().folders.first().name, QStringLiteral("Work"));
}

TEST(ChatLibrary, DefaultFolderNamesAndColours)
{
    struct Case {
        QStringList existing;
        QString expected;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("New Folder")},
        {{QStringLiteral("New Folder"), QStringLiteral("New Folder 2")}, QStringLiteral("New Folder 3")},
        {{QStringLiteral("New Folder 2")}, QStringLiteral("New Folder")},
        {{QStringLiteral("new folder")}, QStringLiteral("New Folder")},
    };
    for (const Case &c : cases) {
        LibraryFixture fx;
        ChatLibrary library(fx.archive);
        for (const QString &name : c.existing)
            library.createFolder(name);
        EXPECT_EQ(library.newFolderName(), c.expected) << c.existing.join(u',').toStdString();
    }
    LibraryFixture fx;
    ChatLibrary library(fx.archive);
    QStringList colours;
    for (int i = 0; i < 8; ++i)
        colours << library.createFolder(QString()).color;
    EXPECT_EQ(colours.first(), QStringLiteral("#8B5CF6"));
    EXPECT_EQ(colours.at(7), QStringLiteral("#8B5CF6"));
    EXPECT_EQ(colours.at(6), QStringLiteral("#64748B"));
    EXPECT_EQ(library.data().folders.at(1).name, QStringLiteral("New Folder 2"));
    EXPECT_EQ(ChatLibrary::folderColorName(QStringLiteral("#0EA5E9")), QStringLiteral("Blue"));
    EXPECT_EQ(ChatLibrary::folderColorName(QStringLiteral("#0ea5e9")), QStringLiteral("#0ea5e9"));
}

TEST(ChatLibrary, SectionsPinnedFoldersAndDateGroups)
{
    LibraryFixture fx;
    const SavedChat both = fx.add(QStringLiteral("pinned and filed"), 60);
    const SavedChat filed = fx.add(QStringLiteral("filed"), 120);
    const SavedChat orphan = fx.add(QStringLiteral("in a folder that is gone"), 180);
    const SavedChat plain = fx.add(QStringLiteral("plain"), 240);
    ChatLibrary library(fx.archive);
    const ChatFolder work = library.createFolder(QStringLiteral("Work"));
    const ChatFolder empty = library.createFolder(QStringLiteral("Empty"));
    library.move(both.id, work);
    library.togglePin(both.id);
    library.move(filed.id, work);
    library.move(orphan.id, ChatFolder{QUuid::createUuid(), QStringLiteral("Gone"), QString(), {}});

    ChatLibrary::Sections s = library.sections(QString(), fx.now);
    EXPECT_EQ(titlesOf(s.pinned), QStringList{"pinned and filed"});
    ASSERT_EQ(s.folders.size(), 2);
    EXPECT_EQ(s.folders.at(0).first.id, work.id);
    EXPECT_EQ(titlesOf(s.folders.at(0).second), QStringList{"filed"}) << "a pinned chat shows once";
    EXPECT_EQ(s.folders.at(1).first.id, empty.id);
    EXPECT_FALSE(library.folderOf(orphan.id).has_value());
    QStringList grouped;
    for (const auto &[label, chats] : s.groups)
        grouped << titlesOf(chats);
    EXPECT_EQ(grouped, (QStringList{"in a folder that is gone", "plain"}));

    // Any query, even spaces only, hides folders without a matching chat.
    s = library.sections(QStringLiteral("  "), fx.now);
    ASSERT_EQ(s.folders.size(), 1);
    EXPECT_EQ(s.folders.at(0).first.id, work.id);

    // Deleting the folder keeps its chats, their pin and titles.
    library.rename(filed.id, QStringLiteral("Renamed"));
    library.deleteFolder(work.id);
    s = library.sections(QString(), fx.now);
    EXPECT_EQ(titlesOf(s.pinned), QStringList{"pinned and filed"});
    EXPECT_EQ(s.folders.size(), 1);
    EXPECT_EQ(library.title(*library.chat(filed.id)), QStringLiteral("Renamed"));
    EXPECT_EQ(fx.archive.loadAll().size(), 4);
}

TEST(ChatLibrary, DateGroupsCountSecondsBackFromMidnight)
{
    const QDateTime now(QDate(2026, 6, 17), QTime(15, 30));
    const QDateTime midnight = now.date().startOfDay();
    struct Case {
        QDateTime updated;
        QString group;
    };
    const QList<Case> cases = {
        {midnight, QStringLiteral("Today")},
        {now.addDays(2), QStringLiteral("Today")},
        {midnight.addSecs(-60), QStringLiteral("Yesterday")},
        {midnight.addSecs(-86400), QStringLiteral("Yesterday")},
        {midnight.addSecs(-86401), QStringLiteral("Previous 7 Days")},
        {midnight.addSecs(-604800), QStringLiteral("Previous 7 Days")},
        {midnight.addSecs(-604801), QStringLiteral("Previous 30 Days")},
        {midnight.addSecs(-2592000), QStringLiteral("Previous 30 Days")},
        {midnight.addSecs(-2592001), QStringLiteral("Older")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatLibrary::dateGroup(c.updated, now), c.group) << c.updated.toString(Qt::ISODate).toStdString();
}

TEST(ChatLibrary, SearchIgnoresCaseAndAccentsButNotSymbols)
{
    LibraryFixture fx;
    SavedChat cafe = savedChat(QStringLiteral("Dinner"), fx.now.addSecs(-60),
                               {SavedChat::SavedTurn{QStringLiteral("Menu at the Café"),
                                                     {Item{Item::Note{QStringLiteral("checkmark.circle"),
                                                                      QStringLiteral("Booked"), QStringLiteral("Table for two")}},
                                                      Item{Item::Error{QStringLiteral("The kitchen timed out")}}},
                                                     QStringLiteral("gpt-model")}});
    ASSERT_TRUE(fx.archive.save(cafe));
    fx.add(QStringLiteral("Something else"));
    ChatLibrary library(fx.archive);
    struct Case {
        QString query;
        bool found;
    };
    const QList<Case> cases = {
        {QStringLiteral("cafe menu"), true},   {QStringLiteral("CAFÉ"), true},
        {QStringLiteral("booked two"), true},  {QStringLiteral("kitchen"), true},
        {QStringLiteral("enu"), true},         {QStringLiteral("checkmark"), false},
        {QStringLiteral("gpt-model"), false},  {QStringLiteral("cafe pizza"), false},
        {QStringLiteral("dinner"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(library.matches(cafe, c.query), c.found) << c.query.toStdString();
    library.rename(cafe.id, QStringLiteral("Anniversary"));
    EXPECT_TRUE(library.matches(cafe, QStringLiteral("anniversary")));
    EXPECT_EQ(library.sections(QStringLiteral("anniversary"), fx.now).groups.value(0).second.size(), 1);
}

TEST(ChatLibrary, DisplayTitles)
{
    const QString eighty(80, u'a');
    const QString eightyOne(81, u'b');
    EXPECT_EQ(ChatLibrary::derivedTitle(eighty), eighty);
    EXPECT_EQ(ChatLibrary::derivedTitle(eightyOne), QString(78, u'b') + QChar(0x2026));
    EXPECT_EQ(ChatLibrary::derivedTitle(QStringLiteral("\n\r\nThird line\nfourth")), QStringLiteral("Third line"));
    EXPECT_EQ(ChatLibrary::derivedTitle(QStringLiteral("  kept as is  ")), QStringLiteral("  kept as is  "));
    // Characters are what the user sees: an emoji with its modifier is one and is never split.
    const QString flags = QString(79, u'x') + QString::fromUtf8("\U0001F44D\U0001F3FD");
    EXPECT_EQ(ChatLibrary::derivedTitle(flags), flags);
    const QString longFlags = QString(77, u'x') + QString::fromUtf8("\U0001F44D\U0001F3FD\U0001F44D\U0001F3FDyz");
    EXPECT_EQ(ChatLibrary::derivedTitle(longFlags), QString(77, u'x') + QString::fromUtf8("\U0001F44D\U0001F3FD\u2026"));
    // After Devanagari too: the cut falls after the 75th emoji, never inside one.
    QString meeting = QString::fromUtf8("मीटिंग");
    for (int i = 0; i < 80; ++i)
        meeting += QString::fromUtf8("\U0001F44D");
    EXPECT_EQ(ChatLibrary::derivedTitle(meeting), meeting.left(6 + 2 * 75) + QChar(0x2026));

    LibraryFixture fx;
    const SavedChat chat = fx.add(eightyOne);
    ChatLibrary library(fx.archive);
    library.rename(chat.id, QString(200, u'c'));
    EXPECT_EQ(library.title(*library.chat(chat.id)), QString(200, u'c'));
    library.rename(chat.id, QStringLiteral(" \n "));
    EXPECT_EQ(library.title(*library.chat(chat.id)), QString(78, u'b') + QChar(0x2026));
    EXPECT_TRUE(library.data().titles.empty());
}

TEST(ChatLibrary, Previews)
{
    struct Case {
        QString text;
        QString preview;
    };
    const QList<Case> cases = {
        {QStringLiteral("```\nlet x = 1\n```"), QStringLiteral("let x = 1")},
        {QStringLiteral("> - [x] **Done** see [the docs](https://example.com)"), QStringLiteral("- [x] Done see the docs")},
        {QStringLiteral("1) First step"), QStringLiteral("First step")},
        {QStringLiteral("## Heading"), QStringLiteral("Heading")},
        {QStringLiteral("\t  * a *single* star_and_under__score__ ~~gone~~ `code`"), QStringLiteral("a *single* star_and_underscore gone code")},
        {QStringLiteral("```\n```"), QString()},
        {QStringLiteral("\n\n   \nsecond"), QStringLiteral("second")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatLibrary::preview(c.text), c.preview) << c.text.toStdString();
}

TEST(ChatLibrary, FollowsTheArchive)
{
    LibraryFixture fx;
    ChatLibrary library(fx.archive);
    QSignalSpy changed(&library, &ChatLibrary::changed);
    const SavedChat chat = fx.add(QStringLiteral("later"));
    EXPECT_EQ(titlesOf(library.chats()), QStringList{"later"});
    EXPECT_GE(changed.count(), 1);
    fx.archive.remove(chat.id);
    EXPECT_TRUE(library.chats().isEmpty());
}

TEST(ChatLibrary, DeleteTakesEverythingAndUndoPutsItAllBack)
{
    LibraryFixture fx;
    const SavedChat chat = fx.add(QStringLiteral("Trip to Rome"));
    const SavedChat other = fx.add(QStringLiteral("Other"));
    ChatLibrary library(fx.archive, fx.services());
    const ChatFolder trips = library.createFolder(QStringLiteral("Trips"));
    library.move(chat.id, trips);
    library.togglePin(chat.id);
    library.rename(chat.id, QStringLiteral("Rome"));

    const std::expected<QUuid, QString> entry = library.deleteChat(chat.id);
    ASSERT_TRUE(entry) << entry.error().toStdString();
    EXPECT_EQ(titlesOf(library.chats()), QStringList{"Other"});
    EXPECT_FALSE(QFileInfo::exists(fx.archive.fileFor(chat.id)));
    EXPECT_EQ(fx.trash.trashed().size(), 1) << "moved to the Trash, not erased";
    const QJsonObject written = libraryJson(library.file());
    EXPECT_TRUE(written.value("pinned").toArray().isEmpty());
    EXPECT_TRUE(written.value("placement").toObject().isEmpty());
    EXPECT_TRUE(written.value("titles").toObject().isEmpty());
    EXPECT_EQ(fx.journal.entries().last().title, QString::fromUtf8("Deleted chat \u201cRome\u201d"));

    const std::expected<int, QString> undone = await(library.undoDelete(*entry));
    ASSERT_TRUE(undone) << undone.error().toStdString();
    ASSERT_NE(library.chat(chat.id), nullptr);
    EXPECT_TRUE(library.isPinned(chat.id));
    EXPECT_EQ(library.folderOf(chat.id)->id, trips.id);
    EXPECT_EQ(library.title(*library.chat(chat.id)), QStringLiteral("Rome"));
    EXPECT_EQ(ChatLibraryFile::load(library.file()).data, library.data());
    EXPECT_NE(library.chat(other.id), nullptr);
}

TEST(ChatLibrary, AChatThatCannotBeMovedIsNotForgotten)
{
    LibraryFixture fx;
    const SavedChat chat = fx.add(QStringLiteral("Kept"));
    ChatLibrary library(fx.archive, fx.services());
    library.togglePin(chat.id);
    const std::expected<QUuid, QString> gone = library.deleteChat(QUuid::createUuid());
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), QStringLiteral("That chat is already gone."));
    EXPECT_TRUE(library.isPinned(chat.id));
}
