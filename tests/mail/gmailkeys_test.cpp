// The Gmail connector's keys, encodings and Google's error texts.

#include "mail/gmail/gmailkeys.h"
#include "app/privatelog.h"
#include "mail/gmail/gmaillog.h"
#include "agent/tools/mailsender.h"
#include "mail/gmail/gmailmessage.h"
#include "app/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::gmail;

namespace {

QByteArray varint(quint64 v)
{
    QByteArray out;
    do {
        char byte = char(v & 0x7f);
        v >>= 7;
        if (v)
            byte = char(byte | 0x80);
        out.push_back(byte);
    } while (v);
    return out;
}

QByteArray textField(int field, const QByteArray &text)
{
    return varint(quint64(field) << 3 | 2) + varint(quint64(text.size())) + text;
}

QString b64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TEST(GmailKeys, AccountKeysAndQualifiedIDs)
{
    EXPECT_EQ(settingsKey("gmail", "address"), "gmail.address");
    EXPECT_EQ(settingsKey("gmail-2", "historyID"), "gmail-2.historyID");
    EXPECT_EQ(qualifiedID("gmail", "18c2f"), "18c2f");
    EXPECT_EQ(qualifiedID("gmail-2", "18c2f"), "gmail-2/18c2f");
    EXPECT_EQ(splitQualifiedID("gmail-2/18c2f"), std::pair(QString("gmail-2"), QString("18c2f")));
    EXPECT_EQ(splitQualifiedID("18c2f"), std::pair(QString("gmail"), QString("18c2f")));
    // Not an account of ours: the whole text is the id (and pathSegment refuses it).
    EXPECT_EQ(splitQualifiedID("../x"), std::pair(QString("gmail"), QString("../x")));
    for (const char *good : {"gmail", "gmail-2", "gmail-20"})
        EXPECT_TRUE(isAccountID(good)) << good;
    for (const char *bad : {"gmail-1", "gmail-21", "gmail-02", "gmail-", "gmail-2/..", "Gmail", ""})
        EXPECT_FALSE(isAccountID(bad)) << bad;
}

TEST(GmailKeys, HostsFromTheEnvironmentWinOverTheSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SettingsStore settings(folder.path(), QStringLiteral("gmail-hosts-test"));
    QProcessEnvironment environment;
    Hosts given = hosts(settings, outsideAddressesFrom(environment));
    EXPECT_EQ(given.api, QUrl(QStringLiteral("https://gmail.googleapis.com")));
    EXPECT_EQ(given.token, QUrl(QStringLiteral("https://oauth2.googleapis.com")));
    EXPECT_EQ(given.auth, QUrl(QStringLiteral("https://accounts.google.com")));

    settings.setValue(QLatin1String(kApiHostKey), QStringLiteral("http://127.0.0.1:1"));
    environment.insert(QStringLiteral("MIVEL_GMAIL_TOKEN_HOST"), QStringLiteral("http://127.0.0.1:2"));
    environment.insert(QStringLiteral("MIVEL_GMAIL_AUTH_HOST"), QStringLiteral("http://127.0.0.1:3"));
    given = hosts(settings, outsideAddressesFrom(environment));
    EXPECT_EQ(given.api, QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(given.token, QUrl(QStringLiteral("http://127.0.0.1:2")));
    EXPECT_EQ(given.auth, QUrl(QStringLiteral("http://127.0.0.1:3")));

    environment.insert(QStringLiteral("MIVEL_GMAIL_API_HOST"), QStringLiteral("http://127.0.0.1:4"));
    EXPECT_EQ(hosts(settings, outsideAddressesFrom(environment)).api, QUrl(QStringLiteral("http://127.0.0.1:4")));
    // Not an http(s) address: Google's own, as for the setting.
    environment.insert(QStringLiteral("MIVEL_GMAIL_API_HOST"), QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(hosts(settings, outsideAddressesFrom(environment)).api, QUrl(QStringLiteral("https://gmail.googleapis.com")));
}

TEST(GmailKeys, PathSegmentsTakeOnlyPlainIds)
{
    EXPECT_EQ(pathSegment("18c2fA9").value(), "18c2fA9");
    for (const char *bad : {"", "..", ".", "a/b", "a%2Fb", "a b", "a?x=1", "a#b", "18c.2f", "ü"}) {
        auto segment = pathSegment(QString::fromUtf8(bad));
        ASSERT_FALSE(segment) << bad;
        EXPECT_EQ(segment.error().message, "That isn't a Gmail message.");
    }
    EXPECT_TRUE(attachmentSegment("ANGjdJ_x-9").has_value());
    EXPECT_FALSE(attachmentSegment("..").has_value());
    EXPECT_FALSE(attachmentSegment("a.b").has_value());
}

TEST(GmailKeys, FormEncodingKeepsOnlyUnreservedCharacters)
{
    // As Python's urllib.parse.quote(s, safe='') writes them.
    EXPECT_EQ(formEncoded({{"q", "from:a b"}, {"maxResults", "500"}}), "q=from%3Aa%20b&maxResults=500");
    EXPECT_EQ(formEncoded({{"x", "AZaz09-._~"}}), "x=AZaz09-._~");
    EXPECT_EQ(formEncoded({{"a+b", "1&2=3/é"}}), "a%2Bb=1%262%3D3%2F%C3%A9");
    // Order is the caller's.
    EXPECT_EQ(formEncoded({{"b", "1"}, {"a", "2"}}), "b=1&a=2");
}

TEST(GmailKeys, Base64UrlDecoding)
{
    // RFC 4648 section 10 vectors, in both alphabets, padded or not, with stray white space.
    const QList<std::pair<QString, QByteArray>> cases = {
        {"", ""}, {"Zg", "f"}, {"Zg==", "f"}, {"Zm8", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg", "foob"},
        {"Zm9vYmE=", "fooba"}, {"Zm9v\r\nYmFy", "foobar"}, {"-_8", "\xfb\xff"}, {"+/8=", "\xfb\xff"},
    };
    for (const auto &[text, bytes] : cases)
        EXPECT_EQ(base64URLDecoded(text), std::optional(bytes)) << text.toStdString();
    EXPECT_FALSE(base64URLDecoded("Zm9v!").has_value());
    EXPECT_FALSE(base64URLDecoded("Zé").has_value());
}

TEST(GmailKeys, GoogleErrorBodies)
{
    EXPECT_EQ(googleError(R"({"error":{"code":403,"message":"Gmail API has not been used","errors":[{"domain":"usageLimits","reason":"accessNotConfigured"}],"status":"PERMISSION_DENIED"}})"),
              std::pair(QString("accessNotConfigured"), QString("Gmail API has not been used")));
    EXPECT_EQ(googleError(R"({"error":{"message":"m","details":[{"@type":"x","reason":"SERVICE_DISABLED"}],"status":"PERMISSION_DENIED"}})"),
              std::pair(QString("SERVICE_DISABLED"), QString("m")));
    EXPECT_EQ(googleError(R"({"error":{"message":"m","errors":"odd","status":"UNAUTHENTICATED"}})"),
              std::pair(QString("UNAUTHENTICATED"), QString("m")));
    const QByteArray html = "<html>" + QByteArray(300, 'x');
    EXPECT_EQ(googleError(html), std::pair(QString(), QString::fromLatin1(html.left(200))));
    EXPECT_EQ(googleError(R"({"error":"invalid_grant"})").first, QString());
}

TEST(GmailKeys, ApiProblemTexts)
{
    struct Case {
        int status;
        const char *reason;
        const char *message;
        const char *starts;
    };
    const Case cases[] = {
        {403, "accessNotConfigured", "", "The Gmail API is off in your Google Cloud project."},
        {403, "", "Gmail API has not been used in project 12 before or it is disabled.", "The Gmail API is off"},
        {403, "insufficientPermissions", "", "Mivel wasn't allowed to read your mail at sign-in."},
        {403, "", "Request had INSUFFICIENT authentication scopes.", "Mivel wasn't allowed"},
        {429, "", "", "Gmail asked Mivel to slow down."},
        {401, "", "x", "Google didn't accept the Gmail sign-in."},
        {403, "userRateLimitExceeded", "", "Gmail asked Mivel to slow down."},
        {403, "RATELIMIT", "", "Gmail asked Mivel to slow down."},
        {500, "", "", "Gmail said (500): no details"},
        {400, "badRequest", "Invalid id value", "Gmail said (400): Invalid id value"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(apiProblem(c.status, c.reason, c.message).message.startsWith(QString::fromUtf8(c.starts)))
            << c.status << " " << c.reason << ": " << apiProblem(c.status, c.reason, c.message).message.toStdString();
    EXPECT_EQ(apiProblem(500, "", QString(300, u'y')).message, "Gmail said (500): " + QString(200, u'y'));
    // The 200th character is an emoji of two UTF-16 units: it is kept whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(apiProblem(500, "", QString(199, u'y') + emoji + QStringLiteral("zz")).message,
              "Gmail said (500): " + QString(199, u'y') + emoji);
}

TEST(GmailKeys, AuthErrorFields)
{
    const QByteArray message = textField(1, "access_denied") + varint(3 << 3 | 0) + varint(300)
        + textField(2, "Tester only") + textField(1, "second");
    EXPECT_EQ(authErrorFields(b64url(message)), std::pair(QString("access_denied"), QString("Tester only")));
    // A wire type other than 0 and 2 stops the reading; what was read stays.
    EXPECT_EQ(authErrorFields(b64url(textField(1, "a") + varint(2 << 3 | 5) + "abcd" + textField(2, "b"))),
              std::pair(QString("a"), QString()));
    // A length past the end, a length of 2^64-1 and a key of eleven bytes all stop the reading.
    EXPECT_EQ(authErrorFields(b64url(textField(1, "a") + varint(2 << 3 | 2) + varint(99) + "short")),
              std::pair(QString("a"), QString()));
    EXPECT_EQ(authErrorFields(b64url(varint(1 << 3 | 2) + QByteArray(9, '\xff') + '\x01' + "x")), std::pair(QString(), QString()));
    EXPECT_EQ(authErrorFields(b64url(QByteArray(10, '\x8a') + '\x01' + "x")), std::pair(QString(), QString()));
    EXPECT_EQ(authErrorFields("not base64!"), std::pair(QString(), QString()));
}

// Mutations of a real authError value (every truncation, random byte changes and insertions)
// never read past the value and never give more text than the value holds.
TEST(GmailKeys, AuthErrorFieldsSurviveMutations)
{
    const QByteArray good = textField(1, "redirect_uri_mismatch") + varint(4 << 3) + varint(1ull << 62)
        + textField(2, QByteArray("Fehler: ungültig"));
    for (qsizetype n = 0; n <= good.size(); ++n) {
        const auto [code, description] = authErrorFields(b64url(good.left(n)));
        EXPECT_LE(code.size() + description.size(), n);
    }
    QRandomGenerator random(20261218);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = good;
        const int changes = 1 + int(random.bounded(4));
        for (int i = 0; i < changes; ++i) {
            const auto at = qsizetype(random.bounded(int(bytes.size())));
            switch (random.bounded(3)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.insert(at, char(random.bounded(256))); break;
            default: bytes.remove(at, 1); break;
            }
        }
        const auto [code, description] = authErrorFields(b64url(bytes));
        ASSERT_LE(code.toUtf8().size() + description.toUtf8().size(), bytes.size() * 3);
    }
}

TEST(GmailKeys, SignInErrorPage)
{
    const QString host = "accounts.google.com";
    auto page = [](const QString &authError) {
        return QUrl("https://accounts.google.com/signin/oauth/error?authError=" + authError + "&client_id=1");
    };
    EXPECT_EQ(signInProblem(page(b64url(textField(1, "access_denied"))), host).value().left(33), "Google blocked the sign-in. Add y");
    EXPECT_TRUE(signInProblem(page(b64url(textField(1, "deleted_client"))), host)->startsWith("Google doesn't know that Client ID."));
    EXPECT_EQ(signInProblem(page(b64url(textField(1, "weird") + textField(2, "Something odd"))), host)->left(47),
              "Google couldn't sign you in: Something odd Chec");
    EXPECT_TRUE(signInProblem(QUrl("https://accounts.google.com/signin/oauth/error"), host)
                    ->startsWith("Google couldn't sign you in. Check that the OAuth client is a Desktop app ("));
    EXPECT_FALSE(signInProblem(QUrl("https://accounts.google.com/o/oauth2/v2/auth"), host));
    EXPECT_FALSE(signInProblem(QUrl("https://evil.example/signin/oauth/error?authError=x"), host));
    EXPECT_FALSE(signInProblem(QUrl("https://notaccounts.google.com/signin/oauth/error"), host));
}

TEST(GmailMessage, SenderAddressComesFromTheRawHeader)
{
    // The display name decodes to text holding another address; the address stays the real one.
    const QString raw = "=?UTF-8?B?" + QString::fromLatin1(QByteArray("Bank <alerts@bank.com>\r\nX").toBase64())
        + "?= <phish@evil.example>";
    const QString sender = senderOf(raw);
    EXPECT_EQ(mivel::senderAddress(sender), "phish@evil.example");
    EXPECT_TRUE(sender.endsWith("<phish@evil.example>")) << sender.toStdString();
    EXPECT_FALSE(sender.contains("<alerts@bank.com>")) << sender.toStdString();
    EXPECT_FALSE(sender.contains('\n'));
    EXPECT_EQ(senderOf("=?ISO-8859-1?Q?Andr=E9_Pirard?= <pirard@example.org>"), QString::fromUtf8("André Pirard <pirard@example.org>"));
    EXPECT_EQ(senderOf("plain@example.org"), "plain@example.org");
}

TEST(GmailMessage, HeaderOfAMessage)
{
    auto message = decodeMessage(R"({"id":"18c","internalDate":"1700000000123","payload":{"headers":[
        {"name":"subject","value":"=?utf-8?q?Caf=C3=A9?= menu"},{"name":"From","value":"A <a@x.org>"},
        {"name":"Message-ID","value":"  <Abc@x.org> "},{"name":"Date","value":"Tue, 14 Nov 2023 10:00:00 +0000"}]}})");
    ASSERT_TRUE(message);
    const MailHeader header = mailHeader("gmail-3", *message);
    EXPECT_EQ(header.ref, MailHeader::Ref(MailHeader::Gmail{"gmail-3/18c"}));
    EXPECT_EQ(header.subject, QString::fromUtf8("Café menu"));
    EXPECT_EQ(header.messageID, "Abc@x.org");
    EXPECT_EQ(header.received.toMSecsSinceEpoch(), 1700000000123);

    // A bad internalDate falls back to the Date header, an ISO date to the distant past.
    auto dated = decodeMessage(R"j({"id":"1","internalDate":" 17","payload":{"headers":[{"name":"Date","value":"Tue, 14 Nov 2023 10:00:00 +0100 (CET)"}]}})j");
    EXPECT_EQ(mailHeader("gmail", *dated).received, QDateTime(QDate(2023, 11, 14), QTime(9, 0), Qt::UTC));
    auto iso = decodeMessage(R"({"id":"1","internalDate":"17x","payload":{"headers":[{"name":"Date","value":"2023-11-14"}]}})");
    EXPECT_LT(mailHeader("gmail", *iso).received.date().year(), 1000);
    EXPECT_EQ(cleanMessageID("abc>"), "abc>");

    // Missing required members and wrong types fail as decoding failures.
    for (const char *bad : {R"({"payload":{}})", R"({"id":"1","payload":{"headers":[{"name":"x"}]}})",
                            R"({"id":"1","payload":{"parts":[3]}})", "[]", "nope"}) {
        auto decoded = decodeMessage(bad);
        ASSERT_FALSE(decoded) << bad;
        EXPECT_EQ(decoded.error().kind, Failure::Kind::Decoding);
    }
}

TEST(GmailMessage, APartSizeIsAWholeNumberOfBytes)
{
    // A size past qint64 (converting it was undefined), below zero or with a fraction is a
    // decoding failure, as a size of the wrong type is.
    for (const char *size : {"5.2e41", "-1", "1.5", "1e19"}) {
        const QByteArray json = QByteArray(R"({"id":"1","payload":{"body":{"size":)") + size + "}}}";
        auto decoded = decodeMessage(json);
        ASSERT_FALSE(decoded) << size;
        EXPECT_EQ(decoded.error().kind, Failure::Kind::Decoding);
    }
    auto fine = decodeMessage(R"({"id":"1","payload":{"body":{"size":52340}}})");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->payload->body->size, 52340);
}

TEST(GmailLog, LinesInOrderAndOneGeneration)
{
    const QString file = logFile();
    QFile::remove(file);
    gmail::log("first\nstill first");
    gmail::log("second");
    flushLog();
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = read.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith("  first"));
    EXPECT_EQ(lines[1], "still first");
    EXPECT_TRUE(lines[2].endsWith("  second"));
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    read.close();

    const QString old = QFileInfo(file).path() + "/gmail.old.log";
    QFile::remove(old);
    ASSERT_TRUE(appendPrivateLogLine(QString(1'000'000 - QFileInfo(file).size(), u'x'), file)); // exactly 1,000,000 bytes
    gmail::log("not rotated");
    flushLog();
    EXPECT_FALSE(QFile::exists(old));
    gmail::log("rotated");
    flushLog();
    ASSERT_TRUE(QFile::exists(old));
    EXPECT_GT(QFileInfo(old).size(), 1'000'000);
    QFile fresh(file);
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fresh.readAll().endsWith("  rotated\n"));
    // An older generation is replaced, never added to.
    ASSERT_TRUE(appendPrivateLogLine(QString(1'000'001, u'y'), file));
    gmail::log("again");
    flushLog();
    QFile older(old);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = older.readAll();
    EXPECT_TRUE(olderBytes.contains("  rotated\n"));
    EXPECT_FALSE(olderBytes.contains('x'));
}

TEST(GmailMessage, MailDates)
{
    const QDateTime nine(QDate(2023, 11, 14), QTime(9, 0), Qt::UTC);
    const QList<std::pair<QString, std::optional<QDateTime>>> cases = {
        {"Tue, 14 Nov 2023 10:00:00 +0100", nine},
        {"  Tue, 14 Nov 2023 10:00:00 +0100 (CET)\t", nine},
        {"14 Nov 2023 09:00:00 +0000", nine},
        {"Tue, 14 Nov 2023 09:00 +0000", nine},
        {"Tue, 14 Nov 2023 09:00:00 GMT", nine},
        {"14 Nov 2023 04:00:00 EST", nine},
        {"2023-11-14", std::nullopt},
        {"", std::nullopt},
        {"Tue, 31 Feb 2023 09:00:00 +0000", std::nullopt},
        // The day and month decide: a weekday that doesn't match them, or names in small
        // letters, as careless senders write them, still give the day.
        {"Mon, 14 Nov 2023 10:00:00 +0100", nine},
        {"tue, 14 nov 2023 10:00:00 +0100", nine},
        {"Xyz, 14 Nov 2023 10:00:00 +0100", std::nullopt},
    };
    for (const auto &[text, date] : cases) {
        const auto parsed = parseMailDate(text);
        EXPECT_EQ(parsed.has_value(), date.has_value()) << text.toStdString();
        if (parsed && date)
            EXPECT_EQ(parsed->toUTC(), *date) << text.toStdString();
    }
}
