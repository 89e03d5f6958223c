#include "app/privatestore.h"

#include "app/environment.h"

#include "support/logcapture.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

namespace mivel {
namespace {

struct Sample {
    QString name;
    QDateTime when;
    int count = 0;
    static auto jsonFields()
    {
        return std::tuple{json::field("name", &Sample::name), json::field("when", &Sample::when),
                          json::field("count", &Sample::count)};
    }
};

Sample initialSample()
{
    return {QStringLiteral("initial"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

TEST(PrivateStore, MissingFileStartsFromInitialValueAndWritesNothingUntilSaved)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("sub/meals.json"));
    PrivateStore<Sample> store(path, initialSample());
    EXPECT_EQ(store.value().name, QStringLiteral("initial"));
    EXPECT_FALSE(QFileInfo::exists(path));

    store.modify([](Sample &s) {
        s.name = QStringLiteral("lunch");
        s.when = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    });
    ASSERT_TRUE(store.save());
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\n')) << "output is compact";
    auto object = json::parse(bytes);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->toObject().value(QStringLiteral("when")).toDouble(), 1767225600.0);
    EXPECT_EQ(modeOf(path), 0600u);

    PrivateStore<Sample> reopened(path, initialSample());
    EXPECT_EQ(reopened.value().name, QStringLiteral("lunch"));
    EXPECT_EQ(reopened.value().when, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST(PrivateStore, SaveMakesAnOpenFileOwnerOnly)
{
    test::TempFolder dir;
    const QString path = dir.write(QStringLiteral("meals.json"),
                                   R"({"name":"x","when":0,"count":1})");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    PrivateStore<Sample> store(path, initialSample());
    ASSERT_TRUE(store.update([](Sample &s) { ++s.count; }));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(PrivateStore<Sample>(path, initialSample()).value().count, 2);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("meals.json")}) << "no temporary file left";
}

struct UnusableCase {
    const char *what;
    QByteArray bytes;
};

class PrivateStoreUnusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(PrivateStoreUnusable, IsSetAsideAsUnreadableWithoutLogLine)
{
    test::TempFolder dir;
    const QString path = dir.write(QStringLiteral("meals.json"), GetParam().bytes);
    test::LogCapture log;
    PrivateStore<Sample> store(path, initialSample());
    EXPECT_EQ(store.value().name, QStringLiteral("initial"));
    EXPECT_TRUE(test::LogCapture::lines().isEmpty()) << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();

    const QStringList files = entriesOf(dir.path());
    ASSERT_EQ(files.size(), 1);
    static const QRegularExpression name(
        QStringLiteral(R"(^meals\.unreadable-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.json$)"));
    EXPECT_TRUE(name.match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_EQ(readAll(dir.file(files[0])), GetParam().bytes) << "set-aside file keeps its bytes";

    ASSERT_TRUE(store.save());
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrivateStoreUnusable,
                         ::testing::Values(UnusableCase{"empty", ""},
                                           UnusableCase{"notJson", "{\"name\":"},
                                           UnusableCase{"otherShape", R"({"name":"x","count":"three"})"},
                                           UnusableCase{"bareValue", "42"}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST(PrivateStore, FileThatCannotBeReadIsSetAsideAsLockedWithOneLogLine)
{
    test::TempFolder dir;
    // A folder in the file's place cannot be read as a file, even by root.
    const QString path = dir.file(QStringLiteral("meals.json"));
    ASSERT_TRUE(QDir().mkpath(path));
    test::LogCapture log;
    PrivateStore<Sample> store(path, initialSample());
    EXPECT_EQ(store.value().name, QStringLiteral("initial"));

    const QStringList files = entriesOf(dir.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("meals.locked-"))) << files[0].toStdString();
    ASSERT_EQ(test::LogCapture::lines().size(), 1);
    EXPECT_EQ(test::LogCapture::lines()[0],
              QStringLiteral("couldn't open meals.json (written by an earlier build); kept it as ")
                  + files[0]);
}

TEST(PrivateStore, SetAsideName)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 41, 7), Qt::UTC);
    EXPECT_EQ(setAsideName(QStringLiteral("/d/meals.json"), QStringLiteral("unreadable"), when),
              QStringLiteral("/d/meals.unreadable-2026-03-05T09-41-07Z.json"));
    EXPECT_EQ(setAsideName(QStringLiteral("/d/a.b.json"), QStringLiteral("locked"), when),
              QStringLiteral("/d/a.b.locked-2026-03-05T09-41-07Z.json"));
}

TEST(PrivateStore, SetAsideWithinOneSecondKeepsEarlierCopy)
{
    test::TempFolder dir;
    const QString path = dir.write(QStringLiteral("meals.json"), "first");
    const SetAside first = moveAside(path, QStringLiteral("unreadable"));
    ASSERT_TRUE(first.moved);
    // Make sure the second move falls into the same name, whatever the clock does.
    QFile::rename(first.path, setAsideName(path, QStringLiteral("unreadable"), QDateTime::currentDateTimeUtc()));
    dir.write(QStringLiteral("meals.json"), "second");
    const SetAside second = moveAside(path, QStringLiteral("unreadable"));
    ASSERT_TRUE(second.moved) << second.error.toStdString();
    EXPECT_NE(second.path, first.path);
    QStringList contents;
    for (const QString &f : entriesOf(dir.path()))
        contents << QString::fromLatin1(readAll(dir.file(f)));
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST(PrivateStore, FileThatCannotBeSetAsideIsNeverWrittenOver)
{
    test::TempFolder dir;
    // A name so long that the set-aside name is too long for the file system.
    const QString name = QString(230, QLatin1Char('m')) + QStringLiteral(".json");
    const QString path = dir.write(name, "precious but broken");
    test::LogCapture log;
    PrivateStore<Sample> store(path, initialSample());
    EXPECT_TRUE(store.blocked());
    EXPECT_EQ(test::LogCapture::lines().size(), 1);

    int changes = 0;
    store.setOnChange([&] { ++changes; });
    auto saved = store.update([](Sample &s) { s.count = 7; });
    EXPECT_FALSE(saved);
    EXPECT_EQ(changes, 0) << "a refused save is not announced";
    EXPECT_EQ(readAll(path), QByteArray("precious but broken"));

    // Once the user takes the file away, saving works again.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(store.save());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(store.blocked());
    EXPECT_EQ(PrivateStore<Sample>(path, initialSample()).value().count, 7);
}

TEST(PrivateStore, FailedSaveIsReportedAndNotAnnounced)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("blocker"), "a file where a folder should be");
    PrivateStore<Sample> store(dir.file(QStringLiteral("blocker/meals.json")), initialSample());
    int changes = 0;
    store.setOnChange([&] { ++changes; });
    test::LogCapture log;
    auto saved = store.save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().startsWith(QStringLiteral("Couldn't save meals.json: "))) << saved.error().toStdString();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(test::LogCapture::lines(), QStringList{saved.error()});
}

// The process may write files of at most `bytes` while alive; a longer write fails with EFBIG
// (SIGXFSZ ignored), as a write fails on a disk that is full.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

// A save the disk can't take whole fails and leaves the last good file as it was, in both
// file modes; once the disk takes it, the next save writes the newest value.
TEST(PrivateStore, ASaveTheDiskCantTakeWholeFailsAndKeepsTheLastGoodFile)
{
    for (const FileMode mode : {FileMode::OwnerOnly, FileMode::AsCreated}) {
        SCOPED_TRACE(mode == FileMode::OwnerOnly ? "owner only" : "as created");
        test::TempFolder dir;
        const QString path = dir.file(QStringLiteral("journal.json"));
        PrivateStore<Sample> store(path, initialSample(), StoreFormat{json::DateForm::SecondsSince1970, mode});
        ASSERT_TRUE(store.update([](Sample &s) { s.name = QStringLiteral("kept"); }));
        const QByteArray good = readAll(path);
        store.modify([](Sample &s) { s.name = QString(10000, QLatin1Char('x')); });
        {
            FileSizeLimit limit(4096);
            const auto saved = store.save();
            EXPECT_FALSE(saved) << "a save cut short was reported as saved";
        }
        EXPECT_EQ(readAll(path), good);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("journal.json")}) << "no temporary file stays";
        ASSERT_TRUE(store.save());
        PrivateStore<Sample> reread(path, initialSample(), StoreFormat{json::DateForm::SecondsSince1970, mode});
        EXPECT_EQ(reread.value().name.size(), 10000);
    }
}

// The last check before a file is replaced sees the new file whole beside the old one; a refusal
// keeps the old file and no temporary.
TEST(CheckedWriter, TheLastCheckComesWhenTheNewFileIsWholeAndCanKeepTheOld)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("settings.json"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("old"), FileMode::AsCreated));
    QByteArray seen;
    const auto refused = writeFileAtomically(path, QByteArray("new whole"), FileMode::AsCreated,
                                             [&]() -> std::expected<void, QString> {
                                                 for (const QString &name : entriesOf(dir.path()))
                                                     if (name.startsWith(QLatin1String(".settings.json.")))
                                                         seen = readAll(dir.file(name));
                                                 return std::unexpected(QStringLiteral("it changed meanwhile"));
                                             });
    EXPECT_EQ(seen, "new whole");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("it changed meanwhile")));
    EXPECT_EQ(readAll(path), "old");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("settings.json")}) << "no temporary file stays";
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("new whole"), FileMode::AsCreated,
                                    []() -> std::expected<void, QString> { return {}; }));
    EXPECT_EQ(readAll(path), "new whole");
}

// A file too large to hold is written in pieces through the same checks: a piece the disk takes
// only in part, or a piece that can't be had, fails the write and the old file stays whole.
TEST(CheckedWriter, AFileWrittenInPiecesIsWrittenWholeOrNotAtAll)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Mivel.AppImage"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("old copy"), FileMode::Program));
    auto pieces = [](int count, std::optional<QString> failAt = {}) {
        auto given = std::make_shared<int>(0);
        return FilePieces([given, count, failAt]() -> std::expected<QByteArray, QString> {
            if (failAt && *given == count / 2)
                return std::unexpected(*failAt);
            return (*given)++ < count ? QByteArray(4096, 'n') : QByteArray();
        });
    };
    {
        FileSizeLimit limit(10000);
        const auto written = writeFileAtomically(path, pieces(4), FileMode::Program);
        ASSERT_FALSE(written) << "a write the disk took in part was reported as done";
    }
    EXPECT_EQ(readAll(path), "old copy");
    const auto broken = writeFileAtomically(path, pieces(4, QStringLiteral("the download went away")), FileMode::Program);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().contains(QStringLiteral("the download went away"))) << broken.error().toStdString();
    EXPECT_EQ(readAll(path), "old copy");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("Mivel.AppImage")}) << "no temporary file stays";

    ASSERT_TRUE(writeFileAtomically(path, pieces(4), FileMode::Program));
    EXPECT_EQ(readAll(path), QByteArray(4 * 4096, 'n'));
    EXPECT_EQ(modeOf(path), 0755u);
}

// A save killed midway leaves ".<name>.XXXXXX" beside its file; the store removes exactly those
// as it opens, and only in the data folder.
TEST(InterruptedSaves, AStoreRemovesItsKilledSavesTemporaryFilesAsItOpens)
{
    test::TempFolder outside;
    const QString data = QDir(dataFolder()).filePath(QStringLiteral("sweep-") + QFileInfo(outside.path()).fileName());
    ASSERT_TRUE(QDir().mkpath(data));
    const QString kept = outside.write(QStringLiteral("precious.txt"), "keep me");
    struct Case {
        const char *name;
        bool removed;
    };
    const Case cases[] = {
        {".meals.json.Ab12Cd", true},  // a killed save of meals.json
        {".meals.json.000000", true},
        {".meals.json.Ab12C", false},  // not the temporary form
        {".meals.json.Ab12C-", false},
        {".meals.json.Ab12Cde", false},
        {"meals.json.Ab12Cd", false},  // not hidden: not ours
        {".other.json.Ab12Cd", false}, // another file's
        {".meals.json.Ab12Cd.json", false},
    };
    auto plant = [](const QString &folder, const char *name) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::WriteOnly) && f.write("half a save") > 0;
    };
    for (const QString &folder : {data, outside.path()}) {
        for (const Case &c : cases)
            ASSERT_TRUE(plant(folder, c.name));
        // A link of the temporary form is not a file of ours: neither it nor what it points to goes.
        ASSERT_TRUE(QFile::link(kept, QDir(folder).filePath(QStringLiteral(".meals.json.Lnk123"))));
    }

    for (const QString &folder : {data, outside.path()}) {
        SCOPED_TRACE(folder.toStdString());
        PrivateStore<Sample> store(QDir(folder).filePath(QStringLiteral("meals.json")), initialSample());
        const bool inData = folder == data;
        for (const Case &c : cases)
            EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(c.name))), !(inData && c.removed)) << c.name;
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral(".meals.json.Lnk123"))).isSymLink());
        EXPECT_EQ(readAll(kept), "keep me");
        ASSERT_TRUE(store.save());
    }

    // A folder of records: every "<id>.json"'s temporary files, none of other names.
    const QString chats = QDir(data).filePath(QStringLiteral("records"));
    ASSERT_TRUE(QDir().mkpath(chats));
    for (const char *name : {".A1B2.json.Ab12Cd", ".A1B2.txt.Ab12Cd", ".json.Ab12Cd", "A1B2.json"})
        ASSERT_TRUE(plant(chats, name));
    sweepInterruptedSavesIn(chats, QStringLiteral(".json"));
    EXPECT_EQ(entriesOf(chats), (QStringList{QStringLiteral(".A1B2.txt.Ab12Cd"), QStringLiteral(".json.Ab12Cd"),
                                             QStringLiteral("A1B2.json")}));
    QDir(data).removeRecursively();
}

TEST(PrivateStore, StoreWithoutFileStillAnnouncesEachSave)
{
    PrivateStore<Sample> store(std::nullopt, initialSample());
    int changes = 0;
    store.setOnChange([&] { ++changes; });
    EXPECT_TRUE(store.update([](Sample &s) { s.count = 3; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.value().count, 3);
}

TEST(PrivateStore, ConcurrentSavesNeverLeaveAnOlderValueOnDisk)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("counter.json"));
    PrivateStore<Sample> store(path, initialSample());
    std::atomic<int> announced{0};
    store.setOnChange([&] { announced.fetch_add(1); });
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                store.modify([](Sample &s) { ++s.count; });
                EXPECT_TRUE(store.save());
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(announced.load(), kThreads * kEach);
    EXPECT_EQ(PrivateStore<Sample>(path, initialSample()).value().count, kThreads * kEach);
}

} // namespace
} // namespace mivel
