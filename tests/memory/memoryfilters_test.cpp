#include "memory/memoryfilters.h"
#include "memory/pathfilters.h"
#include "memory/screendedup.h"
#include "memorytesting.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// A private key as OpenSSL writes it (RFC 7468).
QString opensslKey(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000)) // time-out for key generation
        return {};
    return QString::fromLatin1(process.readAllStandardOutput());
}

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A signed JSON Web Token (HS256).
QString jsonWebToken()
{
    const QString head = base64url(R"({"alg":"HS256","typ":"JWT"})");
    const QString body = base64url(R"({"sub":"1234567890","name":"Ann","iat":1516239022})");
    const QByteArray signature = QMessageAuthenticationCode::hash((head + QLatin1Char('.') + body).toLatin1(), "key",
                                                                  QCryptographicHash::Sha256);
    return head + QLatin1Char('.') + body + QLatin1Char('.') + base64url(signature);
}

} // namespace

TEST(Redaction, PublishedTokenFormatsAreReplaced)
{
    const QString bullets = QStringLiteral("•••");
    const QString secrets[] = {
        QStringLiteral("sk-proj-Abc123def456GHI789jkl012"),
        QStringLiteral("sk_live_4eC39HqLyjWDarjtT1zdp7dc"),
        QStringLiteral("rk_test_51H8abcdefGHIJKLmn"),
        QStringLiteral("ghp_abcdefghijklmnopqrstuvwxyz0123456789"),
        QStringLiteral("github_pat_11ABCDEFG0123456789_abcdefghijklmnop"),
        QStringLiteral("xoxb-123456789012-abcdefghij"),
        QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
        QStringLiteral("AIzaSyA1234567890abcdefghijklmnopqrstu"),
        jsonWebToken(),
    };
    for (const QString &secret : secrets)
        EXPECT_EQ(redactSecrets(QStringLiteral("key ") + secret + QStringLiteral(" end")),
                  QStringLiteral("key ") + bullets + QStringLiteral(" end"))
            << secret.toStdString();
}

TEST(Redaction, PrivateKeysFromOpenssl)
{
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519")},
          QStringList{QStringLiteral("ecparam"), QStringLiteral("-name"), QStringLiteral("prime256v1"),
                      QStringLiteral("-genkey"), QStringLiteral("-noout")}}) {
        const QString key = opensslKey(arguments);
        ASSERT_TRUE(key.contains(QStringLiteral("PRIVATE KEY-----"))) << arguments.join(' ').toStdString();
        EXPECT_EQ(redactSecrets(QStringLiteral("before\n") + key + QStringLiteral("after")),
                  QStringLiteral("before\n•••\nafter"));
        // Cut off before its END line: redacted to the end of the text.
        const QString cut = key.left(key.indexOf(QStringLiteral("-----END")));
        EXPECT_EQ(redactSecrets(QStringLiteral("x ") + cut), QStringLiteral("x •••"));
    }
}

TEST(Redaction, KeyValuesBearerTokensAndRandomRuns)
{
    const struct {
        const char *text;
        const char *redacted;
    } cases[] = {
        {"password: hunter2 ok", "password: ••• ok"},
        {"API_KEY=abc123", "API_KEY=•••"},
        {"client secret = s3cr3t", "client secret = •••"},
        {"Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789ABCD", "Authorization: Bearer •••"},
        {"run Xq7Lm2Pz9Rt4Vw8Ks1Nb6Yc3Hd5Jf0Ga2Qe7Uo9 here", "run ••• here"},
        {"hash 9e107d9d372bb6826bd81d3542a419d6", "hash 9e107d9d372bb6826bd81d3542a419d6"},
        {"number 123456789012345678901234567890", "number 123456789012345678901234567890"},
        {"word abcdefghijklmnopqrstuvwxyzabcd", "word abcdefghijklmnopqrstuvwxyzabcd"},
        {"camel ThisIsAVeryLongCamelCaseIdentifierName", "camel ThisIsAVeryLongCamelCaseIdentifierName"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.redacted)) << c.text;
}

TEST(Redaction, PasswordsInAddressesAndOptionValues)
{
    const struct {
        const char *text;
        const char *redacted;
    } cases[] = {
        {"git clone https://ann:hunter2@example.com/a.git", "git clone https://ann:•••@example.com/a.git"},
        {"psql postgres://app:pa@ss:w0rd@db.local:5432/x", "psql postgres://app:•••@db.local:5432/x"},
        {"redis-cli -u redis://:s3cret@127.0.0.1:6379", "redis-cli -u redis://:•••@127.0.0.1:6379"},
        {"mysql --password hunter2 -h db", "mysql --password ••• -h db"},
        {"gh auth --token abc x", "gh auth --token ••• x"},
        {"tool --db-password pw --api-key k1 --github-token t2", "tool --db-password ••• --api-key ••• --github-token •••"},
        {"deploy --token=abc", "deploy --token=•••"},
        // No secret in these.
        {"curl https://example.com:8443/a?x=a@b", "curl https://example.com:8443/a?x=a@b"},
        {"ssh ann@example.com", "ssh ann@example.com"},
        {"tool --token-file ~/.tok --passes 3 --bypass x", "tool --token-file ~/.tok --passes 3 --bypass x"},
        {"tool --token --verbose", "tool --token --verbose"},
        // A masked run before "-password" was a word, not the start of an option.
        {"aB3dE5gH7jK9mN1pQ2rS4tU6vW8-password pw", "•••-password pw"},
    };
    for (const auto &c : cases) {
        const QString redacted = redactSecrets(QString::fromUtf8(c.text));
        EXPECT_EQ(redacted, QString::fromUtf8(c.redacted)) << c.text;
        // What the mask leaves is final: masking it again finds nothing more.
        EXPECT_EQ(redactSecrets(redacted), redacted) << c.text;
    }
}

TEST(Redaction, MostlySecretClipboardTexts)
{
    EXPECT_TRUE(isMostlySecret(QStringLiteral("  sk-proj-Abc123def456GHI789jkl012\n")));
    EXPECT_TRUE(isMostlySecret(jsonWebToken()));
    EXPECT_FALSE(isMostlySecret(QStringLiteral("Use the key sk-proj-Abc123def456GHI789jkl012 for the staging API")));
    // Short ordinary copies are kept (a two-character copy is a copy like any other).
    for (const char *text : {"ok", "$5", "👍", "42", "!!"})
        EXPECT_FALSE(isMostlySecret(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(isMostlySecret(QStringLiteral("   ")));
}

TEST(Redaction, ConcealedClipboardTypes)
{
    EXPECT_TRUE(hasConcealedType({QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")}));
    EXPECT_TRUE(hasConcealedType({QStringLiteral("org.nspasteboard.ConcealedType")}));
    EXPECT_FALSE(hasConcealedType({QStringLiteral("text/plain"), QStringLiteral("text/html")}));
}

TEST(CleanTitle, StripsBrowserNamesCountersAndMarkers)
{
    const struct {
        const char *title;
        const char *clean;
    } cases[] = {
        {"Inbox (3) - Mail - Google Chrome", "Inbox - Mail"},
        {"(12) Messages", "Messages"},
        {"● notes.txt", "notes.txt"},
        {"Docs - Audio playing - Google Chrome - Work", "Docs"},
        {"Page — Mozilla Firefox", "Page"},
        {"Tab - High memory usage - 1.2 GB - Brave", "Tab"},
        {"report.docx - Modifié", "report.docx"},
        {"a   b", "a b"},
        {"(3) ", "(3)"},
        {" - Google Chrome", "- Google Chrome"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.clean)) << c.title;
}

TEST(ScreenText, LinesAndChangedLines)
{
    EXPECT_EQ(screenLines(QStringLiteral("  one  \r\nx\n\ttwo\u2028three\n")),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    const QStringList ten{QStringLiteral("l0"), QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("l3"),
                          QStringLiteral("l4"), QStringLiteral("l5"), QStringLiteral("l6"), QStringLiteral("l7"),
                          QStringLiteral("l8"), QStringLiteral("l9")};
    QStringList sevenNew = ten;
    for (int i = 0; i < 7; ++i)
        sevenNew[i] = QStringLiteral("n%1").arg(i);
    EXPECT_EQ(changedLines(sevenNew.join('\n'), ten), sevenNew); // more than 0.6 changed: all lines
    QStringList sixNew = ten;
    for (int i = 0; i < 6; ++i)
        sixNew[i] = QStringLiteral("n%1").arg(i);
    EXPECT_EQ(changedLines(sixNew.join('\n'), ten), sixNew.mid(0, 6));
    QStringList oneShort = ten;
    oneShort[0] = QStringLiteral("short");
    EXPECT_FALSE(changedLines(oneShort.join('\n'), ten).has_value());
    QStringList oneLong = ten;
    oneLong[0] = QStringLiteral("a line that is long enough to keep");
    EXPECT_EQ(changedLines(oneLong.join('\n'), ten), QStringList{oneLong[0]});
    EXPECT_FALSE(changedLines(QStringLiteral("a\nb\nc"), {}).has_value());
}

TEST(ScreenText, DedupKeepsOnlyNewLinesAndDropsAnAppsOwnText)
{
    ScreenDedup dedup;
    const QDateTime t0 = test::at("2025-03-14T10:00:00");
    const QString app = QStringLiteral("org.example.mail");
    const QString text = QStringLiteral("Sidebar entry of the mail app\nFirst message body line\nSecond line here");
    EXPECT_EQ(dedup.filter(text, app + QStringLiteral("|A"), app, t0)->size(), 3);
    EXPECT_FALSE(dedup.filter(text, app + QStringLiteral("|A"), app, t0.addSecs(4)).has_value());

    // The sidebar line shows in two more windows: from the third window on it is the app's own text.
    const QString sidebar = QStringLiteral("Sidebar entry of the mail app");
    const auto second = dedup.filter(sidebar + QStringLiteral("\nAnother mail, quite different\nWith its own text"),
                                     app + QStringLiteral("|B"), app, t0.addSecs(1300));
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->contains(sidebar));
    const auto third = dedup.filter(sidebar + QStringLiteral("\nA third mail arrives now\nWith more words in it"),
                                    app + QStringLiteral("|C"), app, t0.addSecs(2600));
    ASSERT_TRUE(third.has_value());
    EXPECT_FALSE(third->contains(sidebar));

    // In another app the same line counts afresh.
    EXPECT_TRUE(dedup.filter(sidebar + QStringLiteral("\nx y"), QStringLiteral("other|A"), QStringLiteral("other"), t0)
                    ->contains(sidebar));

    dedup.clear();
    EXPECT_EQ(dedup.windowCount(), 0);
    EXPECT_EQ(dedup.appWide(), 3);
}

TEST(ScreenText, ALongLineStoredRecentlyIsNotStoredAgain)
{
    ScreenDedup dedup;
    const QDateTime t0 = test::at("2025-03-14T10:00:00");
    const QString line = QStringLiteral("The flight to Rome costs 129 EUR");
    ASSERT_TRUE(dedup.filter(line, QStringLiteral("app|A"), QStringLiteral("app"), t0).has_value());
    EXPECT_FALSE(dedup.filter(line, QStringLiteral("app|B"), QStringLiteral("app"), t0.addSecs(15 * 60)).has_value());
    ScreenDedup later;
    ASSERT_TRUE(later.filter(line, QStringLiteral("app|A"), QStringLiteral("app"), t0).has_value());
    EXPECT_EQ(later.filter(line, QStringLiteral("app|B"), QStringLiteral("app"), t0.addSecs(21 * 60)),
              QStringList{line});
}

TEST(ScreenText, WindowsAndLinesStayBounded)
{
    ScreenDedup dedup;
    const QDateTime t0 = test::at("2025-03-14T10:00:00");
    for (int i = 0; i <= ScreenDedup::kMaxWindows; ++i)
        (void)dedup.filter(QStringLiteral("w%1 first\nw%1 second").arg(i), QStringLiteral("app|%1").arg(i),
                           QStringLiteral("app"), t0);
    EXPECT_EQ(dedup.windowCount(), 1);

    QStringList many;
    for (int i = 0; i < 5200; ++i)
        many.append(QStringLiteral("old line %1").arg(i));
    (void)dedup.filter(many.join('\n'), QStringLiteral("app|big"), QStringLiteral("app"), t0);
    (void)dedup.filter(QStringLiteral("fresh one\nfresh two"), QStringLiteral("app|new"), QStringLiteral("app"),
                       t0.addSecs(3 * 3600));
    EXPECT_EQ(dedup.lineCount(QStringLiteral("app")), 2);
}

TEST(PathFilters, TemporaryNames)
{
    for (const char *name : {"~$report.docx", "report.txt~", "#notes#", "x.tmp.123", "file.sb-1a2b", "Movie.PART",
                             "a.crdownload", ".x.swp", "pkg.lock"})
        EXPECT_TRUE(isTemporaryName(QString::fromUtf8(name))) << name;
    for (const char *name : {"report.txt", "notes#", "template.docx", "lockfile"})
        EXPECT_FALSE(isTemporaryName(QString::fromUtf8(name))) << name;
}

TEST(PathFilters, IgnoredPaths)
{
    test::TempFolder tmp;
    const QString proj = tmp.file(QStringLiteral("proj"));
    tmp.write(QStringLiteral("proj/Package.swift"), "x");
    tmp.write(QStringLiteral("cmake/CMakeLists.txt"), "x");
    tmp.write(QStringLiteral("xc/App.xcodeproj/project.pbxproj"), "x");
    tmp.write(QStringLiteral("Documents/notes.txt"), "x");
    // A folder of the user's that is a link to their keys.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.ssh"));
    QFile::link(QDir::homePath() + QStringLiteral("/.ssh"), tmp.file(QStringLiteral("Documents/keys")));

    const struct {
        QString path;
        bool ignored;
    } cases[] = {
        {QStringLiteral("/home/u/project/node_modules/x/index.js"), true},
        {QStringLiteral("/home/u/.config/x"), true},
        {QStringLiteral("/home/u/Downloads/file.crdownload"), true},
        {QStringLiteral("/home/u/Pictures/Photos Library.photoslibrary/x"), true},
        {proj + QStringLiteral("/build/out.o"), true},
        {tmp.file(QStringLiteral("cmake/bin/tool")), true},
        {tmp.file(QStringLiteral("xc/Build/x")), true},
        {tmp.file(QStringLiteral("Documents/build/notes.txt")), false},
        {proj + QStringLiteral("/BIN/tool"), false}, // "BIN" is not a build folder name
        {proj + QStringLiteral("/Sources/main.swift"), false},
        {QStringLiteral("/home/u/Documents/report.pdf"), false},
        // secret places outside hidden folders, and a link into one
        {QStringLiteral("/etc/shadow"), true},
        {QStringLiteral("/etc/ssh/ssh_host_ed25519_key"), true},
        {QStringLiteral("/etc/ssl/private/server.key"), true},
        {QDir::homePath() + QStringLiteral("/snap/firefox/common/profile/logins.json"), true},
        {tmp.file(QStringLiteral("Documents/keys/id_ed25519")), true},
        {QStringLiteral("/etc/ssh/ssh_host_ed25519_key.pub"), false},
        {QString(), true},
        {QStringLiteral("/"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isIgnoredPath(c.path), c.ignored) << c.path.toStdString();
}

TEST(PathFilters, BurstsInOneFolderBecomeOneLine)
{
    QList<FileEvent> events;
    events.append({QStringLiteral("/d/other.txt"), QStringLiteral("added")});
    for (int i = 0; i < 9; ++i)
        events.append({QStringLiteral("/x/f%1").arg(i), i % 2 ? QStringLiteral("removed") : QStringLiteral("added")});
    events.append({QStringLiteral("/e/last.txt"), QStringLiteral("removed")});
    EXPECT_EQ(summarizeFileEvents(events, 8),
              (QList<FileEvent>{{QStringLiteral("/d/other.txt"), QStringLiteral("added")},
                                {QStringLiteral("/x"), QStringLiteral("9 files changed")},
                                {QStringLiteral("/e/last.txt"), QStringLiteral("removed")}}));
    EXPECT_EQ(summarizeFileEvents(events.mid(1, 8), 8), events.mid(1, 8));

    QList<FileEvent> removals, arrivals;
    for (int i = 0; i < 12; ++i) {
        removals.append({QStringLiteral("/r/f%1").arg(i), QStringLiteral("removed")});
        arrivals.append({QStringLiteral("/a/f%1").arg(i), i ? QStringLiteral("moved here") : QStringLiteral("added")});
    }
    EXPECT_EQ(summarizeFileEvents(removals, 8).first().event, QStringLiteral("12 files removed"));
    EXPECT_EQ(summarizeFileEvents(arrivals, 8).first().event, QStringLiteral("12 files added"));
}
