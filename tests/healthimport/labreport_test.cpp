// The blood-test report parser: lines as printed by English, Italian and US labs (a table of
// lines and the rows they give), the report's decimal style, lab name and sample date, and the
// dates finder.
#include "healthimport/labreport.h"
#include "healthimport/reportdates.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <optional>

using namespace mivel::health;

namespace {

struct LineCase {
    const char *line;
    LabReport::Decimal decimal;
    const char *key; // nullptr: no row
    double value = 0;
    const char *unit = "";
    std::optional<double> low = std::nullopt;
    std::optional<double> high = std::nullopt;
    const char *bound = nullptr;
    const char *name = nullptr;
};

using D = LabReport::Decimal;

const LineCase kLines[] = {
    // the layouts the parser was built for
    {"LDL Cholesterol: 130 H mg/dL < 100", D::Either, "ldl", 130, "mg/dL", std::nullopt, 100, nullptr, "LDL Cholesterol"},
    {"Emoglobina 14,2 g/dL 13,5 - 17,5", D::Either, "hemoglobin", 14.2, "g/dL", 13.5, 17.5, nullptr, "Emoglobina"},
    {"Vitamin D 25-OH 32 ng/mL (30-100)", D::Either, "vitamin_d", 32, "ng/mL", 30, 100},
    {"Ferritina 45 ng/mL 30–400", D::Either, "ferritin", 45, "ng/mL", 30, 400},
    {"Creatinine 0.9 mg/dL up to 1.2", D::Either, "creatinine", 0.9, "mg/dL", std::nullopt, 1.2},
    {"Creatinine 0.9 mg/dL Up to 1.2", D::Either, "creatinine", 0.9, "mg/dL", std::nullopt, 1.2},
    {"Creatinina 0,9 mg/dL Fino a 1,2", D::Comma, "creatinine", 0.9, "mg/dL", std::nullopt, 1.2},
    {"Glucose H 105 mg/dL", D::Either, "glucose", 105, "mg/dL", std::nullopt, std::nullopt, nullptr, "Glucose"},
    {"Glucose 105* mg/dL", D::Either, "glucose", 105, "mg/dL"},
    // a unit printed after the range is still the unit (mmol/L must never be taken for mg/dL)
    {"Glucose 95 70-99 mg/dL", D::Either, "glucose", 95, "mg/dL", 70, 99},
    {"Glicemia 5,5 3,9 - 5,6 mmol/L", D::Comma, "glucose", 5.5, "mmol/L", 3.9, 5.6},
    // "<" and ">" stay as bounds
    {"eGFR > 90 mL/min/1.73m²", D::Either, "egfr", 90, "mL/min/1.73m²", std::nullopt, std::nullopt, ">"},
    {"CRP < 0.5 mg/L 0 - 5", D::Point, "crp", 0.5, "mg/L", 0, 5, "<"},
    {"PCR <0,3 mg/L <5", D::Comma, "crp", 0.3, "mg/L", std::nullopt, 5, "<"},
    // thousands by the report's language
    {"Globuli bianchi 6.800 /mm³ 4.000 - 10.000", D::Comma, "wbc", 6800, "/mm³", 4000, 10000},
    {"Piastrine 250.000 /mm³ 150.000 - 400.000", D::Comma, "platelets", 250000, "/mm³", 150000, 400000},
    {"White blood cells 6,800 /uL 4,000 - 10,000", D::Point, "wbc", 6800, "/uL", 4000, 10000},
    {"TSH 1.250 mIU/L 0.4 - 4.0", D::Point, "tsh", 1.25, "mIU/L", 0.4, 4.0},
    {"Creatinina 0.950 mg/dL", D::Comma, "creatinine", 0.95, "mg/dL"},
    // capitals, comma qualifiers, a second unit on the line
    {"GLUCOSIO 92 mg/dL 70 - 110", D::Comma, "glucose", 92, "mg/dL", 70, 110},
    {"COLESTEROLO HDL 58 mg/dL > 40", D::Comma, "hdl", 58, "mg/dL", 40, std::nullopt},
    {"Glucose, fasting 92 mg/dL 70-99", D::Point, "glucose", 92, "mg/dL", 70, 99},
    {"Hemoglobin, glycated 5.6 % 4.0 - 5.6", D::Point, "hba1c", 5.6, "%", 4.0, 5.6},
    {"HbA1c 39 mmol/mol 5.7 % 4.0 - 6.0", D::Point, "hba1c", 5.7, "%", 4.0, 6.0},
    {"HbA1c 5.7 % 39 mmol/mol", D::Point, "hba1c", 5.7, "%"},
    {"Emoglobina glicata (HbA1c) 39 mmol/mol 20 - 42", D::Comma, "hba1c", 39, "mmol/mol", 20, 42},
    {"HbA1c 5.4%", D::Point, "hba1c", 5.4, "%"},
    // names matched whole
    {"Bilirubin direct 0.2 mg/dL 0.0 - 0.3", D::Point, nullptr},
    {"Calcium ionized 1.2 mmol/L", D::Point, nullptr},
    {"Iron binding capacity 300 ug/dL", D::Point, nullptr},
    // a trailing comma makes no unit; a row number makes no label
    {"Ferritina 45 ng/mL,", D::Comma, "ferritin", 45, ""},
    {"1 Glucose 95 mg/dL", D::Point, nullptr},
    // rows as OCR gives them: the printed bounds are never the result
    {"Creatinine 0.70 - 1.30 mg/dL", D::Point, nullptr},
    {"Creatinine mg/dL 0.70 - 1.30", D::Point, nullptr},
    {"Creatinine - 0.70 - 1.30", D::Point, nullptr},
    {"Creatinine 0.70 - 1.30 0.95 mg/dL", D::Point, "creatinine", 0.95, "mg/dL", 0.70, 1.30},
    {"Creatinine mg/dL 0.70 - 1.30 0.95", D::Point, "creatinine", 0.95, "mg/dL", 0.70, 1.30, nullptr, "Creatinine"},
    {"Creatinine 0.70 - 1.30 mg/dL 1.45 H", D::Point, "creatinine", 1.45, "mg/dL", 0.70, 1.30},
    {"Glucose - 98 mg/dL 70 - 99", D::Point, "glucose", 98, "mg/dL", 70, 99},
    {"Creatinine up to 1.2 mg/dL", D::Point, nullptr},
    {"Colesterolo HDL mg/dL > 40", D::Comma, nullptr},
    {"LDL Cholesterol mg/dL < 100", D::Point, nullptr},
    {"Ferritina fino a 400", D::Comma, nullptr},
    // several bands: the desirable one is the range
    {"Total cholesterol 245 mg/dL Desirable: < 200 Borderline: 200 - 239 High: >= 240", D::Point,
     "total_cholesterol", 245, "mg/dL", std::nullopt, 200},
    {"Colesterolo totale 245 mg/dL Ottimale < 200; accettabile 200 - 239; elevato > 240", D::Comma,
     "total_cholesterol", 245, "mg/dL", std::nullopt, 200},
    {"Triglycerides 180 mg/dL 150 - 199 borderline 200 - 499 high", D::Point, "triglycerides", 180, "mg/dL"},
    // a flag glued to the value in a text layer
    {"Hemoglobin 9L g/dL 13.5 - 17.5", D::Point, "hemoglobin", 9, "g/dL", 13.5, 17.5},
    {"Glucose 130H mg/dL 70-99", D::Point, "glucose", 130, "mg/dL", 70, 99},
    // a value or a range no result of the test reaches in its unit: a misread, no row
    {"Hemoglobin 1231 g/dL 1350 - 2100", D::Point, nullptr},
    {"Hemoglobin 12.1 g/dL 1350 - 2100", D::Point, nullptr},
    {"Emoglobina 142 g/dL 13,5 - 17,5", D::Comma, nullptr},
    {"Potassium 41 mmol/L 3.5 - 5.1", D::Point, nullptr},
    {"Sodium 14 mmol/L 135 - 145", D::Point, nullptr},
    {"Glucose 92 mg/dL 7000 - 9900", D::Point, nullptr},
    {"Hemoglobin 12:1 g/dL 13.0-17.0", D::Point, nullptr},
    // a bound's figures broken by a colon are no range from their tail
    {"Hemoglobin 12.1 g/dL 13:0 - 17.0", D::Point, "hemoglobin", 12.1, "g/dL"},
    // extreme but real, and the same results in another unit
    {"Hemoglobin 142 g/L 135 - 175", D::Point, "hemoglobin", 142, "g/L", 135, 175},
    {"TSH 32 mIU/L 0.40 - 4.00", D::Point, "tsh", 32, "mIU/L", 0.40, 4.00},
    {"CRP 180 mg/L 0 - 5", D::Point, "crp", 180, "mg/L", 0, 5},
    {"Glucose 450 mg/dL 70 - 99", D::Point, "glucose", 450, "mg/dL", 70, 99},
    {"Creatinina 88 µmol/L 62 - 106", D::Comma, "creatinine", 88, "µmol/L", 62, 106},
    // no candidate, no number, no label of two characters
    {"130mg/dL LDL", D::Point, nullptr},
    {"Printed 12/03/2024", D::Point, nullptr},
    {"K 4.1", D::Point, nullptr},
    {"", D::Point, nullptr},
};

class LineTable : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineTable, GivesItsRow)
{
    const LineCase &c = GetParam();
    const std::optional<LabReport::Parsed> row = LabReport::parseLine(QString::fromUtf8(c.line), c.decimal);
    if (!c.key) {
        EXPECT_FALSE(row) << c.line << " gave " << row->key.toStdString();
        return;
    }
    ASSERT_TRUE(row) << c.line;
    EXPECT_EQ(row->key.toStdString(), c.key) << c.line;
    EXPECT_DOUBLE_EQ(row->value, c.value) << c.line;
    EXPECT_EQ(row->unit.toStdString(), c.unit) << c.line;
    EXPECT_EQ(row->low, c.low) << c.line;
    EXPECT_EQ(row->high, c.high) << c.line;
    EXPECT_EQ(row->bound.value_or(QString()).toStdString(), c.bound ? c.bound : "") << c.line;
    if (c.name) {
        EXPECT_EQ(row->name.toStdString(), c.name) << c.line;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTable, testing::ValuesIn(kLines));

// A photo's rows: none whose figures read as misread (a decimal point lost, a point's figures
// dropped), the rest as read.
TEST(LabReportPhoto, ARecognisedPictureKeepsOnlyTheRowsItCanStandBehind)
{
    const std::pair<const char *, bool> lines[] = {
        {"TSH 32 mIU/L 0.40 - 4.00", false},
        {"TSH 392 mIU/L 0.40 - 4.00", false},
        {"TSH 3.2 mIU/L 0.40 - 4.00", true},
        {"TSH 32.0 mIU/L 0.40 - 4.00", true},
        {"Hemoglobin 21 g/dL 13.0 - 17.0", false},
        {"Hemoglobin 21.0 g/dL 13.0 - 17.0", true},
        {"Creatinine 12 mg/dL 0.70 - 1.30", false},
        {"Platelets 245 10^3/uL 150 - 400", true},
        {"CRP 45 mg/L 0 - 5", true},
        {"LDL cholesterol 162 mg/dL < 130", true},
        {"Glucose 92 mg/dL 70 - 99", true},
    };
    for (const auto &[line, kept] : lines) {
        const std::optional<LabReport::Parsed> row = LabReport::parseLine(QString::fromUtf8(line), D::Point);
        ASSERT_TRUE(row) << line;
        EXPECT_EQ(LabReport::recognisedRows({*row}).size(), kept ? 1 : 0) << line;
    }
    // Among rows printed with their ranges, one without is a row whose columns were misread; a
    // report printing no ranges keeps its rows.
    const QList<LabReport::Parsed> ranged = LabReport::parse(QStringLiteral(
        "Glucose 92 mg/dL 70 - 99\nFerritin 85 ng/mL\nTSH 3.2 mIU/L 0.40 - 4.00\nCreatinine 0.95 mg/dL 0.70 - 1.30"));
    QStringList keys;
    for (const LabReport::Parsed &row : LabReport::recognisedRows(ranged))
        keys << row.key;
    EXPECT_EQ(keys, (QStringList{"glucose", "tsh", "creatinine"}));
    const QList<LabReport::Parsed> bare =
        LabReport::parse(QStringLiteral("Glucose 92 mg/dL\nFerritin 85 ng/mL\nTSH 3.2 mIU/L 0.40 - 4.00"));
    EXPECT_EQ(LabReport::recognisedRows(bare).size(), 3);
}

// Readings of one picture: a test's row kept where the readings that hold it agree on its
// figures, a unit misread in one of them taken from the other; a test they read differently left
// out. The names a picture's lines begin with, read or not.
TEST(LabReportPhoto, ReadingsOfOnePictureKeepTheRowsTheyAgreeOn)
{
    struct Case {
        const char *name;
        std::vector<const char *> readings;
        QStringList kept; // key=value unit
    };
    const Case cases[] = {
        {"one reading misses what another reads",
         {"Glucose 92 mg/dL 70 - 99\nTSH 3.2 mIU/L 0.40 - 4.00", "Glucose 92 mg/dL 70 - 99\nFerritin 85 ng/mL 30 - 400"},
         {"glucose=92 mg/dL", "tsh=3.2 mIU/L", "ferritin=85 ng/mL"}},
        {"a misread unit",
         {"White blood cells 6.8 107*3/uL 4.0 - 10.0", "White blood cells 6.8 10^3/uL 4.0 - 10.0"},
         {"wbc=6.8 10^3/uL"}},
        {"a missed unit", {"Ferritin 85 30 - 400", "Ferritin 85 ng/mL 30 - 400"}, {"ferritin=85 ng/mL"}},
        {"two results", {"Platelets 245 10^3/uL 150 - 400", "Platelets 107 10^3/uL 150 - 400"}, {}},
        {"two ranges", {"Glucose 92 mg/dL 70 - 99", "Glucose 92 mg/dL 70 - 90"}, {}},
        {"a third reading disputes nothing left out",
         {"TSH 3.2 mIU/L 0.40 - 4.00", "TSH 1.3 mIU/L 0.40 - 4.00", "TSH 3.2 mIU/L 0.40 - 4.00"},
         {}},
    };
    for (const Case &c : cases) {
        QList<QList<LabReport::Parsed>> readings;
        for (const char *text : c.readings)
            readings << LabReport::parse(QString::fromUtf8(text));
        QStringList kept;
        for (const LabReport::Parsed &row : LabReport::agreedRows(readings))
            kept << row.key + u'=' + QString::number(row.value) + u' ' + row.unit;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    const QSet<QString> named = LabReport::namedKeys(QStringLiteral(
        "NORTHFIELD CLINICAL LABORATORY\nTest Result Units Reference range\nHemoglobin i241 g/dL 130-176\n"
        "\u2018TSH 32 mIU/L 0.40 - 4.00\nVitamin D, 25-OH 24.5 ng/mL 30-100\nGlucose"));
    EXPECT_EQ(named, (QSet<QString>{"hemoglobin", "tsh", "vitamin_d", "glucose"}));
}

// A picture's result whose point the engine read as a colon is read with its point; a colon
// that is no result's (a time, a row's other number) stays, and so does every other line.
TEST(LabReportPhoto, AColonBetweenAResultsFiguresIsItsPoint)
{
    struct Case {
        const char *line;
        double value; // the row's result
    };
    const Case cases[] = {
        {"Hemoglobin 12:1 g/dL 13.0 - 17.0", 12.1},
        {"TSH 3:2 mIU/L 0.40 - 4.00", 3.2},
        {"Creatinine 0:95 mg/dL 0.70 - 1.30", 0.95},
        {"Emoglobina 14:2 g/dL 13,5 - 17,5", 14.2},
        {"Glucose 92 mg/dL 70 - 99 08:10", 92},
        {"Cortisol 8:00 15 ug/dL 5 - 25", 15},
        {"Cortisol 08:00 15 ug/dL 5 - 25", 15},
        {"TSH 3.2 mIU/L 0.40 - 4.00", 3.2},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.line);
        const QList<LabReport::Parsed> rows = LabReport::recognisedRows(LabReport::parse(LabReport::pictureText(text)));
        ASSERT_EQ(rows.size(), 1) << c.line;
        EXPECT_DOUBLE_EQ(rows.first().value, c.value) << c.line;
    }
    const QString others = QStringLiteral(
        "Patient: J. Doe   Collected: 03/11/2026 08:10\nReported 9:30 am\nCortisol 8:00 15 ug/dL 5 - 25");
    EXPECT_EQ(LabReport::pictureText(others), others);
}

// The lab's own flag beside the result, however it is printed, and nothing for a row without one.
TEST(LabReportFlags, TheLabsFlagIsReadWhereverItStands)
{
    const struct {
        const char *line;
        D decimal;
        const char *flag; // nullptr: none
    } cases[] = {
        {"Hemoglobin 9L g/dL 13.5 - 17.5", D::Point, "L"},
        {"Glucose 130H mg/dL 70-99", D::Point, "H"},
        {"Creatinine 0.70 - 1.30 mg/dL 1.45 H", D::Point, "H"},
        {"COLESTEROLO TOTALE         215  H      mg/dL     < 200", D::Comma, "H"},
        {"Ferritin 12 \u2193 ng/mL 30 - 400", D::Point, "L"},
        {"Glucose 130 mg/dL 70 - 99 H", D::Point, "H"},
        {"Triglycerides 180 mg/dL 150 - 199 borderline 200 - 499 high *H", D::Point, "H"},
        {"Vitamin D 18 ng/mL *L* 30 - 100", D::Point, "L"},
        // no flag: a unit ending in L, a unit that is one, and a row with words after its range
        {"Glucose 5.5 mmol/L 3.9 - 5.6", D::Point, nullptr},
        {"Hematocrit 0.45 L/L 0.40 - 0.54", D::Point, nullptr},
        {"Triglycerides 180 mg/dL 150 - 199 borderline 200 - 499 high", D::Point, nullptr},
        {"Hemoglobin 14.2 g/dL 13.5 - 17.5", D::Point, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<LabReport::Parsed> row = LabReport::parseLine(QString::fromUtf8(c.line), c.decimal);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->flag.value_or(QString()).toStdString(), c.flag ? c.flag : "");
    }
}

const char *const kItalian = R"(LABORATORIO ANALISI CLINICHE SAN MARCO
Via Roma 12, 20121 Milano - Tel. 02 1234567
Paziente: ROSSI MARIO        Data di nascita: 03/04/1975
Data stampa: 20/03/2026
Data accettazione: 12/03/2026   Data prelievo: 11/03/2026 08:10
Esame                      Risultato   Unità     Valori di riferimento
EMOGLOBINA                 14,2        g/dL      13,5 - 17,5
GLOBULI BIANCHI            6.800       /mm³      4.000 - 10.000
GLICEMIA                   5,5         mmol/L    3,9 - 5,6
COLESTEROLO TOTALE         215  H      mg/dL     < 200
COLESTEROLO HDL            58          mg/dL     > 40
EMOGLOBINA GLICATA (HbA1c) 39          mmol/mol  20 - 42
Precedente del 10/01/2025: colesterolo totale 230
EMOGLOBINA                 13,9        g/dL      13,5 - 17,5
)";

TEST(LabReportText, AnItalianReportReadsOnceAKeyWithItsThousandsAndDates)
{
    const QString text = QString::fromUtf8(kItalian);
    EXPECT_EQ(LabReport::decimalOf(text), LabReport::Decimal::Comma);
    EXPECT_TRUE(LabReport::isItalian(text));
    const QList<LabReport::Parsed> rows = LabReport::parse(text);
    QStringList keys;
    for (const auto &r : rows)
        keys << r.key;
    EXPECT_EQ(keys, (QStringList{"hemoglobin", "wbc", "glucose", "total_cholesterol", "hdl", "hba1c"}));
    EXPECT_DOUBLE_EQ(rows.at(0).value, 14.2); // the first of the two haemoglobin lines
    EXPECT_DOUBLE_EQ(rows.at(1).value, 6800);
    EXPECT_EQ(LabReport::labName(text), QStringLiteral("LABORATORIO ANALISI CLINICHE SAN MARCO"));
    const QTimeZone rome("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 25), QTime(9, 0), rome);
    // the sample was taken on the 11th: not the birth, print, acceptance or previous date
    EXPECT_EQ(LabReport::reportDate(text, now, rome), QDate(2026, 3, 11).startOfDay(rome));
}

const char *const kUs = R"(Quest Diagnostics Incorporated
500 Plaza Drive, Secaucus, NJ 07094
Patient: DOE, JANE   DOB: 02/14/1980
Collected: 12/05/2025 07:45   Received: 12/06/2025   Reported: 12/08/2025
Test                         Result   Flag   Units     Reference Range
GLUCOSE                      105      H      mg/dL     65-99
CHOLESTEROL, TOTAL           182             mg/dL     <200
LDL-CHOLESTEROL              110      H      mg/dL     <100
HEMOGLOBIN A1c               5.9      H      %         <5.7
WHITE BLOOD CELL COUNT       6.8             Thousand/uL 3.8-10.8
)";

TEST(LabReportText, AUsReportReadsItsDatesMonthFirst)
{
    const QString text = QString::fromUtf8(kUs);
    EXPECT_EQ(dateOrderOf(text), DateOrder::MonthFirst);
    const QTimeZone ny("America/New_York");
    const QDateTime now(QDate(2026, 1, 10), QTime(9, 0), ny);
    // December 5, not May 12 (which would still lie in the past)
    EXPECT_EQ(LabReport::reportDate(text, now, ny), QDate(2025, 12, 5).startOfDay(ny));
    const QList<LabReport::Parsed> rows = LabReport::parse(text);
    QStringList keys;
    for (const auto &r : rows)
        keys << r.key;
    EXPECT_EQ(keys, (QStringList{"glucose", "total_cholesterol", "ldl", "hba1c", "wbc"}));
    EXPECT_EQ(rows.at(3).high, 5.7);
    EXPECT_EQ(LabReport::labName(text), QStringLiteral("Quest Diagnostics Incorporated"));
}

// A US report as its PDF's text comes out: the header block in three columns, the lab's name
// sharing its line with the report's status, the client's clinic and the lab's reference number
// further down.
const char *const kUsHeader =
    "                                                                  Report Status: Final\n"
    "Northwind Diagnostics Incorporated                                Page 1 of 2\n"
    "Patient Information              Specimen Information             Client Information\n"
    "DOE, JANE                        Specimen: WB123456E              Client #: 12345678\n"
    "DOB: 02/14/1980   AGE: 45        Lab Ref #: 55501                 SMITH, JOHN MD\n"
    "Gender: F                        Collected: 12/05/2025 / 07:45 EST ACME FAMILY CLINIC\n"
    "Test Name                        In Range      Out Of Range       Reference Range\n"
    "GLUCOSE                                        105 H              65-99 mg/dL\n";

TEST(LabReportText, TheLabIsReadFromAHeaderBlockInColumns)
{
    struct Case {
        const char *text;
        std::optional<QString> lab;
    };
    const Case cases[] = {
        {kUsHeader, QStringLiteral("Northwind Diagnostics Incorporated")},
        // the name on a wide line of its own address
        {"Eastgate Clinical Laboratory, Springfield, IL 62701\tCLIA: 14D0000000\n",
         QStringLiteral("Eastgate Clinical Laboratory, Springfield, IL 62701")},
        // cells that label a value name no lab; the wide line's other cells don't either
        {"Laboratory Director: Ann Roe, MD          Lab Ref #: 55501           Page 1 of 2\n"
         "Report Status: Final                      Reported: 12/08/2025       Printed: 12/08/2025\n",
         std::nullopt},
        // a line of one long cell stays out, as a short one stays in
        {"Results of the Northwind Diagnostics panel drawn this morning at eight\nOspedale San Carlo\n",
         QStringLiteral("Ospedale San Carlo")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LabReport::labName(QString::fromUtf8(c.text)), c.lab) << c.text;
}

struct DateCase {
    const char *text;
    std::optional<QDate> date;
};

const DateCase kReportDates[] = {
    {"Data di nascita: 01/02/2001\nData prelievo: 05/03/2026", QDate(2026, 3, 5)},
    {"Date of birth 2001-02-01  Date collected 2026-03-05", QDate(2026, 3, 5)},
    {"Printed on 06/03/2026\nSample date: 04/03/2026", QDate(2026, 3, 4)},
    {"Previous sample: 02/01/2026\nSpecimen collected 04/03/2026", QDate(2026, 3, 4)},
    // a date more than a day ahead, then one before 2000: skipped, the next one taken
    {"Data prelievo: 20/12/2026\nData: 03/03/2026", QDate(2026, 3, 3)},
    {"Data prelievo 12/03/1999\nAccettazione 04/03/2026", QDate(2026, 3, 4)},
    {"Blood test report — Collected: 4 March 2026", QDate(2026, 3, 4)},
    {"Referto del 9 marzo 2026\nprelievo eseguito il 7 mar 2026", QDate(2026, 3, 7)},
    // no label: the first date on a line that is no result and no birth date
    {"Mario Rossi nato il 01/01/1990\n05/03/2026\nGlicemia 90 mg/dL", QDate(2026, 3, 5)},
    {"Nato il 01/01/2005\nStampato il 04/03/2026", std::nullopt},
    // only the report's own date: it, not the day the file was saved, nor a print header's date
    {"Data referto: 06/03/2026\nData di nascita 01/02/1980\nGlicemia 90 mg/dL", QDate(2026, 3, 6)},
    {"09/03/2026 15:14   Lab results\nBlood Test Report Date 04/03/2026", QDate(2026, 3, 4)},
    {"Referto del 05/03/2026 (prelievo del referto precedente: 02/01/2026)", QDate(2026, 3, 5)},
    // a table's heading over its dates: each label takes the date in its column
    {"Reported             Collected            Received\n05/03/2026 14:00     03/03/2026 08:15     03/03/2026",
     QDate(2026, 3, 3)},
    {"Date of birth        Report date\n14/02/1980           06/03/2026\nGlucose 92 mg/dL", QDate(2026, 3, 6)},
    {"Date of birth        Reported\n02/01/2004           05/03/2026", QDate(2026, 3, 5)},
    {"", std::nullopt},
};

TEST(LabReportText, TheSampleDateIsTheCollectionsNeverABirthPrintOrPreviousDate)
{
    const QTimeZone zone("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), zone);
    for (const DateCase &c : kReportDates) {
        const std::optional<QDateTime> got = LabReport::reportDate(QString::fromUtf8(c.text), now, zone);
        if (!c.date) {
            EXPECT_FALSE(got) << c.text << " gave " << got->toString(Qt::ISODate).toStdString();
            continue;
        }
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->date(), *c.date) << c.text;
    }
}

TEST(ReportDates, NumericDatesFollowTheOrderAndNamedMonthsReadInBothLanguages)
{
    const auto first = [](const char *text, DateOrder order) {
        const auto d = firstDate(QString::fromUtf8(text), order);
        return d ? d->date : QDate();
    };
    EXPECT_EQ(first("12/05/2026", DateOrder::DayFirst), QDate(2026, 5, 12));
    EXPECT_EQ(first("12/05/2026", DateOrder::MonthFirst), QDate(2026, 12, 5));
    EXPECT_EQ(first("25/05/2026", DateOrder::MonthFirst), QDate(2026, 5, 25)); // 25 can only be the day
    EXPECT_EQ(first("05.03.26", DateOrder::DayFirst), QDate(2026, 3, 5));
    EXPECT_EQ(first("2026-03-05T08:00", DateOrder::MonthFirst), QDate(2026, 3, 5));
    EXPECT_EQ(first("March 5, 2026", DateOrder::DayFirst), QDate(2026, 3, 5));
    EXPECT_EQ(first("5-Mar-2026", DateOrder::MonthFirst), QDate(2026, 3, 5));
    EXPECT_EQ(first("3 ottobre 2025", DateOrder::MonthFirst), QDate(2025, 10, 3));
    EXPECT_EQ(first("3 ott. 2025", DateOrder::MonthFirst), QDate(2025, 10, 3));
    EXPECT_EQ(first("31/02/2026", DateOrder::DayFirst), QDate());    // no such day
    EXPECT_EQ(first("1.25 mg/dL 3.5", DateOrder::DayFirst), QDate()); // numbers, not a date
    EXPECT_EQ(first("Marzo", DateOrder::DayFirst), QDate());
    EXPECT_EQ(dateOrderOf(QStringLiteral("Prelievo 25/03/2026")), DateOrder::DayFirst);
    EXPECT_EQ(dateOrderOf(QStringLiteral("Collected 03/25/2026")), DateOrder::MonthFirst);
    EXPECT_EQ(dateOrderOf(QStringLiteral("Sample 03/04/2026, Springfield, IL 62701")), DateOrder::MonthFirst);
    EXPECT_EQ(dateOrderOf(QStringLiteral("Sample 03/04/2026, London SW1A 1AA")), DateOrder::DayFirst);
}

TEST(LabReportText, HbA1cPrintedInBothUnitsKeepsThePrintedPercent)
{
    const QList<LabReport::Parsed> rows = LabReport::parse(QStringLiteral(
        "HbA1c (IFCC) 48 mmol/mol 20 - 42\nHbA1c (NGSP) 6.5 % 4.0 - 6.0\nGlucose 95 mg/dL 70 - 99\n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).key, QStringLiteral("hba1c"));
    EXPECT_DOUBLE_EQ(rows.at(0).value, 6.5);
    EXPECT_EQ(rows.at(0).unit, QStringLiteral("%"));
    EXPECT_EQ(rows.at(0).high, 6.0);
    // a later result of the key far below (a previous result) never replaces the first
    const QList<LabReport::Parsed> far = LabReport::parse(QStringLiteral(
        "HbA1c 48 mmol/mol 20 - 42\nGlucose 95 mg/dL\nFerritin 40 ng/mL\nIron 90 ug/dL\nHbA1c 5.1 %\n"));
    EXPECT_DOUBLE_EQ(far.at(0).value, 48);
}

// What the text read on this computer must carry before it is stored as a blood test.
TEST(LabReportText, OnlyATextWithTheSignsOfAReportLooksLikeOne)
{
    const QDateTime now(QDate(2026, 3, 25), QTime(9, 0), QTimeZone("Europe/Rome"));
    const struct {
        const char *text;
        bool report;
    } cases[] = {
        {"Supplement Facts\nServing size 1 tablet\nVitamin D 20 mcg\nCalcium 260 mg\nIron 8 mg\nMagnesium 100 mg\n"
         "Best before 12/05/2027",
         false},
        {"Nutrition Facts\nCalories 230\nTotal Fat 8 g 10%\nCholesterol 0 mg 0%\nSodium 160 mg 7%\n"
         "Total Carbohydrate 37 g 13%\nProtein 3 g\nCalcium 260 mg 20%\nIron 8 mg 45%\nPotassium 240 mg 6%",
         false},
        {kItalian, true},
        {kUs, true},
        // no printed ranges, but a results table over the collection day
        {"Test   Result   Units   Reference range\nCollected: 05/03/2026\nGlucose 92 mg/dL\nFerritin 40 ng/mL\n"
         "Iron 90 ug/dL",
         true},
        // a results table's heading without a sample day is not enough
        {"Test   Result   Units   Reference range\nGlucose 92 mg/dL\nFerritin 40 ng/mL\nIron 90 ug/dL", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LabReport::looksLikeReport(text, LabReport::parse(text), now), c.report) << c.text;
    }
}

TEST(LabReportText, NothingComesOfAnEmptyOrNumberlessText)
{
    EXPECT_TRUE(LabReport::parse(QString()).isEmpty());
    EXPECT_TRUE(LabReport::parse(QStringLiteral("Glucose high\nCholesterol normal")).isEmpty());
    EXPECT_EQ(LabReport::labName(QString()), std::nullopt);
    EXPECT_EQ(LabReport::reportDate(QString(), QDateTime::currentDateTime()), std::nullopt);
    // a lab line of 60 characters or below the 25th line is not the lab
    QString text = QString(55, u'x') + QStringLiteral(" laboratorio\n");
    for (int i = 0; i < 25; ++i)
        text += QStringLiteral("line\n");
    text += QStringLiteral("Laboratorio Rossi\n");
    EXPECT_EQ(LabReport::labName(text), std::nullopt);
}

} // namespace
