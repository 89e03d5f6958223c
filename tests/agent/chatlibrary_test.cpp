// "chat-library.json": its form with dates counted from 2001, reading files written by earlier
// versions, setting an undecodable file aside, and what pruning may delete.
#include "agent/chat/chatlibrary.h"
#include "support/testenv.h"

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
        GTEST_SKIP() << "jq is not installed";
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
