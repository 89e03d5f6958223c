// The lab catalogue: printed names to tests (matched whole), marker keys and units.
#include "healthstore/labcatalog.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace mivel::health;

namespace {

TEST(LabCatalog, FortyThreeTestsInTheTenGroupsWithOneKeyEach)
{
    EXPECT_EQ(labs::entries().size(), 43);
    EXPECT_EQ(labs::groups().size(), 10);
    EXPECT_EQ(labs::groups().last(), QStringLiteral("Other"));
    QSet<QString> keys;
    for (const LabEntry &e : labs::entries()) {
        keys.insert(e.key);
        EXPECT_TRUE(labs::groups().contains(e.group)) << qPrintable(e.key);
        EXPECT_NE(e.group, QStringLiteral("Other"));
        // Every test is found under its own key and its display name.
        EXPECT_EQ(labs::entry(QString(e.key).replace(u'_', u' ')), &e) << qPrintable(e.key);
        EXPECT_EQ(labs::entry(e.name), &e) << qPrintable(e.name);
        EXPECT_EQ(labs::entryForKey(e.key), &e);
    }
    EXPECT_EQ(keys.size(), 43);
}

TEST(LabCatalog, NormalisedNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Colesterolo HDL:", "colesterolo hdl"},
        {"Vitamina D (25-OH)", "vitamina d (25-oh)"},
        {"  Creatinina,   siero ", "creatinina siero"},
        {"Gamma-GT", "gamma-gt"},
        {"Glucosio – plasma", "glucosio plasma"},
        {"Protéine C réactive", "proteine c reactive"},
        {"µmol/L", "mol l"},
        {"", ""},
    };
    for (const auto &[printed, normal] : cases)
        EXPECT_EQ(labs::normalizedName(QString::fromUtf8(printed)), QString::fromUtf8(normal)) << printed;
}

// Printed names and the test they name (nullptr: none). A qualifier that makes another test
// never falls back to the plain test.
TEST(LabCatalog, PrintedNamesAreMatchedWhole)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Haemoglobin", "hemoglobin"},
        {"HGB", "hemoglobin"},
        {"Emoglobina", "hemoglobin"},
        {"Hb (g/dL)", "hemoglobin"},
        {"Glucosio", "glucose"},
        {"Glicemia a digiuno", "glucose"},
        {"Glucose fasting plasma", "glucose"},
        {"Ferritina (siero)", "ferritin"},
        {"ALT (SGPT) serum", "alt"},
        {"ALT (SGPT)", "alt"},
        {"25-0H Vitamin D", "vitamin_d"},
        {"25(OH)D", "vitamin_d"},
        {"Vitamina D (25-OH)", "vitamin_d"},
        {"Urea / BUN", "urea"},
        {"eGFR (CKD-EPI)", "egfr"},
        {"HbA1c (IFCC)", "hba1c"},
        {"Hemoglobin, glycated", "hba1c"},
        {"Emoglobina glicata (HbA1c)", "hba1c"},
        {"EMOGLOBINA GLICATA", "hba1c"},
        {"Colesterolo LDL calcolato", "ldl"},
        {"Bilirubin (total)", "bilirubin"},
        {"Creatinina sierica", "creatinine"},
        {"WBC count", "wbc"},
        // another test than the plain one
        {"Iron binding capacity", nullptr},
        {"Cholesterol non-HDL", nullptr},
        {"Colesterolo non-HDL", nullptr},
        {"Testosterone free", nullptr},
        {"Testosterone (free)", nullptr},
        {"Bilirubin direct", nullptr},
        {"Bilirubina diretta", nullptr},
        {"Creatinine clearance", nullptr},
        {"Calcium ionized", nullptr},
        {"Calcio ionizzato", nullptr},
        {"Glucose urine", nullptr},
        {"Hemoglobin (glycated)", nullptr},
        {"Vitamin D3 total", nullptr},
        {"Lipase", nullptr},
        {"Anti TPO antibodies", nullptr},
        {"K", "potassium"},
        {"Vitamin K", nullptr},
        // a specimen word before the name, per group
        {"Serum ferritin", "ferritin"},
        {"S-Creatinine", "creatinine"},
        {"Plasma glucose", "glucose"},
        {"Whole blood hemoglobin", "hemoglobin"},
        {"Serum TSH", "tsh"},
        {"Serum ALT", "alt"},
        {"Serum triglycerides", "triglycerides"},
        {"Serum cortisol", "cortisol"},
        {"Serum hs-CRP", "crp"},
        {"Serum iron binding capacity", nullptr},
        {"Urine glucose", nullptr},
        // a qualifier or a method after it
        {"Glucose (hexokinase)", "glucose"},
        {"Creatinine enzymatic", "creatinine"},
        {"Creatinina (metodo enzimatico)", "creatinine"},
        {"TSH ultrasensibile", "tsh"},
        {"Vitamin D, 25-Hydroxy", "vitamin_d"},
        {"Ferritin CLIA", "ferritin"},
        {"Triglycerides, enzymatic colorimetric", "triglycerides"},
        {"Uric acid (enzymatic)", "uric_acid"},
        {"Testosterone total ECLIA", "testosterone"},
        // how it was calculated, its method, its unit, its hour, "cardiac" or "high-sensitivity"
        {"LDL cholesterol (calculated)", "ldl"},
        {"LDL-C calc", "ldl"},
        {"LDL Cholesterol, Friedewald", "ldl"},
        {"Colesterolo LDL (calcolato con formula di Friedewald)", "ldl"},
        {"LDL (Martin-Hopkins)", "ldl"},
        {"Cholesterol HDL (direct)", "hdl"},
        {"eGFR (CKD EPI 2021)", "egfr"},
        {"Sodium (ISE)", "sodium"},
        {"Potassium mEq/L", "potassium"},
        {"WBC x10E3/uL", "wbc"},
        {"Vitamin B12 (mcg/L)", "vitamin_b12"},
        {"TSH mUI/L", "tsh"},
        {"C-Reactive Protein, High Sensitivity", "crp"},
        {"CRP high-sensitivity", "crp"},
        {"hs-CRP (cardiac)", "crp"},
        {"C-reactive protein cardiac", "crp"},
        {"Proteina C reattiva ad alta sensibilità", "crp"},
        {"PCR alta sensibilità (rischio cardiovascolare)", "crp"},
        {"VES 1a ora", "esr"},
        {"VES (1ª ora)", "esr"},
        {"VES prima ora", "esr"},
        {"Velocità di eritrosedimentazione (VES) 1° ora", "esr"},
        {"ESR Westergren 1st hour", "esr"},
        {"ESR mm/hr", "esr"},
        // a longer name that is another test
        {"VLDL cholesterol", nullptr},
        {"Cholesterol VLDL (calculated)", nullptr},
        {"Colesterolo VLDL", nullptr},
        {"Calcium, ionised", nullptr},
        {"Ionised calcium", nullptr},
        {"Calcio ione", nullptr},
        {"Glucose (urine)", nullptr},
        {"Emoglobina urine", nullptr},
        {"Proteine urinarie", nullptr},
        {"Glucose 1 hour", nullptr},
        {"Glucose, 2h post-prandial", nullptr},
        {"Cortisol, high-sensitivity", nullptr},
        {"Troponin I high-sensitivity", nullptr},
        {"Bilirubin direct (calculated)", nullptr},
        {"Bilirubin indirect calculated", nullptr},
        {"LDL/HDL ratio (calculated)", nullptr},
        {"Testosterone free (calculated)", nullptr},
        {"VES 2a ora", nullptr},
        // its other name in parentheses
        {"Alanine transaminase (ALT)", "alt"},
        {"Glutamic pyruvic transaminase (GPT)", "alt"},
        {"Gamma-glutamyl transferase (GGT)", "ggt"},
        {"Thyroid stimulating hormone (TSH)", "tsh"},
        {"Erythrocyte sedimentation rate (ESR)", "esr"},
        {"Something else (Hb)", nullptr},
        // the short forms labs print
        {"GLU", "glucose"},
        {"CHOL", "total_cholesterol"},
        {"TRIG", "triglycerides"},
        {"CREAT", "creatinine"},
        {"TGO", "ast"},
        {"TGP", "alt"},
        {"ALP", "alp"},
        {"ALK PHOS", "alp"},
        {"T BILI", "bilirubin"},
        {"Uricemia", "uric_acid"},
        {"Potassiemia", "potassium"},
        {"Vit B12", "vitamin_b12"},
        {"25-OH-D", "vitamin_d"},
        {"Hb A1c", "hba1c"},
        {"CA 125", nullptr},
    };
    for (const auto &[printed, key] : cases) {
        const LabEntry *hit = labs::entry(QString::fromUtf8(printed));
        if (key)
            EXPECT_TRUE(hit && hit->key == QLatin1String(key)) << printed << " → " << (hit ? qPrintable(hit->key) : "none");
        else
            EXPECT_EQ(hit, nullptr) << printed << " → " << qPrintable(hit->key);
    }
}

TEST(LabCatalog, MarkerKeysOutsideTheCatalogueKeepOneKeyPerPrintedName)
{
    EXPECT_EQ(labs::markerKey(QStringLiteral("Lipase")), QStringLiteral("lipase"));
    EXPECT_EQ(labs::markerKey(QStringLiteral("Anti TPO antibodies")), QStringLiteral("anti_tpo_antibodies"));
    EXPECT_EQ(labs::markerKey(QStringLiteral("Hemoglobin, glycated")), QStringLiteral("hba1c"));
    EXPECT_EQ(labs::markerKey(QStringLiteral("Bilirubin direct")), QStringLiteral("bilirubin_direct"));
    EXPECT_EQ(labs::markerKey(QStringLiteral("Bilirubin, direct")), labs::markerKey(QStringLiteral("BILIRUBIN DIRECT")));
}

TEST(LabCatalog, UnitFactorsIntoTheCatalogueUnit)
{
    struct Case {
        const char *key;
        const char *unit;
        std::optional<double> factor;
    };
    const Case cases[] = {
        {"glucose", "mmol/L", 18.016},
        {"glucose", "mg/dL", 1},
        {"glucose", "mg / dl", 1},
        {"total_cholesterol", "mmol/L", 38.67},
        {"hdl", "mmol/l", 38.67},
        {"triglycerides", "mmol/L", 88.57},
        {"creatinine", "µmol/L", 1 / 88.4},
        {"creatinine", "μmol/L", 1 / 88.4},
        {"creatinine", "umol/l", 1 / 88.4},
        {"creatinine", "mmol/L", 1000 / 88.4},
        {"urea", "mmol/L", 2.8},
        {"vitamin_d", "nmol/L", 1 / 2.496},
        {"vitamin_d", "ng/mL", 1},
        {"vitamin_d", "µg/L", 1},
        {"hemoglobin", "g / L", 0.1},
        {"hemoglobin", "g/dL", 1},
        {"bilirubin", "µmol/L", 1 / 17.1},
        {"calcium", "mmol/L", 4.008},
        {"wbc", "/mm³", 0.001},
        {"wbc", "10^9/L", 1},
        {"wbc", "x10^3/µL", 1},
        {"rbc", "10^12/L", 1},
        {"ferritin", "ng/mL", 1},
        {"ferritin", "µg/L", 1},
        {"alt", "UI/L", 1},
        {"tsh", "µUI/mL", 1},
        {"lipase", "U/L", 1}, // outside the catalogue: kept as printed
        // units the catalogue doesn't know for the test: no factor, the printed unit is kept
        {"glucose", "g/L", std::nullopt},
        {"ferritin", "pmol/L", std::nullopt},
        {"hba1c", "mmol/mol", std::nullopt},
        {"sodium", "mg/dL", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<double> f = labs::factor(QString::fromUtf8(c.key), QString::fromUtf8(c.unit));
        ASSERT_EQ(f.has_value(), c.factor.has_value()) << c.key << " " << c.unit;
        if (f) {
            EXPECT_DOUBLE_EQ(*f, *c.factor) << c.key << " " << c.unit;
        }
    }
}

TEST(LabCatalog, ConversionsBothWays)
{
    EXPECT_NEAR(*labs::convert(QStringLiteral("glucose"), 5.5, QStringLiteral("mmol/L"), QStringLiteral("mg/dL")), 99.09, 0.01);
    EXPECT_NEAR(*labs::convert(QStringLiteral("glucose"), 99.088, QStringLiteral("mg/dL"), QStringLiteral("mmol/L")), 5.5, 0.001);
    EXPECT_NEAR(*labs::convert(QStringLiteral("ldl"), 116, QStringLiteral("mg/dL"), QStringLiteral("mmol/L")), 3.0, 0.001);
    EXPECT_NEAR(*labs::convert(QStringLiteral("creatinine"), 0.9, QStringLiteral("mg/dL"), QStringLiteral("µmol/L")), 79.56, 0.01);
    // HbA1c: two scales, not a factor
    EXPECT_NEAR(*labs::convert(QStringLiteral("hba1c"), 48, QStringLiteral("mmol/mol"), QStringLiteral("%")), 6.54, 0.01);
    EXPECT_NEAR(*labs::convert(QStringLiteral("hba1c"), 6.5, QStringLiteral("%"), QStringLiteral("mmol/mol")), 47.5, 0.1);
    EXPECT_FALSE(labs::convert(QStringLiteral("glucose"), 5, QStringLiteral("g/L"), QStringLiteral("mg/dL")));
}

} // namespace
