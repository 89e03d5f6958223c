// The clean desk over a made-up home: what a scan lists (a table of desks), the kept list, the
// apps, and the clean-up against the real Trash: trash-cli's trash-list sees what went, the
// undo puts it back byte for byte, and a file changed since the look, a gone keeper or a link
// swapped in stays where it is.
#include "app/undoer.h"
#include "intake/cleandesk/cleandesk.h"
#include "platform/trash.h"

#include "cleandeskrig.h"
#include "support/coro.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mivel;
using namespace mivel::test;

namespace {

struct File {
    const char *where; // "d" Downloads, "k" Desktop, else a folder of home
    const char *name;
    qint64 bytes;
    char seed;      // same seed and size: same contents
    qint64 age;     // seconds since modified
    qint64 access;  // seconds since accessed; -1 as modified
};

struct DeskCase {
    const char *what;
    QList<File> files;
    QStringList installers;
    QStringList duplicates; // in any order
    QStringList screenshots;
    QStringList oldDownloads; // in order
};

QStringList names(const QList<CleanDesk::Item> &items)
{
    QStringList list;
    for (const CleanDesk::Item &item : items)
        list << QFileInfo(item.path).fileName();
    return list;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

const QList<DeskCase> &deskCases()
{
    static const QList<DeskCase> cases = {
        {"an empty desk", {}, {}, {}, {}, {}},
        {"an installer just over three days old is listed; one exactly three days old is not",
         {{"d", "Setup.DMG", 20, 'a', 259201, -1}, {"k", "tool.deb", 20, 'b', 259200, -1},
          {"d", "fresh.rpm", 20, 'c', 3600, -1}},
         {"Setup.DMG"}, {}, {}, {}},
        {"installers are left out of the copy search",
         {{"d", "setup.deb", 50000, 'a', days(10), -1}, {"d", "setup copy.deb", 50000, 'a', days(1), -1}},
         {"setup.deb"}, {}, {}, {}},
        {"copies start at 10,000 bytes",
         {{"d", "small.bin", 9999, 'a', 60, -1}, {"k", "small.bin", 9999, 'a', 60, -1},
          {"d", "even.bin", 10000, 'b', 60, -1}, {"k", "even.bin", 10000, 'b', 120, -1}},
         {}, {"even.bin"}, {}, {}},
        {"the copy-named file goes, whatever the dates",
         {{"d", "report copy.pdf", 20000, 'r', days(5), -1}, {"d", "report.pdf", 20000, 'r', 60, -1}},
         {}, {"report copy.pdf"}, {}, {}},
        {"both copy-named: the older stays",
         {{"d", "report (1).pdf", 20000, 'r', 60, -1}, {"k", "report 2.pdf", 20000, 'r', 600, -1}},
         {}, {"report (1).pdf"}, {}, {}},
        {"both copy-named at one date: the one listed first (Downloads) stays",
         {{"d", "report (1).pdf", 20000, 'r', 600, -1}, {"k", "report 2.pdf", 20000, 'r', 600, -1}},
         {}, {"report 2.pdf"}, {}, {}},
        {"three of a kind: the plain name stays",
         {{"d", "a Kopie.txt", 30000, 'x', 60, -1}, {"d", "a copy.txt", 30000, 'x', 6000, -1},
          {"d", "a.txt", 30000, 'x', 10, -1}},
         {}, {"a Kopie.txt", "a copy.txt"}, {}, {}},
        {"GNOME Files' copy names",
         {{"d", "photo.jpg", 30000, 'p', 10, -1}, {"d", "photo (copy).jpg", 30000, 'p', 6000, -1},
          {"d", "photo (another copy).jpg", 30000, 'p', 6000, -1}},
         {}, {"photo (another copy).jpg", "photo (copy).jpg"}, {}, {}},
        {"equal sizes with different contents are no copies",
         {{"d", "one.bin", 40000, 'a', 60, -1}, {"k", "two.bin", 40000, 'b', 60, -1}}, {}, {}, {}, {}},
        {"screenshots on the Desktop by name, not in Downloads, not with another extension",
         {{"k", "Screenshot from 2025-01-02 10-00-00.png", 100, 's', 60, -1},
          {"k", "Screenshot_20250102_100000.png", 100, 't', 60, -1},
          {"k", "Screencast from 2025-01-02 10-00-00.webm", 100, 'u', 60, -1},
          {"k", "Capture d\xe2\x80\x99\xc3\xa9" "cran 2025.jpg", 100, 'v', 60, -1},
          {"d", "Screenshot from 2025-01-03 10-00-00.png", 100, 'w', 60, -1},
          {"k", "Screenshot notes.txt", 100, 'x', 60, -1}},
         {}, {},
         {"Capture d\xe2\x80\x99\xc3\xa9" "cran 2025.jpg", "Screencast from 2025-01-02 10-00-00.webm",
          "Screenshot from 2025-01-02 10-00-00.png", "Screenshot_20250102_100000.png"},
         {}},
        {"a Desktop screenshot and its copy: both listed, the copy also as a duplicate",
         {{"k", "Screenshot from 2025-01-02.png", 20000, 's', 600, -1},
          {"k", "Screenshot from 2025-01-02 (copy).png", 20000, 's', 60, -1}},
         {}, {"Screenshot from 2025-01-02 (copy).png"},
         {"Screenshot from 2025-01-02 (copy).png", "Screenshot from 2025-01-02.png"}, {}},
        {"old downloads: untouched for 90 days, largest first; a recent access keeps one young",
         {{"d", "small old.zip", 10, 'a', days(100), -1}, {"d", "big old.zip", 5000, 'b', days(100), -1},
          {"d", "read lately.zip", 900, 'c', days(100), days(10)}, {"d", "young.zip", 900, 'd', days(89), -1},
          {"k", "desktop old.zip", 900, 'e', days(100), -1}},
         {}, {}, {}, {"big old.zip", "small old.zip"}},
        {"an old installer or copy in Downloads is not an old download too",
         {{"d", "old.deb", 100, 'a', days(100), -1}, {"d", "data.csv", 20000, 'b', days(100), -1},
          {"d", "data copy.csv", 20000, 'b', days(100), -1}},
         {"old.deb"}, {"data copy.csv"}, {}, {"data.csv"}},
    };
    return cases;
}

class DeskScan : public testing::TestWithParam<int>
{
};

} // namespace

TEST_P(DeskScan, ListsWhatTheDeskHolds)
{
    const DeskCase &c = deskCases()[GetParam()];
    SCOPED_TRACE(c.what);
    DeskRig rig;
    for (const File &f : c.files)
        rig.put(QString::fromUtf8(f.where), QString::fromUtf8(f.name), blob(f.bytes, f.seed), f.age, f.access);
    const CleanDesk::Scan scan = rig.scan();
    EXPECT_EQ(names(scan.installers), c.installers);
    EXPECT_EQ(sorted(names(scan.duplicates)), sorted(c.duplicates));
    EXPECT_EQ(sorted(names(scan.screenshots)), sorted(c.screenshots));
    EXPECT_EQ(names(scan.oldDownloads), c.oldDownloads);
    EXPECT_EQ(scan.at, rig.now);
    qint64 bytes = 0;
    for (const auto *list : {&scan.installers, &scan.duplicates})
        for (const CleanDesk::Item &item : *list)
            bytes += item.bytes;
    EXPECT_EQ(scan.trashBytes(), bytes);
    // Every duplicate has a keeper that is not listed for the Trash itself.
    for (const CleanDesk::Item &item : scan.duplicates) {
        ASSERT_TRUE(scan.keepers.contains(item.path)) << item.path.toStdString();
        const QString keeper = scan.keepers.value(item.path).item.path;
        EXPECT_NE(keeper, item.path);
        EXPECT_FALSE(scan.duplicates.contains(scan.keepers.value(item.path).item));
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, DeskScan, testing::Range(0, int(deskCases().size())));

TEST(CleanDeskScan, AMissingDeskGivesEmptyListsAtNow)
{
    DeskRig rig;
    CleanDesk::Places nowhere = CleanDesk::Places::under(rig.folder.path() + QStringLiteral("/nobody"));
    const CleanDesk::Scan scan = CleanDesk::scan(nowhere, rig.now, rig.settings);
    EXPECT_EQ(scan, CleanDesk::Scan{.at = rig.now});
}

TEST(CleanDeskScan, ALinkIsNeverFollowedOutOfTheFolder)
{
    DeskRig rig;
    // Outside the desk: a file with a twin in Downloads, reached by a link on the Desktop.
    const QString outside = rig.put(QStringLiteral("Documents"), QStringLiteral("thesis.pdf"), blob(50000, 't'), 600);
    rig.put(QStringLiteral("d"), QStringLiteral("thesis copy.pdf"), blob(50000, 't'), 60);
    ASSERT_EQ(QFile::link(outside, rig.places.desktop + QStringLiteral("/thesis.pdf")), true);
    ASSERT_EQ(QFile::link(outside, rig.places.desktop + QStringLiteral("/Screenshot from 2025.png")), true);
    const CleanDesk::Scan scan = rig.scan();
    EXPECT_TRUE(scan.duplicates.isEmpty());
    EXPECT_TRUE(scan.screenshots.isEmpty());
}

TEST(CleanDeskScan, AKeptFileIsInNoLaterScanAlsoThroughALink)
{
    DeskRig rig;
    const QString kept = rig.put(QStringLiteral("d"), QStringLiteral("big.deb"), blob(30, 'a'), days(30));
    const QString twin = rig.put(QStringLiteral("d"), QStringLiteral("notes.txt"), blob(20000, 'n'), 60);
    rig.put(QStringLiteral("k"), QStringLiteral("notes copy.txt"), blob(20000, 'n'), 60);
    // Kept through a link to Downloads: the real path is what counts.
    const QString linkFolder = rig.home + QStringLiteral("/dl-link");
    ASSERT_TRUE(QFile::link(rig.places.downloads, linkFolder));
    CleanDesk::keep(linkFolder + QStringLiteral("/big.deb"), rig.settings);
    CleanDesk::keep(rig.places.desktop + QStringLiteral("/notes copy.txt"), rig.settings);
    CleanDesk::keep(rig.places.desktop + QStringLiteral("/notes copy.txt"), rig.settings);
    EXPECT_EQ(CleanDesk::keptPaths(rig.settings).size(), 2);
    const CleanDesk::Scan scan = rig.scan();
    EXPECT_TRUE(scan.installers.isEmpty());
    EXPECT_TRUE(scan.duplicates.isEmpty());
    EXPECT_TRUE(CleanDesk::keptPaths(rig.settings).contains(QFileInfo(kept).canonicalFilePath()));
    (void)twin;
    // A kept list of another type reads as none.
    rig.settings.setValue(QLatin1String(CleanDesk::kKeptKey), QStringLiteral("not a list"));
    EXPECT_EQ(rig.scan().installers.size(), 1);
}

TEST(CleanDeskScan, AScreenshotToolNamedInThePictureCounts)
{
    DeskRig rig;
    const auto png = [](const QByteArray &textChunk) {
        QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
        const auto chunk = [&](const QByteArray &type, const QByteArray &data) {
            const quint32 n = quint32(data.size());
            bytes += char(n >> 24);
            bytes += char(n >> 16);
            bytes += char(n >> 8);
            bytes += char(n);
            bytes += type + data + QByteArray(4, '\0');
        };
        chunk("IHDR", QByteArray(13, '\1'));
        if (!textChunk.isEmpty())
            chunk(textChunk.left(4), textChunk.mid(4));
        chunk("IDAT", QByteArray(10, '\2'));
        chunk("IEND", {});
        return bytes;
    };
    rig.put(QStringLiteral("k"), QStringLiteral("IMG_0001.png"), png(QByteArray("tEXtSoftware\0gnome-screenshot", 29)));
    rig.put(QStringLiteral("k"), QStringLiteral("IMG_0002.png"), png(QByteArray("iTXtSoftware\0\0\0en\0\0Spectacle", 29)));
    rig.put(QStringLiteral("k"), QStringLiteral("IMG_0003.png"), png(QByteArray("tEXtSoftware\0GIMP 2.10", 22)));
    rig.put(QStringLiteral("k"), QStringLiteral("IMG_0004.png"), png({}));
    EXPECT_EQ(sorted(names(rig.scan().screenshots)), (QStringList{QStringLiteral("IMG_0001.png"), QStringLiteral("IMG_0002.png")}));
}

TEST(CleanDeskScan, UnreadableFilesAreNoCopiesOfEachOther)
{
    DeskRig rig;
    // A folder opens but can't be read: each read gives a key of its own.
    EXPECT_NE(CleanDesk::contentKey(rig.home), CleanDesk::contentKey(rig.home));
    EXPECT_NE(CleanDesk::contentKey(rig.home + QStringLiteral("/missing")), CleanDesk::contentKey(rig.home + QStringLiteral("/missing")));
    // The key of a readable file is its SHA-256, as sha256sum gives it.
    const QString file = rig.put(QStringLiteral("d"), QStringLiteral("big.bin"), blob(3 * 1048576 + 17, 'z'));
    QProcess sum;
    sum.start(QStringLiteral("sha256sum"), {file});
    ASSERT_TRUE(sum.waitForFinished(20000));
    EXPECT_EQ(CleanDesk::contentKey(file), QString::fromLatin1(sum.readAllStandardOutput().left(64)));
}

TEST(CleanDeskScan, OnlyTheUsersOwnAppsUnusedFor90DaysAreListedOldestFirst)
{
    DeskRig rig;
    const auto app = [&](const QString &id, const QString &name) {
        QFile file(rig.places.apps.folder + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(name, id).toUtf8());
    };
    app(QStringLiteral("org.example.Old"), QStringLiteral("Old Editor"));
    app(QStringLiteral("org.example.Older"), QStringLiteral("Older Player"));
    app(QStringLiteral("org.example.Recent"), QStringLiteral("Recent"));
    app(QStringLiteral("org.example.Never"), QStringLiteral("Never Seen"));
    app(QStringLiteral("mivel"), QStringLiteral("Mivel"));
    const qint64 now = rig.now.toSecsSinceEpoch();
    QDir().mkpath(QFileInfo(rig.places.apps.usageFile).absolutePath());
    QFile usage(rig.places.apps.usageFile);
    ASSERT_TRUE(usage.open(QIODevice::WriteOnly));
    usage.write(QStringLiteral("<?xml version=\"1.0\"?>\n<application-state>\n<context id=\"\">\n"
                               "<application id=\"org.example.Old.desktop\" open-window-count=\"0\" score=\"3\" last-seen=\"%1\"/>\n"
                               "<application id=\"org.example.Older.desktop\" score=\"1\" last-seen=\"%2\"/>\n"
                               "<application id=\"org.example.Recent.desktop\" score=\"9\" last-seen=\"%3\"/>\n"
                               "<application id=\"mivel.desktop\" score=\"9\" last-seen=\"%2\"/>\n"
                               "<application id=\"org.gnome.Nautilus.desktop\" score=\"9\" last-seen=\"%2\"/>\n"
                               "</context>\n</application-state>\n")
                    .arg(now - days(91))
                    .arg(now - days(200))
                    .arg(now - days(89))
                    .toUtf8());
    usage.close();
    const CleanDesk::Scan scan = rig.scan();
    ASSERT_EQ(scan.oldApps.size(), 2);
    EXPECT_EQ(scan.oldApps[0].name, QStringLiteral("Older Player"));
    EXPECT_EQ(scan.oldApps[1].name, QStringLiteral("Old Editor"));
    EXPECT_EQ(scan.oldApps[1].lastUsed, QDateTime::fromSecsSinceEpoch(now - days(91), Qt::UTC));
}

TEST(CleanDeskFiling, AScreenshotIsFiledByItsMonthInUtc)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    CleanDesk::Item item;
    item.path = QStringLiteral("/home/u/Desktop/Screenshot from 2025-01-31.png");
    item.modified = QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(CleanDesk::filedPath(item, QStringLiteral("/home/u/Pictures")),
              QStringLiteral("/home/u/Pictures/Screenshots/2025-01/Screenshot from 2025-01-31.png"));
    qputenv("TZ", zone);
    tzset();
}

// ---- the clean-up ----

namespace {

struct CleanRig : DeskRig {
    FreedesktopTrash trash;
    Undoer undoer{journal, Undoer::Services{&trash}};

    // What trash-cli lists: the original paths of what is in the Trash.
    static QStringList trashList()
    {
        QProcess list;
        list.start(QStringLiteral("trash-list"), {});
        if (!list.waitForFinished(30000))
            return {QStringLiteral("trash-list did not finish")};
        QStringList paths;
        for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths << line.section(QLatin1Char(' '), 2); // "2026-01-01 10:00:00 /path"
        return paths;
    }
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CleanDeskCleanUp, TrashesAndFilesWithOneUndoThatPutsItAllBack)
{
    CleanRig rig;
    const QString installer = rig.put(QStringLiteral("d"), QStringLiteral("setup.deb"), blob(12345, 'i'), days(5));
    const QString keeper = rig.put(QStringLiteral("d"), QStringLiteral("movie.mkv"), blob(300000, 'm'), days(9));
    const QString copy = rig.put(QStringLiteral("k"), QStringLiteral("movie copy.mkv"), blob(300000, 'm'), days(1));
    const QString shot = rig.put(QStringLiteral("k"), QStringLiteral("Screenshot from 2025-01-31.png"), blob(500, 's'), 60);
    const QDateTime january = QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone::utc());
    setAges(shot, january, 0, 0);
    const CleanDesk::Scan scan = rig.scan();
    ASSERT_EQ(scan.installers.size(), 1);
    ASSERT_EQ(scan.duplicates.size(), 1);
    ASSERT_EQ(scan.screenshots.size(), 1);

    const CleanDesk::Outcome outcome = CleanDesk::clean(scan, rig.places.pictures, rig.journal, rig.trash);
    EXPECT_EQ(outcome.trashed, 2);
    EXPECT_EQ(outcome.filed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.trashedBytes, 12345 + 300000);
    ASSERT_TRUE(outcome.undo);
    const QString filed = rig.places.pictures + QStringLiteral("/Screenshots/2025-01/Screenshot from 2025-01-31.png");
    EXPECT_TRUE(QFile::exists(filed));
    EXPECT_FALSE(QFile::exists(installer));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(keeper));
    // The desktop's Trash (trash-cli here) sees what went, where it came from.
    const QStringList listed = CleanRig::trashList();
    EXPECT_TRUE(listed.contains(installer)) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed.contains(copy)) << listed.join(u'\n').toStdString();
    // One entry puts it all back: a group of the Trash step and the filing.
    const std::optional<UndoJournal::Entry> group = rig.journal.entry(*outcome.undo);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title, QStringLiteral("Clean desk: 312 KB to the Trash"));
    ASSERT_TRUE(group->children);
    EXPECT_EQ(group->children->size(), 2);
    EXPECT_EQ(rig.journal.entry(group->children->at(1))->title, QStringLiteral("Filed 1 screenshots"));

    const auto report = test::await(rig.undoer.undo(*outcome.undo));
    ASSERT_TRUE(report) << report.error().message.toStdString();
    EXPECT_TRUE(report->problems.isEmpty()) << report->problems.join(u'\n').toStdString();
    EXPECT_EQ(contents(installer), blob(12345, 'i'));
    EXPECT_EQ(contents(copy), blob(300000, 'm'));
    EXPECT_EQ(contents(shot), blob(500, 's'));
    EXPECT_FALSE(QFile::exists(filed));
    const QStringList after = CleanRig::trashList();
    EXPECT_FALSE(after.contains(installer));
    EXPECT_FALSE(after.contains(copy));
}

TEST(CleanDeskCleanUp, OnlyInstallersOrOnlyScreenshotsKeepTheirStepsOwnEntry)
{
    CleanRig rig;
    rig.put(QStringLiteral("d"), QStringLiteral("old.rpm"), blob(100, 'o'), days(5));
    CleanDesk::Outcome outcome = CleanDesk::clean(rig.scan(), rig.places.pictures, rig.journal, rig.trash);
    ASSERT_TRUE(outcome.undo);
    EXPECT_EQ(rig.journal.entry(*outcome.undo)->title, QStringLiteral("Moved 1 item to the Trash"));
    EXPECT_EQ(outcome.filed, 0);

    rig.put(QStringLiteral("k"), QStringLiteral("Screenshot from 2025.png"), blob(100, 's'));
    outcome = CleanDesk::clean(rig.scan(), rig.places.pictures, rig.journal, rig.trash);
    ASSERT_TRUE(outcome.undo);
    EXPECT_EQ(rig.journal.entry(*outcome.undo)->title, QStringLiteral("Filed 1 screenshots"));
    EXPECT_EQ(outcome.trashed, 0);

    // Nothing to do: no entry.
    const qsizetype entries = rig.journal.entries().size();
    outcome = CleanDesk::clean(rig.scan(), rig.places.pictures, rig.journal, rig.trash);
    EXPECT_EQ(outcome, CleanDesk::Outcome{});
    EXPECT_EQ(rig.journal.entries().size(), entries);
}

TEST(CleanDeskCleanUp, AFileChangedSinceTheLookStays)
{
    struct Change {
        const char *what;
        std::function<void(CleanRig &, const QString &copy, const QString &keeper)> change;
        bool copyStays; // the copy is still where it was afterwards
    };
    const Change changes[] = {
        {"the copy was replaced by another file", [](CleanRig &r, const QString &copy, const QString &) {
             r.put(QStringLiteral("k"), QFileInfo(copy).fileName(), blob(60000, 'Q'), 5);
         }, true},
        {"the copy was deleted", [](CleanRig &, const QString &copy, const QString &) { QFile::remove(copy); }, false},
        {"the keeper was deleted: the copy is the last one", [](CleanRig &, const QString &, const QString &keeper) {
             QFile::remove(keeper);
         }, true},
        {"the keeper's contents changed under the same size and date", [](CleanRig &r, const QString &, const QString &keeper) {
             QFile file(keeper);
             file.open(QIODevice::ReadWrite);
             file.write("changed");
             file.close();
             setAges(keeper, r.now, days(9), days(9));
         }, true},
        {"the keeper became a link to the copy", [](CleanRig &, const QString &copy, const QString &keeper) {
             QFile::remove(keeper);
             QFile::link(copy, keeper);
         }, true},
        {"the copy became a link to a file outside", [](CleanRig &r, const QString &copy, const QString &) {
             const QString outside = r.put(QStringLiteral("Documents"), QStringLiteral("outside.bin"), blob(60000, 'c'), days(1));
             QFile::remove(copy);
             QFile::link(outside, copy);
         }, true},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        CleanRig rig;
        const QString keeper = rig.put(QStringLiteral("d"), QStringLiteral("data.bin"), blob(60000, 'c'), days(9));
        const QString copy = rig.put(QStringLiteral("k"), QStringLiteral("data copy.bin"), blob(60000, 'c'), days(1));
        const QString other = rig.put(QStringLiteral("d"), QStringLiteral("fine copy.bin"), blob(70000, 'f'), days(1));
        rig.put(QStringLiteral("d"), QStringLiteral("fine.bin"), blob(70000, 'f'), days(3));
        const CleanDesk::Scan scan = rig.scan();
        ASSERT_EQ(scan.duplicates.size(), 2);
        const QByteArray before = contents(copy);
        c.change(rig, copy, keeper);
        const QByteArray changed = contents(copy);
        const CleanDesk::Outcome outcome = CleanDesk::clean(scan, rig.places.pictures, rig.journal, rig.trash);
        EXPECT_EQ(outcome.trashed, 1); // the other pair still goes
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_FALSE(QFile::exists(other));
        if (c.copyStays)
            EXPECT_EQ(contents(copy), changed);
        EXPECT_FALSE(CleanRig::trashList().contains(copy));
        (void)before;
        // The outside file a link pointed at is untouched.
        const QString outside = rig.home + QStringLiteral("/Documents/outside.bin");
        if (QFile::exists(outside))
            EXPECT_EQ(contents(outside), blob(60000, 'c'));
    }
}

TEST(CleanDeskCleanUp, AScreenshotThatWentAsACopyIsNotCountedAsFailed)
{
    CleanRig rig;
    rig.put(QStringLiteral("k"), QStringLiteral("Screenshot from 2025-01-02.png"), blob(20000, 's'), 600);
    const QString copy = rig.put(QStringLiteral("k"), QStringLiteral("Screenshot from 2025-01-02 (copy).png"), blob(20000, 's'), 60);
    const CleanDesk::Outcome outcome = CleanDesk::clean(rig.scan(), rig.places.pictures, rig.journal, rig.trash);
    EXPECT_EQ(outcome.trashed, 1);
    EXPECT_EQ(outcome.filed, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(QFile::exists(copy));
}

TEST(CleanDeskCleanUp, AFileGoneSinceTheLookCountsAsFailedAndTheRestMoves)
{
    CleanRig rig;
    const QString gone = rig.put(QStringLiteral("d"), QStringLiteral("a.deb"), blob(100, 'a'), days(5));
    const QString stays = rig.put(QStringLiteral("d"), QStringLiteral("b.deb"), blob(100, 'b'), days(5));
    const QString shot = rig.put(QStringLiteral("k"), QStringLiteral("Screenshot from 2025.png"), blob(100, 's'));
    const CleanDesk::Scan scan = rig.scan();
    QFile::remove(gone);
    QFile::remove(shot);
    const CleanDesk::Outcome outcome = CleanDesk::clean(scan, rig.places.pictures, rig.journal, rig.trash);
    EXPECT_EQ(outcome.trashed, 1);
    EXPECT_EQ(outcome.filed, 0);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_FALSE(QFile::exists(stays));
}
