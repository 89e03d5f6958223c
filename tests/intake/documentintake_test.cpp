// Documents with an expiry date through the whole intake: a file in Downloads read by a fake AI
// as the user's insurance policy goes through the router, the mail reader's file reading and the
// documents' route into a real "documents.json", told in the log and the notice in the
// router's words; readings the documents can't keep (no day, another person's, an unknown kind)
// fall through to the next one; and a mail read as a document keeps its PDF attachment in
// "mail-files" as the document's file.

#include "intake/filerouter.h"

#include "app/settingsstore.h"
#include "mail/attachmentfiling.h"
#include "mail/filereading.h"
#include "mail/understanding/landedhandlers.h"
#include "paperwork/documentroute.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

MailSense::Reading documentReading(const char *kind, std::optional<QString> due)
{
    MailSense::Reading r;
    r.kind = QStringLiteral("document");
    r.certainty = QStringLiteral("sure");
    r.owner = QStringLiteral("me");
    r.documentKind = QString::fromLatin1(kind);
    r.due = std::move(due);
    return r;
}

// The intake over a real document store; the AI answers with `readings`.
struct Intake {
    TempFolder dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    WaitingFiles waiting{dir.file("data/files-waiting.json")};
    std::shared_ptr<DocumentStore> documents = std::make_shared<DocumentStore>(dir.file("data/documents.json"));
    QString text = QStringLiteral("Polizza RC Auto n. 4411 — valida fino al 31/01/2027");
    QList<MailSense::Reading> readings;
    QList<MailItem> asked;
    FileReader reader{[this](MailItem item, QDateTime) -> QCoro::Task<std::optional<QList<MailSense::Reading>>> {
                          asked << item;
                          std::optional<QList<MailSense::Reading>> answer = readings; // a copy
                          co_return answer;
                      },
                      waiting, settings};
    int changed = 0;
    QList<ActivityEntry> logged;
    QList<FileNotice> told;
    std::unique_ptr<FileRouter> router;

    Intake()
    {
        reader.setRoute(FileRouteKind::Document, std::make_shared<DocumentFileRoute>(documents, [this] { ++changed; }));
        FileRouter::Services s;
        // A copy: QCoro moves what it returns.
        s.documentText = [this](QString) -> QCoro::Task<QString> { co_return QString(text); };
        s.readFile = [this](QString path, QString text, std::optional<FileOrigin> mail, std::optional<QDateTime> received,
                            QDateTime now) { return reader.readAsMail(path, text, mail, received, now); };
        s.isLocked = [](const QString &) { return false; };
        s.log = [this](ActivityEntry e) { logged << e; };
        s.tell = [this](FileNotice n, QDateTime) { told << n; };
        router = std::make_unique<FileRouter>(std::move(s));
    }

    FileRouteOutcome route(const QString &file)
    {
        return await(router->route(file, std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt, true));
    }
};

} // namespace

TEST(DocumentIntake, ADownloadReadAsAPolicyIsKeptAndToldOnce)
{
    Intake intake;
    const QString file = intake.dir.write("Downloads/polizza-auto.pdf", "%PDF-1.4 policy");
    const QDateTime day = *parseDay(QStringLiteral("2027-01-31"));
    intake.readings = {documentReading("insurance", QStringLiteral("2027-01-31"))};
    QSignalSpy features(&intake.reader, &FileReader::featuresChanged);

    EXPECT_EQ(intake.route(file), FileRouteOutcome(FileOutcome::Document{QStringLiteral("Insurance"), day}));
    ASSERT_EQ(intake.asked.size(), 1);
    EXPECT_EQ(intake.asked[0].subject, QStringLiteral("polizza-auto"));
    EXPECT_TRUE(intake.asked[0].body.contains(QStringLiteral("Polizza RC Auto")));
    const QList<LifeDocument> kept = DocumentStore(intake.dir.file("data/documents.json")).all();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].kind, LifeDocument::Kind::Insurance);
    EXPECT_EQ(kept[0].title, QStringLiteral("Insurance"));
    EXPECT_EQ(kept[0].expires, day);
    EXPECT_EQ(kept[0].file, file);
    EXPECT_EQ(intake.changed, 1);
    EXPECT_EQ(features.size(), 1);

    const QString runsOut = QStringLiteral("Jan 31, 2027");
    ASSERT_EQ(intake.logged.size(), 1);
    EXPECT_EQ(intake.logged[0].tool, QStringLiteral("file_router"));
    EXPECT_EQ(intake.logged[0].origin, QStringLiteral("Downloads"));
    EXPECT_EQ(intake.logged[0].title, QStringLiteral("Insurance added to Life"));
    ASSERT_EQ(intake.told.size(), 1);
    EXPECT_EQ(intake.told[0].title, QStringLiteral("Insurance added to Life"));
    EXPECT_EQ(intake.told[0].body,
              QStringLiteral("Runs out ") + runsOut + QStringLiteral(" — Mivel reminds you in good time. From Downloads."));

    // Seen again (a second scan, a drop of the same file): still one document, the same notice.
    EXPECT_EQ(intake.route(file), FileRouteOutcome(FileOutcome::Document{QStringLiteral("Insurance"), day}));
    EXPECT_EQ(intake.documents->all().size(), 1);
    ASSERT_EQ(intake.told.size(), 2);
    EXPECT_EQ(intake.told[1].key, intake.told[0].key) << "the notice queue refuses a key it already told";
    EXPECT_TRUE(intake.waiting.files().isEmpty());
}

TEST(DocumentIntake, ReadingsTheDocumentsCantKeepFallThroughToTheNext)
{
    struct Case {
        const char *name;
        QList<MailSense::Reading> readings;
        std::optional<const char *> kept; // the title kept; none: the file gives Nothing
        QString text = QStringLiteral("Scansione");
    };
    // The ICAO 9303 specimen: its zone's checked expiry is 15 April 2012.
    const QString specimen = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10\n");
    MailSense::Reading someoneElses = documentReading("passport", QStringLiteral("2031-03-15"));
    someoneElses.owner = QStringLiteral("other");
    MailSense::Reading ruledOut = documentReading("passport", QStringLiteral("2031-03-15"));
    ruledOut.certainty = QStringLiteral("no");
    const MailSense::Reading warranty = documentReading("warranty", QStringLiteral("2028-06-30"));
    const QList<Case> cases{
        {"no day, then a warranty", {documentReading("passport", std::nullopt), warranty}, "Warranty"},
        {"an unknown kind, then a warranty", {documentReading("recipe", QStringLiteral("2031-03-15")), warranty}, "Warranty"},
        {"kind other, then a warranty", {documentReading("other", QStringLiteral("2031-03-15")), warranty}, "Warranty"},
        {"someone else's passport, then a warranty", {someoneElses, warranty}, "Warranty"},
        {"a passport ruled out", {ruledOut}, std::nullopt},
        {"a day long gone", {documentReading("visa", QStringLiteral("2020-01-01"))}, std::nullopt},
        {"no day at all", {documentReading("visa", std::nullopt)}, std::nullopt},
        {"a zone that ran out in 2012 over the AI's day", {documentReading("passport", QStringLiteral("2031-03-15"))},
         std::nullopt, specimen},
    };
    for (const Case &c : cases) {
        Intake intake;
        const QString file = intake.dir.write("Downloads/scan.pdf", "%PDF-1.4 scan");
        intake.readings = c.readings;
        intake.text = c.text;
        const FileRouteOutcome outcome = intake.route(file);
        const QList<LifeDocument> kept = intake.documents->all();
        if (!c.kept) {
            EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Nothing{})) << c.name;
            EXPECT_TRUE(kept.isEmpty()) << c.name;
            EXPECT_TRUE(intake.told.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(kept[0].title, QString::fromUtf8(*c.kept)) << c.name;
        EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Document{kept[0].title, *kept[0].expires})) << c.name;
    }
}

TEST(DocumentIntake, AMailReadAsADocumentKeepsItsAttachmentAsTheDocumentsFile)
{
    Intake intake;
    QList<std::pair<QString, QString>> reported;
    AttachmentFiler::Parts parts;
    parts.folder = intake.dir.file("data/mail-files");
    parts.automatic = [] { return true; };
    parts.attachmentText = [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("Garanzia valida fino al 30/06/2028");
    };
    parts.routeReading = attachmentRoute(intake.reader);
    parts.tell = [&](AttachmentFiler::Outcome, QString file, QString subject, QString) -> QCoro::Task<void> {
        reported << std::pair{file, subject};
        co_return;
    };
    parts.tag = [] { return QStringLiteral("1A2B3C"); };
    AttachmentFiler filer(std::move(parts));

    MailItem mail;
    mail.header.subject = QStringLiteral("La tua garanzia");
    mail.header.sender = QStringLiteral("Negozio <garanzie@negozio.it>");
    mail.header.received = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    mail.files = {MailItem::File{QStringLiteral("pass.pkpass"), QByteArray("pass")},
                  MailItem::File{QStringLiteral("garanzia.pdf"), QByteArray("%PDF-1.4 warranty")}};
    const MailSense::Reading reading = documentReading("warranty", QStringLiteral("2028-06-30"));
    EXPECT_TRUE(await(filer.fileMailAttachment(reading, mail, false, QDateTime::currentDateTimeUtc())));

    const QList<LifeDocument> kept = intake.documents->all();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].kind, LifeDocument::Kind::Warranty);
    EXPECT_EQ(kept[0].expires, parseDay(QStringLiteral("2028-06-30")));
    ASSERT_TRUE(kept[0].file);
    EXPECT_EQ(QFileInfo(*kept[0].file).dir().path(), intake.dir.file("data/mail-files"));
    EXPECT_TRUE(kept[0].file->endsWith(QStringLiteral("-1A2B3C-garanzia.pdf"))) << kept[0].file->toStdString();
    EXPECT_TRUE(QFileInfo::exists(*kept[0].file)) << "the document's file stays in mail-files";
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].second, QStringLiteral("La tua garanzia"));
}
