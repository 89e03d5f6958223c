#include "app/regions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;

// Debian's iso-codes package is an independent copy of ISO 3166-1.
TEST(Regions, Alpha3TableMatchesIsoCodesPlusThePassportCodes)
{
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "install the iso-codes package";
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("3166-1")).toArray();
    ASSERT_EQ(entries.size(), 249);

    QHash<QString, QString> expected;
    for (const QJsonValue &entry : entries)
        expected.insert(entry[QStringLiteral("alpha_3")].toString(), entry[QStringLiteral("alpha_2")].toString());
    const std::pair<const char *, const char *> passportCodes[] = {
        {"ASC", "AC"}, {"CPT", "CP"}, {"CRQ", "CQ"}, {"DGA", "DG"},
        {"XEA", "EA"}, {"XIC", "IC"}, {"TAA", "TA"}, {"XKK", "XK"},
    };
    for (const auto &[alpha3, alpha2] : passportCodes)
        expected.insert(QLatin1String(alpha3), QLatin1String(alpha2));

    EXPECT_EQ(alpha2ForAlpha3().size(), 257);
    EXPECT_EQ(alpha2ForAlpha3(), expected);
    EXPECT_EQ(alpha2ForAlpha3(QStringLiteral("DEU")), QStringLiteral("DE"));
    EXPECT_EQ(alpha2ForAlpha3(QStringLiteral("XKK")), QStringLiteral("XK"));
    EXPECT_FALSE(alpha2ForAlpha3(QStringLiteral("D<<")));
    EXPECT_FALSE(alpha2ForAlpha3(QStringLiteral("deu"))); // keys are upper case
}

TEST(Regions, EnglishNamesTakeTheWhereTheLanguageSaysSo)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(theRegions().size(), 24);
    const QString us = regionName(QStringLiteral("US"), std::nullopt, english);
    EXPECT_EQ(us, QLocale::territoryToString(QLocale::UnitedStates));
    EXPECT_EQ(regionName(QStringLiteral("us"), QStringLiteral("en"), english), QStringLiteral("the ") + us);
    EXPECT_EQ(regionName(QStringLiteral("us"), QStringLiteral("de"), english), us);
    EXPECT_EQ(regionName(QStringLiteral("NL"), QStringLiteral("en"), english),
              QStringLiteral("the ") + QLocale::territoryToString(QLocale::Netherlands));
    EXPECT_EQ(regionName(QStringLiteral("FR"), QStringLiteral("en"), english), QStringLiteral("France"));
}

TEST(Regions, NamesAreInTheCurrentLocaleAndUnknownCodesStayAsGiven)
{
    EXPECT_EQ(regionName(QStringLiteral("DE"), std::nullopt, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Deutschland"));
    // The article is English; a name in another language gets it only when asked for "en".
    EXPECT_EQ(regionName(QStringLiteral("US"), QStringLiteral("de"), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Vereinigte Staaten"));
    EXPECT_EQ(regionName(QStringLiteral("QQ"), QStringLiteral("en"), QLocale(QLocale::English)), QStringLiteral("QQ"));
    EXPECT_EQ(regionName(QStringLiteral("x_y"), std::nullopt, QLocale(QLocale::English)), QStringLiteral("x_y"));
    EXPECT_EQ(regionName(QString(), std::nullopt, QLocale(QLocale::English)), QString());
}
