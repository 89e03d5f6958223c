#include "healthstore/labcatalog.h"

#include <QHash>
#include <QSet>

namespace mivel::health::labs {

namespace {

LabEntry e(const char *key, const char *name, const char *group, const char *unit, std::initializer_list<const char *> aliases)
{
    LabEntry entry{QString::fromLatin1(key), QString::fromUtf8(name), QString::fromUtf8(group), QString::fromUtf8(unit), {}};
    for (const char *a : aliases)
        entry.aliases << QString::fromUtf8(a);
    return entry;
}

const QList<LabEntry> kEntries{
    e("hemoglobin", "Hemoglobin", "Blood count", "g/dL", {"hemoglobin", "haemoglobin", "hgb", "hb", "emoglobina"}),
    e("hematocrit", "Hematocrit", "Blood count", "%", {"hematocrit", "haematocrit", "hct", "ematocrito", "ht"}),
    e("rbc", "Red blood cells", "Blood count", "10^6/µL",
      {"rbc", "red blood cell", "red blood cells", "erythrocytes", "globuli rossi", "eritrociti", "gr", "red cell count"}),
    e("wbc", "White blood cells", "Blood count", "10^3/µL",
      {"wbc", "white blood cell", "white blood cells", "leukocytes", "leucociti", "globuli bianchi", "gb", "white cell count", "wcc"}),
    e("platelets", "Platelets", "Blood count", "10^3/µL", {"platelets", "platelet count", "plt", "piastrine", "thrombocytes", "plt count"}),
    e("mcv", "MCV", "Blood count", "fL", {"mcv", "mean corpuscular volume"}),
    e("mch", "MCH", "Blood count", "pg", {"mch", "mean corpuscular hemoglobin"}),
    e("mchc", "MCHC", "Blood count", "g/dL", {"mchc"}),
    e("neutrophils", "Neutrophils", "Blood count", "%", {"neutrophils", "neutrofili", "neut", "neutrophils %"}),
    e("lymphocytes", "Lymphocytes", "Blood count", "%", {"lymphocytes", "linfociti", "lymph", "lymphs"}),
    e("glucose", "Glucose (fasting)", "Metabolic", "mg/dL",
      {"glucose", "fasting glucose", "glucose fasting", "blood glucose", "glicemia", "glucosio", "fbs", "glu", "fpg", "fasting plasma glucose"}),
    // The glycated forms are named with the plain word first too; they are this test, never
    // hemoglobin.
    e("hba1c", "HbA1c", "Metabolic", "%",
      {"hba1c", "hemoglobin a1c", "glycated hemoglobin", "a1c", "emoglobina glicata", "hemoglobin glycated",
       "haemoglobin glycated", "glycated haemoglobin", "haemoglobin a1c", "glycosylated hemoglobin",
       "emoglobina glicosilata", "hb a1c", "hgb a1c", "hba1c ngsp", "glicoemoglobina"}),
    e("insulin", "Insulin", "Metabolic", "µIU/mL", {"insulin", "insulina"}),
    e("total_cholesterol", "Total cholesterol", "Lipids", "mg/dL",
      {"total cholesterol", "cholesterol total", "cholesterol", "colesterolo totale", "colesterolo", "chol", "t-chol", "tc", "colesterolemia"}),
    e("ldl", "LDL cholesterol", "Lipids", "mg/dL", {"ldl", "ldl cholesterol", "ldl-c", "cholesterol ldl", "colesterolo ldl", "ldl calculated", "ldl direct"}),
    e("hdl", "HDL cholesterol", "Lipids", "mg/dL", {"hdl", "hdl cholesterol", "hdl-c", "cholesterol hdl", "colesterolo hdl", "hdl direct"}),
    e("triglycerides", "Triglycerides", "Lipids", "mg/dL", {"triglycerides", "trigliceridi", "tg", "trig", "trigs", "trigliceridemia"}),
    e("alt", "ALT", "Liver", "U/L", {"alt", "alt (sgpt)", "sgpt", "alanine aminotransferase", "gpt", "tgp", "alat", "alanine transaminase", "transaminasi gpt", "transaminasi alt"}),
    e("ast", "AST", "Liver", "U/L", {"ast", "ast (sgot)", "sgot", "aspartate aminotransferase", "got", "tgo", "asat", "aspartate transaminase", "transaminasi got", "transaminasi ast"}),
    e("ggt", "GGT", "Liver", "U/L", {"ggt", "gamma gt", "gamma-gt", "gamma glutamyl transferase", "gamma-glutamyl transferase", "gamma glutamyltransferase", "gamma-glutamyltransferase", "ggtp", "gamma gt (ggt)"}),
    e("alp", "Alkaline phosphatase", "Liver", "U/L", {"alp", "alkaline phosphatase", "fosfatasi alcalina", "alk phos", "alkp"}),
    e("bilirubin", "Bilirubin (total)", "Liver", "mg/dL", {"bilirubin", "total bilirubin", "bilirubin total", "bilirubina totale", "t bili", "tbil", "bilirubinemia totale"}),
    e("albumin", "Albumin", "Liver", "g/dL", {"albumin", "albumina", "alb"}),
    e("creatinine", "Creatinine", "Kidney", "mg/dL", {"creatinine", "creatinina", "serum creatinine", "creat", "crea", "creatininemia"}),
    e("urea", "Urea / BUN", "Kidney", "mg/dL", {"urea", "bun", "blood urea nitrogen", "azotemia", "urea nitrogen"}),
    e("egfr", "eGFR", "Kidney", "mL/min/1.73m²", {"egfr", "gfr", "estimated gfr", "egfr ckd-epi", "estimated glomerular filtration rate", "vfg"}),
    e("uric_acid", "Uric acid", "Kidney", "mg/dL", {"uric acid", "acido urico", "uricemia", "urate"}),
    e("sodium", "Sodium", "Kidney", "mmol/L", {"sodium", "na", "sodio", "sodiemia", "natremia"}),
    e("potassium", "Potassium", "Kidney", "mmol/L", {"potassium", "k", "potassio", "potassiemia", "kaliemia"}),
    e("tsh", "TSH", "Thyroid", "mIU/L", {"tsh", "thyroid stimulating hormone", "thyrotropin", "tireotropina", "tsh reflex"}),
    e("ft4", "Free T4", "Thyroid", "ng/dL", {"free t4", "ft4", "t4 free", "fT4"}),
    e("ft3", "Free T3", "Thyroid", "pg/mL", {"free t3", "ft3", "t3 free"}),
    e("vitamin_d", "Vitamin D", "Vitamins & minerals", "ng/mL",
      {"vitamin d", "25-oh vitamin d", "25(oh)d", "25-hydroxy vitamin d", "vitamina d", "vit d", "vitamin d 25-oh", "25-oh-d", "25-oh d", "vitamin d 25-hydroxy", "25-hydroxyvitamin d", "25 oh vitamin d", "vitamina d 25-oh", "25-oh vitamina d", "25-idrossi vitamina d"}),
    e("vitamin_b12", "Vitamin B12", "Vitamins & minerals", "pg/mL", {"vitamin b12", "b12", "cobalamin", "vitamina b12", "vit b12", "vitamin b-12", "cobalamina"}),
    e("folate", "Folate", "Vitamins & minerals", "ng/mL", {"folate", "folic acid", "acido folico", "folati"}),
    e("ferritin", "Ferritin", "Vitamins & minerals", "ng/mL", {"ferritin", "ferritina", "ferr", "ferritinemia"}),
    e("iron", "Iron", "Vitamins & minerals", "µg/dL", {"iron", "serum iron", "ferro", "sideremia", "fe"}),
    e("calcium", "Calcium", "Vitamins & minerals", "mg/dL", {"calcium", "calcio", "calcemia", "calcium total"}),
    e("magnesium", "Magnesium", "Vitamins & minerals", "mg/dL", {"magnesium", "magnesio", "magnesemia"}),
    e("testosterone", "Testosterone", "Hormones", "ng/dL", {"testosterone", "total testosterone", "testosterone total"}),
    e("cortisol", "Cortisol", "Hormones", "µg/dL", {"cortisol", "cortisolo"}),
    e("crp", "CRP", "Inflammation", "mg/L",
      {"crp", "c-reactive protein", "hs-crp", "hscrp", "proteina c reattiva", "pcr", "hs crp", "c reactive protein", "pcr ultrasensibile", "crp high sensitivity"}),
    e("esr", "ESR", "Inflammation", "mm/h",
      {"esr", "sed rate", "erythrocyte sedimentation rate", "ves", "velocita di eritrosedimentazione",
       "velocita di sedimentazione eritrocitaria", "eritrosedimentazione"}),
};

const QStringList kGroups{QStringLiteral("Blood count"), QStringLiteral("Metabolic"), QStringLiteral("Lipids"),
                          QStringLiteral("Liver"),       QStringLiteral("Kidney"),    QStringLiteral("Thyroid"),
                          QStringLiteral("Vitamins & minerals"), QStringLiteral("Hormones"),
                          QStringLiteral("Inflammation"), QStringLiteral("Other")};

// Words after a test's name that don't make it another test: the specimen, the fasting state,
// the method, the unit's pieces and the plain "total" every catalogue test is measured as.
const QSet<QString> kNeutral{
    QStringLiteral("serum"),    QStringLiteral("plasma"),     QStringLiteral("plasmatic"), QStringLiteral("blood"),
    QStringLiteral("whole"),    QStringLiteral("venous"),     QStringLiteral("capillary"), QStringLiteral("siero"),
    QStringLiteral("sierico"),  QStringLiteral("sierica"),    QStringLiteral("plasmatico"), QStringLiteral("plasmatica"),
    QStringLiteral("sangue"),   QStringLiteral("venoso"),     QStringLiteral("fasting"),   QStringLiteral("digiuno"),
    QStringLiteral("a"),        QStringLiteral("level"),      QStringLiteral("levels"),    QStringLiteral("count"),
    QStringLiteral("total"),    QStringLiteral("totale"),     QStringLiteral("ifcc"),      QStringLiteral("ngsp"),
    QStringLiteral("dcct"),     QStringLiteral("ckd-epi"),    QStringLiteral("mdrd"),      QStringLiteral("25-oh"),
    QStringLiteral("25oh"),     QStringLiteral("mg"),         QStringLiteral("dl"),        QStringLiteral("g"),
    QStringLiteral("l"),        QStringLiteral("ml"),         QStringLiteral("mmol"),      QStringLiteral("umol"),
    QStringLiteral("mol"),      QStringLiteral("nmol"),       QStringLiteral("pmol"),      QStringLiteral("ng"),
    QStringLiteral("pg"),       QStringLiteral("ug"),         QStringLiteral("u"),         QStringLiteral("ui"),
    QStringLiteral("iu"),       QStringLiteral("miu"),        QStringLiteral("uiu"),       QStringLiteral("fl"),
    QStringLiteral("mm"),       QStringLiteral("mm3"),        QStringLiteral("h"),         QStringLiteral("min"),
    QStringLiteral("73m2"),     QStringLiteral("x10"),        QStringLiteral("x"),
    QStringLiteral("calculated"), QStringLiteral("calcolato"),
    // methods and qualifiers labs print after the name
    QStringLiteral("enzymatic"), QStringLiteral("enzimatico"), QStringLiteral("enzimatica"),
    QStringLiteral("colorimetric"), QStringLiteral("colorimetrico"), QStringLiteral("colorimetrica"),
    QStringLiteral("immunoturbidimetric"), QStringLiteral("immunoturbidimetrico"), QStringLiteral("turbidimetric"),
    QStringLiteral("hexokinase"), QStringLiteral("esochinasi"), QStringLiteral("jaffe"), QStringLiteral("jaffé"),
    QStringLiteral("clia"), QStringLiteral("eclia"), QStringLiteral("cmia"), QStringLiteral("elisa"),
    QStringLiteral("hplc"), QStringLiteral("immunoassay"), QStringLiteral("immunodosaggio"), QStringLiteral("method"),
    QStringLiteral("metodo"), QStringLiteral("ultrasensitive"), QStringLiteral("ultrasensibile"),
    QStringLiteral("quantitative"), QStringLiteral("quantitativo"), QStringLiteral("quantitativa"),
    QStringLiteral("random"), QStringLiteral("auto"), QStringLiteral("automated"), QStringLiteral("istantaneo"),
    QStringLiteral("25-hydroxy"), QStringLiteral("25-idrossi"), QStringLiteral("s"), QStringLiteral("p"),
    QStringLiteral("b"), QStringLiteral("nel"), QStringLiteral("in"),
    QStringLiteral("su"), QStringLiteral("on"), QStringLiteral("by"),
    // how the result was calculated
    QStringLiteral("calc"), QStringLiteral("calcd"), QStringLiteral("calcolata"), QStringLiteral("computed"),
    QStringLiteral("derived"), QStringLiteral("estimated"), QStringLiteral("formula"), QStringLiteral("di"),
    QStringLiteral("friedewald"), QStringLiteral("martin"), QStringLiteral("hopkins"), QStringLiteral("martin-hopkins"),
    QStringLiteral("sampson"), QStringLiteral("nih"), QStringLiteral("ckd"), QStringLiteral("epi"),
    QStringLiteral("ise"), QStringLiteral("potentiometric"), QStringLiteral("potenziometrico"),
    QStringLiteral("photometric"), QStringLiteral("fotometrico"), QStringLiteral("kinetic"), QStringLiteral("cinetico"),
    QStringLiteral("measured"), QStringLiteral("dosato"), QStringLiteral("dosaggio"), QStringLiteral("con"),
    QStringLiteral("with"), QStringLiteral("secondo"), QStringLiteral("according"), QStringLiteral("to"),
    // the pieces of more units
    QStringLiteral("ul"), QStringLiteral("mcg"), QStringLiteral("meq"), QStringLiteral("mui"), QStringLiteral("mu"),
    QStringLiteral("uui"), QStringLiteral("x10e3"), QStringLiteral("x10e6"), QStringLiteral("x10e9"),
    QStringLiteral("x10e12"), QStringLiteral("10e3"), QStringLiteral("10e6"), QStringLiteral("10e9"),
    QStringLiteral("10e12"), QStringLiteral("mm3"), QStringLiteral("hr"),
};

// Qualifiers that stay one test only after the test they belong to: the hour a sedimentation
// rate is read at, the high-sensitivity (cardiac) method of a C-reactive protein, a cholesterol
// measured directly (a direct bilirubin is another test).
const QHash<QString, QSet<QString>> kOwnQualifiers{
    {QStringLiteral("esr"),
     {QStringLiteral("ora"), QStringLiteral("1a"), QStringLiteral("1st"), QStringLiteral("first"), QStringLiteral("prima"),
      QStringLiteral("hour"), QStringLiteral("1h"), QStringLiteral("westergren")}},
    {QStringLiteral("ldl"), {QStringLiteral("direct"), QStringLiteral("diretto")}},
    {QStringLiteral("hdl"), {QStringLiteral("direct"), QStringLiteral("diretto")}},
    {QStringLiteral("crp"),
     {QStringLiteral("cardiac"), QStringLiteral("cardio"), QStringLiteral("cardiaca"), QStringLiteral("high"),
      QStringLiteral("sensitivity"), QStringLiteral("high-sensitivity"), QStringLiteral("highly"),
      QStringLiteral("sensitive"), QStringLiteral("hs"), QStringLiteral("alta"), QStringLiteral("sensibilita"),
      QStringLiteral("ad"), QStringLiteral("risk"), QStringLiteral("rischio"), QStringLiteral("cardiovascolare"),
      QStringLiteral("cardiovascular")}},
};

// Words a lab prints before a test's name: the specimen and the state, dropped when the rest
// names the test ("Serum ferritin", "S-Creatinine", "Plasma glucose").
const QSet<QString> kLeading{
    QStringLiteral("serum"), QStringLiteral("plasma"), QStringLiteral("blood"), QStringLiteral("whole"),
    QStringLiteral("venous"), QStringLiteral("capillary"), QStringLiteral("fasting"), QStringLiteral("siero"),
    QStringLiteral("sangue"), QStringLiteral("plasmatic"), QStringLiteral("s"), QStringLiteral("p"),
    QStringLiteral("b"), QStringLiteral("s-"), QStringLiteral("p-"), QStringLiteral("b-"), QStringLiteral("ser"),
    QStringLiteral("(s)"), QStringLiteral("(p)"), QStringLiteral("(b)"), QStringLiteral("[s]"),
};

bool isNumber(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (QChar c : word)
        if (!c.isDigit())
            return false;
    return true;
}

const QHash<QString, const LabEntry *> &byAlias()
{
    static const QHash<QString, const LabEntry *> index = [] {
        QHash<QString, const LabEntry *> map;
        for (const LabEntry &entry : kEntries)
            for (const QString &alias : entry.aliases)
                map.insert(normalizedName(alias), &entry);
        return map;
    }();
    return index;
}

const LabEntry *direct(const QString &normalized)
{
    return byAlias().value(normalized, nullptr);
}

// Whether the words after a test's name leave it that test: each is neutral, a number, or an
// alias of the same test ("urea bun"), and a parenthesised group may also be such an alias
// ("alt (sgpt)").
bool tailKeeps(const QString &tail, const LabEntry *entry)
{
    QString rest = tail;
    // Parenthesised groups that name the same test.
    for (qsizetype open = rest.indexOf(u'('); open >= 0; open = rest.indexOf(u'(', open)) {
        const qsizetype close = rest.indexOf(u')', open);
        if (close < 0)
            break;
        const QString inside = normalizedName(rest.mid(open + 1, close - open - 1));
        if (!inside.isEmpty() && direct(inside) == entry) {
            rest.remove(open, close - open + 1);
            continue;
        }
        ++open;
    }
    rest.replace(u'(', u' ').replace(u')', u' ');
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (kNeutral.contains(word) || isNumber(word) || kOwnQualifiers.value(entry->key).contains(word))
            continue;
        if (direct(word) == entry)
            continue;
        return false;
    }
    return true;
}

} // namespace

const QList<LabEntry> &entries()
{
    return kEntries;
}

const QStringList &groups()
{
    return kGroups;
}

const LabEntry *entryForKey(const QString &key)
{
    for (const LabEntry &entry : kEntries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

QString normalizedName(const QString &printed)
{
    const QString decomposed = printed.toLower().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool space = true; // no leading space
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '(' || u == ')' || u == '-' || u == '+';
        if (kept) {
            out += c;
            space = false;
        } else if (!space) {
            out += u' ';
            space = true;
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

namespace {

const LabEntry *entryOfName(const QString &name);

// The name without the specimen words before it ("serum ferritin", "s-creatinine").
const LabEntry *withoutLeading(const QString &name)
{
    QString rest = name;
    static const QStringList prefixes{QStringLiteral("s-"), QStringLiteral("p-"), QStringLiteral("b-"),
                                      QStringLiteral("(s)"), QStringLiteral("(p)"), QStringLiteral("(b)")};
    bool dropped = false;
    while (true) {
        bool again = false;
        for (const QString &prefix : prefixes)
            if (rest.startsWith(prefix) && rest.size() > prefix.size() + 2) {
                rest = rest.mid(prefix.size()).trimmed();
                again = dropped = true;
            }
        const qsizetype space = rest.indexOf(u' ');
        if (space > 0 && kLeading.contains(rest.left(space))) {
            rest = rest.mid(space + 1);
            again = dropped = true;
        }
        if (!again)
            break;
    }
    return dropped && rest.size() >= 2 ? entryOfName(rest) : nullptr;
}

// A name the catalogue doesn't know with its other name in parentheses after it
// ("Glutamic pyruvic transaminase (ALT)"): the test the parenthesised name is, when that name is
// no one- or two-letter short form.
const LabEntry *byOtherName(const QString &name)
{
    const qsizetype open = name.indexOf(u'(');
    const qsizetype close = name.indexOf(u')', open + 1);
    if (open <= 0 || close < 0)
        return nullptr;
    const QString inside = name.mid(open + 1, close - open - 1).trimmed();
    if (inside.size() < 3)
        return nullptr;
    const LabEntry *hit = direct(inside);
    if (!hit)
        return nullptr;
    // The words outside the parentheses after it leave it that test.
    return tailKeeps(name.mid(close + 1), hit) ? hit : nullptr;
}

const LabEntry *entryOfName(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    if (const LabEntry *hit = direct(name))
        return hit;
    // The name without a trailing parenthesised part ("ferritina (siero)").
    if (name.endsWith(u')')) {
        const qsizetype open = name.indexOf(u'(');
        if (open > 0) {
            const QString base = name.left(open).trimmed();
            if (const LabEntry *hit = direct(base))
                return tailKeeps(name.mid(open), hit) ? hit : nullptr;
        }
    }
    // The longest leading words that name a test, with the words after them leaving it that test.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype n = words.size() - 1; n >= 1; --n) {
        const QString candidate = words.mid(0, n).join(u' ');
        if (candidate.size() < 3)
            continue;
        if (const LabEntry *hit = direct(candidate))
            return tailKeeps(words.mid(n).join(u' '), hit) ? hit : nullptr;
    }
    return nullptr;
}

} // namespace

const LabEntry *entry(const QString &printed)
{
    QString text = printed;
    text.replace(QLatin1String("0H"), QLatin1String("OH"));
    const QString name = normalizedName(text);
    if (const LabEntry *hit = entryOfName(name))
        return hit;
    if (const LabEntry *hit = withoutLeading(name))
        return hit;
    return byOtherName(name);
}

QString markerKey(const QString &printed)
{
    if (const LabEntry *hit = entry(printed))
        return hit->key;
    return normalizedName(printed).replace(u' ', u'_');
}

namespace {

// One spelling per measure: lower case, no spaces, micro as "u", "mcg" as "ug", powers as
// "10^n" and the names of one measure made one.
QString unitForm(const QString &unit)
{
    QString u = unit.toLower().normalized(QString::NormalizationForm_KC);
    u.remove(u' ');
    u.replace(QChar(0x03BC), u'u'); // μ, and µ after compatibility folding
    u.replace(QChar(0x00B5), u'u');
    u.replace(QLatin1String("mcg"), QLatin1String("ug"));
    u.replace(QChar(0x00D7), u'x'); // ×
    u.replace(u'*', u'x');
    u.replace(QLatin1String("10e"), QLatin1String("10^"));
    if (u.startsWith(QLatin1String("x10^")))
        u.remove(0, 1);
    u.replace(u',', u'.');
    static const QHash<QString, QString> same{
        {QStringLiteral("iu/l"), QStringLiteral("u/l")},         {QStringLiteral("ui/l"), QStringLiteral("u/l")},
        {QStringLiteral("ug/l"), QStringLiteral("ng/ml")},       {QStringLiteral("ng/l"), QStringLiteral("pg/ml")},
        {QStringLiteral("10^9/l"), QStringLiteral("10^3/ul")},   {QStringLiteral("k/ul"), QStringLiteral("10^3/ul")},
        {QStringLiteral("/nl"), QStringLiteral("10^3/ul")},      {QStringLiteral("10^3/mm3"), QStringLiteral("10^3/ul")},
        {QStringLiteral("10^12/l"), QStringLiteral("10^6/ul")},  {QStringLiteral("m/ul"), QStringLiteral("10^6/ul")},
        {QStringLiteral("/pl"), QStringLiteral("10^6/ul")},      {QStringLiteral("10^6/mm3"), QStringLiteral("10^6/ul")},
        {QStringLiteral("uiu/ml"), QStringLiteral("miu/l")},     {QStringLiteral("uui/ml"), QStringLiteral("miu/l")},
        {QStringLiteral("mui/l"), QStringLiteral("miu/l")},      {QStringLiteral("mu/l"), QStringLiteral("miu/l")},
        {QStringLiteral("mm/1h"), QStringLiteral("mm/h")},       {QStringLiteral("mm/hr"), QStringLiteral("mm/h")},
        {QStringLiteral("ml/min/1.73m2"), QStringLiteral("ml/min")}, {QStringLiteral("ml/min/1.73"), QStringLiteral("ml/min")},
        {QStringLiteral("/ul"), QStringLiteral("/mm3")},
    };
    return same.value(u, u);
}

struct Conversion {
    const char *key;
    const char *unit; // in unitForm
    double factor;    // into the catalogue unit
};

const Conversion kConversions[] = {
    {"glucose", "mmol/l", 18.016},
    {"total_cholesterol", "mmol/l", 38.67},
    {"ldl", "mmol/l", 38.67},
    {"hdl", "mmol/l", 38.67},
    {"triglycerides", "mmol/l", 88.57},
    {"creatinine", "umol/l", 1.0 / 88.4},
    {"creatinine", "mmol/l", 1000.0 / 88.4},
    {"urea", "mmol/l", 2.8},
    {"vitamin_d", "nmol/l", 1.0 / 2.496},
    {"hemoglobin", "g/l", 0.1},
    {"mchc", "g/l", 0.1},
    {"bilirubin", "umol/l", 1.0 / 17.1},
    {"calcium", "mmol/l", 4.008},
    {"wbc", "/mm3", 0.001},
    {"platelets", "/mm3", 0.001},
    {"rbc", "/mm3", 0.000001},
    {"hematocrit", "l/l", 100.0},
};

} // namespace

std::optional<double> factor(const QString &key, const QString &unit)
{
    const LabEntry *known = entryForKey(key);
    if (!known)
        return 1.0; // outside the catalogue: kept as printed
    const QString form = unitForm(unit);
    if (form == unitForm(known->unit))
        return 1.0;
    for (const Conversion &c : kConversions)
        if (key == QLatin1String(c.key) && form == QLatin1String(c.unit))
            return c.factor;
    return std::nullopt;
}

bool plausible(const QString &key, double value)
{
    // In the catalogue's units: the lowest and highest results labs report for a living person.
    static const QHash<QString, std::pair<double, double>> spans{
        {QStringLiteral("hemoglobin"), {1, 25}},       {QStringLiteral("hematocrit"), {5, 75}},
        {QStringLiteral("rbc"), {0.5, 10}},            {QStringLiteral("wbc"), {0.05, 500}},
        {QStringLiteral("platelets"), {1, 3000}},      {QStringLiteral("mcv"), {40, 160}},
        {QStringLiteral("mch"), {10, 60}},             {QStringLiteral("mchc"), {15, 50}},
        {QStringLiteral("neutrophils"), {0, 100}},     {QStringLiteral("lymphocytes"), {0, 100}},
        {QStringLiteral("glucose"), {5, 2500}},        {QStringLiteral("hba1c"), {2, 25}},
        {QStringLiteral("insulin"), {0, 2000}},        {QStringLiteral("total_cholesterol"), {20, 2000}},
        {QStringLiteral("ldl"), {0, 1500}},            {QStringLiteral("hdl"), {0, 300}},
        {QStringLiteral("triglycerides"), {5, 15000}}, {QStringLiteral("alt"), {0, 30000}},
        {QStringLiteral("ast"), {0, 30000}},           {QStringLiteral("ggt"), {0, 15000}},
        {QStringLiteral("alp"), {0, 15000}},           {QStringLiteral("bilirubin"), {0, 80}},
        {QStringLiteral("albumin"), {0.5, 8}},         {QStringLiteral("creatinine"), {0.05, 40}},
        {QStringLiteral("urea"), {1, 500}},            {QStringLiteral("egfr"), {0, 250}},
        {QStringLiteral("uric_acid"), {0.1, 30}},      {QStringLiteral("sodium"), {90, 200}},
        {QStringLiteral("potassium"), {1, 12}},        {QStringLiteral("tsh"), {0, 500}},
        {QStringLiteral("ft4"), {0, 20}},              {QStringLiteral("ft3"), {0, 50}},
        {QStringLiteral("vitamin_d"), {0, 400}},       {QStringLiteral("vitamin_b12"), {10, 20000}},
        {QStringLiteral("folate"), {0, 200}},          {QStringLiteral("ferritin"), {0, 200000}},
        {QStringLiteral("iron"), {0, 1500}},           {QStringLiteral("calcium"), {2, 25}},
        {QStringLiteral("magnesium"), {0.2, 15}},      {QStringLiteral("testosterone"), {0, 5000}},
        {QStringLiteral("cortisol"), {0, 300}},        {QStringLiteral("crp"), {0, 1000}},
        {QStringLiteral("esr"), {0, 200}},
    };
    const auto it = spans.constFind(key);
    return it == spans.constEnd() || (value >= it->first && value <= it->second);
}

std::optional<double> convert(const QString &key, double value, const QString &from, const QString &to)
{
    // HbA1c in mmol/mol and in % are two scales, not one unit times a factor (the master
    // equation between the two standards).
    if (key == QLatin1String("hba1c")) {
        const QString f = unitForm(from);
        const QString t = unitForm(to);
        const auto toPercent = [](const QString &u, double v) -> std::optional<double> {
            if (u == QLatin1String("%"))
                return v;
            if (u == QLatin1String("mmol/mol"))
                return 0.09148 * v + 2.152;
            return std::nullopt;
        };
        const std::optional<double> percent = toPercent(f, value);
        if (!percent)
            return std::nullopt;
        if (t == QLatin1String("%"))
            return percent;
        if (t == QLatin1String("mmol/mol"))
            return (*percent - 2.152) / 0.09148;
        return std::nullopt;
    }
    const std::optional<double> in = factor(key, from);
    const std::optional<double> out = factor(key, to);
    if (!in || !out || *out == 0)
        return std::nullopt;
    return value * *in / *out;
}

} // namespace mivel::health::labs
