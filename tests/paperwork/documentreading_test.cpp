// Reading one document: titles from holders and file names (kind words, noise words, near
// misses), the digests against sha256sum and FIPS 180 vectors, the 60,000,000-byte edge, and the
// passport's issuing country.

#include "paperwork/documentreading.h"

#include "app/hashing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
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
    const QString fp = makeFingerprint({"document", "passport", "YA1234567"});
    EXPECT_EQ(fp.size(), 24);
    EXPECT_NE(fp, makeFingerprint({"document", "passport", "YA1234568"}));
    EXPECT_FALSE(contentFingerprint(dir.filePath("missing.pdf")));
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
    const auto one = readDocument(kPassportZone, "passaporto", a);
    const auto two = readDocument(QStringLiteral("some header\n") + kPassportZone, "scan", b);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->fingerprint, two->fingerprint);
    EXPECT_EQ(one->holder, two->holder);
    EXPECT_NE(one->content, two->content);
    EXPECT_EQ(one->country, QStringLiteral("IT"));
    EXPECT_EQ(one->title, QStringLiteral("Passport · Anna Maria Rossi"));
    EXPECT_EQ(one->file, a);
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
