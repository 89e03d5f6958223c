// The file history tool: resolving a file, its story from the memory and the disk, and signed
// download links kept from the model.
#include "memory/insights/filehistory.h"

#include "insighttesting.h"
#include "memory/downloadorigin.h"
#include "memory/fileevents.h"
#include "platform/fileorigin.h"
#include "support/loopbackserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace mivel::test {
namespace {

class FileHistoryTest : public InsightTest
{
protected:
    QDateTime now = local("2025-06-18T10:00");

    ToolReply history(const QString &file, FileHistory::OriginReader origin = {})
    {
        return call(std::make_shared<FileHistory>(*store, fixedClock(now), std::move(origin)),
                    {{QStringLiteral("file"), file}});
    }

    QString makeFile(const QString &relative)
    {
        const QString path = QDir::homePath() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return path;
    }

    static FileHistory::OriginReader noOrigin()
    {
        return [](const QString &) { return std::optional<QString>(); };
    }
};

TEST(DownloadAddresses, SigningParametersAndCredentialsAreMasked)
{
    const struct {
        const char *address;
        const char *told;
    } cases[] = {
        {"https://example.com/files/report.pdf", "https://example.com/files/report.pdf"},
        {"https://example.com/search?q=report&page=2", "https://example.com/search?q=report&page=2"},
        {"https://bucket.s3.amazonaws.com/report.pdf?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIAEXAMPLE%2F20250618"
         "&X-Amz-Date=20250618T100000Z&X-Amz-Expires=900&X-Amz-SignedHeaders=host&X-Amz-Signature=0a1b2c3d4e5f",
         "https://bucket.s3.amazonaws.com/report.pdf?X-Amz-Algorithm=•••&X-Amz-Credential=•••&X-Amz-Date=•••"
         "&X-Amz-Expires=•••&X-Amz-SignedHeaders=•••&X-Amz-Signature=•••"},
        {"https://storage.googleapis.com/b/o.zip?GoogleAccessId=svc%40p.iam&Expires=1750240000&Signature=abc%2Bdef",
         "https://storage.googleapis.com/b/o.zip?GoogleAccessId=•••&Expires=•••&Signature=•••"},
        {"https://acct.blob.core.windows.net/c/f.csv?sv=2022-11-02&se=2025-06-19&sr=b&sp=r&sig=XyZ%3D",
         "https://acct.blob.core.windows.net/c/f.csv?sv=•••&se=•••&sr=•••&sp=•••&sig=•••"},
        {"https://d1.cloudfront.net/v.mp4?Expires=1&Policy=eyJ&Key-Pair-Id=K2", "https://d1.cloudfront.net/v.mp4?Expires=•••&Policy=•••&Key-Pair-Id=•••"},
        {"https://files.example.com/dl?id=42&token=abcdef123456", "https://files.example.com/dl?id=42&token=•••"},
        {"https://ana:hunter2@ftp.example.com/pub/a.iso", "https://ftp.example.com/pub/a.iso"},
        {"https://app.example.com/cb#access_token=abc&state=x", "https://app.example.com/cb#access_token=•••&state=x"},
        // A second "?" starts a parameter too.
        {"https://files.example/get?file=a.pdf?sig=abc", "https://files.example/get?file=a.pdf?sig=•••"},
        // Not an address Qt reads strictly (a space): its parts are cut by hand and masked alike.
        {"https://files.example/a b.pdf?X-Amz-Signature=abc&x=1", "https://files.example/a b.pdf?X-Amz-Signature=•••&x=1"},
        {"https://ana:pw@files.example/a b.pdf#access_token=t", "https://files.example/a b.pdf#access_token=•••"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redactedAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.told)) << c.address;
    EXPECT_EQ(bareAddress(QStringLiteral("https://ana:pw@example.com/a.pdf?sig=1#x")), QStringLiteral("https://example.com/a.pdf"));
    EXPECT_EQ(bareAddress(QStringLiteral("https://ana:pw@example.com/a b.pdf?sig=1#x")), QStringLiteral("https://example.com/a b.pdf"));
}

// curl --xattr records where it downloaded a file, as browsers do; the signed link it recorded
// never reaches the answer or the card.
TEST_F(FileHistoryTest, ASignedDownloadLinkIsMaskedInTheAnswerAndTheCard)
{
    LoopbackServer server;
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, "%PDF-1.4 report", "application/pdf");
    });
    const QString path = QDir::homePath() + QStringLiteral("/Downloads/signed-report.pdf");
    QDir().mkpath(QFileInfo(path).path());
    const QString link = server.url().toString() + QStringLiteral("/report.pdf?X-Amz-Credential=AKIA%2F1&X-Amz-Signature=feedface");
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--xattr"), QStringLiteral("-o"), path, link});
    for (int waited = 0; !curl.waitForFinished(20) && waited < 10000; waited += 20) // time-out of the download
        QCoreApplication::processEvents();
    ASSERT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
    ASSERT_EQ(downloadOriginUrl(path), link) << "the file system keeps no user attributes";
    // The download as the recorder records it, and a row an earlier build recorded with the
    // link whole.
    const QList<FileEvent> recorded =
        fileEventRows({FileChange{path, FileChange::Created, {}}}, QFileInfo(path).path(), &downloadOriginUrl);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_FALSE(recorded.first().event.contains(QStringLiteral("feedface"))) << recorded.first().event.toStdString();
    wait(store->insertFiles(recorded, local("2025-06-18T09:00")));
    wait(store->insertFiles({FileEvent{path, QStringLiteral("added from ") + link}}, local("2025-06-18T09:30")));

    const ToolReply reply = history(QStringLiteral("~/Downloads/signed-report.pdf"));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_FALSE(reply.text.contains(QStringLiteral("feedface")));
    EXPECT_FALSE(reply.text.contains(QStringLiteral("AKIA")));
    const QString told = server.url().toString() + QStringLiteral("/report.pdf?X-Amz-Credential=•••&X-Amz-Signature=•••");
    EXPECT_EQ(replyObject(reply).value(QStringLiteral("downloaded_from")).toString(), told);
    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("signed-report.pdf"));
    EXPECT_EQ(card->rows[0].title, QStringLiteral("Downloaded from"));
    EXPECT_EQ(card->rows[0].subtitle, told);
    EXPECT_EQ(card->rows[0].open, server.url().toString() + QStringLiteral("/report.pdf"));
    EXPECT_EQ(card->rows[1].title, QStringLiteral("Created"));
    // The change's words are capitalised, the address is left as written.
    EXPECT_EQ(card->rows[2].title, QStringLiteral("Added from ") + told);
    EXPECT_EQ(card->rows[3].title, QStringLiteral("Added from ") + told);
    const QStringList events = texts(replyObject(reply).value(QStringLiteral("events")));
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[1].endsWith(QStringLiteral(" added from ") + told)) << events[1].toStdString();
}

TEST_F(FileHistoryTest, TellsTheStoryFromMemoryAndDisk)
{
    const QString path = makeFile(QStringLiteral("Documents/story/plan.pdf"));
    addSession(QStringLiteral("Okular"), local("2025-06-17T09:00"), local("2025-06-17T09:30"), path);
    addSession(QStringLiteral("Firefox"), local("2025-06-17T10:00"), local("2025-06-17T10:05"), path);
    addSession(QStringLiteral("Okular"), local("2025-06-18T08:00"), local("2025-06-18T08:10"), path);
    for (int i = 0; i < 9; ++i)
        wait(store->insertFiles({FileEvent{path, i == 0 ? QStringLiteral("added") : QStringLiteral("moved here")}},
                                local("2025-06-10T08:00").addSecs(i * 3600)));

    const ToolReply reply = history(path, noOrigin());
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject answer = replyObject(reply);
    EXPECT_EQ(answer.keys(), (QStringList{QStringLiteral("downloaded_from"), QStringLiteral("events"), QStringLiteral("path"),
                                          QStringLiteral("sessions"), QStringLiteral("time_open")}));
    EXPECT_EQ(answer.value(QStringLiteral("path")).toString(), path);
    EXPECT_EQ(answer.value(QStringLiteral("downloaded_from")).toString(), QString());
    EXPECT_EQ(answer.value(QStringLiteral("time_open")).toString(), QStringLiteral("45m"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(texts(answer.value(QStringLiteral("sessions"))).first(),
              shortDateTime(local("2025-06-17T09:00")) + QStringLiteral(" 30m in Okular"));
    const QStringList events = texts(answer.value(QStringLiteral("events")));
    ASSERT_EQ(events.size(), 9);
    EXPECT_EQ(events.first(), shortDateTime(local("2025-06-10T08:00")) + QStringLiteral(" added"));

    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("plan.pdf"));
    EXPECT_EQ(card->subtitle, QStringLiteral("45m in all"));
    EXPECT_EQ(card->symbol, QStringLiteral("doc.text.magnifyingglass"));
    QStringList titles;
    for (const auto &row : card->rows)
        titles << row.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Created"), QStringLiteral("Moved Here"), QStringLiteral("Moved Here"),
                                   QStringLiteral("Moved Here"), QStringLiteral("Moved Here"), QStringLiteral("Moved Here"),
                                   QStringLiteral("Moved Here"), QStringLiteral("Open in Okular"),
                                   QStringLiteral("Open in Firefox")}));
    const Card::ListCard::Row &okular = card->rows[7];
    EXPECT_EQ(okular.trailing, QStringLiteral("40m"));
    EXPECT_EQ(okular.subtitle, QStringLiteral("last ") + clockTime(QTime(8, 10)));
    EXPECT_EQ(okular.icon, (Card::ListCard::Icon{Card::ListCard::Icon::App{QStringLiteral("org.example.okular")}}));
    EXPECT_EQ(card->rows[8].trailing, QStringLiteral("5m"));
}

TEST_F(FileHistoryTest, APartOfANameFindsTheLatestRecordedDocument)
{
    const QString older = QStringLiteral("/gone/Quarterly-Report.pdf");
    const QString newer = QStringLiteral("/gone/annual report 2024.odt");
    const QString folderOnly = QStringLiteral("/gone/reports/summary.txt");
    addSession(QStringLiteral("Writer"), local("2025-06-10T09:00"), local("2025-06-10T09:30"), older);
    addSession(QStringLiteral("Writer"), local("2025-06-12T09:00"), local("2025-06-12T09:30"), newer);
    addSession(QStringLiteral("Writer"), local("2025-06-14T09:00"), local("2025-06-14T09:30"), folderOnly);
    for (int i = 0; i < 30; ++i)
        addSession(QStringLiteral("Writer"), local("2025-06-01T08:00").addSecs(i * 600),
                   local("2025-06-01T08:00").addSecs(i * 600 + 60), newer);
    const QJsonObject answer = replyObject(history(QStringLiteral("REPORT"), noOrigin()));
    EXPECT_EQ(answer.value(QStringLiteral("path")).toString(), newer);
    EXPECT_EQ(answer.value(QStringLiteral("sessions")).toArray().size(), 20);
    EXPECT_EQ(answer.value(QStringLiteral("time_open")).toString(), QStringLiteral("1h")); // 30 × 1m + 30m
    // A file known only to the memory has no creation row.
    EXPECT_EQ(listCard(*context)->rows.first().title, QStringLiteral("Open in Writer"));
}

TEST_F(FileHistoryTest, UnknownFilesAreSaidSo)
{
    const ToolReply missing = call(std::make_shared<FileHistory>(*store, fixedClock(now)), {});
    EXPECT_TRUE(missing.isError);
    EXPECT_EQ(missing.text, QStringLiteral("Which file?"));
    const ToolReply unknown = history(QStringLiteral(" nothing-like-this "));
    EXPECT_TRUE(unknown.isError);
    EXPECT_EQ(unknown.text, QStringLiteral("Mivel has no record of a file called nothing-like-this."));
    EXPECT_TRUE(context->shown.isEmpty());
}

TEST(FileHistoryText, EventsAreCapitalizedWordByWord)
{
    EXPECT_EQ(FileHistory::capitalizedWords(QStringLiteral("moved here")), QStringLiteral("Moved Here"));
    EXPECT_EQ(FileHistory::capitalizedWords(QStringLiteral("12 files added")), QStringLiteral("12 Files Added"));
    EXPECT_EQ(FileHistory::expandedPath(QStringLiteral("~/a/../b/./c.txt")), QDir::homePath() + QStringLiteral("/b/c.txt"));
}

} // namespace
} // namespace mivel::test
