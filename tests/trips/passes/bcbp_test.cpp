// Reading bar-coded boarding pass texts: the published implementation guide's sample, the
// field checks one by one, the day of the year placed against the reading date, and the pass id.
#include "trips/passes/bcbp.h"
#include "trips/passes/boardingpass.h"

#include "support/zone.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTimeZone>

#include <ctime>

using namespace mivel;

namespace {

// Days of the year are placed in local days: the suite runs in Rome's time zone.
using InRome = test::InRome;

QString pad(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

// One leg's fixed block plus the size of its variable part.
QString leg(const QString &from, const QString &to, const QString &carrier, const QString &number,
            const QString &day, const QString &seat, const QString &variable = QString())
{
    return QStringLiteral("ABC123 ") + pad(from, 3) + pad(to, 3) + pad(carrier, 3) + pad(number, 5) + pad(day, 3)
           + u'Y' + pad(seat, 4) + QStringLiteral("0025 ") + u'1'
           + QStringLiteral("%1").arg(variable.size(), 2, 16, QLatin1Char('0')).toUpper() + variable;
}

QString text(const QString &name, const QString &legBlock, QChar legs = u'1')
{
    return QStringLiteral("M") + legs + pad(name, 20) + u'E' + legBlock;
}

const QDateTime kMarch2026(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Rome"));

// The sample of the IATA BCBP implementation guide.
const QString kGuideSample = QStringLiteral("M1DESMARAIS/LUC       EABC123 YULFRAAC 0834 326J001A0025 100");

} // namespace

using Bcbp = InRome;

TEST_F(Bcbp, ReadsTheImplementationGuideSample)
{
    ASSERT_EQ(kGuideSample.size(), 60);
    const auto pass = BarcodedBoardingPass::parse(kGuideSample, kMarch2026);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->passenger, QStringLiteral("Luc Desmarais"));
    EXPECT_EQ(pass->from, QStringLiteral("YUL"));
    EXPECT_EQ(pass->to, QStringLiteral("FRA"));
    EXPECT_EQ(pass->flight, QStringLiteral("AC 834"));
    EXPECT_EQ(pass->seat, QStringLiteral("1A"));
    ASSERT_TRUE(pass->departs);
    // day 326 read in March 2026 is nearer in November 2025 than in November 2026
    EXPECT_EQ(pass->departs->toLocalTime(), QDate(2025, 11, 22).startOfDay());
    EXPECT_EQ(pass->legs.size(), 1);
}

TEST_F(Bcbp, ChecksEveryMandatoryField)
{
    const QString good = text(QStringLiteral("DOE/JOHN MR"), leg("FRA", "JFK", "LH", "0400 ", "045", "012A"));
    struct Case {
        const char *what;
        QString text;
        bool read;
    };
    const QString base58 = good.left(58);
    const Case cases[] = {
        {"58 characters", base58, true},
        {"57 characters", base58.left(57), false},
        {"five legs", QString(base58).replace(1, 1, u'5'), false},
        {"no legs", QString(base58).replace(1, 1, u'0'), false},
        {"two legs, read as its first", QString(base58).replace(1, 1, u'2'), true},
        {"format X", QString(base58).replace(0, 1, u'X'), false},
        {"from with a digit", QString(base58).replace(30, 3, QStringLiteral("FR1")), false},
        {"from in lower case", QString(base58).replace(30, 3, QStringLiteral("fra")), true},
        {"to with a blank inside", QString(base58).replace(33, 3, QStringLiteral("J K")), false},
        {"carrier of one letter", QString(base58).replace(36, 3, QStringLiteral("L  ")), false},
        {"carrier of three", QString(base58).replace(36, 3, QStringLiteral("LHX")), true},
        {"carrier with a line break", QString(base58).replace(36, 3, QStringLiteral("LH\n")), false},
        {"carrier with a slash", QString(base58).replace(36, 3, QStringLiteral("L/ ")), false},
        {"flight ABCDE", QString(base58).replace(39, 5, QStringLiteral("ABCDE")), false},
        {"flight 00000", QString(base58).replace(39, 5, QStringLiteral("00000")), false},
        {"non-ASCII digits in the flight", QString(base58).replace(39, 5, QStringLiteral("٤٠٠  ")), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BarcodedBoardingPass::parse(c.text, kMarch2026).has_value(), c.read) << c.what;

    const auto lower = BarcodedBoardingPass::parse(QString(base58).replace(30, 3, QStringLiteral("fra")), kMarch2026);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->from, QStringLiteral("fra"));
}

TEST_F(Bcbp, ReadsNamesFlightNumbersAndSeats)
{
    struct Case {
        QString name, number, seat;
        QString passenger, flight;
        std::optional<QString> seatRead;
    };
    const Case cases[] = {
        {"DOE/JOHN MR", "0400 ", "012A", "John Mr Doe", "LH 400", QStringLiteral("12A")},
        {"DOE", "400  ", "0000", "Doe", "LH 400", std::nullopt},
        {"DOE/JOHN/X", "  12 ", "1A  ", "Doe John X", "LH 12", QStringLiteral("1A")},
        {"", "4-0-0", "    ", "", "LH 400", std::nullopt},
        {"mcDONALD/ANNE", "0001A", "099C", "Anne Mcdonald", "LH 1", QStringLiteral("99C")},
        {"DOE/JANE", "400  ", "INF ", "Jane Doe", "LH 400", QStringLiteral("INF")},
        // a seat field that is no seat never reaches the title, the trip or the notice
        {"DOE/JANE", "400  ", "1\nA ", "Jane Doe", "LH 400", std::nullopt},
        {"DOE/JANE", "400  ", "<b>1", "Jane Doe", "LH 400", std::nullopt},
        {"DOE/JANE", "400  ", QStringLiteral("1\u202EA"), "Jane Doe", "LH 400", std::nullopt},
        {"DOE/JANE", "400  ", QStringLiteral("1A\u0007"), "Jane Doe", "LH 400", std::nullopt},
        {"DOE/JANE", "400  ", "1-A ", "Jane Doe", "LH 400", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto pass = BarcodedBoardingPass::parse(text(c.name, leg("FRA", "JFK", "LH", c.number, "045", c.seat)),
                                                      kMarch2026);
        ASSERT_TRUE(pass) << c.name.toStdString();
        EXPECT_EQ(pass->passenger, c.passenger);
        EXPECT_EQ(pass->flight, c.flight);
        EXPECT_EQ(pass->seat, c.seatRead) << c.name.toStdString();
    }
}

TEST_F(Bcbp, PlacesTheDayOfTheYearInTheNearestYear)
{
    const QTimeZone rome("Europe/Rome");
    struct Case {
        int day;
        QDateTime reference;
        std::optional<QDate> expected;
    };
    const Case cases[] = {
        {45, kMarch2026, QDate(2026, 2, 14)},
        {365, QDateTime(QDate(2026, 1, 2), QTime(10, 0), rome), QDate(2025, 12, 31)},
        {3, QDateTime(QDate(2026, 12, 30), QTime(10, 0), rome), QDate(2027, 1, 3)},
        // day 366 of a year of 365 days is 1 January of the next
        {366, QDateTime(QDate(2026, 12, 20), QTime(10, 0), rome), QDate(2027, 1, 1)},
        {366, QDateTime(QDate(2028, 12, 20), QTime(10, 0), rome), QDate(2028, 12, 31)},
        {0, kMarch2026, std::nullopt},
        {367, kMarch2026, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto at = dateFromDayOfYear(c.day, c.reference);
        if (!c.expected) {
            EXPECT_FALSE(at) << c.day;
            continue;
        }
        ASSERT_TRUE(at) << c.day;
        EXPECT_EQ(*at, c.expected->startOfDay()) << c.day;
    }
}

TEST_F(Bcbp, ADayThatIsNoNumberLeavesTheDepartureOpen)
{
    for (const char *day : {"000", "367", "4A5", "   "}) {
        const auto pass = BarcodedBoardingPass::parse(text("DOE/JOHN", leg("FRA", "JFK", "LH", "0400", day, "012A")),
                                                      kMarch2026);
        ASSERT_TRUE(pass) << day;
        EXPECT_FALSE(pass->departs) << day;
    }
}

TEST_F(Bcbp, ReadsLaterLegsOnlyAsFarAsTheirSizesFit)
{
    const QString two = text("DOE/JOHN", leg("FRA", "JFK", "LH", "0400", "045", "012A")
                                             + leg("JFK", "SFO", "UA", "1108", "046", "033C"),
                             u'2');
    const auto pass = BarcodedBoardingPass::parse(two, kMarch2026);
    ASSERT_TRUE(pass);
    ASSERT_EQ(pass->legs.size(), 2);
    EXPECT_EQ(pass->legs[1].from, QStringLiteral("JFK"));
    EXPECT_EQ(pass->legs[1].to, QStringLiteral("SFO"));
    EXPECT_EQ(pass->legs[1].flight, QStringLiteral("UA 1108"));
    EXPECT_EQ(pass->legs[1].dayOfYear, 46);
    EXPECT_EQ(pass->legs[1].seat, QStringLiteral("33C"));
    EXPECT_EQ(pass->to, QStringLiteral("JFK")); // the pass is the first leg

    // a first leg whose variable part claims more than the text holds: the first leg only
    QString lying = two;
    lying.replace(58, 2, QStringLiteral("FF"));
    const auto cut = BarcodedBoardingPass::parse(lying, kMarch2026);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->legs.size(), 1);
    EXPECT_EQ(cut->flight, QStringLiteral("LH 400"));

    // conditional items: version 6, the unique and repeated sizes inside the leg's part
    const auto conditional = BarcodedBoardingPass::parse(
        text("DOE/JOHN", leg("FRA", "JFK", "LH", "0400", "045", "012A", QStringLiteral(">60000"))), kMarch2026);
    ASSERT_TRUE(conditional);
    EXPECT_EQ(conditional->version, 6);
    const auto overlong = BarcodedBoardingPass::parse(
        text("DOE/JOHN", leg("FRA", "JFK", "LH", "0400", "045", "012A", QStringLiteral(">6F000"))), kMarch2026);
    ASSERT_TRUE(overlong);
    EXPECT_FALSE(overlong->version);
}

TEST_F(Bcbp, TheIdIsTheDigestOfFlightDayAndName)
{
    const QString code = text("DOE/JOHN MR", leg("FRA", "JFK", "LH", "0400", "045", "012A"));
    const auto pass = BoardingPass::fromBarcode(code, BoardingPass::Format::Aztec, kMarch2026, kMarch2026);
    ASSERT_TRUE(pass);
    const QByteArray digest = QCryptographicHash::hash("boarding|LH400|20260214|john mr doe", QCryptographicHash::Sha256);
    EXPECT_EQ(pass->id, QString::fromLatin1(digest.toHex().left(24)));
    EXPECT_EQ(pass->departs, QDate(2026, 2, 14).startOfDay());
    EXPECT_EQ(pass->code, code);
    EXPECT_EQ(pass->format, BoardingPass::Format::Aztec);
    EXPECT_EQ(pass->found, kMarch2026);
    EXPECT_EQ(pass->passenger, QStringLiteral("John Mr Doe"));

    // a blank name: no passenger, the id made with an empty name
    const auto nameless = BoardingPass::fromBarcode(text("", leg("FRA", "JFK", "LH", "0400", "045", "012A")),
                                                    BoardingPass::Format::Pdf417, kMarch2026, kMarch2026);
    ASSERT_TRUE(nameless);
    EXPECT_FALSE(nameless->passenger);
    EXPECT_EQ(nameless->id, BoardingPass::makeID(QStringLiteral("LH 400"), QDate(2026, 2, 14), QString()));
    EXPECT_EQ(BoardingPass::makeID(QStringLiteral("LH 400"), std::nullopt, QStringLiteral("X")),
              passDigest({QStringLiteral("boarding"), QStringLiteral("LH400"), QStringLiteral("nodate"), QStringLiteral("x")}));
    EXPECT_EQ(dayKey(2026, 2, 4), QStringLiteral("20260204"));
}

TEST_F(Bcbp, RefusesWhatIsNoBoardingPass)
{
    for (const QString &t : {QString(), QStringLiteral("M1"), QString(5000, u'M'), QStringLiteral("M1") + QString(60, u' '),
                             QStringLiteral("https://example.com/checkin?booking=ABC123&name=DOE-JOHN-MISTER-X")})
        EXPECT_FALSE(BarcodedBoardingPass::parse(t, kMarch2026)) << t.left(40).toStdString();
}
