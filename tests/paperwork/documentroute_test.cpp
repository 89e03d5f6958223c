// Files read as a document with an expiry date: the kinds and days a reading may name (a table,
// each case over a fresh store), and the same document reaching the store twice (the same file,
// a copy at another path, the same passport in two different scans) kept as one record, while
// two different policies stay two. The stored digest of a file's bytes is checked against
// sha256sum; what is kept is read back from "documents.json" by a second store.

#include "paperwork/documentroute.h"

#include "mail/mailsense.h"
#include "paperwork/documentreading.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QString kPassportZone = QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\n"
                                             "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0\n");

QString sha256sum(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {path});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).left(24);
}

FileReading documentReading(const QString &file, const QString &text, std::optional<QString> kind,
                            std::optional<QString> due, const QDateTime &readAt)
{
    FileReading r;
    r.file = file;
    r.text = text;
    r.readAt = readAt;
    r.reading.kind = QStringLiteral("document");
    r.reading.documentKind = std::move(kind);
    r.reading.due = std::move(due);
    r.mail.header.sender = QStringLiteral("a file on their computer");
    return r;
}

struct Shelf {
    TempFolder dir;
    std::shared_ptr<DocumentStore> store = std::make_shared<DocumentStore>(dir.file("documents.json"));
    int changed = 0;
    DocumentFileRoute route{store, [this] { ++changed; }};

    std::optional<FileRouteOutcome> read(const FileReading &reading) { return await(route.route(reading)); }
    [[nodiscard]] QList<LifeDocument> onDisk() const { return DocumentStore(dir.file("documents.json")).all(); }
};

const QDateTime kReadAt(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

} // namespace

// A document the list can't be saved with is told as not kept, never as kept.
TEST(DocumentFileRoute, ADocumentThatCannotBeSavedIsToldAsNotKept)
{
    Shelf shelf;
    const QString file = shelf.dir.write("passport.pdf", QByteArray("%PDF-1.4 passport"));
    // Where the list's file should be, a folder: nothing can be saved over it.
    QFile::remove(shelf.dir.file("documents.json"));
    ASSERT_TRUE(QDir().mkpath(shelf.dir.file("documents.json/held")));
    const std::optional<FileRouteOutcome> outcome =
        shelf.read(documentReading(file, QStringLiteral("Passport"), QStringLiteral("passport"), QStringLiteral("2031-03-15"), kReadAt));
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Unsaved>(*outcome)) << outcome->index();
    EXPECT_TRUE(std::get<FileOutcome::Unsaved>(*outcome).error.startsWith(
        QStringLiteral("Couldn't save your documents, so Passport wasn't kept: ")))
        << std::get<FileOutcome::Unsaved>(*outcome).error.toStdString();
    EXPECT_EQ(shelf.changed, 0);
}

TEST(DocumentFileRoute, KnownKindsWithADayAreKeptAndTheRestGiveNothing)
{
    struct Case {
        const char *name;
        std::optional<QString> kind;
        std::optional<QString> due;
        std::optional<const char *> title; // none: nothing is kept
    };
    const QString justGone = kReadAt.addDays(-29).toLocalTime().date().toString(Qt::ISODate);
    const QString longGone = kReadAt.addDays(-31).toLocalTime().date().toString(Qt::ISODate);
    const QList<Case> cases{
        {"passport", QStringLiteral("passport"), QStringLiteral("2031-03-15"), "Passport"},
        {"ID card", QStringLiteral("idCard"), QStringLiteral("2029-07-01"), "ID card"},
        {"insurance", QStringLiteral("insurance"), QStringLiteral("2027-01-31"), "Insurance"},
        {"car papers", QStringLiteral("vehicle"), QStringLiteral("2027-05-10"), "Car"},
        {"ran out 29 days ago", QStringLiteral("warranty"), justGone, "Warranty"},
        {"ran out 31 days ago", QStringLiteral("warranty"), longGone, std::nullopt},
        {"kind other", QStringLiteral("other"), QStringLiteral("2031-03-15"), std::nullopt},
        {"kind in capitals", QStringLiteral("Passport"), QStringLiteral("2031-03-15"), std::nullopt},
        {"kind unknown", QStringLiteral("recipe"), QStringLiteral("2031-03-15"), std::nullopt},
        {"no kind", std::nullopt, QStringLiteral("2031-03-15"), std::nullopt},
        {"no day", QStringLiteral("passport"), std::nullopt, std::nullopt},
        {"no such day", QStringLiteral("passport"), QStringLiteral("2031-02-30"), std::nullopt},
        {"not a day", QStringLiteral("passport"), QStringLiteral("next spring"), std::nullopt},
    };
    for (const Case &c : cases) {
        Shelf shelf;
        const QString file = shelf.dir.write("scan.pdf", QByteArray("%PDF-1.4 ") + c.name);
        const FileReading reading = documentReading(file, QStringLiteral("Policy text"), c.kind, c.due, kReadAt);
        const std::optional<FileRouteOutcome> outcome = shelf.read(reading);
        if (!c.title) {
            EXPECT_FALSE(outcome) << c.name;
            EXPECT_TRUE(shelf.store->all().isEmpty()) << c.name;
            EXPECT_EQ(shelf.changed, 0) << c.name;
            continue;
        }
        const std::optional<QDateTime> day = parseDay(c.due);
        ASSERT_TRUE(day) << c.name;
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(*outcome, FileRouteOutcome(FileOutcome::Document{QString::fromUtf8(*c.title), *day})) << c.name;
        EXPECT_EQ(shelf.changed, 1) << c.name;
        const QList<LifeDocument> kept = shelf.onDisk();
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(LifeDocument::rawValue(kept[0].kind), *c.kind) << c.name;
        EXPECT_EQ(kept[0].title, QString::fromUtf8(*c.title)) << c.name;
        EXPECT_EQ(kept[0].expires, day) << c.name;
        EXPECT_EQ(kept[0].file, file) << c.name;
        EXPECT_EQ(kept[0].content, sha256sum(file)) << c.name;
        EXPECT_FALSE(kept[0].fingerprint) << c.name;
        EXPECT_FALSE(kept[0].holder) << c.name;
        EXPECT_TRUE(kept[0].note.isEmpty()) << c.name;
    }
}

TEST(DocumentFileRoute, TheSameDocumentSeenTwiceIsOneRecord)
{
    Shelf shelf;
    const QString downloaded = shelf.dir.write("Downloads/polizza.pdf", "%PDF-1.4 policy 4411");
    const FileReading policy = documentReading(downloaded, QStringLiteral("Polizza auto"), QStringLiteral("insurance"),
                                               QStringLiteral("2027-01-31"), kReadAt);
    ASSERT_TRUE(shelf.read(policy));
    // The same file read again (the Downloads scan after a restart, a drop of it).
    ASSERT_TRUE(shelf.read(policy));
    EXPECT_EQ(shelf.onDisk().size(), 1) << "the same file";
    // A copy of the same bytes elsewhere: the mail's attachment kept in mail-files.
    QDir().mkpath(shelf.dir.file("mail-files"));
    const QString attached = shelf.dir.file("mail-files/2026-03-01-1A2B3C-polizza.pdf");
    ASSERT_TRUE(QFile::copy(downloaded, attached));
    FileReading fromMail = policy;
    fromMail.file = attached;
    fromMail.fromMail = true;
    ASSERT_TRUE(shelf.read(fromMail));
    EXPECT_EQ(shelf.onDisk().size(), 1) << "a copy of the same file at another path";
    // Another policy that runs out the same day is another document.
    const QString other = shelf.dir.write("Downloads/polizza-casa.pdf", "%PDF-1.4 policy 9027");
    FileReading home = policy;
    home.file = other;
    ASSERT_TRUE(shelf.read(home));
    EXPECT_EQ(shelf.onDisk().size(), 2) << "two policies";
    EXPECT_EQ(shelf.changed, 4);
}

TEST(DocumentFileRoute, APassportsZoneMakesTwoScansOneRecordAndGivesItsDate)
{
    Shelf shelf;
    setDocumentDigestKey(QByteArray(32, 'k'));
    // Kept before from a drop on the Documents section: its zone, its holder in the title.
    const std::optional<LifeDocument> dropped =
        readDocument(kPassportZone, QStringLiteral("passaporto"), shelf.dir.write("Documents/passaporto.png", "png 1"));
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(shelf.store->upsert(*dropped));
    const QString title = dropped->title;
    ASSERT_TRUE(title.startsWith(QStringLiteral("Passport · "))) << title.toStdString();

    // Two other scans of it (different bytes) arrive in Downloads; the AI misreads the year.
    for (const char *name : {"Downloads/scan-1.pdf", "Downloads/scan-2.jpg"}) {
        const QString file = shelf.dir.write(name, QByteArray("bytes of ") + name);
        const FileReading reading = documentReading(file, QStringLiteral("PASSAPORTO\n") + kPassportZone,
                                                    QStringLiteral("passport"), QStringLiteral("2031-01-01"), kReadAt);
        const std::optional<FileRouteOutcome> outcome = shelf.read(reading);
        ASSERT_TRUE(outcome) << name;
        const auto *document = std::get_if<FileOutcome::Document>(&*outcome);
        ASSERT_NE(document, nullptr) << name;
        EXPECT_EQ(document->date, dropped->expires) << "the zone's checked date stands over the AI's";
        // What the reading card shows: the kind, the expiry line and days left as of now.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(document->kind, QStringLiteral("Passport")) << name;
        EXPECT_EQ(document->left, dropped->expiryText(now)) << name;
        EXPECT_EQ(document->daysLeft, dropped->daysLeft(now).value_or(0)) << name;
        EXPECT_EQ(document->due, dropped->renewNow(now)) << name;
    }
    const QList<LifeDocument> kept = shelf.onDisk();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].id, dropped->id);
    EXPECT_EQ(kept[0].title, title) << "the fuller title stays";
    EXPECT_EQ(kept[0].fingerprint, dropped->fingerprint);
    EXPECT_TRUE(isKeyedDigest(kept[0].fingerprint));
    EXPECT_EQ(kept[0].expires, dropped->expires);
    setDocumentDigestKey({});
}

// Before any AI reads a file, a passport or ID card whose zone checks is kept from the zone alone
// (the AI never sees it); a text without a checked zone, or none at all, is left for the reading.
TEST(DocumentFileRoute, AZoneThatChecksIsKeptBeforeTheAIReads)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<QDate> expires; // none: nothing is kept
    };
    QString broken = kPassportZone;
    broken.replace(QStringLiteral("F3001019"), QStringLiteral("F3001018")); // the expiry's check digit fails
    const Case cases[] = {
        {"a checked zone", QStringLiteral("REPUBBLICA ITALIANA PASSAPORTO\n") + kPassportZone, QDate(2030, 1, 1)},
        {"a zone whose digits don't check", broken, std::nullopt},
        {"a policy with no zone", QStringLiteral("Insurance policy valid until 2027-05-01"), std::nullopt},
        {"no text", QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        Shelf shelf;
        const QString file = shelf.dir.write("Documents/scan.png", QByteArray("png of ") + c.name);
        FileReading unread = documentReading(file, c.text, std::nullopt, std::nullopt, kReadAt);
        unread.reading = MailSense::Reading{};
        const std::optional<FileRouteOutcome> outcome = await(shelf.route.routeUnread(unread));
        const QList<LifeDocument> kept = shelf.onDisk();
        if (!c.expires) {
            EXPECT_FALSE(outcome) << c.name;
            EXPECT_TRUE(kept.isEmpty()) << c.name;
            EXPECT_EQ(shelf.changed, 0) << c.name;
            continue;
        }
        ASSERT_TRUE(outcome) << c.name;
        const auto *document = std::get_if<FileOutcome::Document>(&*outcome);
        ASSERT_NE(document, nullptr) << c.name;
        EXPECT_EQ(document->kind, QStringLiteral("Passport")) << c.name;
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(kept[0].kind, LifeDocument::Kind::Passport) << c.name;
        EXPECT_EQ(kept[0].expires->date(), *c.expires) << c.name;
        EXPECT_EQ(kept[0].country, QStringLiteral("IT")) << c.name;
        EXPECT_EQ(kept[0].file, file) << c.name;
        EXPECT_EQ(shelf.changed, 1) << c.name;
    }
}
