#include "money/statementcategory.h"

#include "money/brands.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace mivel::money {
namespace {

struct WordRule {
    ExpenseCategory category;
    const char *keys; // phrases separated by "|", matched as whole words in order
};

// Most specific first: a delivery or travel word wins over a shop word of the same row.
constexpr WordRule kRules[] = {
    {ExpenseCategory::Delivery, "lieferando|thuisbezorgd|wolt|deliveroo|glovo|just eat|uber eats|takeaway com"},
    {ExpenseCategory::Travel,
     "lufthansa|ryanair|easyjet|eurowings|vueling|iberia|klm|air france|transavia|ita airways|alitalia|condor|"
     "airbnb|booking com|expedia|hotel|hotels|deutsche bahn|db fernverkehr|db vertrieb|trenitalia|sncf|"
     "ouigo|renfe|flixbus|ns international|eurostar"},
    {ExpenseCategory::Transport,
     "bvg|mvg|hvv|kvb|rmv|vbb|vrr|ratp|tfl|gvb|ns reizigers|ov chipkaart|tmb|emt|atac|uber|bolt|free now|taxi|"
     "shell|aral|esso|agip|jet tankstelle|tankstelle|parkhaus|parking|parcheggio|telepass|autostrade|"
     "deutschlandticket|mvv|vvs|vgn|hochbahn|rheinbahn|ruhrbahn|ustra|db regio|s bahn|totalenergies|orlen|"
     "monatskarte|fahrkarte|fahrschein"},
    {ExpenseCategory::Groceries,
     "rewe|edeka|aldi|aldi sud|aldi nord|lidl|kaufland|netto|penny|tegut|globus|carrefour|esselunga|conad|"
     "coop|despar|eurospin|mercadona|eroski|alcampo|albert heijn|jumbo|monoprix|auchan|leclerc|e leclerc|"
     "intermarche|franprix|supermarkt|supermercato|supermarche|supermercado|supermarket|grocery|groceries|"
     "denns|alnatura|nahkauf|famila|marktkauf|bio company|getrankemarkt|backerei|metzgerei"},
    {ExpenseCategory::EatingOut,
     "restaurant|ristorante|restaurante|trattoria|pizzeria|osteria|bistro|brasserie|cafe|caffe|bar|mcdonald|"
     "mcdonalds|burger king|starbucks|kfc|vapiano|imbiss|nordsee|backwerk|ditsch|losteria|block house|"
     "dean david|gaststatte"},
    {ExpenseCategory::Health,
     "apotheke|farmacia|pharmacie|apotheek|arzt|zahnarzt|arztpraxis|doctor|dentist|clinic|klinik|medico|"
     "ospedale|optiker|praxis|docmorris|medpex"},
    {ExpenseCategory::Entertainment,
     "kino|cinema|cine|cinestar|cinemaxx|cineplex|kinowelt|eventim|ticketmaster|theater|teatro|museum|museo"},
    {ExpenseCategory::Cash,
     "geldautomat|bargeld|bargeldauszahlung|atm|cash withdrawal|prelievo|bancomat|cajero|retrait|geldopname"},
    // Rent, the house's utilities, phone and internet, insurance and the licence fee.
    {ExpenseCategory::Bills,
     "miete|rent|affitto|loyer|alquiler|huur|condominio|condominium|hoa|landlord|syndic|hausverwaltung|"
     "nebenkosten|water|acqua|acquedotto|eau|agua|wasser|abbanoa|smat|gas|gaz|italgas|plenitude|naturgy|strom|"
     "electricity|energia|energie|energy|enel|edison|iren|acea|sorgenia|edf|octopus|engie|iberdrola|endesa|"
     "stadtwerke|vattenfall|eneco|essent|e on|eon|telekom|telecom|vodafone|o2|fastweb|iliad|orange|movistar|kpn|ziggo|sfr|"
     "bouygues telecom|fibra|"
     "internet|broadband|versicherung|assicurazione|assicurazioni|seguro|seguros|assurance|verzekering|allianz|"
     "axa|generali|huk coburg|ergo|rundfunkbeitrag|rundfunk|beitragsservice|debeka|devk|signal iduna|barmenia|"
     "gothaer|hdi|lvm|provinzial|cosmosdirekt|hansemerkur|hanse merkur|krankenkasse|congstar|freenet|"
     "mobilcom|pyur|netcologne|enbw|entega|lichtblick|yello|eprimo|mainova|rheinenergie|gasag|naturstrom|"
     "stromabschlag|gasabschlag|stromrechnung|heizkosten"},
    {ExpenseCategory::Shopping,
     "amazon|zalando|ikea|mediamarkt|media markt|saturn|zara|decathlon|ebay|dm drogerie|rossmann|douglas|"
     "primark|fnac|el corte ingles|bol com|coolblue|hema|thalia|tchibo|kik|tedi|galeria|about you|obi|"
     "hornbach|bauhaus|toom|hagebau|baumarkt"},
    {ExpenseCategory::Income, "gehalt|lohn|stipendio|salary|payroll|nomina|salaire|salaris|loon"},
    {ExpenseCategory::Transfers, "umbuchung|ubertrag|giroconto|traspaso|virement interne|eigen rekening"},
};

// German joins words into one ("Hausratversicherung", "Zahnarztpraxis", "Bahnhofsapotheke",
// "Schülermonatskarte"): these words also name their category as the last part of a longer
// word, and those marked as starting one ("versicherungs", "rundfunk") as its first part
// ("Versicherungsbeitrag"), with at least three letters on the other side.
// Tried after every whole-word rule.
struct CompoundRule {
    ExpenseCategory category;
    const char *ends;   // "|"-separated
    const char *starts; // "|"-separated, may be empty
};

constexpr CompoundRule kGermanCompounds[] = {
    {ExpenseCategory::Transport,
     "monatskarte|wochenkarte|fahrkarte|zeitkarte|fahrschein|tankstelle|parkhaus|verkehrsbetriebe|"
     "verkehrsgesellschaft|verkehrsverbund",
     ""},
    {ExpenseCategory::Groceries, "supermarkt|getrankemarkt|biomarkt|backerei|metzgerei", ""},
    {ExpenseCategory::EatingOut, "restaurant|imbiss|pizzeria|gaststatte", ""},
    {ExpenseCategory::Health, "apotheke|arzt|arztpraxis|praxis|klinik|krankenhaus|optiker", "apotheken|arzt"},
    {ExpenseCategory::Entertainment, "kino|theater", ""},
    {ExpenseCategory::Bills,
     "miete|versicherung|krankenkasse|rundfunkbeitrag|stadtwerke|strom|erdgas|nebenkosten|hausgeld|"
     "wasserversorgung|energieversorgung",
     "versicherungs|rundfunk"},
    {ExpenseCategory::Shopping, "baumarkt|kaufhaus", ""},
    {ExpenseCategory::Income, "gehalt", ""},
};

constexpr qsizetype kCompoundRest = 3;

struct CompiledCompound {
    ExpenseCategory category;
    QStringList ends;
    QStringList starts;
};

const std::vector<CompiledCompound> &compounds()
{
    static const std::vector<CompiledCompound> compiled = [] {
        std::vector<CompiledCompound> out;
        for (const CompoundRule &rule : kGermanCompounds)
            out.push_back({rule.category, QString::fromUtf8(rule.ends).split(QLatin1Char('|'), Qt::SkipEmptyParts),
                           QString::fromUtf8(rule.starts).split(QLatin1Char('|'), Qt::SkipEmptyParts)});
        return out;
    }();
    return compiled;
}

std::optional<ExpenseCategory> categoryOfCompound(const QStringList &words)
{
    for (const CompiledCompound &rule : compounds())
        for (const QString &word : words) {
            for (const QString &end : rule.ends)
                if (word.size() >= end.size() + kCompoundRest && word.endsWith(end))
                    return rule.category;
            for (const QString &start : rule.starts)
                if (word.size() >= start.size() + kCompoundRest && word.startsWith(start))
                    return rule.category;
        }
    return std::nullopt;
}

struct CompiledRule {
    ExpenseCategory category;
    std::vector<QStringList> phrases;
};

const std::vector<CompiledRule> &rules()
{
    static const std::vector<CompiledRule> compiled = [] {
        std::vector<CompiledRule> out;
        for (const WordRule &rule : kRules) {
            CompiledRule c{rule.category, {}};
            for (const QString &phrase : QString::fromUtf8(rule.keys).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                c.phrases.push_back(phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts));
            out.push_back(std::move(c));
        }
        return out;
    }();
    return compiled;
}

bool holdsPhrase(const QStringList &words, const QStringList &phrase)
{
    if (phrase.isEmpty() || phrase.size() > words.size())
        return false;
    for (qsizetype i = 0; i + phrase.size() <= words.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < phrase.size() && all; ++j)
            all = words[i + j] == phrase[j];
        if (all)
            return true;
    }
    return false;
}

std::optional<ExpenseCategory> categoryOfBrand(Brand::Kind kind)
{
    switch (kind) {
    case Brand::Kind::Phone:
        return ExpenseCategory::Bills;
    case Brand::Kind::Delivery:
        return ExpenseCategory::Delivery;
    case Brand::Kind::Money:
        return std::nullopt; // a payment service pays for anything
    default:
        return ExpenseCategory::Subscriptions;
    }
}

// The brand a row is for: the payee's, or the text's when the payee is a payment service.
std::optional<Brand> rowBrand(const QString &payee, const QString &text)
{
    const std::optional<Brand> byPayee = payee.trimmed().isEmpty() ? std::nullopt : Brand::match(payee);
    if (byPayee && byPayee->kind != Brand::Kind::Money)
        return byPayee;
    if (!byPayee && !payee.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<Brand> byText = Brand::match(text); byText && byText->kind != Brand::Kind::Money)
        return byText;
    return byPayee;
}

// Words European banks put before the payee in a row's text ("CB CARREFOUR", "PRLV SEPA EDF",
// "BEA Albert Heijn", "COMPRA TARJ. MERCADONA").
QString withoutBankWords(const QString &text)
{
    static const QSet<QString> words{"cb", "prlv", "sepa", "vir", "virement", "carte", "paiement", "achat",
                                     "kartenzahlung", "lastschrift", "compra", "tarj", "tarj.", "tarjeta", "recibo",
                                     "bea", "betaalautomaat", "gea", "ideal", "sdd"};
    QStringList kept;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!words.contains(token.toLower()))
            kept << token;
    return kept.isEmpty() ? text : kept.join(QLatin1Char(' '));
}

} // namespace

std::optional<ExpenseCategory> categoryFromWords(const QString &text)
{
    const QStringList words = Brand::words(text);
    if (words.isEmpty())
        return std::nullopt;
    for (const CompiledRule &rule : rules())
        for (const QStringList &phrase : rule.phrases)
            if (holdsPhrase(words, phrase))
                return rule.category;
    return categoryOfCompound(words);
}

QString statementMerchant(const QString &payee, const QString &text, bool payeeColumn)
{
    if (payee.trimmed().isEmpty())
        return merchantNameAsWritten(withoutBankWords(text));
    if (const std::optional<Brand> payeeBrand = Brand::match(payee); payeeBrand && payeeBrand->kind == Brand::Kind::Money)
        if (const std::optional<Brand> bought = Brand::match(text); bought && bought->kind != Brand::Kind::Money)
            return bought->name;
    const QString name = withoutBankWords(payee);
    return payeeColumn ? payeeAsWritten(name) : merchantNameAsWritten(name);
}

ExpenseCategory statementCategory(const QString &payee, const QString &text, const MoneyLookups &lookups)
{
    for (const QString &part : {payee, text}) {
        if (part.trimmed().isEmpty())
            continue;
        if (const ExpenseCategory guessed = guessCategory(part, lookups); guessed != ExpenseCategory::Other)
            return guessed;
    }
    if (const std::optional<Brand> brand = rowBrand(payee, text))
        if (const auto category = categoryOfBrand(brand->kind))
            return *category;
    // The payee's words say what it is before the text's (a "Miete" in a supermarket's
    // reference is not rent).
    for (const QString &part : {payee, text})
        if (const auto category = categoryFromWords(part))
            return *category;
    return ExpenseCategory::Other;
}

} // namespace mivel::money
