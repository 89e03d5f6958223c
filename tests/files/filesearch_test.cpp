// Finding files: the filters, the walk, the plocate index (a real database made by updatedb)
// and the rule that an index that can't answer for the whole folder never replaces the walk;
// find_files' card and reply; findApplication over desktop files.
#include "agent/chat/cardtext.h"
#include "files/fileindex.h"
#include "files/filesearch.h"
#include "files/filetools.h"
#include "platform/desktopentries.h"

#include "filestestsupport.h"

#include <QDateTime>
#include <QJsonArray>

#include <sys/stat.h>
#include <utime.h>

using namespace mivel;
using namespace mivel::test;

namespace {

void setModified(const QString &path, const QDateTime &when)
{
    struct utimbuf times {when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ::utime(QFile::encodeName(path).constData(), &times);
}

FileSearch::Query queryFor(const QString &folder)
{
    FileSearch::Query q;
    q.folder = folder;
    return q;
}

QStringList names(const QList<FileItem> &items)
{
    QStringList out;
    for (const FileItem &item : items)
        out << item.name();
    return out;
}

// An index that answers what the test says, counting the questions.
class ScriptedIndex final : public FileIndex
{
public:
    std::optional<QStringList> candidates(const IndexQuery &query) override
    {
        asked << query;
        return answer;
    }
    std::optional<QStringList> answer;
    QList<IndexQuery> asked;
};

} // namespace

TEST(FileSearch, FiltersAreStrictAndSkipHiddenAndProgramData)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FileSearch::Query q = queryFor(QDir::homePath() + QStringLiteral("/Downloads"));
    const QString base = q.folder;
    struct Case {
        const char *what;
        QString path;
        qint64 bytes;
        std::optional<QDateTime> modified;
        std::function<void(FileSearch::Query &)> set;
        bool match;
    };
    const QList<Case> cases{
        {"exactly min is out", base + "/a.iso", 1000, now, [](auto &x) { x.minBytes = 1000; }, false},
        {"above min", base + "/a.iso", 1001, now, [](auto &x) { x.minBytes = 1000; }, true},
        {"exactly max is out", base + "/a.iso", 1000, now, [](auto &x) { x.maxBytes = 1000; }, false},
        {"extension any case", base + "/A.DEB", 5, now, [](auto &x) { x.extensions = {"deb"}; }, true},
        {"other extension", base + "/a.deb.part", 5, now, [](auto &x) { x.extensions = {"deb"}; }, false},
        {"name ignores case", base + "/Invoice-May.pdf", 5, now, [](auto &x) { x.nameContains = "invoice"; }, true},
        {"hidden file", base + "/.secret.iso", 5, now, [](auto &x) { x.extensions = {"iso"}; }, false},
        {"hidden folder", base + "/.git/x.iso", 5, now, [](auto &x) { x.extensions = {"iso"}; }, false},
        {"within days", base + "/a.txt", 5, now.addDays(-2), [](auto &x) { x.modifiedWithinDays = 3; }, true},
        {"not within days", base + "/a.txt", 5, now.addDays(-4), [](auto &x) { x.modifiedWithinDays = 3; }, false},
        {"older than", base + "/a.txt", 5, now.addDays(-4), [](auto &x) { x.olderThanDays = 3; }, true},
        {"not older than", base + "/a.txt", 5, now.addDays(-2), [](auto &x) { x.olderThanDays = 3; }, false},
        {"no date passes", base + "/a.txt", 5, std::nullopt, [](auto &x) { x.olderThanDays = 3; }, true},
        {"huge day count", base + "/a.txt", 5, now, [](auto &x) { x.olderThanDays = std::numeric_limits<qint64>::max(); }, false},
    };
    for (const Case &c : cases) {
        FileSearch::Query one = q;
        c.set(one);
        EXPECT_EQ(FileSearch::matches(FileItem::fromPath(c.path, c.bytes, c.modified), one, now), c.match) << c.what;
    }
    // Programs' data only when asked, from the home folder too; other hidden folders and the
    // Trash never.
    FileSearch::Query all = queryFor(QDir::homePath());
    all.extensions = {"iso"};
    const FileItem cached = FileItem::fromPath(QDir::homePath() + "/.cache/x/big.iso", 5, now);
    const FileItem trashed = FileItem::fromPath(QDir::homePath() + "/.local/share/Trash/files/y.iso", 5, now);
    const FileItem hiddenInData = FileItem::fromPath(QDir::homePath() + "/.cache/.old/z.iso", 5, now);
    const FileItem otherHidden = FileItem::fromPath(QDir::homePath() + "/.steam/w.iso", 5, now);
    EXPECT_FALSE(FileSearch::matches(cached, all, now));
    EXPECT_FALSE(FileSearch::matches(trashed, all, now));
    all.includeLibrary = true;
    EXPECT_TRUE(FileSearch::matches(cached, all, now));
    EXPECT_FALSE(FileSearch::matches(trashed, all, now));
    EXPECT_FALSE(FileSearch::matches(hiddenInData, all, now));
    EXPECT_FALSE(FileSearch::matches(otherHidden, all, now));
    FileSearch::Query inCache = queryFor(QDir::homePath() + "/.cache");
    inCache.extensions = {"iso"};
    inCache.includeLibrary = true;
    EXPECT_TRUE(FileSearch::matches(cached, inCache, now));
    inCache.includeLibrary = false;
    EXPECT_FALSE(FileSearch::matches(cached, inCache, now));
}

TEST(FileSearch, WalkSortsLimitsAndNeedsAFilter)
{
    HomeFolder home;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setModified(home.write("file10.txt", QByteArray(30, 'x')), now.addDays(-1));
    setModified(home.write("file2.txt", QByteArray(10, 'x')), now.addDays(-3));
    setModified(home.write("sub/file1.txt", QByteArray(20, 'x')), now.addDays(-2));
    home.write(".hidden/file3.txt", "x");
    QFile::link(home.file("file10.txt"), home.file("link.txt"));

    FileSearch::Query q = queryFor(home.path());
    EXPECT_EQ(FileSearch::run(q, now, nullptr).error().message,
              "Give at least one filter (size, name, type or date), or the search would list every file.");
    q.includeLibrary = true;
    EXPECT_FALSE(FileSearch::run(q, now, nullptr).has_value());

    q.extensions = {"txt"};
    auto r = FileSearch::run(q, now, nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(names(r->items), (QStringList{"file10.txt", "file1.txt", "file2.txt"})); // by size; links not followed
    EXPECT_EQ(r->totalBytes, 60);
    q.sort = FileSearch::Sort::Name;
    EXPECT_EQ(names(FileSearch::run(q, now, nullptr)->items), (QStringList{"file1.txt", "file2.txt", "file10.txt"}));
    q.sort = FileSearch::Sort::Date;
    q.limit = 0;
    r = FileSearch::run(q, now, nullptr);
    EXPECT_EQ(names(r->items), (QStringList{"file10.txt"}));
    EXPECT_EQ(r->totalCount, 3);
    EXPECT_FALSE(r->usedIndex);
}

TEST(FileSearch, PartialIndexNeverSkipsTheWalk)
{
    HomeFolder home;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    home.write("setup.deb", QByteArray(100, 'x'));
    home.write("old/setup2.deb", QByteArray(50, 'x'));
    FileSearch::Query q = queryFor(home.path());
    q.extensions = {"deb"};

    ScriptedIndex index;
    // The index can't answer for the folder: the walk does.
    index.answer = std::nullopt;
    auto r = FileSearch::run(q, now, &index);
    EXPECT_EQ(r->totalCount, 2);
    EXPECT_FALSE(r->usedIndex);
    ASSERT_EQ(index.asked.size(), 1);
    EXPECT_EQ(index.asked[0].extensions, QStringList{"deb"});

    // It answers with paths that are gone or outside the folder: nothing passes, so it walks.
    index.answer = QStringList{home.file("gone.deb"), QStringLiteral("/etc/passwd")};
    r = FileSearch::run(q, now, &index);
    EXPECT_EQ(r->totalCount, 2);
    EXPECT_FALSE(r->usedIndex);

    // A good answer is read and filtered again.
    index.answer = QStringList{home.file("setup.deb"), home.file("old/setup2.deb"), home.file("old")};
    q.minBytes = 60;
    r = FileSearch::run(q, now, &index);
    EXPECT_TRUE(r->usedIndex);
    EXPECT_EQ(names(r->items), QStringList{"setup.deb"});

    // Size and date alone are never asked of the index.
    FileSearch::Query sizeOnly = queryFor(home.path());
    sizeOnly.minBytes = 1;
    index.asked.clear();
    EXPECT_EQ(FileSearch::run(sizeOnly, now, &index)->totalCount, 2);
    EXPECT_TRUE(index.asked.isEmpty());
}

TEST(FileSearch, PlocateDatabaseFromUpdatedb)
{
    if (QStandardPaths::findExecutable("updatedb").isEmpty() || QStandardPaths::findExecutable("plocate").isEmpty())
        GTEST_FAIL() << "plocate is not installed";
    HomeFolder home;
    home.write("Photos/Holiday Beach.JPG", "x");
    home.write("Photos/notes.txt", "x");
    home.write("a[1].jpg", "x");
    const QString db = home.file(".index/plocate.db");
    QDir().mkpath(QFileInfo(db).absolutePath());
    const auto [code, said] = peer("updatedb", {"-l", "0", "-U", home.path(), "-o", db});
    ASSERT_EQ(code, 0) << said.toStdString();

    PlocateIndex index(db);
    const QString real = QFileInfo(home.path()).canonicalFilePath();
    auto found = index.candidates({real, QStringLiteral("beach"), {}});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, QStringList{real + "/Photos/Holiday Beach.JPG"});
    found = index.candidates({real, {}, {"jpg"}});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 2);
    // Regular-expression characters in a name are taken literally or left to the walk.
    EXPECT_FALSE(index.candidates({real, QStringLiteral("a[1]"), {}}).has_value());
    found = index.candidates({real, QStringLiteral("day.B"), {}}); // "." is a dot, not any character
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->isEmpty());
    found = index.candidates({real, QStringLiteral("day B"), {}});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 1);
    // A folder the database doesn't list, and an extension that isn't plain: no answer.
    home.write("later/new.jpg", "x");
    EXPECT_FALSE(index.candidates({real + "/later", {}, {"jpg"}}).has_value());
    EXPECT_FALSE(index.candidates({real, {}, {"jp.g"}}).has_value());
    // A day-old database doesn't answer.
    setModified(db, QDateTime::currentDateTime().addDays(-2));
    EXPECT_FALSE(index.candidates({real, QStringLiteral("beach"), {}}).has_value());
}

TEST(FindFiles, CardReplyAndArguments)
{
    HomeFolder home;
    home.write("big.iso", QByteArray(2'000'000, 'x'));
    home.write("small.iso", QByteArray(1000, 'x'));
    const ToolPtr tool = toolNamed(fileTools({}), "find_files");
    FakeToolContext context;

    ToolRun run = runTool(*tool, {{"folder", home.path()}, {"min_size_mb", 0.5}, {"extensions", ".ISO "}}, context);
    ASSERT_TRUE(run.result.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.result->text, jqSorted(run.result->text));
    const QJsonObject reply = run.reply();
    EXPECT_EQ(reply["matched"].toInt(), 1);
    EXPECT_EQ(reply["total_size"].toString(), "2 MB");
    EXPECT_EQ(reply["files"].toArray()[0].toObject()["path"].toString(), home.file("big.iso"));
    EXPECT_TRUE(reply["files"].toArray()[0].toObject()["modified"].toString().endsWith('Z'));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *card = context.shown[0].as<Card::FileList>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, "1 file over 500 KB");
    EXPECT_TRUE(card->subtitle.startsWith("2 MB total · found in ")) << card->subtitle.toStdString();

    // A total under a kilobyte reads as its one row does on the card.
    HomeFolder notes;
    notes.write("note.txt", QByteArray(60, 'x'));
    FakeToolContext tiny;
    ASSERT_TRUE(runTool(*tool, {{"folder", notes.path()}, {"extensions", ".txt"}}, tiny).result);
    const auto *tinyCard = tiny.shown.at(0).as<Card::FileList>();
    ASSERT_NE(tinyCard, nullptr);
    ASSERT_EQ(tinyCard->items.size(), 1);
    EXPECT_TRUE(tinyCard->subtitle.startsWith(cardtext::byteCount(tinyCard->items[0].bytes) + " total · ")) << tinyCard->subtitle.toStdString();
    EXPECT_TRUE(tinyCard->subtitle.startsWith("60 bytes total · ")) << tinyCard->subtitle.toStdString();

    const struct {
        QJsonObject arguments;
        const char *error;
    } refused[] = {
        {{{"folder", home.path()}}, "Give at least one filter (size, name, type or date), or the search would list every file."},
        {{{"folder", home.file("nope")}, {"name_contains", "x"}}, nullptr},
        {{{"min_size_mb", 1e300}}, "min_size_mb is too large."},
    };
    for (const auto &c : refused) {
        FakeToolContext other;
        const ToolRun r = runTool(*tool, c.arguments, other);
        ASSERT_FALSE(r.result.has_value());
        if (c.error)
            EXPECT_EQ(r.error(), c.error);
        else
            EXPECT_EQ(r.error(), QStringLiteral("There's no folder at %1.").arg(home.file("nope")));
        EXPECT_TRUE(other.shown.isEmpty());
    }
    // Numbers beyond any meaning are held to the nearest that has one, never cast blindly.
    FakeToolContext huge;
    run = runTool(*tool, {{"folder", home.path()}, {"older_than_days", "1e30"}, {"limit", -5}}, huge);
    ASSERT_TRUE(run.result.has_value()) << run.error().toStdString();
    EXPECT_EQ(run.reply()["matched"].toInt(), 0);
    run = runTool(*tool, {{"folder", home.path()}, {"modified_within_days", 1e30}, {"limit", -5}}, huge);
    EXPECT_EQ(run.reply()["matched"].toInt(), 2);
    EXPECT_EQ(run.reply()["files"].toArray().size(), 1);
    FakeToolContext limited;
    run = runTool(*tool, {{"folder", home.path()}, {"extensions", QJsonArray{"iso"}}, {"limit", 500}, {"title", "  "}}, limited);
    EXPECT_EQ(limited.shown[0].as<Card::FileList>()->title, "2 files found");
}

TEST(FindApplication, ExactNameBeforeContainmentAndDesktopFilePaths)
{
    HomeFolder home;
    const QString apps = home.file("share/applications");
    auto entry = [&](const QString &id, const QString &name, bool hidden = false) {
        home.write("share/applications/" + id + ".desktop",
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n%2")
                       .arg(name, hidden ? "NoDisplay=true\n" : "")
                       .toUtf8());
    };
    entry("a-code-oss", "Code - OSS");
    entry("org.gnome.TextEditor", "Text Editor");
    entry("zcode", "Code");
    entry("helper", "Code helper", true);
    DesktopEntries entries({home.file("share")});
    EXPECT_EQ(findApplication("code", entries)->id, "zcode");
    EXPECT_EQ(findApplication("CODE.desktop", entries)->id, "zcode");
    EXPECT_EQ(findApplication("oss", entries)->id, "a-code-oss");
    EXPECT_EQ(findApplication("texteditor", entries)->id, "org.gnome.TextEditor");
    EXPECT_EQ(findApplication(apps + "/org.gnome.TextEditor.desktop", entries)->id, "org.gnome.TextEditor");
    EXPECT_FALSE(findApplication("nothing-like-it", entries).has_value());
    EXPECT_FALSE(findApplication(apps + "/missing.desktop", entries).has_value());
}
