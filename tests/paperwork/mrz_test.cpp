// The machine-readable zone reader on the ICAO Doc 9303 specimen zones (TD3, TD2, TD1) and on
// zones whose check digits were worked out by hand from the standard's weights, with the
// recognition errors a scan brings (O for 0, spaces inside lines, « for <).

#include "paperwork/mrz.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace mivel;
using Kind = LifeDocument::Kind;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime day(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay(kRome);
}

std::optional<MRZ> parse(const QString &text)
{
    return MRZ::parse(text, kRome);
}

} // namespace

TEST(MachineZone, IcaoSpecimenPassport)
{
    const auto mrz = parse(QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
                                          "L898902C36UTO7408122F1204159ZE184226B<<<<<10\n"));
    ASSERT_TRUE(mrz);
    EXPECT_EQ(mrz->kind, Kind::Passport);
    EXPECT_EQ(mrz->number, QStringLiteral("L898902C3"));
    EXPECT_EQ(mrz->expires, day(2012, 4, 15));
    EXPECT_EQ(mrz->surname, QStringLiteral("ERIKSSON"));
    EXPECT_EQ(mrz->given, QStringLiteral("ANNA MARIA"));
    EXPECT_FALSE(mrz->nationality) << "the specimen state is in no region table";
}

TEST(MachineZone, IcaoSpecimenCards)
{
    const auto td1 = parse(QStringLiteral("I<UTOD231458907<<<<<<<<<<<<<<<\n"
                                          "7408122F1204159UTO<<<<<<<<<<<6\n"
                                          "ERIKSSON<<ANNA<MARIA<<<<<<<<<<\n"));
    ASSERT_TRUE(td1);
    EXPECT_EQ(td1->kind, Kind::IdCard);
    EXPECT_EQ(td1->number, QStringLiteral("D23145890"));
    EXPECT_EQ(td1->expires, day(2012, 4, 15));
    EXPECT_EQ(td1->surname, QStringLiteral("ERIKSSON"));

    const auto td2 = parse(QStringLiteral("I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<\n"
                                          "D231458907UTO7408122F1204159<<<<<<<6\n"));
    ASSERT_TRUE(td2);
    EXPECT_EQ(td2->kind, Kind::IdCard);
    EXPECT_EQ(td2->number, QStringLiteral("D23145890"));
    EXPECT_EQ(td2->given, QStringLiteral("ANNA MARIA"));
}

TEST(MachineZone, RecognitionNoiseIsCleaned)
{
    // Spaces inside the lines, « and ‹ for fillers, lower case, other text around the zone.
    const auto mrz = parse(QStringLiteral("REPUBBLICA ITALIANA\npassaporto\n"
                                          "P<ITAROSSI««ANNA<MARIA <<<<<<<<<<<<<<<<<<<<<<\n"
                                          "ya1234567 6ITA8501019F3001019‹<<<<<<<<<<<<<0\nfirma"));
    ASSERT_TRUE(mrz);
    EXPECT_EQ(mrz->number, QStringLiteral("YA1234567"));
    EXPECT_EQ(mrz->nationality, QStringLiteral("IT"));
    EXPECT_EQ(mrz->expires, day(2030, 1, 1));
    EXPECT_EQ(mrz->surname, QStringLiteral("ROSSI"));
}

TEST(MachineZone, AFillerRunReadWithKsBetweenIsReadAsFillers)
{
    const char *names = "P<ITAROSSI<<ANNA<MARIA<<<<<<<<K<<<<<<<<<<<<<\n";
    // As Tesseract read a printed zone's run of fillers: a K between two of them, the line 52 long.
    const auto mrz = parse(QLatin1String(names) + QStringLiteral("YA12345676ITA8501019F2704139<<<K<K<K<K<K<K<K<K<<<<04"));
    ASSERT_TRUE(mrz);
    EXPECT_EQ(mrz->number, QStringLiteral("YA1234567"));
    EXPECT_EQ(mrz->expires, day(2027, 4, 13));
}

TEST(MachineZone, CheckDigitsChooseTheReading)
{
    struct Case {
        const char *line2;
        std::optional<QString> number;
        std::optional<QDate> expiry;
    };
    const Case cases[] = {
        // number printed with 0, read as O: only the repaired form fits its check digit
        {"XYO1234568ITA8501019F3001019<<<<<<<<<<<<<<0", QStringLiteral("XY0123456"), QDate(2030, 1, 1)},
        // a real letter O whose printed form fits: kept as printed
        {"XO12345671ITA8501019F3001019<<<<<<<<<<<<<<0", QStringLiteral("XO1234567"), QDate(2030, 1, 1)},
        // the expiry read with O for its zeros is repaired (a date is never tried as read)
        {"YA12345676ITA8501019F3OO1O19<<<<<<<<<<<<<<0", QStringLiteral("YA1234567"), QDate(2030, 1, 1)},
        // years 69 and 70
        {"YA12345676ITA8501019F6901017<<<<<<<<<<<<<<0", QStringLiteral("YA1234567"), QDate(2069, 1, 1)},
        {"YA12345676ITA8501019F7001017<<<<<<<<<<<<<<0", QStringLiteral("YA1234567"), QDate(1970, 1, 1)},
        // a wrong number check digit, a filler as check digit, a wrong expiry check digit
        {"YA12345675ITA8501019F3001019<<<<<<<<<<<<<<0", std::nullopt, std::nullopt},
        {"YA1234567<ITA8501019F3001019<<<<<<<<<<<<<<0", std::nullopt, std::nullopt},
        {"YA12345676ITA8501019F3001018<<<<<<<<<<<<<<0", std::nullopt, std::nullopt},
        // a number of fillers alone passes its check digit (0) but names no document
        {"<<<<<<<<<0ITA8501019F3001019<<<<<<<<<<<<<<0", std::nullopt, std::nullopt},
        // month 13
        {"YA12345676ITA8501019F3013017<<<<<<<<<<<<<<0", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line2);
        const auto mrz = parse(QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\n") + QLatin1String(c.line2));
        ASSERT_EQ(mrz.has_value(), c.number.has_value());
        if (!mrz)
            continue;
        EXPECT_EQ(mrz->number, *c.number);
        EXPECT_EQ(mrz->expires, c.expiry->startOfDay(kRome));
    }
}

TEST(MachineZone, NamesAndCountries)
{
    EXPECT_EQ(MRZ::names(QStringLiteral("ROSSI<<ANNA<MARIA<<<<")), std::make_pair(QStringLiteral("ROSSI"), QStringLiteral("ANNA MARIA")));
    EXPECT_EQ(MRZ::names(QStringLiteral("DE<LA<CRUZ<<JOSE")).first, QStringLiteral("DE LA CRUZ"));
    EXPECT_EQ(MRZ::names(QStringLiteral("<<<<<<<<<")), std::make_pair(QString(), QString()));
    EXPECT_EQ(MRZ::countryCode(QStringLiteral("D<<")), QStringLiteral("DE"));
    EXPECT_EQ(MRZ::countryCode(QStringLiteral("GBR")), QStringLiteral("GB"));
    EXPECT_EQ(MRZ::countryCode(QStringLiteral("GBD")), QStringLiteral("GB"));
    EXPECT_EQ(MRZ::countryCode(QStringLiteral("ITA")), QStringLiteral("IT"));
    EXPECT_FALSE(MRZ::countryCode(QStringLiteral("UTO")));

    const auto german = parse(QStringLiteral("P<D<<MUELLER<<HANS<<<<<<<<<<<<<<<<<<<<<<<<<<\n"
                                             "C01X00T478D<<8001014M3106305<<<<<<<<<<<<<<0"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->nationality, QStringLiteral("DE"));
    EXPECT_EQ(german->number, QStringLiteral("C01X00T47"));
}

TEST(MachineZone, CardKindsFromTheirCodes)
{
    struct Case {
        const char *line1;
        const char *line2;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"IRFRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<", "AB12345671FRA8001014F2803157<<<<<<<<", Kind::ResidencePermit},
        {"ARFRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<", "AB12345671FRA8001014F2803157<<<<<<<<", Kind::ResidencePermit},
        {"IDFRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<", "AB12345671FRA8001014F2803157<<<<<<<<", Kind::IdCard},
        {"ACFRADE<LA<CRUZ<<JOSE<<<<<<<<<<<<<<<", "AC76543212ESP8001014F2909093<<<<<<<<", Kind::IdCard},
        {"V<FRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<", "VX12345674USA8001014F2701105<<<<<<<<", Kind::Visa},
        // a visa zone of 44 characters is no layout's
        {"V<FRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<<<<<<<<<", "VX12345674USA8001014F2701105<<<<<<<<<<<<<<<<", std::nullopt},
        // line 1 starting with another letter
        {"XRFRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<", "AB12345671FRA8001014F2803157<<<<<<<<", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line1);
        const auto mrz = parse(QLatin1String(c.line1) + QLatin1Char('\n') + QLatin1String(c.line2));
        ASSERT_EQ(mrz.has_value(), c.kind.has_value());
        if (mrz) {
            EXPECT_EQ(mrz->kind, *c.kind);
        }
    }
}

TEST(MachineZone, TwoLineReadingsComeFirstAtEachLine)
{
    // The first two lines of a TD1 zone are tried as TD2 first; a TD1 card is read only when
    // they give nothing. Here lines 2 and 3 of the first card happen to be no TD2 zone, so the
    // TD1 reading stands.
    const auto card = parse(QStringLiteral("I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIKSSON<<ANNA<MARIA<<<<<<<<<<"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->kind, Kind::IdCard);
    // A TD2 zone that comes first in the text wins over a passport further down.
    const auto first = parse(QStringLiteral("IRFRADUPONT<<MARIE<<<<<<<<<<<<<<<<<<\nAB12345671FRA8001014F2803157<<<<<<<<\n"
                                            "P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\nYA12345676ITA8501019F3001019<<<<<<<<<<<<<<0"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, Kind::ResidencePermit);
}

TEST(MachineZone, TextWithoutZoneLines)
{
    EXPECT_FALSE(parse(QString()));
    EXPECT_FALSE(parse(QStringLiteral("Polizza assicurativa n. 12345 valida fino al 12/03/2027")));
    EXPECT_FALSE(parse(QStringLiteral("SHORT<LINE<ONLY<<<<<\nANOTHER<SHORT<ONE<<<")));
    // a second line shorter than 28 characters
    EXPECT_FALSE(parse(QStringLiteral("P<ITAROSSI<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<<<<\nYA12345676ITA8501019F300<")));
}

TEST(MachineZone, CheckDigitWeights)
{
    // The worked example of ICAO Doc 9303 and fillers worth 0.
    EXPECT_EQ(MRZ::checkDigit(QStringLiteral("520727")), 3);
    EXPECT_EQ(MRZ::checkDigit(QStringLiteral("L898902C3")), 6);
    EXPECT_EQ(MRZ::checkDigit(QStringLiteral("<<<<")), 0);
    EXPECT_EQ(MRZ::asDigits(QStringLiteral("OQDILZSGBX")), QStringLiteral("000112568X"));
}

// Zones worked out by hand, then each check digit in turn raised by one: the number's and the
// expiry's fail their own field, the birth date's, the personal number's and the final one fail
// the final check digit, which covers them all.
TEST(MachineZone, EveryCheckDigitOfTheZoneMustFit)
{
    const QStringList passport{QStringLiteral("P<ITAVERDI<<LUCA<<<<<<<<<<<<<<<<<<<<<<<<<<<<"),
                               QStringLiteral("XK47291833ITA8803126M3109155RSSMRA88C12H5<30")};
    const QStringList card{QStringLiteral("IDITACA12345X73X9876<<<<<<<<<<"), QStringLiteral("9207042F2902289ITA<<<<<<<<<<<3"),
                           QStringLiteral("BIANCHI<<GIULIA<<<<<<<<<<<<<<<")};
    struct Case {
        const char *what;
        const QStringList *zone;
        int line, at; // the check digit raised by one; line -1 leaves the zone as it is
        std::optional<QString> number;
    };
    const Case cases[] = {
        {"passport as printed", &passport, -1, 0, QStringLiteral("XK4729183")},
        {"passport number's digit", &passport, 1, 9, std::nullopt},
        {"passport birth date's digit", &passport, 1, 19, std::nullopt},
        {"passport expiry's digit", &passport, 1, 27, std::nullopt},
        {"passport personal number's digit", &passport, 1, 42, std::nullopt},
        {"passport final digit", &passport, 1, 43, std::nullopt},
        {"card as printed", &card, -1, 0, QStringLiteral("CA12345X7")},
        {"card number's digit", &card, 0, 14, std::nullopt},
        {"card birth date's digit", &card, 1, 6, std::nullopt},
        {"card expiry's digit", &card, 1, 14, std::nullopt},
        {"card final digit", &card, 1, 29, std::nullopt},
    };
    for (const Case &c : cases) {
        QStringList zone = *c.zone;
        if (c.line >= 0) {
            QChar &digit = zone[c.line][c.at];
            ASSERT_TRUE(digit.isDigit()) << c.what;
            digit = QLatin1Char(char('0' + (digit.unicode() - u'0' + 1) % 10));
        }
        const auto mrz = parse(zone.join(QLatin1Char('\n')));
        ASSERT_EQ(mrz.has_value(), c.number.has_value()) << c.what;
        if (mrz) {
            EXPECT_EQ(mrz->number, *c.number) << c.what;
        }
    }

    // The final digit is worked over the repaired birth date, and a line that recognition cut
    // short before its final digit is still read on the checks it has.
    QStringList misread = passport;
    misread[1].replace(13, 6, QStringLiteral("88O3I2"));
    EXPECT_TRUE(parse(misread.join(QLatin1Char('\n')))) << "O and I read in the birth date";
    QStringList cut = passport;
    cut[1].chop(1);
    EXPECT_TRUE(parse(cut.join(QLatin1Char('\n')))) << "final digit cut off";
}
