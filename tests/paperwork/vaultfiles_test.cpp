// The files the vault takes: a PDF or a picture by its bytes, not empty, of a bounded size,
// checked before anything is read or goes to the AI; and what the vault section then says.

#include "paperwork/vault.h"
#include "paperwork/vaultmail.h"
#include "paperwork/vaultsection.h"

#include "support/coro.h"
#include "support/filesizelimit.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mivel;

namespace {

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return f.fileName();
}

QString sparse(const QTemporaryDir &dir, const QString &name, const QByteArray &head, qint64 size)
{
    const QString path = write(dir, name, head);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.resize(size));
    return path;
}

} // namespace

TEST(VaultFiles, OnlyPdfsAndPicturesOfABoundedSize)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString path;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"a PDF", write(dir, "r.pdf", "%PDF-1.7\nreceipt"), std::nullopt},
        {"a PNG", write(dir, "r.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "data"), std::nullopt},
        {"a JPEG named .pdf", write(dir, "photo.pdf", QByteArray("\xff\xd8\xff\xe0", 4) + "jfif"), std::nullopt},
        {"a HEIC", write(dir, "r.heic", QByteArray("\0\0\0\x18" "ftypheic", 12) + "more"), std::nullopt},
        {"an empty PDF", write(dir, "empty.pdf", ""), QStringLiteral("is empty")},
        {"text named .pdf", write(dir, "notes.pdf", "just some words"), QStringLiteral("is not a PDF or a picture")},
        {"a script", write(dir, "run.sh", "#!/bin/sh\nrm -rf ~"), QStringLiteral("is not a PDF or a picture")},
        {"the largest", sparse(dir, "big.pdf", "%PDF-1.4", kLargestReceipt), std::nullopt},
        {"one byte more", sparse(dir, "bigger.pdf", "%PDF-1.4", kLargestReceipt + 1), QStringLiteral("is larger than 25 MB")},
        {"a folder", dir.path(), QStringLiteral("is not a file")},
        {"nothing there", dir.filePath("missing.pdf"), QStringLiteral("is not a file")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receiptFileProblem(c.path), c.problem) << c.name;
        const auto read = readReceiptFile(c.path);
        EXPECT_EQ(read.has_value(), !c.problem) << c.name;
        if (!read && c.problem) {
            EXPECT_EQ(read.error(), *c.problem) << c.name;
        }
    }
}

TEST(VaultFiles, ARefusedFileNeverReachesTheReaderAndIsNamed)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    QStringList read;
    VaultSection::Services services;
    services.vault = &vault;
    services.read = [&read](QString path, QDateTime) -> QCoro::Task<VaultSection::FileReading> {
        read << QFileInfo(path).fileName();
        VaultSection::FileReading reading;
        reading.text = QStringLiteral("Hardware store total 49.90");
        co_return reading;
    };
    VaultSection section(services);
    const QString fake = write(dir, "invoice.pdf", "not a pdf at all");
    const QString empty = write(dir, "empty.pdf", "");
    const QString big = sparse(dir, "huge.png", QByteArray("\x89PNG\r\n\x1a\n", 8), kLargestReceipt + 10);
    section.addFiles({QUrl::fromLocalFile(fake), QUrl::fromLocalFile(empty), QUrl::fromLocalFile(big)});
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }));
    EXPECT_TRUE(read.isEmpty()) << "nothing read, nothing sent to the AI";
    EXPECT_TRUE(vault.kept().empty());
    EXPECT_TRUE(QDir(dir.filePath("vault")).entryList(QDir::Files).isEmpty());
    const QString message = section.message();
    EXPECT_FALSE(message.contains("Kept")) << qPrintable(message);
    EXPECT_TRUE(message.contains("invoice.pdf is not a PDF or a picture")) << qPrintable(message);
    EXPECT_TRUE(message.contains("empty.pdf is empty")) << qPrintable(message);
    EXPECT_TRUE(message.contains("huge.png is larger than 25 MB")) << qPrintable(message);
}

namespace {

VaultSection::Services readingServices(Vault &vault)
{
    VaultSection::Services services;
    services.vault = &vault;
    services.read = [](QString, QDateTime) -> QCoro::Task<VaultSection::FileReading> { co_return {}; };
    return services;
}

void addAndWait(VaultSection &section, const QString &path)
{
    section.addFiles({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(test::waitUntil([&] { return section.idle(); }));
}

int copies(const QTemporaryDir &dir)
{
    return int(QDir(dir.filePath("vault")).entryList(QDir::Files).size());
}

FileReading unsureReceipt(const QString &path)
{
    FileReading reading;
    reading.file = path;
    reading.text = QStringLiteral("FERRAMENTA ROSSI totale 49,90");
    reading.mail.header.sender = QStringLiteral("a file on their computer");
    reading.mail.header.received = QDateTime::fromString("2026-03-05T10:00:00Z", Qt::ISODate);
    reading.reading.kind = QStringLiteral("receipt");
    reading.reading.summary = QStringLiteral("Hardware");
    reading.reading.merchant = QStringLiteral("Ferramenta Rossi");
    reading.reading.amount = 49.9;
    reading.reading.currency = QStringLiteral("EUR");
    reading.reading.certainty = QStringLiteral("unsure");
    return reading;
}

} // namespace

TEST(VaultFiles, TheSectionSaysWhatEachFileCameTo)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    VaultSection section(readingServices(vault));
    const QString receipt = write(dir, "Ferramenta.pdf", "%PDF-1.4 hardware store");
    addAndWait(section, receipt);
    EXPECT_EQ(section.message(), QStringLiteral("Kept 1 receipt in the vault."));
    EXPECT_EQ(copies(dir), 1);
    addAndWait(section, receipt);
    EXPECT_EQ(section.message(), QStringLiteral("Already in the vault: Ferramenta.pdf.")) << "not \"kept\" again";
    EXPECT_EQ(copies(dir), 1);

    // Removed, then added again by the user: kept again, with one copy, none orphaned.
    section.remove(section.rows().first().toMap()["id"].toString());
    EXPECT_TRUE(vault.kept().empty());
    EXPECT_EQ(copies(dir), 0);
    addAndWait(section, receipt);
    EXPECT_EQ(section.message(), QStringLiteral("Kept 1 receipt in the vault."));
    ASSERT_EQ(vault.kept().size(), 1u);
    EXPECT_EQ(copies(dir), 1);
    EXPECT_TRUE(vault.kept().front().file && QFile::exists(*vault.kept().front().file));
}

TEST(VaultFiles, RemoveKeepsEntryAndCopyWhenTheListCantBeWritten)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    VaultSection section(readingServices(vault));
    addAndWait(section, write(dir, "a.pdf", "%PDF-1.4 first"));
    addAndWait(section, write(dir, "b.pdf", "%PDF-1.4 second"));
    ASSERT_EQ(vault.kept().size(), 2u);
    const QString id = section.rows().first().toMap()["id"].toString();
    {
        test::FileSizeLimit full(64);
        section.remove(id);
    }
    EXPECT_EQ(vault.kept().size(), 2u) << "still in the list";
    EXPECT_EQ(Vault(dir.path()).kept().size(), 2u) << "still in the file";
    EXPECT_EQ(copies(dir), 2) << "the copy stays with its entry";
    EXPECT_FALSE(section.message().isEmpty());
    EXPECT_EQ(section.rows().size(), 2);
}

// A receipt the vault can't save is no receipt kept: the route says it wasn't saved, and the
// vault's file holds nothing of it.
TEST(VaultFiles, AReceiptThatCannotBeSavedIsToldAsNotKept)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    VaultFileRoute route(vault, [] {}, [] { return QStringLiteral("EUR"); });
    FileReading reading = unsureReceipt(write(dir, "scontrino.pdf", "%PDF-1.4 hardware"));
    reading.reading.certainty.reset();
    std::optional<FileRouteOutcome> outcome;
    {
        test::FileSizeLimit full(64);
        outcome = test::await(route.route(reading));
    }
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<FileOutcome::Unsaved>(*outcome)) << outcome->index();
    EXPECT_TRUE(std::get<FileOutcome::Unsaved>(*outcome).error.startsWith(
        QStringLiteral("Couldn't save your receipts, so the one from Ferramenta Rossi wasn't kept: ")))
        << qPrintable(std::get<FileOutcome::Unsaved>(*outcome).error);
    EXPECT_TRUE(Vault(dir.path()).kept().empty());
}

TEST(VaultFiles, AnUnsureReceiptAsksInTheSectionAndIsNeverToldKept)
{
    QTemporaryDir dir;
    Vault vault(dir.path());
    VaultFileRoute route(vault, [] {}, [] { return QStringLiteral("EUR"); });
    const QString path = write(dir, "scontrino.pdf", "%PDF-1.4 hardware");
    const std::optional<FileRouteOutcome> outcome = test::await(route.route(unsureReceipt(path)));
    ASSERT_TRUE(outcome);
    const QString text = std::get<FileOutcome::Receipt>(*outcome).text;
    EXPECT_FALSE(text.contains("kept in the vault")) << qPrintable(text);
    EXPECT_TRUE(text.contains("maybe")) << qPrintable(text);
    EXPECT_TRUE(vault.kept().empty());
    ASSERT_EQ(vault.maybes().size(), 1u);

    VaultSection section(readingServices(vault));
    ASSERT_EQ(section.maybes().size(), 1);
    const QVariantMap row = section.maybes().first().toMap();
    EXPECT_EQ(row["title"].toString(), QStringLiteral("Ferramenta Rossi"));
    section.keepMaybe(row["id"].toString());
    EXPECT_TRUE(section.maybes().isEmpty());
    ASSERT_EQ(Vault(dir.path()).kept().size(), 1u) << "kept in the file";
    EXPECT_EQ(section.rows().size(), 1);

    // Another unsure paper, answered "No": forgotten with its copy, and not asked again.
    const QString other = write(dir, "altro.pdf", "%PDF-1.4 other");
    FileReading second = unsureReceipt(other);
    second.reading.merchant = QStringLiteral("Cartoleria Bianchi");
    ASSERT_TRUE(test::await(route.route(second)));
    section.reload();
    ASSERT_EQ(section.maybes().size(), 1);
    const int before = copies(dir);
    section.dropMaybe(section.maybes().first().toMap()["id"].toString());
    EXPECT_TRUE(section.maybes().isEmpty());
    EXPECT_EQ(copies(dir), before - 1);
    EXPECT_FALSE(test::await(route.route(second)));
    EXPECT_TRUE(Vault(dir.path()).maybes().empty());
}
