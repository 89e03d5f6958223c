// Password-protected PDFs: fixtures locked by the real qpdf tool, opened through the library,
// the unlocked copy checked by `qpdf --check` and `qpdf --show-encryption`; the waiting list, the
// password remembered per sender (never for Downloads) so the next file opens alone, forgetting
// an entry, and a copy never written over an existing file.

#include "money/lockedfiles.h"

#include "platform/secretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QString run(const QString &program, const QStringList &arguments, int *code = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A one-page statement, made whole by qpdf, then locked with `user` as its password.
struct Fixtures {
    TempFolder dir;
    QString plain = dir.file("statement.pdf");
    QString locked = dir.file("locked.pdf");
    QString ownerOnly = dir.file("owner-only.pdf");
    Fixtures()
    {
        const QByteArray page = "BT /F1 18 Tf 72 720 Td (Statement March 2026) Tj ET";
        const QByteArray text =
            "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
            "4 0 obj<</Length " + QByteArray::number(page.size()) + ">>stream\n" + page + "\nendstream endobj\n"
            "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Size 6/Root 1 0 R>>\n%%EOF\n";
        const QString raw = dir.write("raw.pdf", text);
        run("qpdf", {raw, plain});
        run("qpdf", {"--encrypt", "s3cret pass", "owner-pw", "256", "--", plain, locked});
        run("qpdf", {"--encrypt", "", "owner-pw", "256", "--", plain, ownerOnly});
    }
};

class MemorySecrets : public SecretStore
{
public:
    QHash<QString, QString> items;
    int writes = 0;
    QCoro::Task<std::expected<QString, SecretFailure>> read(QString service, QString account) override
    {
        const auto it = items.constFind(service + '|' + account);
        if (it == items.cend())
            co_return std::unexpected(SecretFailure{SecretFailure::Kind::NotFound, {}});
        co_return *it;
    }
    QCoro::Task<std::expected<void, SecretFailure>> write(QString service, QString account, QString secret) override
    {
        ++writes;
        items.insert(service + '|' + account, secret);
        co_return {};
    }
    QCoro::Task<std::expected<void, SecretFailure>> remove(QString service, QString account) override
    {
        items.remove(service + '|' + account);
        co_return {};
    }
};

TEST(LockedPdf, OpensWithTheRightPasswordOnly)
{
    Fixtures f;
    ASSERT_TRUE(isPasswordLockedPdf(f.locked));
    EXPECT_FALSE(isPasswordLockedPdf(f.plain));
    EXPECT_FALSE(isPasswordLockedPdf(f.ownerOnly)) << "an owner password alone does not lock reading";
    const QString garbage = f.dir.write("garbage.pdf", "%PDF-1.4 this is not a document");
    struct Case {
        const char *what;
        QString path;
        QByteArray password;
        PdfOpen result;
    } cases[] = {
        {"wrong password", f.locked, "guess", PdfOpen::WrongPassword},
        {"not locked", f.plain, "", PdfOpen::NotLocked},
        {"unreadable", garbage, "x", PdfOpen::Unreadable},
        {"missing", f.dir.file("missing.pdf"), "x", PdfOpen::Unreadable},
        {"right password", f.locked, "s3cret pass", PdfOpen::Opened},
    };
    for (const Case &c : cases) {
        const QString target = f.dir.file(QStringLiteral("out-%1.pdf").arg(QString::fromLatin1(c.what).replace(' ', '-')));
        EXPECT_EQ(writeUnlockedPdf(c.path, c.password, target), c.result) << c.what;
        EXPECT_EQ(QFile::exists(target), c.result == PdfOpen::Opened) << c.what;
    }
    const QString copy = f.dir.file("out-right-password.pdf");
    int code = -1;
    run("qpdf", {"--check", copy}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run("qpdf", {"--show-encryption", copy}).contains("File is not encrypted"));
    EXPECT_EQ(QFile(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions{});
    EXPECT_EQ(writeUnlockedPdf(f.locked, "s3cret pass", copy), PdfOpen::NotWritten) << "never over an existing file";
    QFile::link(f.dir.file("elsewhere.pdf"), f.dir.file("link.pdf"));
    EXPECT_EQ(writeUnlockedPdf(f.locked, "s3cret pass", f.dir.file("link.pdf")), PdfOpen::NotWritten);
    EXPECT_FALSE(QFile::exists(f.dir.file("elsewhere.pdf"))) << "a link is not followed";
}

struct Desk {
    Fixtures f;
    MemorySecrets secrets;
    QStringList routed;
    LockedFiles files{f.dir.file("locked-files.json"), f.dir.file("data/unlocked"), &secrets,
                      [this](QString path, QString from) -> QCoro::Task<std::optional<QString>> {
                          routed << path + " from " + from;
                          co_return QStringLiteral("statement");
                      }};
    LockedFileItem item(const QString &from)
    {
        LockedFileItem i;
        i.path = f.locked;
        i.name = "locked.pdf";
        i.from = from;
        i.added = QDateTime(QDate(2026, 3, 15), QTime(9, 0));
        return i;
    }
};

TEST(LockedFilesStore, WaitsUnlocksRemembersAndOpensTheNextOneAlone)
{
    Desk d;
    const LockedFileItem first = d.item("Banca Rossi <estratti@bancarossi.it>");
    EXPECT_EQ(await(d.files.take(first)), std::nullopt);
    ASSERT_EQ(d.files.items().size(), 1u);

    EXPECT_EQ(await(d.files.unlock(first, "guess")), std::unexpected(PdfOpen::WrongPassword));
    EXPECT_EQ(d.files.items().size(), 1u) << "a wrong password changes nothing";
    EXPECT_EQ(d.secrets.writes, 0);
    EXPECT_EQ(await(d.files.unlock(first, "")), std::unexpected(PdfOpen::WrongPassword));

    EXPECT_EQ(await(d.files.unlock(first, "s3cret pass")), QStringLiteral("statement"));
    EXPECT_TRUE(d.files.items().empty());
    EXPECT_EQ(d.secrets.items.value(QStringLiteral("Mivel locked files|Banca Rossi <estratti@bancarossi.it>")),
              QStringLiteral("s3cret pass"));
    ASSERT_EQ(d.routed.size(), 1);
    EXPECT_TRUE(d.routed[0].startsWith(d.f.dir.file("data/unlocked/locked.unlocked.pdf"))) << d.routed[0].toStdString();
    EXPECT_FALSE(QFile::exists(d.f.dir.file("locked.unlocked.pdf"))) << "no clear copy beside the original";
    QFile stored(d.f.dir.file("locked-files.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("s3cret")) << "the password is never in the data file";

    // The next file from the same sender opens alone, into a fresh name.
    EXPECT_EQ(await(d.files.take(d.item("Banca Rossi <estratti@bancarossi.it>"))), QStringLiteral("statement"));
    EXPECT_TRUE(d.files.items().empty());
    EXPECT_TRUE(QFile::exists(d.f.dir.file("data/unlocked/locked-2.unlocked.pdf")));
}

// A file that doesn't open stays waiting, and the card is told why: only a wrong password is
// called one, a file that went or a copy that can't be written each say so.
TEST(LockedFilesStore, AFileThatDoesntOpenSaysWhyAndStaysListed)
{
    struct Case {
        const char *what;
        QByteArray password;
        PdfOpen why;
        const char *saysWord; // a word the sentence to the user holds
    } cases[] = {
        {"a wrong password", "guess", PdfOpen::WrongPassword, "password"},
        {"the file moved away", "s3cret pass", PdfOpen::Unreadable, "moved"},
        {"no room for the copy", "s3cret pass", PdfOpen::NotWritten, "saved"},
        {"a file no longer locked", "", PdfOpen::NotLocked, "without a password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        LockedFileItem item = d.item("Banca Rossi <estratti@bancarossi.it>");
        QByteArray password = c.password;
        if (c.why == PdfOpen::Unreadable)
            item.path = d.f.dir.file("moved-away.pdf");
        if (c.why == PdfOpen::NotWritten)
            d.f.dir.write("data", "a file where the folder of unlocked copies would go");
        if (c.why == PdfOpen::NotLocked) {
            item.path = d.f.plain;
            password = "anything";
        }
        ASSERT_TRUE(d.files.list(item));
        EXPECT_EQ(await(d.files.unlock(item, QString::fromUtf8(password))), std::unexpected(c.why));
        EXPECT_EQ(d.files.items().size(), 1u) << "it still waits";
        EXPECT_TRUE(d.routed.isEmpty());
        EXPECT_EQ(d.secrets.writes, 0);
        const QString said = unlockProblem(c.why);
        EXPECT_TRUE(said.contains(QLatin1String(c.saysWord))) << said.toStdString();
        EXPECT_EQ(said == unlockProblem(PdfOpen::WrongPassword), c.why == PdfOpen::WrongPassword) << said.toStdString();
    }
}

TEST(LockedFilesStore, DownloadsAreNotRememberedAndForgetLeavesTheFile)
{
    Desk d;
    const LockedFileItem fromDownloads = d.item("Downloads");
    const LockedFileItem other = d.item("Someone <a@b.it>");
    await(d.files.take(fromDownloads));
    await(d.files.take(d.item("Downloads"))); // the same path again: listed once
    LockedFileItem second = other;
    second.path = d.f.plain;
    await(d.files.take(second));
    ASSERT_EQ(d.files.items().size(), 2u);
    EXPECT_EQ(await(d.files.unlock(fromDownloads, "s3cret pass")), QStringLiteral("statement"));
    EXPECT_EQ(d.secrets.writes, 0) << "no password is remembered for Downloads";
    d.files.forget(second.id);
    EXPECT_TRUE(d.files.items().empty());
    EXPECT_TRUE(QFile::exists(d.f.plain));
}

} // namespace
