// Reading one document: titles from holders and file names (kind words, noise words, near
// misses), the digests against sha256sum and FIPS 180 vectors, the 60,000,000-byte edge, and the
// passport's issuing country.

#include "paperwork/documentreading.h"

#include "app/hashing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace mivel;
using Kind = LifeDocument::Kind;

namespace {

const QString kPassportZone = QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\n"
                                             "YA12345676ITA8501019F3001019<<<<<<<<<<<<<<0\n");

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(DocumentReading, Titles)
{
    struct Case {
        Kind kind;
        const char *name;
        std::optional<QString> holder;
        const char *title;
    };
    const Case cases[] = {
        {Kind::Passport, "x", QStringLiteral("ANNA MARIA ROSSI"), "Passport · Anna Maria Rossi"},
        {Kind::Passport, "passaporto_scan-Anna_ROSSI", std::nullopt, "Passport · Anna Rossi"},
        {Kind::Passport, "pasport copy", std::nullopt, "Passport"}, // one letter short still names the kind
        {Kind::Passport, "Reisepaß_Hans", std::nullopt, "Passport · Hans"},
        {Kind::Passport, "passport-Anna", QStringLiteral("  \t "), "Passport · Anna"},
        {Kind::Insurance, "polizza", std::nullopt, "Insurance"},
        {Kind::Contract, "lease-flat_2024", std::nullopt, "Lease flat"},
        {Kind::Other, "a_b", std::nullopt, "Document"},
        {Kind::IdCard, "scan_id-card", std::nullopt, "ID card · Id Card"},
        {Kind::DrivingLicence, "Führerschein_front", std::nullopt, "Driving licence"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(documentTitle(c.kind, QString::fromUtf8(c.name), c.holder), QString::fromUtf8(c.title)) << c.name;
}

TEST(DocumentReading, EditDistanceCountsCharacters)
{
    EXPECT_EQ(editDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_EQ(editDistance(QString(), QStringLiteral("abc")), 3);
    EXPECT_EQ(editDistance(QStringLiteral("паспорт"), QStringLiteral("паспор")), 1);
    EXPECT_EQ(editDistance(QStringLiteral("a😀b"), QStringLiteral("ab")), 1) << "a character outside the BMP is one";
}

TEST(DocumentReading, DigestsMatchSha256sum)
{
    // FIPS 180-2 "abc"
    EXPECT_EQ(hexString(sha256("abc")), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QTemporaryDir dir;
    const QString path = write(dir, "scan.pdf", QByteArray(100000, 'x') + "tail");
    QProcess sum;
    sum.start("sha256sum", {path});
    ASSERT_TRUE(sum.waitForFinished(10000));
    EXPECT_EQ(contentFingerprint(path), QString::fromLatin1(sum.readAllStandardOutput().left(24)));
    EXPECT_FALSE(contentFingerprint(dir.filePath("missing.pdf")));
}

TEST(DocumentReading, ZoneDigestsAreKeyedHmacsOrNone)
{
    // The oracle: openssl's HMAC-SHA256 of the same joined parts under the same key.
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_FAIL() << "openssl is not installed";
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QProcess mac;
    mac.start("openssl", {"dgst", "-sha256", "-mac", "HMAC", "-macopt", "hexkey:" + QString::fromLatin1(key.toHex()), "-r"});
    ASSERT_TRUE(mac.waitForStarted());
    mac.write("mivel|document|passport|YA1234567");
    mac.closeWriteChannel();
    ASSERT_TRUE(mac.waitForFinished(10000));
    const QString expected = QStringLiteral("k1:") + QString::fromLatin1(mac.readAllStandardOutput().left(24));
    EXPECT_EQ(keyedFingerprint(key, {"document", "passport", "YA1234567"}), expected);
    EXPECT_NE(keyedFingerprint(key, {"document", "passport", "YA1234567"}),
              QStringLiteral("k1:") + hexString(sha256("mivel|document|passport|YA1234567")).left(24))
        << "not the plain digest anyone can recompute from a guessed number";
    EXPECT_NE(keyedFingerprint(QByteArray(32, 'x'), {"document", "passport", "YA1234567"}), expected) << "another key";
    EXPECT_NE(keyedFingerprint(key, {"document", "passport", "YA1234568"}), expected);
    EXPECT_FALSE(keyedFingerprint({}, {"document", "passport", "YA1234567"}));

    // Reading a zone: no key, no digests (the document is still read); with one, keyed digests.
    setDocumentDigestKey({});
    const std::optional<LifeDocument> unkeyed = readDocument(kPassportZone, "scan", std::nullopt);
    ASSERT_TRUE(unkeyed);
    EXPECT_EQ(unkeyed->kind, Kind::Passport);
    EXPECT_FALSE(unkeyed->fingerprint);
    EXPECT_FALSE(unkeyed->holder);
    setDocumentDigestKey(key);
    const std::optional<LifeDocument> keyed = readDocument(kPassportZone, "scan", std::nullopt);
    setDocumentDigestKey({});
    ASSERT_TRUE(keyed);
    EXPECT_TRUE(isKeyedDigest(keyed->fingerprint));
    EXPECT_TRUE(isKeyedDigest(keyed->holder));
    EXPECT_EQ(keyed->holder, keyedFingerprint(key, {"holder", "ROSSI", "ANNA MARIA"}));
}

TEST(DocumentReading, LargestDigestedFile)
{
    QTemporaryDir dir;
    QFile big(dir.filePath("big.pdf"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kLargestDigestedFile)); // sparse
    big.close();
    EXPECT_FALSE(contentFingerprint(big.fileName()));
    ASSERT_TRUE(big.resize(kLargestDigestedFile - 1));
    EXPECT_TRUE(contentFingerprint(big.fileName()));
}

TEST(DocumentReading, SamePassportFromTwoFiles)
{
    QTemporaryDir dir;
    const QString a = write(dir, "a.png", "first scan");
    const QString b = write(dir, "b.png", "second scan");
    setDocumentDigestKey(QByteArray(32, 'k'));
    const auto one = readDocument(kPassportZone, "passaporto", a);
    const auto two = readDocument(QStringLiteral("some header\n") + kPassportZone, "scan", b);
    setDocumentDigestKey({});
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->fingerprint, two->fingerprint);
    EXPECT_EQ(one->holder, two->holder);
    EXPECT_NE(one->content, two->content);
    EXPECT_EQ(one->country, QStringLiteral("IT"));
    EXPECT_EQ(one->title, QStringLiteral("Passport · Anna Maria Rossi"));
    EXPECT_EQ(one->file, a);
    ASSERT_TRUE(one->holder);
    EXPECT_FALSE(one->holder->contains("ROSSI", Qt::CaseInsensitive));
    EXPECT_TRUE(LifeDocument::isSameDocument(*one, *two));
    EXPECT_FALSE(readDocument(QStringLiteral("Polizza RC auto"), "polizza", std::nullopt));
}

TEST(DocumentReading, PassportCountry)
{
    EXPECT_EQ(passportCountry(QStringLiteral("P<D<<MUELLER<<HANS<<<<<<<<<<<<<<<<<<<<<<<<<<")), QStringLiteral("DE"));
    EXPECT_EQ(passportCountry(QStringLiteral("P<GBDSMITH<<JOHN<<<<<<<<<<<<<<<<<<<<<<<<<<<<")), QStringLiteral("GB"));
    // a code the table lacks: the next line is tried
    EXPECT_EQ(passportCountry(QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nP<FRA DUPONT<<MARIE<<<<<<<<<<<<<<<<<<<<<<")),
              QStringLiteral("FR"));
    EXPECT_FALSE(passportCountry(QStringLiteral("P<FRADUPONT<<MARIE<<<<<<<<<"))) << "shorter than 30";
    EXPECT_FALSE(passportCountry(QStringLiteral("P<FRADUPONTXMARIEXXXXXXXXXXXXXXXXXXXX<"))) << "fewer than 3 fillers";
}
