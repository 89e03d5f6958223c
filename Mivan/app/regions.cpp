#include "app/regions.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace mivel {

namespace {

// ISO 3166-1: every alpha-3 code with its alpha-2 code.
constexpr std::pair<const char *, const char *> kIsoAlpha3[] = {
    {"ABW", "AW"}, {"AFG", "AF"}, {"AGO", "AO"}, {"AIA", "AI"}, {"ALA", "AX"}, {"ALB", "AL"}, {"AND", "AD"},
    {"ARE", "AE"}, {"ARG", "AR"}, {"ARM", "AM"}, {"ASM", "AS"}, {"ATA", "AQ"}, {"ATF", "TF"}, {"ATG", "AG"},
    {"AUS", "AU"}, {"AUT", "AT"}, {"AZE", "AZ"}, {"BDI", "BI"}, {"BEL", "BE"}, {"BEN", "BJ"}, {"BES", "BQ"},
    {"BFA", "BF"}, {"BGD", "BD"}, {"BGR", "BG"}, {"BHR", "BH"}, {"BHS", "BS"}, {"BIH", "BA"}, {"BLM", "BL"},
    {"BLR", "BY"}, {"BLZ", "BZ"}, {"BMU", "BM"}, {"BOL", "BO"}, {"BRA", "BR"}, {"BRB", "BB"}, {"BRN", "BN"},
    {"BTN", "BT"}, {"BVT", "BV"}, {"BWA", "BW"}, {"CAF", "CF"}, {"CAN", "CA"}, {"CCK", "CC"}, {"CHE", "CH"},
    {"CHL", "CL"}, {"CHN", "CN"}, {"CIV", "CI"}, {"CMR", "CM"}, {"COD", "CD"}, {"COG", "CG"}, {"COK", "CK"},
    {"COL", "CO"}, {"COM", "KM"}, {"CPV", "CV"}, {"CRI", "CR"}, {"CUB", "CU"}, {"CUW", "CW"}, {"CXR", "CX"},
    {"CYM", "KY"}, {"CYP", "CY"}, {"CZE", "CZ"}, {"DEU", "DE"}, {"DJI", "DJ"}, {"DMA", "DM"}, {"DNK", "DK"},
    {"DOM", "DO"}, {"DZA", "DZ"}, {"ECU", "EC"}, {"EGY", "EG"}, {"ERI", "ER"}, {"ESH", "EH"}, {"ESP", "ES"},
    {"EST", "EE"}, {"ETH", "ET"}, {"FIN", "FI"}, {"FJI", "FJ"}, {"FLK", "FK"}, {"FRA", "FR"}, {"FRO", "FO"},
    {"FSM", "FM"}, {"GAB", "GA"}, {"GBR", "GB"}, {"GEO", "GE"}, {"GGY", "GG"}, {"GHA", "GH"}, {"GIB", "GI"},
    {"GIN", "GN"}, {"GLP", "GP"}, {"GMB", "GM"}, {"GNB", "GW"}, {"GNQ", "GQ"}, {"GRC", "GR"}, {"GRD", "GD"},
    {"GRL", "GL"}, {"GTM", "GT"}, {"GUF", "GF"}, {"GUM", "GU"}, {"GUY", "GY"}, {"HKG", "HK"}, {"HMD", "HM"},
    {"HND", "HN"}, {"HRV", "HR"}, {"HTI", "HT"}, {"HUN", "HU"}, {"IDN", "ID"}, {"IMN", "IM"}, {"IND", "IN"},
    {"IOT", "IO"}, {"IRL", "IE"}, {"IRN", "IR"}, {"IRQ", "IQ"}, {"ISL", "IS"}, {"ISR", "IL"}, {"ITA", "IT"},
    {"JAM", "JM"}, {"JEY", "JE"}, {"JOR", "JO"}, {"JPN", "JP"}, {"KAZ", "KZ"}, {"KEN", "KE"}, {"KGZ", "KG"},
    {"KHM", "KH"}, {"KIR", "KI"}, {"KNA", "KN"}, {"KOR", "KR"}, {"KWT", "KW"}, {"LAO", "LA"}, {"LBN", "LB"},
    {"LBR", "LR"}, {"LBY", "LY"}, {"LCA", "LC"}, {"LIE", "LI"}, {"LKA", "LK"}, {"LSO", "LS"}, {"LTU", "LT"},
    {"LUX", "LU"}, {"LVA", "LV"}, {"MAC", "MO"}, {"MAF", "MF"}, {"MAR", "MA"}, {"MCO", "MC"}, {"MDA", "MD"},
    {"MDG", "MG"}, {"MDV", "MV"}, {"MEX", "MX"}, {"MHL", "MH"}, {"MKD", "MK"}, {"MLI", "ML"}, {"MLT", "MT"},
    {"MMR", "MM"}, {"MNE", "ME"}, {"MNG", "MN"}, {"MNP", "MP"}, {"MOZ", "MZ"}, {"MRT", "MR"}, {"MSR", "MS"},
    {"MTQ", "MQ"}, {"MUS", "MU"}, {"MWI", "MW"}, {"MYS", "MY"}, {"MYT", "YT"}, {"NAM", "NA"}, {"NCL", "NC"},
    {"NER", "NE"}, {"NFK", "NF"}, {"NGA", "NG"}, {"NIC", "NI"}, {"NIU", "NU"}, {"NLD", "NL"}, {"NOR", "NO"},
    {"NPL", "NP"}, {"NRU", "NR"}, {"NZL", "NZ"}, {"OMN", "OM"}, {"PAK", "PK"}, {"PAN", "PA"}, {"PCN", "PN"},
    {"PER", "PE"}, {"PHL", "PH"}, {"PLW", "PW"}, {"PNG", "PG"}, {"POL", "PL"}, {"PRI", "PR"}, {"PRK", "KP"},
    {"PRT", "PT"}, {"PRY", "PY"}, {"PSE", "PS"}, {"PYF", "PF"}, {"QAT", "QA"}, {"REU", "RE"}, {"ROU", "RO"},
    {"RUS", "RU"}, {"RWA", "RW"}, {"SAU", "SA"}, {"SDN", "SD"}, {"SEN", "SN"}, {"SGP", "SG"}, {"SGS", "GS"},
    {"SHN", "SH"}, {"SJM", "SJ"}, {"SLB", "SB"}, {"SLE", "SL"}, {"SLV", "SV"}, {"SMR", "SM"}, {"SOM", "SO"},
    {"SPM", "PM"}, {"SRB", "RS"}, {"SSD", "SS"}, {"STP", "ST"}, {"SUR", "SR"}, {"SVK", "SK"}, {"SVN", "SI"},
    {"SWE", "SE"}, {"SWZ", "SZ"}, {"SXM", "SX"}, {"SYC", "SC"}, {"SYR", "SY"}, {"TCA", "TC"}, {"TCD", "TD"},
    {"TGO", "TG"}, {"THA", "TH"}, {"TJK", "TJ"}, {"TKL", "TK"}, {"TKM", "TM"}, {"TLS", "TL"}, {"TON", "TO"},
    {"TTO", "TT"}, {"TUN", "TN"}, {"TUR", "TR"}, {"TUV", "TV"}, {"TWN", "TW"}, {"TZA", "TZ"}, {"UGA", "UG"},
    {"UKR", "UA"}, {"UMI", "UM"}, {"URY", "UY"}, {"USA", "US"}, {"UZB", "UZ"}, {"VAT", "VA"}, {"VCT", "VC"},
    {"VEN", "VE"}, {"VGB", "VG"}, {"VIR", "VI"}, {"VNM", "VN"}, {"VUT", "VU"}, {"WLF", "WF"}, {"WSM", "WS"},
    {"YEM", "YE"}, {"ZAF", "ZA"}, {"ZMB", "ZM"}, {"ZWE", "ZW"},
};

// Codes outside ISO 3166-1 that passports and identity papers use: the exceptionally reserved
// territories and the user-assigned code for Kosovo.
constexpr std::pair<const char *, const char *> kOtherAlpha3[] = {
    {"ASC", "AC"}, {"CPT", "CP"}, {"CRQ", "CQ"}, {"DGA", "DG"},
    {"XEA", "EA"}, {"XIC", "IC"}, {"TAA", "TA"}, {"XKK", "XK"},
};

} // namespace

const QSet<QString> &theRegions()
{
    static const QSet<QString> regions{
        QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("NL"), QStringLiteral("PH"), QStringLiteral("AE"),
        QStringLiteral("DO"), QStringLiteral("BS"), QStringLiteral("MV"), QStringLiteral("GM"), QStringLiteral("CF"),
        QStringLiteral("CD"), QStringLiteral("CG"), QStringLiteral("KM"), QStringLiteral("MH"), QStringLiteral("SB"),
        QStringLiteral("SC"), QStringLiteral("KY"), QStringLiteral("TC"), QStringLiteral("VG"), QStringLiteral("VI"),
        QStringLiteral("FO"), QStringLiteral("FK"), QStringLiteral("CZ"), QStringLiteral("VA"),
    };
    return regions;
}

const QHash<QString, QString> &alpha2ForAlpha3()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        t.reserve(std::size(kIsoAlpha3) + std::size(kOtherAlpha3));
        for (const auto &[alpha3, alpha2] : kIsoAlpha3)
            t.insert(QLatin1String(alpha3), QLatin1String(alpha2));
        for (const auto &[alpha3, alpha2] : kOtherAlpha3)
            t.insert(QLatin1String(alpha3), QLatin1String(alpha2));
        return t;
    }();
    return table;
}

std::optional<QString> alpha2ForAlpha3(const QString &alpha3)
{
    const auto &table = alpha2ForAlpha3();
    const auto it = table.constFind(alpha3);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

QString regionName(const QString &code, const std::optional<QString> &language, const QLocale &locale)
{
    const QString upper = code.toUpper();
    QString name = code;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale display = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // A region code is letters or digits only; anything else would be read as a locale id.
    const bool plain = !upper.isEmpty()
        && std::all_of(upper.cbegin(), upper.cend(), [](QChar c) {
               return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
           });
    if (U_SUCCESS(status) && plain) {
        const icu::Locale region("", upper.toLatin1().constData());
        icu::UnicodeString text;
        region.getDisplayCountry(display, text);
        const QString localized(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
        // ICU answers with the code itself when it has no name for it.
        if (!localized.isEmpty() && localized != upper)
            name = localized;
    }
    if (language == QLatin1String("en") && theRegions().contains(upper))
        return QStringLiteral("the ") + name;
    return name;
}

const QSet<QString> &euCountries()
{
    static const QSet<QString> members{"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
                                       "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE"};
    return members;
}

std::pair<int, int> taxYearStart(const QString &region)
{
    if (region == QLatin1String("GB"))
        return {4, 6};
    static const QSet<QString> july{"AU", "EG", "PK", "KE", "BD"};
    static const QSet<QString> april{"NZ", "IN", "HK"};
    if (july.contains(region))
        return {7, 1};
    if (april.contains(region))
        return {4, 1};
    if (region == QLatin1String("ZA"))
        return {3, 1};
    return {1, 1};
}

TaxYear taxYear(const QDate &date, const QString &region)
{
    const auto [month, day] = taxYearStart(region);
    int year = date.year();
    if (date < QDate(year, month, day))
        --year;
    TaxYear tax;
    tax.start = QDate(year, month, day);
    tax.end = tax.start.addYears(1);
    if (month == 1 && day == 1)
        tax.label = QString::number(year);
    else
        tax.label = QString::number(year) + QLatin1Char('/') + QString::number(year + 1).right(2);
    return tax;
}

std::pair<QString, QString> vehicleCheckNames(const QString &region)
{
    static const QHash<QString, std::pair<QString, QString>> names{
        {"IT", {"Revisione", "Bollo auto"}},
        {"GB", {"MOT", "Car tax"}},
        {"IE", {"NCT", "Motor tax"}},
        {"DE", {QStringLiteral("TÜV / HU"), "Kfz-Steuer"}},
        {"AT", {"Pickerl", "Kfz-Steuer"}},
        {"CH", {"MFK", "Motorfahrzeugsteuer"}},
        {"FR", {QStringLiteral("Contrôle technique"), "Road tax"}},
        {"BE", {QStringLiteral("Contrôle technique"), "Taxe de circulation"}},
        {"ES", {"ITV", "IVTM"}},
        {"PT", {QStringLiteral("Inspeção"), "IUC"}},
        {"NL", {"APK", "Motorrijtuigenbelasting"}},
        {"US", {"Inspection", "Registration renewal"}},
        {"CA", {"Safety inspection", "Registration renewal"}},
        {"AU", {"Roadworthy", "Rego"}},
    };
    return names.value(region, {QStringLiteral("Inspection"), QStringLiteral("Road tax")});
}

int estimatedWarrantyYears(const QString &region)
{
    static const QSet<QString> twoYears{"GB", "NO", "IS", "LI", "CH", "TR"};
    return euCountries().contains(region) || twoYears.contains(region) ? 2 : 1;
}

bool readsMonthFirst(const QString &region)
{
    static const QSet<QString> monthFirst{"US", "PH", "FM", "MH", "PW", "PR", "GU", "AS", "VI", "BZ"};
    return monthFirst.contains(region);
}

} // namespace mivel
