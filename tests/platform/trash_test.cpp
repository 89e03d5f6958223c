// The desktop Trash against trash-cli, an independent reader of the freedesktop.org Trash.
#include "platform/trash.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

QString run(const QString &program, const QStringList &arguments, const QString &folder = {},
            const QByteArray &input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return QStringLiteral("<timed out>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool haveTrashCli()
{
    return !QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FreedesktopTrash, TrashCliListsAndRestoresWhatWeTrashed)
{
    if (!haveTrashCli())
        GTEST_FAIL() << "trash-cli is not installed";
    test::TempFolder dir;
    FreedesktopTrash trash;
    ASSERT_TRUE(trash.homeTrash().startsWith(test::processRoot())) << "tests use their own Trash";
    // Names that need percent-encoding in the record.
    const QString odd = dir.write(QStringLiteral("50% off — Notes #1.txt"), "odd");
    const QString plain = dir.write(QStringLiteral("report.pdf"), "plain");
    auto trashedOdd = trash.moveToTrash(odd);
    auto trashedPlain = trash.moveToTrash(plain);
    ASSERT_TRUE(trashedOdd) << trashedOdd.error().toStdString();
    ASSERT_TRUE(trashedPlain);
    EXPECT_FALSE(QFileInfo::exists(odd));
    EXPECT_EQ(*trashedOdd, trash.homeTrash() + QStringLiteral("/files/50% off — Notes #1.txt"));

    const QString listed = run(QStringLiteral("trash-list"), {});
    EXPECT_TRUE(listed.contains(QLatin1Char(' ') + odd + QLatin1Char('\n'))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QLatin1Char(' ') + plain + QLatin1Char('\n'))) << listed.toStdString();

    // trash-restore puts the plain one back where it was; its record goes with it.
    run(QStringLiteral("trash-restore"), {dir.path()}, dir.path(), "0\n");
    // Whichever trash-restore listed first, one of the two is back; put the other back ourselves.
    const bool plainBack = QFileInfo::exists(plain);
    const bool oddBack = QFileInfo::exists(odd);
    ASSERT_TRUE(plainBack != oddBack) << "trash-restore restored exactly one item";
    const QString other = plainBack ? odd : plain;
    const QString otherInTrash = plainBack ? *trashedOdd : *trashedPlain;
    ASSERT_TRUE(trash.moveBack(otherInTrash, other));
    EXPECT_EQ(readAll(odd), QByteArray("odd"));
    EXPECT_EQ(readAll(plain), QByteArray("plain"));
    const QString after = run(QStringLiteral("trash-list"), {});
    EXPECT_FALSE(after.contains(odd)) << after.toStdString();
    EXPECT_FALSE(after.contains(plain)) << after.toStdString();
    EXPECT_TRUE(QDir(trash.homeTrash() + QStringLiteral("/info")).isEmpty());
}

TEST(FreedesktopTrash, SameNameTwiceKeepsBoth)
{
    test::TempFolder dir;
    FreedesktopTrash trash;
    const QString a = dir.write(QStringLiteral("one/notes.txt"), "one");
    const QString b = dir.write(QStringLiteral("two/notes.txt"), "two");
    auto first = trash.moveToTrash(a);
    auto second = trash.moveToTrash(b);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readAll(*first), QByteArray("one"));
    EXPECT_EQ(readAll(*second), QByteArray("two"));
    if (haveTrashCli()) {
        const QString listed = run(QStringLiteral("trash-list"), {});
        EXPECT_TRUE(listed.contains(a) && listed.contains(b)) << listed.toStdString();
    }
    ASSERT_TRUE(trash.moveBack(*first, a));
    ASSERT_TRUE(trash.moveBack(*second, b));
}

TEST(FreedesktopTrash, FolderAndLinkGoAsThemselves)
{
    test::TempFolder dir;
    FreedesktopTrash trash;
    const QString folder = dir.file(QStringLiteral("project"));
    dir.write(QStringLiteral("project/src/main.c"), "int main;");
    const QString link = dir.file(QStringLiteral("shortcut"));
    ASSERT_TRUE(QFile::link(folder, link));
    auto trashedLink = trash.moveToTrash(link);
    ASSERT_TRUE(trashedLink);
    EXPECT_TRUE(QFileInfo(*trashedLink).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/src/main.c"))) << "the link's target stays";
    auto trashedFolder = trash.moveToTrash(folder);
    ASSERT_TRUE(trashedFolder);
    EXPECT_EQ(readAll(*trashedFolder + QStringLiteral("/src/main.c")), QByteArray("int main;"));
    ASSERT_TRUE(trash.moveBack(*trashedFolder, folder));
    ASSERT_TRUE(trash.moveBack(*trashedLink, link));
    EXPECT_EQ(readAll(link + QStringLiteral("/src/main.c")), QByteArray("int main;"));
}

TEST(FreedesktopTrash, MoveBackNeverReplacesAndMissingItemFails)
{
    test::TempFolder dir;
    FreedesktopTrash trash;
    const QString a = dir.write(QStringLiteral("a.txt"), "old");
    auto trashed = trash.moveToTrash(a);
    ASSERT_TRUE(trashed);
    dir.write(QStringLiteral("a.txt"), "new");
    EXPECT_FALSE(trash.moveBack(*trashed, a));
    EXPECT_EQ(readAll(a), QByteArray("new"));
    EXPECT_EQ(readAll(*trashed), QByteArray("old"));
    auto missing = trash.moveToTrash(dir.file(QStringLiteral("nothing-here")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), QStringLiteral("Couldn't move nothing-here to the Trash: it no longer exists"));
}

// A file on another mount goes to that mount's own Trash, named relative to the mount.
TEST(FreedesktopTrash, OtherMountUsesItsTopDirectoryTrash)
{
    const QString shm = QStringLiteral("/dev/shm");
    struct stat shmStat {}, dataStat {};
    if (::stat("/dev/shm", &shmStat) != 0
        || ::stat(QFile::encodeName(test::processRoot()).constData(), &dataStat) != 0
        || shmStat.st_dev == dataStat.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable second mount";
    QTemporaryDir scratch(shm + QStringLiteral("/mivel-trash-test-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString topTrash = shm + QStringLiteral("/.Trash-") + QString::number(::getuid());
    const bool hadTopTrash = QFileInfo::exists(topTrash);
    const QString file = scratch.filePath(QStringLiteral("draft.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("draft");
    }
    FreedesktopTrash trash;
    auto trashed = trash.moveToTrash(file);
    ASSERT_TRUE(trashed) << trashed.error().toStdString();
    EXPECT_TRUE(trashed->startsWith(topTrash + QStringLiteral("/files/"))) << trashed->toStdString();
    const QString info = topTrash + QStringLiteral("/info/") + QFileInfo(*trashed).fileName() + QStringLiteral(".trashinfo");
    const QByteArray record = readAll(info);
    EXPECT_TRUE(record.contains("\nPath=" + QFile::encodeName(QDir(shm).relativeFilePath(file)).toPercentEncoding("/") + "\n"))
        << record.constData();
    if (haveTrashCli()) {
        const QString listed = run(QStringLiteral("trash-list"), {});
        EXPECT_TRUE(listed.contains(file)) << listed.toStdString();
    }
    ASSERT_TRUE(trash.moveBack(*trashed, file));
    EXPECT_FALSE(QFileInfo::exists(info));
    if (!hadTopTrash)
        QDir(topTrash).removeRecursively();
}

} // namespace
} // namespace mivel
