// The house-bills model: which bills are house bills (with the short keywords that used to
// misfire pinned), currency groups by ISO code, the twelve months and their averages, the usual
// amount by last year or by median, the slow rise of internet and rent, and the two answers.
#include "app/settingsstore.h"
#include "life/page/housebills.h"
#include "life/page/housebillsview.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>

namespace mivel::housebills {
namespace {

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("TZ", "Europe/Rome");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

QDateTime at(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

Bill bill(const QString &payee, std::optional<double> amount, std::optional<QDateTime> issued,
          std::optional<QString> currency = QStringLiteral("EUR"), std::optional<QDateTime> due = std::nullopt)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = payee;
    b.amount = amount;
    b.issued = issued;
    b.due = due;
    b.currency = std::move(currency);
    return b;
}

Context euro()
{
    Context c;
    c.homeCurrency = QStringLiteral("EUR");
    c.region = QStringLiteral("IT");
    c.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return c;
}

const QDateTime kNow = at(2026, 3, 15);

TEST(HouseBillKind, KeywordsInTheirOrderWithWholeWordPadding)
{
    struct Case {
        QString payee;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        // the gas override, and " gas " as a whole word
        {"Luce e Gas Srl", Kind::Electricity},
        {"Gas Natural", Kind::Gas},
        {"Gasworks Ltd", std::nullopt},
        {"GAS", Kind::Gas},
        // rent first, then water, then electricity
        {"Affitto via Roma", Kind::Rent},
        {"Monthly rent - March", Kind::Rent},
        {"Rent:", Kind::Rent},
        {"Acqua e Luce Condominio", Kind::Rent},
        {"Acquedotto Pugliese", Kind::Water},
        {"Stadtwerke Wasser und Strom", Kind::Water},
        {"Eau de Paris", Kind::Water},
        {"Iren Mercato S.p.A.", Kind::Electricity},
        {"IREN", Kind::Electricity},
        // short keywords inside longer words no longer misfire
        {"Current Account Fee", std::nullopt},
        {"Parent Portal", std::nullopt},
        {"Trentino Trasporti", std::nullopt},
        {"Torrent Hosting", std::nullopt},
        {"Bureau Veritas", std::nullopt},
        {"Sirena Pescheria", std::nullopt},
        {"Timberland", std::nullopt},
        {"Freezer World", std::nullopt},
        // whole words and marks
        {"TIM", Kind::Internet},
        {"AT&T", Kind::Internet},
        {"Fibra Ottica Srl", Kind::Internet},
        // a phone brand of the catalogue is internet without an internet word
        {"ho mobile", Kind::Internet},
        // NFD names (from archives) match like NFC ones; a Turkish capital lower-cases plainly
        {QString::fromUtf8("E\xcc\x81nergie Services"), Kind::Electricity},
        {QString::fromUtf8("\xc3\x89NERGIE SERVICES"), Kind::Electricity},
        {"Cafe Roma", std::nullopt},
        // every keyword is a whole word; stems start a word
        {"Magazine Luiz", std::nullopt},
        {"Waterstones Booksellers", std::nullopt},
        {"PowerSchool Group", std::nullopt},
        {"Gazette Media", std::nullopt},
        {"Orangery Cafe", std::nullopt},
        {"Energyzer Gym", std::nullopt},
        {"Wasserversorgung Nord", Kind::Water},
        {"Stromnetz Berlin", Kind::Electricity},
        {"Power Electrical Ltd", Kind::Electricity},
        {"GRDF Gaz", Kind::Gas},
        // a keyword of two words matches however the name parts them
        {"Metropolitana  Milanese", Kind::Water},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kind(bill(c.payee, 10, kNow)), c.kind) << c.payee.toStdString();
}

TEST(HouseBillKind, NotAHouseBillDropsThePayee)
{
    const Bill b = bill("Iren Mercato", 80, kNow);
    const QString key = payeeKeyOf(b);
    EXPECT_EQ(kind(b, {key}), std::nullopt);
    EXPECT_EQ(kind(b, {QStringLiteral("someone else")}), Kind::Electricity);
}

TEST(HouseBillsSummary, NothingToShow)
{
    const std::vector<Bill> cases[] = {
        {},
        {bill("Iren", std::nullopt, kNow)},
        {bill("Iren", 0, kNow), bill("Iren", -4, kNow), bill("Iren", std::nan(""), kNow)},
        {bill("Iren", 50, std::nullopt)},
        {bill("Cafe Roma", 50, kNow)},
        // only bills older than the twelve months
        {bill("Iren", 50, at(2024, 1, 10))},
    };
    for (const std::vector<Bill> &bills : cases)
        EXPECT_FALSE(summary(bills, kNow, euro()).has_value()) << bills.size();
}

TEST(HouseBillsSummary, CurrenciesGroupByIsoCode)
{
    Context c = euro();
    const std::vector<Bill> bills{
        bill("Iren", 50, at(2026, 1, 5), QStringLiteral("EUR")),
        bill("Iren", 60, at(2026, 2, 5), QStringLiteral("€")),
        bill("Iren", 70, at(2026, 3, 5), std::nullopt), // the home currency
        bill("British Gas", 90, at(2026, 3, 1), QStringLiteral("GBP")),
        bill("British Gas", 95, at(2026, 2, 1), QStringLiteral("£")),
    };
    const std::optional<Summary> s = summary(bills, kNow, c);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "EUR");
    EXPECT_DOUBLE_EQ(s->year, 180);
    ASSERT_EQ(s->lines.size(), 1); // the pounds appear nowhere
    EXPECT_EQ(s->lines[0].kind, Kind::Electricity);

    const QMap<QString, QList<Recognised>> groups = currencyGroups(recognise(bills, c), c);
    EXPECT_EQ(groups.keys(), (QList<QString>{"EUR", "GBP"}));
    EXPECT_EQ(groups["EUR"].size(), 3);
    EXPECT_EQ(groups["GBP"].size(), 2);
}

TEST(HouseBillsSummary, AMoveAbroadDoesNotEmptyTheCard)
{
    // Many bills in pounds from years ago, a few in euros this year: the euros are shown.
    std::vector<Bill> bills;
    for (int i = 0; i < 20; ++i)
        bills.push_back(bill("British Gas", 80, at(2022, 1, 1).addMonths(i), QStringLiteral("GBP")));
    bills.push_back(bill("Iren", 50, at(2026, 2, 5)));
    bills.push_back(bill("Iren", 55, at(2026, 3, 5)));
    const std::optional<Summary> s = summary(bills, kNow, euro());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "EUR");
    EXPECT_DOUBLE_EQ(s->year, 105);
}

TEST(HouseBillsSummary, TwelveMonthsAndTheirAverages)
{
    const std::vector<Bill> bills{
        // the first instant of the month eleven months back is in the first month
        bill("Iren", 40, at(2025, 4, 1, 0)),
        // placed by its due date when it has no issue date; by issue date when it has both
        bill("Acea Ato 2 water", 30, std::nullopt, QStringLiteral("EUR"), at(2026, 3, 2)),
        bill("Iren", 60, at(2026, 3, 1), QStringLiteral("EUR"), at(2026, 4, 20)),
        // the first instant of next month is outside the months
        bill("Iren", 999, at(2026, 4, 1, 0)),
    };
    const std::optional<Summary> s = summary(bills, kNow, euro());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->months.size(), 12);
    EXPECT_EQ(s->months.first().start, at(2025, 4, 1, 0));
    EXPECT_EQ(s->months.last().start, at(2026, 3, 1, 0));
    EXPECT_DOUBLE_EQ(s->months.first().amounts.value(Kind::Electricity), 40);
    EXPECT_DOUBLE_EQ(s->months.last().amounts.value(Kind::Electricity), 60);
    EXPECT_DOUBLE_EQ(s->months.last().amounts.value(Kind::Water), 30);
    EXPECT_DOUBLE_EQ(s->year, 130);
    // two active months: the averages divide by 2, and without rent there is none with rent
    EXPECT_DOUBLE_EQ(s->perMonth, 65);
    EXPECT_FALSE(s->withRent);
    // the bill dated next month is its kind's latest, though outside the months
    EXPECT_DOUBLE_EQ(s->lines[0].latest, 999);
}

TEST(HouseBillsSummary, RentCountsApart)
{
    const std::vector<Bill> bills{
        bill("Iren", 100, at(2026, 2, 3)), bill("Landlord", 700, at(2026, 2, 1)),
        bill("Iren", 80, at(2026, 3, 3)), bill("Landlord", 700, at(2026, 3, 1)),
    };
    const std::optional<Summary> s = summary(bills, kNow, euro());
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->perMonth, 90);
    ASSERT_TRUE(s->withRent);
    EXPECT_DOUBLE_EQ(*s->withRent, 790);
    EXPECT_DOUBLE_EQ(s->year, 1580);
    ASSERT_EQ(s->lines.size(), 2);
    EXPECT_EQ(s->lines[0].kind, Kind::Electricity);
    EXPECT_EQ(s->lines[1].kind, Kind::Rent);
}

TEST(HouseBillsLine, SameMonthLastYearWithinTwentyDays)
{
    struct Case {
        int daysOff;
        std::optional<double> usual;
        QString against;
    };
    // Winter dates: no clock change lies between them.
    const Case cases[] = {{19, 100, "last February"}, {-19, 100, "last January"}, {20, std::nullopt, "usual"}, {-20, std::nullopt, "usual"}};
    for (const Case &c : cases) {
        const QDateTime latest = at(2026, 1, 20);
        const QList<Recognised> bills = recognise({bill("Iren", 100, latest.addYears(-1).addDays(c.daysOff)),
                                                   bill("Iren", 132, latest)},
                                                  euro());
        const std::optional<Line> l = line(Kind::Electricity, bills, kNow, euro().locale);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->usual, c.usual) << c.daysOff;
        EXPECT_EQ(l->against, c.against) << c.daysOff;
        EXPECT_EQ(l->change.has_value(), c.usual.has_value());
        if (l->change)
            EXPECT_NEAR(*l->change, 0.32, 1e-12);
    }
}

TEST(HouseBillsLine, WaterUsualIsTheMedianOfTheSixNewest)
{
    struct Case {
        QList<double> earlier;
        std::optional<double> usual;
    };
    const Case cases[] = {
        {{30, 40, 90}, 40},
        {{30, 40}, 35},
        {{30}, std::nullopt},
        {{}, std::nullopt},
        // eight earlier bills: the two oldest (1000, 1000) are left out
        {{1000, 1000, 10, 20, 30, 40, 50, 60}, 35},
    };
    for (const Case &c : cases) {
        std::vector<Bill> bills;
        for (qsizetype i = 0; i < c.earlier.size(); ++i)
            bills.push_back(bill("Acquedotto Pugliese", c.earlier[i], at(2025, 5, 20).addDays(7 * i)));
        bills.push_back(bill("Acquedotto Pugliese", 50, at(2026, 3, 10)));
        const std::optional<Line> l = line(Kind::Water, recognise(bills, euro()), kNow, euro().locale);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->usual, c.usual) << c.earlier.size();
        EXPECT_EQ(l->against, "usual");
    }
    // electricity has no usual without last year's bill
    const std::optional<Line> e = line(Kind::Electricity,
                                       recognise({bill("Iren", 50, at(2025, 9, 1)), bill("Iren", 60, at(2025, 11, 1)),
                                                  bill("Iren", 70, at(2026, 3, 1))},
                                                 euro()),
                                       kNow, euro().locale);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->usual);
    EXPECT_FALSE(e->change);
}

TEST(HouseBillsLine, OtherPayeesNeverServeAsUsualOrCreepBase)
{
    const QList<Recognised> bills = recognise({bill("Fastweb", 20, at(2025, 3, 10)), bill("Vodafone", 20, at(2025, 9, 10)),
                                               bill("Vodafone", 30, at(2026, 3, 10))},
                                              euro());
    const std::optional<Line> l = line(Kind::Internet, bills, kNow, euro().locale);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->payee, "Vodafone");
    EXPECT_FALSE(l->usual); // one earlier bill of the same payee
    ASSERT_TRUE(l->creep);
    EXPECT_NEAR(l->creep->rise, 0.5, 1e-12);
    EXPECT_EQ(l->creep->since, at(2025, 9, 10));
}

TEST(HouseBillsLine, CreepOfInternetSinceThirteenMonths)
{
    struct Case {
        double now;
        bool creeping;
    };
    const Case cases[] = {{33.0, true}, {32.40, false}};
    for (const Case &c : cases) {
        const QList<Recognised> bills = recognise({bill("Fastweb", 25, kNow.addMonths(-14)), bill("Fastweb", 30, kNow.addMonths(-12)),
                                                   bill("Fastweb", c.now, kNow)},
                                                  euro());
        const std::optional<Line> l = line(Kind::Internet, bills, kNow, euro().locale);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->creep.has_value(), c.creeping) << c.now;
        if (l->creep) {
            EXPECT_NEAR(l->creep->rise, 0.1, 1e-9);
            EXPECT_EQ(l->creep->since, kNow.addMonths(-12));
        }
    }
    // a single bill: no usual, no change, no creep
    const std::optional<Line> one = line(Kind::Rent, recognise({bill("Landlord", 700, kNow)}, euro()), kNow, euro().locale);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->usual);
    EXPECT_FALSE(one->change);
    EXPECT_FALSE(one->creep);
    EXPECT_EQ(one->against, "usual");
}

TEST(HouseBillsLine, EqualDatesTakeTheLaterInInput)
{
    const QList<Recognised> bills = recognise({bill("Iren", 10, kNow), bill("Iren", 20, kNow)}, euro());
    EXPECT_DOUBLE_EQ(line(Kind::Electricity, bills, kNow, euro().locale)->latest, 20);
}

TEST(HouseBillsLine, FineKeyRoundsHalvesAwayFromZero)
{
    const std::pair<double, QString> cases[] = {{81.5, "82"}, {81.49, "81"}, {0.4, "0"}, {2.5, "3"}, {1e300, ""}};
    for (const auto &[amount, tail] : cases) {
        Line l;
        l.payeeKey = QStringLiteral("iren");
        l.latest = amount;
        if (!tail.isEmpty())
            EXPECT_EQ(l.fineKey(), "iren|" + tail) << amount;
        else
            EXPECT_TRUE(l.fineKey().startsWith("iren|1000000")) << l.fineKey().toStdString();
    }
}

TEST(HouseBillsMedian, OddAndEvenCounts)
{
    EXPECT_EQ(median({}), std::nullopt);
    EXPECT_EQ(median({5}), 5);
    EXPECT_EQ(median({9, 1, 5}), 5);
    EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
}

TEST(HouseBillsAnswers, StoredOnceAndReadBack)
{
    QTemporaryDir folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    const std::vector<Bill> bills{bill("Iren", 100, at(2025, 3, 12)), bill("Iren", 140, at(2026, 3, 10)),
                                  bill("Acquedotto Pugliese", 30, at(2026, 3, 2))};
    Context c = readContext(settings);
    c.homeCurrency = QStringLiteral("EUR");
    std::optional<Summary> s = summary(bills, kNow, c);
    ASSERT_TRUE(s);
    ASSERT_EQ(flaggedLines(*s, fineKeys(settings)).size(), 1);

    markFine(settings, s->lines[0]);
    markFine(settings, s->lines[0]);
    EXPECT_EQ(settings.object(kFineKey)->toStringList(), QStringList{s->lines[0].fineKey()});
    EXPECT_TRUE(flaggedLines(*s, fineKeys(settings)).isEmpty());

    markNotHouse(settings, s->lines[0].payeeKey);
    markNotHouse(settings, s->lines[0].payeeKey);
    markNotHouse(settings, QString());
    EXPECT_EQ(settings.object(kNotHouseKey)->toStringList(), QStringList{s->lines[0].payeeKey});
    c = readContext(settings);
    c.homeCurrency = QStringLiteral("EUR");
    s = summary(bills, kNow, c);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->lines.size(), 1); // the payee's kind line is gone
    EXPECT_EQ(s->lines[0].kind, Kind::Water);
}

TEST(HouseBillsTexts, FlagsAndTooltips)
{
    Line rise;
    rise.kind = Kind::Electricity;
    rise.payee = "Iren";
    rise.payeeKey = "iren";
    rise.latest = 120;
    rise.usual = 90.9;
    rise.change = 120 / 90.9 - 1;
    rise.against = "last March";
    EXPECT_EQ(flagText(rise, "EUR"), "Electricity was €120, 32% above last March.");
    EXPECT_EQ(helpText(rise), "+32% vs last March. Right-click if this isn't a house bill.");
    rise.against = "usual";
    EXPECT_EQ(flagText(rise, "EUR"), "Electricity was €120, 32% above your usual.");

    Line down = rise;
    down.change = -0.125;
    EXPECT_EQ(helpText(down), QString::fromUtf8("\xe2\x88\x92") + "13% vs usual. Right-click if this isn't a house bill.");
    down.change = 0.004;
    EXPECT_EQ(helpText(down), "Same as usual. Right-click if this isn't a house bill.");
    down.change.reset();
    EXPECT_EQ(helpText(down), "Right-click if this isn't a house bill");

    Line creep;
    creep.kind = Kind::Internet;
    creep.payee = "Fastweb";
    creep.latest = 33;
    creep.creep = Creep{0.1, at(2025, 3, 15)};
    EXPECT_EQ(flagText(creep, "EUR"), "Fastweb has gone up 10% since March. Worth asking for a better price.");

    EXPECT_EQ(percent(0.325), 33);
    EXPECT_EQ(percent(-0.325), -33);
    EXPECT_EQ(percent(1e300), 9000000000000000000LL);
    EXPECT_EQ(percent(std::nan("")), 0);
    EXPECT_EQ(countSentence(1), "1 month of bills so far. The picture fills in from three.");
    EXPECT_EQ(countSentence(2), "2 months of bills so far. The picture fills in from three.");
}

TEST(HouseBillsTexts, FlaggedAtAQuarterUpOrCreeping)
{
    Summary s;
    auto lineWith = [](Kind k, std::optional<double> change, bool creeping) {
        Line l;
        l.kind = k;
        l.payeeKey = kindRaw(k);
        l.latest = 10;
        l.change = change;
        if (change)
            l.usual = 8;
        if (creeping)
            l.creep = Creep{0.2, QDateTime()};
        return l;
    };
    s.lines = {lineWith(Kind::Electricity, 0.25, false), lineWith(Kind::Gas, 0.2499, false),
               lineWith(Kind::Water, std::nullopt, false), lineWith(Kind::Internet, 0.1, true)};
    const QList<Line> flagged = flaggedLines(s, {});
    ASSERT_EQ(flagged.size(), 2);
    EXPECT_EQ(flagged[0].kind, Kind::Electricity);
    EXPECT_EQ(flagged[1].kind, Kind::Internet);
    EXPECT_EQ(flaggedLines(s, {s.lines[3].fineKey()}).size(), 1); // accepted: neither rise nor creep
}

TEST(HouseBillsChart, ScaleColumnsLegendAndHover)
{
    Summary s;
    s.currency = "EUR";
    for (int i = 0; i < 12; ++i)
        s.months.append(Month{at(2025, 4, 1, 0).addMonths(i), {}});
    s.months[0].amounts[Kind::Electricity] = 60;
    s.months[0].amounts[Kind::Internet] = 40;
    s.months[3].amounts[Kind::Water] = 50;
    s.months[5].amounts[Kind::Rent] = 700; // rent never counts in the chart
    const Chart c = chart(s, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(c.scale, 105);
    EXPECT_EQ(c.legend, (QList<Kind>{Kind::Electricity, Kind::Water, Kind::Internet}));
    ASSERT_EQ(c.columns.size(), 12);
    EXPECT_DOUBLE_EQ(columnHeight(c.columns[0], 210), 200); // h / 1.05
    EXPECT_DOUBLE_EQ(columnHeight(c.columns[3], 210), 100);
    EXPECT_DOUBLE_EQ(columnHeight(c.columns[5], 210), 3);
    EXPECT_EQ(c.columns[0].parts, (QList<Kind>{Kind::Electricity, Kind::Internet}));
    EXPECT_EQ(c.columns[0].letter, "A");
    EXPECT_TRUE(c.columns[11].bright);
    EXPECT_FALSE(c.columns[10].bright);
    EXPECT_EQ(hoverLabel(s, s.months[3].start, QLocale(QLocale::English, QLocale::UnitedStates)), "July: €50");
    EXPECT_EQ(hoverLabel(s, at(2020, 1, 1), QLocale()), "");

    Summary empty = s;
    for (Month &m : empty.months)
        m.amounts.clear();
    const Chart flat = chart(empty);
    EXPECT_DOUBLE_EQ(flat.scale, 1.05);
    for (const ChartColumn &col : flat.columns)
        EXPECT_DOUBLE_EQ(columnHeight(col, 252), 3);
    Summary small = empty;
    small.months[2].amounts[Kind::Gas] = 0.5;
    EXPECT_DOUBLE_EQ(chart(small).scale, 1.05);
}

} // namespace
} // namespace mivel::housebills
