// The Downloads watcher over a real folder: a file saved, a partial download renamed into
// place, a file written in place and closed, a deletion, each one burst after the quiet time; a
// storm of 3,000 files is one burst and every file is routed once. The scan's new-file test as a
// table over real files, "files.seen" (identity of a file, not only its path; capped without
// making a big folder's files new again) and the "files.auto" switch.

#include "intake/downloadswatch.h"

#include "app/settingsstore.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

// Sets a file's modification time `secondsAgo` in the past.
void age(const QString &path, int secondsAgo)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    const timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

struct Folder {
    TempFolder dir;
    TempFolder config;
    SettingsStore settings{config.path(), QStringLiteral("test")};
    QStringList routed;
    DownloadsScan scan{settings, dir.path(), [this] { return settings.storedBool(QStringLiteral("files.auto"), true); },
                       [this](QString path, QDateTime) -> QCoro::Task<void> {
                           routed << QFileInfo(path).fileName();
                           co_return;
                       }};

    QString old(const QString &name, const QByteArray &bytes = "data")
    {
        const QString path = dir.write(name, bytes);
        age(path, 10);
        return path;
    }
    int scanNow(QDateTime now = QDateTime::currentDateTimeUtc()) { return await(scan.scan(now)); }
    QStringList seen() const { return settings.object(QLatin1String(DownloadsScan::kSeenKey)).value_or(QVariant()).toStringList(); }
};

TEST(DownloadsScanTest, TheNewFileTest)
{
    Folder f;
    f.old("statement.pdf");
    f.old("SCAN.PDF");
    f.old("photo.heic");
    f.old("movimenti.csv");
    f.old("notes.txt");
    f.old("empty.pdf", "");
    f.old("film.pdf.download");
    f.old("report.download");
    f.old(".hidden.pdf");
    f.old("sub/inner.pdf");
    QDir(f.dir.path()).mkdir(QStringLiteral("folder.pdf"));
    f.dir.write("fresh.pdf", "just written"); // written now: still arriving
    ASSERT_TRUE(QFile::link(f.dir.file("statement.pdf"), f.dir.file("link.pdf")));

    EXPECT_EQ(f.scanNow(), 4);
    EXPECT_EQ(f.routed, (QStringList{"SCAN.PDF", "movimenti.csv", "photo.heic", "statement.pdf"})) << f.routed.join(',').toStdString();
    EXPECT_EQ(f.seen().size(), 4) << "only what was routed is remembered";

    // Seen again: nothing; the fresh file is looked at by a later scan.
    f.routed.clear();
    EXPECT_EQ(f.scanNow(QDateTime::currentDateTimeUtc().addSecs(5)), 1);
    EXPECT_EQ(f.routed, QStringList{"fresh.pdf"});

    // A file added more than a day before the scan is never routed.
    f.old("late.pdf");
    f.routed.clear();
    EXPECT_EQ(f.scanNow(QDateTime::currentDateTimeUtc().addSecs(DownloadsScan::kNewForSeconds + 60)), 0);
}

TEST(DownloadsScanTest, AnEmptyFileIsTakenOnceItStaysEmpty)
{
    // Taken so the router can tell it couldn't be read; not while a browser is still filling it.
    Folder f;
    const QString empty = f.dir.write("empty.pdf", "");
    age(empty, 120);
    const QString arriving = f.dir.write("film.pdf", "");
    age(arriving, 120);
    f.dir.write("film.pdf.part", "half of it");
    f.old("young.pdf", "");
    EXPECT_EQ(f.scanNow(), 1);
    EXPECT_EQ(f.routed, QStringList{"empty.pdf"});
}

TEST(DownloadsScanTest, NextMonthsStatementSavedOverThisMonthsIsNew)
{
    Folder f;
    const QString path = f.old("statement.pdf", "march");
    EXPECT_EQ(f.scanNow(), 1);
    EXPECT_EQ(f.scanNow(), 0);
    QFile::remove(path);
    f.old("statement.pdf", "april, longer");
    EXPECT_EQ(f.scanNow(), 1) << "a new download at a remembered path is read";
    EXPECT_EQ(f.routed, (QStringList{"statement.pdf", "statement.pdf"}));
}

TEST(DownloadsScanTest, SwitchedOffNothingIsListedOrRemembered)
{
    Folder f;
    f.old("statement.pdf");
    f.settings.setValue(QStringLiteral("files.auto"), false);
    EXPECT_EQ(f.scanNow(), 0);
    EXPECT_TRUE(f.seen().isEmpty());
    f.settings.setValue(QStringLiteral("files.auto"), true);
    EXPECT_EQ(f.scanNow(), 1) << "picked up by the first scan after it is on again";
}

TEST(DownloadsScanTest, SeenKeepsTheNewest600ButNeverForgetsFilesStillHere)
{
    Folder f;
    QStringList older;
    for (int i = 0; i < 600; ++i)
        older << QStringLiteral("/gone/file%1.pdf\t1:1:1").arg(i);
    f.settings.setValue(QLatin1String(DownloadsScan::kSeenKey), older);
    f.old("new.pdf");
    EXPECT_EQ(f.scanNow(), 1);
    const QStringList seen = f.seen();
    ASSERT_EQ(seen.size(), 600);
    EXPECT_EQ(seen.constFirst(), QStringLiteral("/gone/file1.pdf\t1:1:1")) << "the oldest went";
    EXPECT_TRUE(seen.constLast().startsWith(f.dir.file("new.pdf") + QLatin1Char('\t')));

    // 700 files of today: all remembered, so the next scan routes none of them again.
    for (int i = 0; i < 700; ++i)
        f.old(QStringLiteral("today%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(f.scanNow(), 700);
    EXPECT_EQ(f.scanNow(), 0);
    EXPECT_GE(f.seen().size(), 701);
}

TEST(DownloadsWatchTest, EachKindOfArrivalIsOneBurstAfterTheQuietTime)
{
    TempFolder dir;
    int bursts = 0;
    DownloadsWatch watch(dir.path(), [&] { ++bursts; }, 300ms, 30s);
    ASSERT_TRUE(watch.start());
    EXPECT_TRUE(watch.start()) << "a second start does nothing";

    dir.write("saved.pdf", "x");
    ASSERT_TRUE(waitUntil([&] { return bursts == 1; }));

    // A partial download renamed into place.
    const QString part = dir.write("statement.pdf.part", "partial");
    ASSERT_TRUE(waitUntil([&] { return bursts == 2; }));
    ASSERT_TRUE(QFile::rename(part, dir.file("statement.pdf")));
    ASSERT_TRUE(waitUntil([&] { return bursts == 3; }));

    // Written in place and closed (no creation).
    {
        QFile file(dir.file("saved.pdf"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    ASSERT_TRUE(waitUntil([&] { return bursts == 4; }));
    QFile::remove(dir.file("saved.pdf"));
    ASSERT_TRUE(waitUntil([&] { return bursts == 5; }));
    // Nothing more comes by itself.
    QElapsedTimer quiet;
    quiet.start();
    EXPECT_FALSE(waitUntil([&] { return bursts > 5; }, 800ms));
}

TEST(DownloadsWatchTest, AMissingFolderIsNotWatched)
{
    TempFolder dir;
    DownloadsWatch watch(dir.file("none"), [] {});
    EXPECT_FALSE(watch.start());
    EXPECT_FALSE(watch.watching());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("none")));
    EXPECT_TRUE(watch.start()) << "a later start tries again";
}

TEST(DownloadsWatchTest, AStormOf3000FilesIsOneScanThatReachesThemAll)
{
    Folder f;
    QElapsedTimer sinceLast;
    int bursts = 0;
    qint64 afterLastWrite = -1;
    DownloadsWatch watch(f.dir.path(), [&] {
        ++bursts;
        afterLastWrite = sinceLast.elapsed();
    });
    ASSERT_TRUE(watch.start());
    for (int i = 0; i < 3000; ++i) {
        f.dir.write(QStringLiteral("file%1.pdf").arg(i, 4, 10, QLatin1Char('0')), "statement");
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    sinceLast.start();
    ASSERT_TRUE(waitUntil([&] { return bursts >= 1; }, 20s));
    EXPECT_FALSE(waitUntil([&] { return bursts > 1; }, 3s)) << "one burst for the storm";
    EXPECT_GE(afterLastWrite, 2000) << "the scan waits for the folder to be quiet";

    // The scan runs once the files are two seconds old.
    EXPECT_EQ(f.scanNow(QDateTime::currentDateTimeUtc().addSecs(3)), 3000);
    EXPECT_EQ(f.routed.size(), 3000);
    EXPECT_EQ(QSet<QString>(f.routed.cbegin(), f.routed.cend()).size(), 3000) << "each file once";
    EXPECT_EQ(f.scanNow(QDateTime::currentDateTimeUtc().addSecs(3)), 0) << "and not again";
}

} // namespace
