#include "app/foldertrail.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;

TEST(FolderTrail, CountsFromHomeOrTheTopOfTheDisk)
{
    const QString home = QDir::homePath();
    struct Case {
        QString file;
        const char16_t *trail;
    };
    const Case cases[] = {
        {home + QStringLiteral("/notes.txt"), u"Home"},
        {home + QStringLiteral("/Documents/Taxes/2025/return.pdf"), u"Taxes \u203A 2025"},
        {home + QStringLiteral("/Documents/a.txt"), u"Documents"},
        {QStringLiteral("/Volumes/Disk/Photos/p.jpg"), u"Disk \u203A Photos"},
        {QStringLiteral("/etc/hosts"), u"etc"},
        {QStringLiteral("/vmlinuz"), u""},
        // "." and ".." are resolved before comparing with home.
        {home + QStringLiteral("/Documents/../notes.txt"), u"Home"},
        {home + QStringLiteral("/./Documents/./a.txt"), u"Documents"},
        {QStringLiteral("//srv//share///f"), u"srv \u203A share"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(folderTrail(c.file), QString::fromUtf16(c.trail)) << c.file.toStdString();

    // A folder whose name only starts like home's is not inside it.
    EXPECT_EQ(folderTrail(home + QStringLiteral("x/Music/song.mp3")),
              QDir(home).dirName() + QStringLiteral("x \u203A Music"));
}

TEST(FolderTrail, LinkToHomeIsNotResolved)
{
    test::TempFolder folder;
    const QString link = folder.file(QStringLiteral("home-link"));
    ASSERT_TRUE(QFile::link(QDir::homePath(), link));
    EXPECT_EQ(folderTrail(link + QStringLiteral("/notes.txt")),
              QStringLiteral("%1 \u203A home-link").arg(QDir(folder.path()).dirName()));
}
