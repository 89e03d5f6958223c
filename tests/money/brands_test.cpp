// The brand catalogue as shipped, and matching free texts to brands.

#include "money/brandmark.h"
#include "money/brands.h"
#include "mail/senderdomain.h"

#include <gtest/gtest.h>

#include "support/testenv.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSet>

#include <map>

using namespace mivel;

namespace {

TEST(BrandCatalogue, HoldsEveryBrandOnceWithWellFormedFields)
{
    const auto all = Brand::all();
    ASSERT_EQ(all.size(), 162u);
    QSet<QString> ids;
    int withoutMark = 0, singleIdKey = 0;
    std::map<Brand::Kind, int> perKind;
    const QRegularExpression idForm(QStringLiteral("^[a-z0-9]+$"));
    const QRegularExpression hexForm(QStringLiteral("^#[0-9A-F]{6}$"));
    Brand::Kind previous = Brand::Kind::Video;
    for (const Brand &b : all) {
        EXPECT_TRUE(idForm.match(b.id).hasMatch()) << b.id.toStdString();
        EXPECT_TRUE(hexForm.match(b.hex).hasMatch()) << b.id.toStdString() << " " << b.hex.toStdString();
        EXPECT_FALSE(ids.contains(b.id)) << b.id.toStdString();
        ids.insert(b.id);
        EXPECT_GE(int(b.kind), int(previous)) << "grouped by kind: " << b.id.toStdString();
        previous = b.kind;
        EXPECT_GE(b.keys.size(), 1);
        EXPECT_LE(b.keys.size(), 9);
        for (const QString &key : b.keys) {
            EXPECT_EQ(key, key.toLower());
            EXPECT_LE(Brand::words(key).size(), 3);
        }
        withoutMark += b.mark ? 0 : 1;
        singleIdKey += b.keys == QStringList{b.id} ? 1 : 0;
        ++perKind[b.kind];
    }
    EXPECT_EQ(withoutMark, 41);
    EXPECT_EQ(singleIdKey, 81);
    EXPECT_EQ(brandMatchIndex().size(), 287u);
    const std::map<Brand::Kind, int> expected = {
        {Brand::Kind::Video, 23}, {Brand::Kind::Music, 10},    {Brand::Kind::Cloud, 10},  {Brand::Kind::Ai, 11},
        {Brand::Kind::Apps, 32},  {Brand::Kind::News, 9},      {Brand::Kind::Fitness, 10}, {Brand::Kind::Learning, 7},
        {Brand::Kind::Vpn, 6},    {Brand::Kind::Games, 12},    {Brand::Kind::Delivery, 8}, {Brand::Kind::Phone, 8},
        {Brand::Kind::Social, 10}, {Brand::Kind::Money, 6}};
    EXPECT_EQ(perKind, expected);
}

// Each brand's domains are whole registrable domains by the Public Suffix List, so a sender's
// domain is compared with them exactly.
TEST(BrandCatalogue, EveryBrandHasItsOwnRegistrableDomains)
{
    for (const Brand &b : Brand::all()) {
        EXPECT_FALSE(b.domains.isEmpty()) << b.id.toStdString();
        for (const QString &d : b.domains) {
            EXPECT_EQ(senderDomain(QStringLiteral("billing@mail.") + d), d) << b.id.toStdString() << " " << d.toStdString();
            EXPECT_EQ(d, d.toLower()) << d.toStdString();
        }
    }
}

TEST(BrandCatalogue, MarksFollowTheRuleAndItsExceptions)
{
    struct Case {
        const char *id;
        std::optional<QString> mark;
    };
    const Case cases[] = {
        {"netflix", QStringLiteral("brand-netflix")},   {"primevideo", std::nullopt},
        {"youtubetv", QStringLiteral("brand-youtube")}, {"youtubepremium", QStringLiteral("brand-youtube")},
        {"chesscom", QStringLiteral("brand-chessdotcom")}, {"amex", std::nullopt},
        {"1password", QStringLiteral("brand-1password")}, {"xpremium", QStringLiteral("brand-x")},
    };
    for (const Case &c : cases) {
        const std::optional<Brand> b = Brand::withID(QString::fromLatin1(c.id));
        ASSERT_TRUE(b) << c.id;
        EXPECT_EQ(b->mark, c.mark) << c.id;
    }
}

TEST(BrandCatalogue, IndexPutsLongerKeysFirst)
{
    const auto index = brandMatchIndex();
    EXPECT_EQ(index.front().words, (QStringList{"private", "internet", "access"}));
    EXPECT_EQ(index[1].words, (QStringList{"wall", "street", "journal"}));
    EXPECT_EQ(index[2].words, (QStringList{"amazon", "prime", "video"}));
    for (std::size_t i = 1; i < index.size(); ++i)
        EXPECT_GE(index[i - 1].words.size(), index[i].words.size());
    EXPECT_EQ(index.back().words.size(), 1);
}

TEST(BrandMatch, TextsNameTheirBrand)
{
    struct Case {
        const char *text;
        const char *id; // nullptr: no brand
    };
    const Case cases[] = {
        {"", nullptr},
        {"***", nullptr},
        {"—", nullptr},
        {"12/03", nullptr},
        {"NETFLIX.COM", "netflix"},
        {"nflx", "netflix"},
        {"Disney+", "disneyplus"},
        {"DISNEY PLUS", "disneyplus"},
        {"disneyplus", "disneyplus"},
        {"APPLE.COM/BILL", "apple"},
        {"Apple TV", "appletv"},
        {"Apple Music", "applemusic"},
        {"Pandora", nullptr},
        {"Pandora Plus", "pandora"},
        {"Google", nullptr},
        {"Google One", "googleone"},
        {"Proton", nullptr},
        {"Proton Mail", "proton"},
        {"UBER *TRIP", "uberone"},
        {"Uber Eats Milano", "ubereats"},
        {"Claude Max", "claude"},
        {"HBO Max", "max"},
        {"YouTube Music", "youtubemusic"},
        {"GitHub Copilot", "githubcopilot"},
        {"Amazon Prime Video", "primevideo"},
        {"Skyline TV", nullptr},
        {"Netflixing", nullptr},
        {"Déezer", "deezer"},
        {"SPOTIFY", "spotify"},
        {"Sky Q", "sky"},
        {"DISNEY+ 12,99", "disneyplus"},
        // A processor's prefix names who took the money, not the merchant.
        {"PAYPAL *HULU", "hulu"},
        {"PayPal *NETFLIX 4029357733", "netflix"},
        {"PAYPAL *XYZSHOP", "paypal"},
        {"PayPal Europe", "paypal"},
    };
    for (const Case &c : cases) {
        const std::optional<Brand> b = Brand::match(QString::fromUtf8(c.text));
        if (c.id)
            EXPECT_EQ(b ? b->id.toStdString() : std::string("(none)"), c.id) << c.text;
        else
            EXPECT_FALSE(b) << c.text << " gave " << b->id.toStdString();
    }
}

TEST(BrandMatch, WithIDIsExact)
{
    EXPECT_FALSE(Brand::withID(QStringLiteral("Netflix")));
    EXPECT_FALSE(Brand::withID(QStringLiteral(" netflix")));
    ASSERT_TRUE(Brand::withID(QStringLiteral("netflix")));
    EXPECT_EQ(Brand::withID(QStringLiteral("netflix"))->name, QStringLiteral("Netflix"));
}

TEST(BrandMatch, KindNamesRoundTrip)
{
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(Brand::kindFromName(Brand::kindName(Brand::Kind(k))), Brand::Kind(k));
    EXPECT_FALSE(Brand::kindFromName(QStringLiteral("Video")));
}

TEST(BrandTile, HashColourLightnessAndMonogram)
{
    EXPECT_EQ(BrandMarkLogic::stableHash(QStringLiteral("abc")), 96354u);
    EXPECT_EQ(BrandMarkLogic::stableHash(QString()), 0u);
    EXPECT_EQ(BrandMarkLogic::paletteColour(QStringLiteral("ABC")), QStringLiteral("#6366F1"));
    EXPECT_EQ(BrandMarkLogic::paletteColour(QString()), QStringLiteral("#6366F1"));
    EXPECT_EQ(BrandMarkLogic::paletteColour(QStringLiteral("Acme")), BrandMarkLogic::paletteColour(QStringLiteral("ACME")));

    struct Light {
        const char *hex;
        bool light;
    };
    const Light lights[] = {{"#E50914", false}, {"#F8F8F5", true}, {"#FFFC00", true}, {"zz", false},
                            {"#F59E0B", true},  {"#6366F1", false}};
    for (const Light &l : lights)
        EXPECT_EQ(BrandMarkLogic::isLight(QString::fromLatin1(l.hex)), l.light) << l.hex;
    int lightInPalette = 0;
    for (const QString &c : BrandMarkLogic::palette())
        lightInPalette += BrandMarkLogic::isLight(c) ? 1 : 0;
    EXPECT_EQ(lightInPalette, 1);
    EXPECT_EQ(BrandMarkLogic::color(QStringLiteral("nothex")), QColor(Qt::black));
    EXPECT_EQ(BrandMarkLogic::color(QStringLiteral("#E50914")), QColor(0xE5, 0x09, 0x14));

    struct Mono {
        const char *name;
        const char *monogram;
    };
    const Mono monos[] = {{"(1Password)", "1"}, {"acme", "A"}, {"", "•"}, {"…", "•"}, {"ßeta", "SS"}, {"élan", "É"}};
    for (const Mono &m : monos)
        EXPECT_EQ(BrandMarkLogic::monogram(QString::fromUtf8(m.name)), QString::fromUtf8(m.monogram)) << m.name;
}

// The tile hash is Java's String.hashCode() kept to 31 bits for text of the Basic Multilingual
// Plane: the real JVM computes the oracle.
TEST(BrandTile, HashAgreesWithJava)
{
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty())
        GTEST_FAIL() << "no java";
    const QStringList names = {QStringLiteral("acme energia"), QStringLiteral("hello, world"),
                               QStringLiteral("café müller"), QStringLiteral("a very long payee name that wraps the hash many times over"),
                               QStringLiteral("東京電力"), QStringLiteral("")};
    test::TempFolder dir;
    const QString source = dir.write(QStringLiteral("Hash.java"), QByteArrayLiteral(
        "import java.nio.file.*;\n"
        "public class Hash { public static void main(String[] a) throws Exception {\n"
        "  for (String line : Files.readAllLines(Paths.get(a[0]), java.nio.charset.StandardCharsets.UTF_8))\n"
        "    System.out.println(line.hashCode() & 0x7fffffff);\n"
        "} }\n"));
    const QString input = dir.write(QStringLiteral("names.txt"), names.join(QLatin1Char('\n')).toUtf8() + "\n");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    run.setProcessEnvironment(env);
    run.start(java, {source, input});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), names.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(BrandMarkLogic::stableHash(names[i]), lines[i].toUInt()) << names[i].toStdString();
}

} // namespace
