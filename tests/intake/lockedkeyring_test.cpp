// Locked PDFs with a real Secret Service (GNOME Keyring in a private D-Bus session, see
// tests/agent/with-keyring.sh): a password stored by libsecret's own secret-tool for a bank's
// domain opens that bank's next locked statement, made by qpdf, and while it is opened no
// process on the machine carries the password on its command line.

#include "intake/filerouter.h"

#include "money/lockedfiles.h"
#include "platform/qtkeychainsecretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mivel;
using namespace mivel::test;

namespace {

bool keyringPresent()
{
    return qgetenv("MIVEL_KEYRING") == "present";
}

QString runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {}, int *code = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Every process's command line, NUL-separated parts joined by spaces.
QList<QByteArray> commandLines()
{
    QList<QByteArray> lines;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (file.open(QIODevice::ReadOnly))
            lines << file.readAll().replace('\0', ' ');
    }
    return lines;
}

TEST(IntakeKeyring, ARememberedPasswordOpensTheBanksNextStatementAndNeverShowsOnACommandLine)
{
    if (!keyringPresent())
        GTEST_SKIP() << "runs inside with-keyring.sh";
    TempFolder dir;
    const QByteArray page = "BT /F1 18 Tf 72 720 Td (Estratto conto) Tj ET";
    const QByteArray text =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length " + QByteArray::number(page.size()) + ">>stream\n" + page + "\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Size 6/Root 1 0 R>>\n%%EOF\n";
    const QString raw = dir.write("raw.pdf", text);
    const QString password = QStringLiteral("Zq8-unique-pw-7731");
    const QString locked = dir.file("estratto.pdf");
    runTool("qpdf", {"--encrypt", password, "owner-pw", "256", "--", raw, locked});
    ASSERT_TRUE(isPasswordLockedPdf(locked));

    int code = -1;
    runTool("secret-tool",
            {"store", "--label=Mivel locked file", "server", QString::fromLatin1(LockedFiles::kSecretService), "user",
             "bancarossi.it", "type", "plaintext"},
            password.toUtf8(), &code);
    ASSERT_EQ(code, 0);

    QtKeychainSecretStore secrets(std::chrono::seconds(20));
    LockedFiles files(dir.file("data/locked-files.json"), dir.file("data/unlocked"), &secrets, {});
    QStringList read;
    FileRouter::Services s;
    s.documentText = [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("Estratto conto"); };
    s.readFile = [&read](QString path, QString, std::optional<FileOrigin>, std::optional<QDateTime>,
                         QDateTime) -> QCoro::Task<FileRouteOutcome> {
        read << path;
        co_return FileOutcome::Statement{3, 3};
    };
    s.isLocked = [](const QString &path) { return isPasswordLockedPdf(path); };
    s.locked = &files;
    FileRouter router(std::move(s));

    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::atomic<int> looks{0};
    const QByteArray needle = password.toUtf8();
    std::thread watcher([&] {
        while (!done) {
            for (const QByteArray &line : commandLines())
                if (line.contains(needle))
                    ++seen;
            ++looks;
        }
    });
    const FileRouteOutcome outcome = await(router.route(
        locked, FileOrigin{QStringLiteral("Estratto conto"), QStringLiteral("Banca Rossi <estratti@BancaRossi.it>")},
        QDateTime::currentDateTimeUtc(), std::nullopt, false));
    done = true;
    watcher.join();

    EXPECT_EQ(outcome, FileRouteOutcome(FileOutcome::Statement{3, 3}));
    ASSERT_EQ(read.size(), 1);
    EXPECT_FALSE(isPasswordLockedPdf(read[0]));
    EXPECT_TRUE(files.items().empty());
    EXPECT_GT(looks.load(), 0);
    EXPECT_EQ(seen.load(), 0) << "the password was on a command line";

    // The card's unlock remembers a typed password in the keyring, not in the data file.
    const QString other = dir.file("fattura.pdf");
    runTool("qpdf", {"--encrypt", "typed-pw-44", "owner-pw", "256", "--", raw, other});
    EXPECT_EQ(await(router.route(other, FileOrigin{QStringLiteral("Fattura"), QStringLiteral("bills@enel.com")},
                                 QDateTime::currentDateTimeUtc(), std::nullopt, false)),
              FileRouteOutcome(FileOutcome::Locked{}));
    ASSERT_EQ(files.items().size(), 1u);
    routeUnlockedCopies(files, router);
    EXPECT_EQ(await(files.unlock(files.items()[0], QStringLiteral("typed-pw-44"))), QStringLiteral("statement"));
    EXPECT_EQ(runTool("secret-tool", {"lookup", "server", QString::fromLatin1(LockedFiles::kSecretService), "user", "enel.com"}),
              QStringLiteral("typed-pw-44"));
    QFile stored(dir.file("data/locked-files.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("typed-pw-44"));
}

} // namespace
