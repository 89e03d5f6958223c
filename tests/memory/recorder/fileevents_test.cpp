#include "memory/fileevents.h"

#include "platform/fileorigin.h"
#include "platform/inotifywatcher.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

bool touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool setOrigin(const QString &path, const QString &url)
{
    QProcess setfattr;
    setfattr.start(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.xdg.origin.url"),
                                                QStringLiteral("-v"), url, path});
    return setfattr.waitForFinished(5000) && setfattr.exitCode() == 0;
}

std::optional<QString> noOrigin(const QString &)
{
    return std::nullopt;
}

// The three watched folders in a private home, with the recorder's half that runs off the main
// thread watching them (latency shortened) and the rows it hands back.
class FileEvents : public ::testing::Test
{
protected:
    TempFolder home;
    QString downloads = home.file(QStringLiteral("Downloads"));
    QString desktop = home.file(QStringLiteral("Desktop"));
    QString documents = home.file(QStringLiteral("Documents"));
    std::unique_ptr<FileEventRecorder> recorder;
    QList<FileEvent> rows;

    void SetUp() override
    {
        QDir().mkpath(downloads);
        QDir().mkpath(documents); // the Desktop appears later
        recorder = std::make_unique<FileEventRecorder>(QStringList{downloads, desktop, documents}, downloads,
                                                       &downloadOriginUrl, 300);
        QObject::connect(recorder.get(), &FileEventRecorder::rows, recorder.get(),
                         [this](const QList<FileEvent> &batch) { rows += batch; });
        QSignalSpy started(recorder.get(), &FileEventRecorder::started);
        recorder->start();
        ASSERT_TRUE(started.wait(5000));
        ASSERT_TRUE(started.constFirst().at(0).toBool());
    }

    // Waits until `wanted` rows arrived, then a little more for stray ones.
    QList<FileEvent> take(int wanted)
    {
        (void)QTest::qWaitFor([&] { return rows.size() >= wanted; }, 5000);
        QTest::qWait(500);
        return std::exchange(rows, {});
    }
};

} // namespace

TEST(FileEventRows, MakesOneRowPerFileFromWhatIsOnDiskNow)
{
    TempFolder folder;
    const QString downloads = folder.file(QStringLiteral("Downloads"));
    const QString kept = downloads + QStringLiteral("/report.pdf");
    const QString moved = folder.file(QStringLiteral("Documents/moved.txt"));
    const QString finished = downloads + QStringLiteral("/song.mp3");
    ASSERT_TRUE(touch(kept) && touch(moved) && touch(finished));
    const OriginLookup origin = [&](const QString &path) -> std::optional<QString> {
        return path == kept || path == finished ? std::optional(QStringLiteral("https://files.example/a")) : std::nullopt;
    };
    const QList<FileChange> batch{
        {kept, FileChange::Created, {}},
        {kept, FileChange::Removed, {}}, // a later event of the same path doesn't count
        {moved, FileChange::Renamed, folder.file(QStringLiteral("elsewhere/moved.txt"))},
        {folder.file(QStringLiteral("Documents/gone.txt")), FileChange::Renamed, {}},
        {finished, FileChange::Renamed, downloads + QStringLiteral("/song.mp3.crdownload")},
        {folder.file(QStringLiteral("Documents/.hidden")), FileChange::Created, {}},
        {folder.file(QStringLiteral("Documents/draft.tmp")), FileChange::Created, {}},
    };
    EXPECT_EQ(fileEventRows(batch, downloads, origin),
              (QList<FileEvent>{{kept, QStringLiteral("added from https://files.example/a")},
                                {moved, QStringLiteral("moved here")},
                                {folder.file(QStringLiteral("Documents/gone.txt")), QStringLiteral("removed")},
                                {finished, QStringLiteral("added from https://files.example/a")}}));
}

TEST(FileEventRows, AFolderWithMoreThanEightFilesIsSummarised)
{
    TempFolder folder;
    QList<FileChange> batch;
    for (int i = 0; i < 12; ++i) {
        const QString path = folder.file(QStringLiteral("unpacked/%1.txt").arg(i));
        ASSERT_TRUE(touch(path));
        batch << FileChange{path, FileChange::Created, {}};
    }
    batch << FileChange{folder.file(QStringLiteral("other/one.txt")), FileChange::Removed, {}};
    EXPECT_EQ(fileEventRows(batch, {}, &noOrigin),
              (QList<FileEvent>{{folder.file(QStringLiteral("unpacked")), QStringLiteral("12 files added")},
                                {folder.file(QStringLiteral("other/one.txt")), QStringLiteral("removed")}}));
}

TEST_F(FileEvents, FilesAddedMovedAndRemovedInTheWatchedFolders)
{
    const QString report = documents + QStringLiteral("/report.odt");
    ASSERT_TRUE(touch(report));
    EXPECT_EQ(take(1), (QList<FileEvent>{{report, QStringLiteral("added")}}));

    // Written in place: no row.
    ASSERT_TRUE(touch(report, "more"));
    EXPECT_TRUE(take(0).isEmpty());

    // From Downloads to Documents: gone from one, moved into the other.
    const QString invoice = downloads + QStringLiteral("/invoice.pdf");
    ASSERT_TRUE(touch(invoice));
    (void)take(1);
    const QString filed = documents + QStringLiteral("/invoice.pdf");
    ASSERT_TRUE(QFile::rename(invoice, filed));
    EXPECT_EQ(take(2), (QList<FileEvent>{{invoice, QStringLiteral("removed")}, {filed, QStringLiteral("moved here")}}));

    ASSERT_TRUE(QFile::remove(filed));
    EXPECT_EQ(take(1), (QList<FileEvent>{{filed, QStringLiteral("removed")}}));

    // Hidden files and editor swap files give nothing.
    ASSERT_TRUE(touch(documents + QStringLiteral("/.notes.swp")));
    ASSERT_TRUE(touch(documents + QStringLiteral("/notes.txt~")));
    EXPECT_TRUE(take(0).isEmpty());
}

TEST_F(FileEvents, NewFoldersAreWatchedAsTheyAppearWithWhatIsAlreadyInThem)
{
    // A burst: the folder and its files come before its watch can.
    const QString project = documents + QStringLiteral("/Taxes/2024");
    ASSERT_TRUE(touch(project + QStringLiteral("/a.pdf")));
    ASSERT_TRUE(touch(project + QStringLiteral("/b.pdf")));
    QList<FileEvent> got = take(2);
    std::sort(got.begin(), got.end(), [](const FileEvent &x, const FileEvent &y) { return x.path < y.path; });
    EXPECT_EQ(got, (QList<FileEvent>{{project + QStringLiteral("/a.pdf"), QStringLiteral("added")},
                                     {project + QStringLiteral("/b.pdf"), QStringLiteral("added")}}));
    // Later files in the new folder are seen through its own watch.
    ASSERT_TRUE(touch(project + QStringLiteral("/c.pdf")));
    EXPECT_EQ(take(1), (QList<FileEvent>{{project + QStringLiteral("/c.pdf"), QStringLiteral("added")}}));

    // The Desktop didn't exist when watching began.
    ASSERT_TRUE(QDir().mkpath(desktop));
    QTest::qWait(200);
    ASSERT_TRUE(touch(desktop + QStringLiteral("/todo.txt")));
    EXPECT_EQ(take(1), (QList<FileEvent>{{desktop + QStringLiteral("/todo.txt"), QStringLiteral("added")}}));

    // Twelve files at once in one folder: one summary row.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(touch(documents + QStringLiteral("/photos/%1.jpg").arg(i)));
    EXPECT_EQ(take(1), (QList<FileEvent>{{documents + QStringLiteral("/photos"), QStringLiteral("12 files added")}}));

    // Nothing inside dependency folders.
    ASSERT_TRUE(touch(documents + QStringLiteral("/app/node_modules/x/index.js")));
    EXPECT_TRUE(take(0).isEmpty());
}

TEST_F(FileEvents, ADownloadCarriesTheAddressItCameFrom)
{
    // A real downloader writes the attribute: curl --xattr from a loopback server.
    LoopbackServer server;
    server.route("/files/menu.pdf", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, "%PDF-1.4 menu", "application/pdf");
    });
    const QString target = downloads + QStringLiteral("/menu.pdf");
    const QString address = server.url().toString() + QStringLiteral("/files/menu.pdf");
    QProcess curl;
    QSignalSpy finished(&curl, &QProcess::finished);
    curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--xattr"), QStringLiteral("--noproxy"),
                                        QStringLiteral("*"), QStringLiteral("-o"), target, address});
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(curl.exitCode(), 0);
    ASSERT_EQ(downloadOriginUrl(target), address);
    QList<FileEvent> got = take(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], (FileEvent{target, QStringLiteral("added from ") + address}));

    // Moved out of Downloads, the file keeps its attribute but not the " from ".
    const QString filed = documents + QStringLiteral("/menu.pdf");
    ASSERT_TRUE(QFile::rename(target, filed));
    EXPECT_EQ(take(2), (QList<FileEvent>{{target, QStringLiteral("removed")}, {filed, QStringLiteral("moved here")}}));
}

TEST(FileOrigin, ReadsTheAttributeAndNothingElse)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.zip"));
    ASSERT_TRUE(touch(path));
    EXPECT_EQ(downloadOriginUrl(path), std::nullopt);
    ASSERT_TRUE(setOrigin(path, QStringLiteral("https://example.org/a.zip")));
    EXPECT_EQ(downloadOriginUrl(path), QStringLiteral("https://example.org/a.zip"));
    EXPECT_EQ(downloadOriginUrl(folder.file(QStringLiteral("missing"))), std::nullopt);
}
