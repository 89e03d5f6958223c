#include "app/fileactions.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/trash.h"

#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace mivel {
namespace {

QString home()
{
    return QDir::homePath();
}

struct ProtectedCase {
    QString path;
    bool isProtected;
};

TEST(FileActions, ProtectedFolders)
{
    const QString h = home();
    QDir().mkpath(h + QStringLiteral("/Desktop/inbox"));
    QDir().mkpath(h + QStringLiteral("/.cache/thumbnails/large"));
    QDir().mkpath(h + QStringLiteral("/.config/app"));
    QDir().mkpath(h + QStringLiteral("/Projects"));
    // A link on the Desktop that points into the system's own files.
    QFile::remove(h + QStringLiteral("/Desktop/sharelink"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share"), h + QStringLiteral("/Desktop/sharelink")));

    const ProtectedCase cases[] = {
        {QStringLiteral("/"), true},
        {h, true},
        {h + QStringLiteral("/"), true},
        {h + QStringLiteral("/Desktop"), true},
        {h + QStringLiteral("/DESKTOP"), true},
        {h + QStringLiteral("/Documents"), true},
        {h + QStringLiteral("/Downloads"), true},
        {h + QStringLiteral("/Videos"), true},
        {h + QStringLiteral("/.cache"), true},
        {h + QStringLiteral("/.ssh/id_ed25519"), true},
        {h + QStringLiteral("/.gnupg"), true},
        {h + QStringLiteral("/.config/app/settings.json"), true},
        {h + QStringLiteral("/.local/share/Trash"), true},
        {h + QStringLiteral("/Desktop/sharelink"), true},
        {h + QStringLiteral("/Desktop/sharelink/doc/new-file"), true},
        {h + QStringLiteral("/Desktop/../Desktop"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("/usr/bin/ls"), true},
        {QStringLiteral("/USR/not-yet/made"), true},
        {QStringLiteral("/etc/passwd"), true},
        {QStringLiteral("/boot"), true},
        {QStringLiteral("/var/lib/dpkg"), true},
        {QStringLiteral("/lib/x86_64-linux-gnu"), true},
        {QStringLiteral("/opt/app"), true},
        {QStringLiteral("/media/usb/photos"), true},
        {QStringLiteral("/mnt"), true},
        {QStringLiteral("/home"), true},
        {QStringLiteral("/tmp"), true},
        {h + QStringLiteral("/Desktop/inbox"), false},
        {h + QStringLiteral("/Desktop/report.pdf"), false},
        {h + QStringLiteral("/.cache/thumbnails/large"), false},
        {h + QStringLiteral("/.cache/thumbnails/large/x.png"), false},
        {h + QStringLiteral("/Projects"), false},
        {QStringLiteral("/tmp/scratch.txt"), false},
        {QStringLiteral("/var/tmp/build-1"), false},
        {QStringLiteral("/etc/../tmp/x"), false},
    };
    for (const ProtectedCase &c : cases)
        EXPECT_EQ(FileActions::isProtectedFolder(c.path), c.isProtected) << c.path.toStdString();
}

TEST(FileActions, CanonicalPathResolvesTheExistingPartAndKeepsTheRest)
{
    test::TempFolder dir;
    QDir().mkpath(dir.file(QStringLiteral("real/inner")));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("real")), dir.file(QStringLiteral("link"))));
    const QString real = QFileInfo(dir.file(QStringLiteral("real"))).canonicalFilePath();
    EXPECT_EQ(FileActions::canonicalPath(dir.file(QStringLiteral("link/inner/./x/../new/file.txt"))),
              real + QStringLiteral("/inner/new/file.txt"));
    EXPECT_EQ(FileActions::canonicalPath(QStringLiteral("/nonexistent-root-item/a")),
              QStringLiteral("/nonexistent-root-item/a"));
}

TEST(FileActions, ItemSizeAddsEverythingInsideAFolder)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("f/a.bin"), QByteArray(1000, 'a'));
    dir.write(QStringLiteral("f/deep/er/b.bin"), QByteArray(234, 'b'));
    dir.write(QStringLiteral("f/.hidden"), QByteArray(10, 'c'));
    EXPECT_EQ(FileActions::itemSize(dir.file(QStringLiteral("f"))), 1244);
    EXPECT_EQ(FileActions::itemSize(dir.file(QStringLiteral("f/a.bin"))), 1000);
    EXPECT_EQ(FileActions::itemSize(dir.file(QStringLiteral("missing"))), 0);
}

TEST(FileActions, TrashRecordsOneEntryAndUndoPutsEverythingBack)
{
    test::TempFolder dir;
    UndoJournal journal(dir.file(QStringLiteral("data/undo.json")));
    FreedesktopTrash trash;
    const QString a = dir.write(QStringLiteral("downloads/a.zip"), QByteArray(300, 'a'));
    const QString b = dir.write(QStringLiteral("downloads/b folder/b.txt"), QByteArray(20, 'b'));
    const QString missing = dir.file(QStringLiteral("downloads/gone.txt"));
    const QString folder = QFileInfo(b).absolutePath();

    const auto outcome = FileActions::trash({a, missing, folder, home()}, journal, trash);
    ASSERT_EQ(outcome.moved.size(), 2);
    EXPECT_EQ(outcome.moved[0].from, a);
    EXPECT_EQ(outcome.moved[0].bytes, 300);
    EXPECT_EQ(outcome.moved[1].from, folder);
    EXPECT_EQ(outcome.moved[1].bytes, 20);
    EXPECT_TRUE(outcome.moved[0].to.startsWith(trash.homeTrash() + QStringLiteral("/files/")));
    ASSERT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(outcome.failed[0].path, missing);
    EXPECT_EQ(outcome.failed[0].reason, QStringLiteral("it no longer exists"));
    EXPECT_EQ(outcome.failed[1].reason, QStringLiteral("Mivel doesn't move this folder"));
    ASSERT_TRUE(outcome.undoID);
    const auto entry = journal.entry(*outcome.undoID);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Moved 2 items to the Trash"));
    ASSERT_EQ(entry->moves.size(), 2);
    EXPECT_EQ(entry->moves[1].to, outcome.moved[1].to);
    EXPECT_FALSE(entry->moves[1].created);

    if (!QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty()) {
        QProcess list;
        list.start(QStringLiteral("trash-list"), {});
        ASSERT_TRUE(list.waitForFinished(30000));
        const QString listed = QString::fromUtf8(list.readAllStandardOutput());
        EXPECT_TRUE(listed.contains(a) && listed.contains(folder)) << listed.toStdString();
    }

    Undoer undoer(journal, {&trash, nullptr, nullptr, nullptr, nullptr});
    auto undone = test::await(undoer.undo(*outcome.undoID));
    ASSERT_TRUE(undone) << undone.error().message.toStdString();
    EXPECT_EQ(undone->restored, 2);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(outcome.moved[0].to));
}

TEST(FileActions, NothingMovedRecordsNothing)
{
    test::TempFolder dir;
    UndoJournal journal(std::nullopt);
    FreedesktopTrash trash;
    const auto outcome = FileActions::trash({dir.file(QStringLiteral("none")), QStringLiteral("/usr")}, journal, trash);
    EXPECT_TRUE(outcome.moved.isEmpty());
    EXPECT_EQ(outcome.failed.size(), 2);
    EXPECT_FALSE(outcome.undoID);
    EXPECT_TRUE(journal.entries().isEmpty());
    EXPECT_EQ(FileActions::trashTitle(1), QStringLiteral("Moved 1 item to the Trash"));
}

} // namespace
} // namespace mivel
