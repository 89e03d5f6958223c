// Reading a file as mail and routing its reading: the mail item of a file, the choice of the
// reading, the routes' gates, and the waiting list "files-waiting.json" on real files (read back
// with Python's json module) with its drain. Routes and the AI read are doubles.

#include "mail/filereading.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <stdexcept>

using namespace mivel;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

MailSense::Reading reading(const char *kind, const char *summary = "A finding")
{
    MailSense::Reading r;
    r.kind = s(kind);
    r.summary = s(summary);
    r.read = kNow;
    return r;
}

QString dayText(const QDateTime &time)
{
    return time.toLocalTime().toString(s("yyyy-MM-dd"));
}

// A route double: records what it got, answers as told.
class Route : public FileRoute
{
public:
    std::optional<FileRouteOutcome> answer = FileRouteOutcome{FileOutcome::Bill{s("Water · £40.00")}};
    std::optional<FileRouteOutcome> unreadAnswer; // the file before the AI reads it
    bool throws = false;
    QList<FileReading> got;

    QCoro::Task<std::optional<FileRouteOutcome>> routeUnread(FileReading) override
    {
        std::optional<FileRouteOutcome> result = unreadAnswer;
        co_return result;
    }

    QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) override
    {
        got.append(reading);
        if (throws)
            throw std::runtime_error("store exploded");
        std::optional<FileRouteOutcome> result = answer;
        co_return result;
    }
};

// The waiting list as Python's json module reads the file.
QString pythonReads(const QString &path)
{
    QProcess python;
    python.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(s("LC_ALL"), s("C.UTF-8"));
        return env;
    }());
    python.start(s("python3"), {s("-c"), s("import json,sys\n"
                                           "for e in json.load(open(sys.argv[1])): print(e['path'], e['tries'])"),
                                path});
    python.waitForFinished(20000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

class FileReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<SettingsStore>(dir.filePath(s("config")), s("files.test"));
        waiting = std::make_unique<WaitingFiles>(dir.filePath(s("files-waiting.json")));
        reader = std::make_unique<FileReader>(
            [this](MailItem item, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
                items.append(item);
                std::optional<QList<MailSense::Reading>> answer = answers;
                co_return answer;
            },
            *waiting, *settings);
    }

    QString makeFile(const char *name)
    {
        const QString path = dir.filePath(s(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        return path;
    }

    std::shared_ptr<Route> routeFor(FileRouteKind kind)
    {
        auto route = std::make_shared<Route>();
        reader->setRoute(kind, route);
        return route;
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<WaitingFiles> waiting;
    std::unique_ptr<FileReader> reader;
    std::optional<QList<MailSense::Reading>> answers;
    QList<MailItem> items;
};

TEST_F(FileReadingTest, AFileBecomesAMailItem)
{
    const QString path = makeFile("Scan 3.pdf");
    const QDateTime given = kNow.addDays(-2);
    const MailItem item = fileMailItem(path, s("Total 12.00"), std::nullopt, given, kNow);
    EXPECT_EQ(item.header.subject, s("Scan 3"));
    EXPECT_EQ(item.subject, s("Scan 3"));
    EXPECT_EQ(item.header.messageID, s("file:") + path);
    EXPECT_EQ(item.header.messageKey(), (s("file:") + path).toLower());
    EXPECT_EQ(item.header.sender, s("a file on their computer"));
    EXPECT_EQ(item.header.received, given);
    EXPECT_EQ(item.header.ref, MailHeader::Ref(MailHeader::Local{0, 0}));
    EXPECT_EQ(item.body, s("Total 12.00"));
    EXPECT_TRUE(item.files.isEmpty());
    EXPECT_FALSE(item.forwardedFrom);

    const MailItem fromMail = fileMailItem(path, {}, s("Shop <a@shop.example>"), std::nullopt, kNow);
    EXPECT_EQ(fromMail.header.sender, s("Shop <a@shop.example>"));
    const QDateTime born = QFileInfo(path).birthTime();
    EXPECT_EQ(fromMail.header.received, born.isValid() ? born.toUTC() : kNow);

    // A file whose creation time can't be read is dated with the read time.
    const MailItem gone = fileMailItem(dir.filePath(s("gone.tar.gz")), {}, std::nullopt, std::nullopt, kNow);
    EXPECT_EQ(gone.header.received, kNow);
    EXPECT_EQ(gone.header.subject, s("gone.tar"));
}

TEST_F(FileReadingTest, TheFirstReadingAFeaturePlacesIsTheOutcome)
{
    const QString path = makeFile("invoice.pdf");
    auto bills = routeFor(FileRouteKind::Bill);
    auto receipts = routeFor(FileRouteKind::Receipt);
    receipts->answer = FileRouteOutcome{FileOutcome::Receipt{s("Shop · £12.00")}};
    MailSense::Reading othersBill = reading("bill");
    othersBill.owner = s("other");
    MailSense::Reading sureReceipt = reading("receipt");
    sureReceipt.certainty = s("sure");
    answers = QList<MailSense::Reading>{reading("ad"), othersBill, sureReceipt, reading("bill")};
    QSignalSpy changed(reader.get(), &FileReader::featuresChanged);
    const FileRouteOutcome outcome =
        test::await(reader->readAsMail(path, s("text"), FileOrigin{s("Your order"), s("Shop <a@shop.example>")}, std::nullopt, kNow));
    EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Receipt{s("Shop · £12.00")}));
    EXPECT_TRUE(bills->got.isEmpty()); // someone else's bill, and the receipt came first after it
    ASSERT_EQ(receipts->got.size(), 1);
    EXPECT_EQ(receipts->got.first().mail.sense, sureReceipt);
    EXPECT_TRUE(receipts->got.first().fromMail);
    EXPECT_EQ(receipts->got.first().file, path);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(waiting->files().isEmpty());

    // A route that places nothing passes the turn to the next reading.
    receipts->answer = std::nullopt;
    const FileRouteOutcome next = test::await(reader->readAsMail(path, {}, std::nullopt, std::nullopt, kNow));
    EXPECT_EQ(next, FileRouteOutcome(FileOutcome::Bill{s("Water · £40.00")}));
    EXPECT_FALSE(bills->got.first().fromMail);
}

TEST_F(FileReadingTest, AFileTheAICouldNotReadWaitsOnce)
{
    const QString path = makeFile("statement.pdf");
    struct Case {
        const char *name;
        std::optional<QList<MailSense::Reading>> answers;
        bool waits;
    };
    const QList<Case> cases{
        {"no answer", std::nullopt, true},
        {"nothing found", QList<MailSense::Reading>{}, false},
        {"only an ad", QList<MailSense::Reading>{reading("ad")}, false},
        {"a kind no feature keeps yet", QList<MailSense::Reading>{reading("statement")}, false},
    };
    for (const Case &c : cases) {
        (void)waiting->takeAll();
        answers = c.answers;
        for (int i = 0; i < 2; ++i) {
            const FileRouteOutcome outcome = test::await(reader->readAsMail(path, {}, std::nullopt, std::nullopt, kNow));
            EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Nothing{})) << c.name;
        }
        EXPECT_EQ(waiting->files().size(), c.waits ? 1 : 0) << c.name;
    }
    (void)waiting->add(path);
    EXPECT_EQ(pythonReads(dir.filePath(s("files-waiting.json"))), path + s(" 0"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(s("files-waiting.json"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileReadingTest, RoutesAreGatedByTheirSwitchesAndDocumentsByTheirExpiry)
{
    const QString path = makeFile("scan.pdf");
    struct Case {
        const char *name;
        MailSense::Reading reading;
        const char *switchKey;
        bool routed;
    };
    auto document = [](std::optional<QString> kind, std::optional<QString> due) {
        MailSense::Reading r = reading("document");
        r.documentKind = std::move(kind);
        r.due = std::move(due);
        return r;
    };
    const QList<Case> cases{
        {"bill", reading("bill"), nullptr, true},
        {"bill, bills off", reading("bill"), "life.bills", false},
        {"receipt, receipts off", reading("receipt"), "life.receipts", false},
        {"receipt, bills off", reading("receipt"), "life.bills", true},
        {"statement", reading("statement"), "life.bills", true},
        {"lab report", reading("lab_report"), nullptr, true},
        {"booking, trips off", reading("booking"), "life.trips", true}, // files go by the bookings they hold
        {"passport 20 days gone", document(s("passport"), dayText(kNow.addDays(-20))), nullptr, true},
        {"passport 40 days gone", document(s("passport"), dayText(kNow.addDays(-40))), nullptr, false},
        {"visa next year", document(s("visa"), dayText(kNow.addDays(300))), nullptr, true},
        {"other kind", document(s("other"), dayText(kNow.addDays(30))), nullptr, false},
        {"unknown kind", document(s("spaceship"), dayText(kNow.addDays(30))), nullptr, false},
        {"no expiry", document(s("passport"), std::nullopt), nullptr, false},
        {"not a day", document(s("passport"), s("soon")), nullptr, false},
        {"case counts", reading("Bill"), nullptr, false},
    };
    for (const Case &c : cases) {
        std::map<int, std::shared_ptr<Route>> routes;
        for (const FileRouteKind kind : {FileRouteKind::LabReport, FileRouteKind::Statement, FileRouteKind::Booking,
                                         FileRouteKind::Bill, FileRouteKind::Receipt, FileRouteKind::Document})
            routes[int(kind)] = routeFor(kind);
        if (c.switchKey)
            settings->setValue(s(c.switchKey), false);
        const MailItem item = fileMailItem(path, {}, std::nullopt, kNow, kNow);
        const auto outcome = test::await(reader->routeReading(FileReading{c.reading, path, {}, item, false, kNow}));
        int calls = 0;
        for (const auto &[kind, route] : routes)
            calls += int(route->got.size());
        EXPECT_EQ(calls, c.routed ? 1 : 0) << c.name;
        EXPECT_EQ(outcome.has_value(), c.routed) << c.name;
        if (c.switchKey)
            settings->remove(s(c.switchKey));
    }
}

TEST_F(FileReadingTest, AFailingRouteGivesNoOutcome)
{
    const QString path = makeFile("bill.pdf");
    auto bills = routeFor(FileRouteKind::Bill);
    bills->throws = true;
    answers = QList<MailSense::Reading>{reading("bill")};
    QSignalSpy changed(reader.get(), &FileReader::featuresChanged);
    EXPECT_EQ(test::await(reader->readAsMail(path, {}, std::nullopt, std::nullopt, kNow)),
              FileRouteOutcome(FileOutcome::Nothing{}));
    bills->throws = false;
    bills->answer = FileRouteOutcome{FileOutcome::Nothing{}};
    EXPECT_EQ(test::await(reader->readAsMail(path, {}, std::nullopt, std::nullopt, kNow)),
              FileRouteOutcome(FileOutcome::Nothing{}));
    EXPECT_EQ(changed.count(), 0);
}

// A reading its feature couldn't save keeps nothing: it is told as such (no other reading takes
// its place), and the file waits to be read again, with one more try at each drain.
TEST_F(FileReadingTest, AReadingThatCouldNotBeSavedWaitsToBeReadAgain)
{
    const FileRouteOutcome unsaved{FileOutcome::Unsaved{s("Couldn't save your spending")}};
    struct Case {
        const char *name;
        bool readUnread; // placed before the AI reads it
    };
    for (const Case c : {Case{"read by the AI", false}, Case{"read on this computer", true}}) {
        (void)waiting->takeAll();
        const QString path = makeFile("statement.csv");
        auto statements = routeFor(FileRouteKind::Statement);
        auto bills = routeFor(FileRouteKind::Bill);
        if (c.readUnread)
            statements->unreadAnswer = unsaved;
        else
            statements->answer = unsaved;
        answers = QList<MailSense::Reading>{reading("statement"), reading("bill")};
        QSignalSpy changed(reader.get(), &FileReader::featuresChanged);
        auto readAgain = [&](QString file) -> QCoro::Task<void> {
            auto reading = reader->readAsMail(file, s("Date,Amount"), std::nullopt, std::nullopt, kNow);
            const FileRouteOutcome outcome = co_await std::move(reading);
            EXPECT_EQ(outcome, unsaved) << c.name;
        };
        test::await(readAgain(path));
        EXPECT_TRUE(bills->got.isEmpty()) << c.name;
        EXPECT_EQ(changed.count(), 0) << c.name;
        EXPECT_EQ(waiting->files(), (QList<WaitingFile>{{path, 0}})) << c.name;
        test::await(FileReader::rereadWaitingFiles(*waiting, readAgain));
        EXPECT_EQ(waiting->files(), (QList<WaitingFile>{{path, 1}})) << c.name;
    }
}

TEST_F(FileReadingTest, TheListHoldsPlainAbsolutePathsOnceAndAtMostAHundred)
{
    const QList<QString> refused{s(""),           s("relative/a.pdf"),  s("/a/../etc/passwd"), s("/a/./b.pdf"),
                                 s("/a//b.pdf"),  s("/a/b.pdf/"),       s("/"),                s("/a/b\n/c.pdf"),
                                 s("/a/..")};
    for (const QString &path : refused)
        EXPECT_FALSE(waiting->add(path)) << path.toStdString();
    EXPECT_TRUE(waiting->files().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(s("files-waiting.json"))));

    for (int i = 0; i < 101; ++i)
        EXPECT_TRUE(waiting->add(s("/home/u/Downloads/f%1.pdf").arg(i)));
    EXPECT_TRUE(waiting->add(s("/home/u/Downloads/f50.pdf")));
    const QList<WaitingFile> files = waiting->files();
    ASSERT_EQ(files.size(), 100);
    EXPECT_EQ(files.first().path, s("/home/u/Downloads/f1.pdf"));
    EXPECT_EQ(files.last().path, s("/home/u/Downloads/f100.pdf"));

    // An older list of plain texts still reads.
    const QString older = dir.filePath(s("older.json"));
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(["/home/u/a.pdf", {"path": "/home/u/b.pdf", "tries": 2}])");
    file.close();
    WaitingFiles reread(older);
    EXPECT_EQ(reread.files(), (QList<WaitingFile>{{s("/home/u/a.pdf"), 0}, {s("/home/u/b.pdf"), 2}}));
}

TEST_F(FileReadingTest, TheDrainReadsWhatStillExistsInOrder)
{
    const QString first = makeFile("first.pdf");
    const QString second = makeFile("second.pdf");
    const QString third = makeFile("third.pdf");
    const QString folder = dir.filePath(s("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath(s("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {first, second, folder, fifo, third})
        ASSERT_TRUE(waiting->add(path));
    ASSERT_TRUE(QFile::remove(second));

    QStringList routed;
    test::await(FileReader::rereadWaitingFiles(*waiting, [&](QString path) -> QCoro::Task<void> {
        routed.append(path);
        co_return;
    }));
    // A folder or a pipe is never handed on (reading a pipe would wait for ever).
    EXPECT_EQ(routed, (QStringList{first, third}));
    EXPECT_TRUE(waiting->files().isEmpty());
    EXPECT_EQ(pythonReads(dir.filePath(s("files-waiting.json"))), QString());
}

TEST_F(FileReadingTest, AFileThatKeepsFailingIsGivenUp)
{
    const QString path = makeFile("blurred.pdf");
    answers = std::nullopt; // the AI never reads it
    ASSERT_TRUE(waiting->add(path));
    auto readAgain = [&](QString file) -> QCoro::Task<void> {
        auto reading = reader->readAsMail(file, s("text"), std::nullopt, std::nullopt, kNow);
        const FileRouteOutcome outcome = co_await std::move(reading);
        EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Nothing{}));
    };
    for (int drain = 1; drain < WaitingFiles::kMostTries; ++drain) {
        test::await(FileReader::rereadWaitingFiles(*waiting, readAgain));
        ASSERT_EQ(waiting->files(), (QList<WaitingFile>{{path, drain}})) << drain;
    }
    test::await(FileReader::rereadWaitingFiles(*waiting, readAgain));
    EXPECT_TRUE(waiting->files().isEmpty());
    EXPECT_EQ(items.size(), WaitingFiles::kMostTries);
}

TEST_F(FileReadingTest, AnEmptyListIsNotRewritten)
{
    int routed = 0;
    test::await(FileReader::rereadWaitingFiles(*waiting, [&](QString) -> QCoro::Task<void> {
        ++routed;
        co_return;
    }));
    EXPECT_EQ(routed, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(s("files-waiting.json"))));
    // With no one to read them, waiting files stay.
    ASSERT_TRUE(waiting->add(makeFile("kept.pdf")));
    test::await(FileReader::rereadWaitingFiles(*waiting, {}));
    EXPECT_EQ(waiting->files().size(), 1);
}

} // namespace
