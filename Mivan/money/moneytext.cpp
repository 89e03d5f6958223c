#include "money/moneytext.h"

#include "app/skeletondate.h"
#include "money/billkeys.h"
#include "money/moneywatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>

#include <cmath>
#include <memory>

namespace mivel {
namespace {

const QSet<QString> &noiseWords()
{
    static const QSet<QString> words{"pos",     "pagamento", "pagam.",      "carta", "card",   "acquisto",
                                     "purchase", "debit",    "contactless", "pag.",  "presso", "op."};
    return words;
}

const QSet<QString> &fillerWords()
{
    static const QSet<QString> words{
        "srl",    "sr1",     "srls",     "spa",   "sp",     "sa",          "sas",          "snc",         "inc",
        "llc",    "ltd",     "limited",  "gmbh",  "ag",     "bv",          "nv",           "plc",         "co",
        "corp",   "company", "italia",   "italta", "italy", "espana",      "france",       "deutschland", "uk",
        "supermercato", "supermarket", "ipermercato", "market", "socio", "unico", "a", "di", "the"};
    return words;
}

// Case and diacritics folded without a locale; no-break spaces as spaces; trimmed; lower case.
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x00A0) || c == QChar(0x202F))
            out += QLatin1Char(' ');
        else if (c == QChar(0x2019))
            out += QLatin1Char('\'');
        else
            out += c;
    }
    qsizetype b = 0, e = out.size();
    while (b < e && (out[b] == QLatin1Char(' ') || out[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (out[e - 1] == QLatin1Char(' ') || out[e - 1] == QLatin1Char('\t')))
        --e;
    return out.mid(b, e - b).toCaseFolded().toLower();
}

QString capitalisedWords(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(' '));
    for (QString &p : parts)
        if (!p.isEmpty())
            p = p.left(1).toUpper() + p.mid(1).toLower();
    return parts.join(QLatin1Char(' '));
}

QString trimmedSpacesTabs(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == QLatin1Char(' ') || text[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (text[e - 1] == QLatin1Char(' ') || text[e - 1] == QLatin1Char('\t')))
        --e;
    return text.mid(b, e - b);
}

QString localeSymbolOrEuro()
{
    const QString symbol = QLocale().currencySymbol(QLocale::CurrencySymbol);
    return symbol.isEmpty() ? QStringLiteral("€") : symbol;
}

qsizetype countMatches(const QString &text, const QRegularExpression &re)
{
    qsizetype n = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

qsizetype countText(const QString &text, const QString &needle)
{
    qsizetype n = 0, from = 0;
    while ((from = text.indexOf(needle, from)) >= 0) {
        ++n;
        from += needle.size();
    }
    return n;
}

QSet<QString> loadIsoCodes()
{
    QSet<QString> codes;
    QFile file(QStringLiteral("/usr/share/iso-codes/json/iso_4217.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("4217")).toArray();
        for (const QJsonValue &v : list)
            codes.insert(v.toObject().value(QStringLiteral("alpha_3")).toString());
    }
    if (codes.isEmpty()) {
        // Without the iso-codes list, ICU's currency table answers.
        UErrorCode status = U_ZERO_ERROR;
        UEnumeration *all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
        if (U_SUCCESS(status)) {
            const char *code = nullptr;
            while ((code = uenum_next(all, nullptr, &status)) && U_SUCCESS(status))
                codes.insert(QString::fromLatin1(code));
            uenum_close(all);
        }
    }
    return codes;
}

} // namespace

// A card processor's prefix ("PAYPAL *", "SQ *", "SUMUP *"): who took the money, not the merchant.
static const QRegularExpression &processorPrefix()
{
    static const QRegularExpression processor(QStringLiteral("(?i)(?<![[:alnum:]])(?:paypal|sq|sumup)\\s*\\*"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    return processor;
}

namespace {

// The merchant words of a payment line, as written, at most `limit` of them (none: all); none
// when nothing is left.
std::optional<QString> merchantWords(const QString &description, std::optional<qsizetype> limit = 3)
{
    const QRegularExpression &processor = processorPrefix();
    QString text = description;
    // No-break spaces (thousands separators and gaps in PDF text) part words like spaces.
    text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    if (text.contains(QLatin1Char('*'))) {
        text.replace(processor, QStringLiteral(" "));
        text.replace(QLatin1Char('*'), QLatin1Char(' '));
    }
    // Dates, times, amounts, card and terminal numbers: only digits and "/", ".", ":", "-".
    const auto numeric = [](const QString &token) {
        return std::all_of(token.begin(), token.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char(':')
                || c == QLatin1Char('-');
        });
    };
    QStringList kept;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.size() < 2 || numeric(token) || noiseWords().contains(token.toLower()))
            continue;
        kept << token;
        if (limit && kept.size() == *limit)
            break;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QLatin1Char(' '));
}

} // namespace

QString merchantName(const QString &description)
{
    const std::optional<QString> words = merchantWords(description);
    return words ? capitalisedWords(*words) : description;
}

QString merchantNameAsWritten(const QString &description)
{
    return merchantWords(description).value_or(description);
}

QString payeeAsWritten(const QString &payee)
{
    return merchantWords(payee, std::nullopt).value_or(payee.trimmed());
}

QString companyName(const QString &text, const MoneyLookups &lookups)
{
    if (lookups.brand)
        if (const auto brand = lookups.brand(text))
            return brand->name;
    if (lookups.cachedShopName)
        if (const auto name = lookups.cachedShopName(text); name && !name->isEmpty())
            return *name;
    const QString merchant = merchantName(text);
    QStringList kept;
    for (const QString &token : merchant.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString normal;
        for (const QChar c : folded(token))
            if (c.isLetterOrNumber())
                normal += c;
        if (!fillerWords().contains(normal))
            kept << token;
    }
    return kept.isEmpty() ? merchant : kept.join(QLatin1Char(' '));
}

bool namesSubscription(const QString &merchant, const QStringList &names)
{
    if (names.isEmpty())
        return false;
    QString lowered = merchant.toLower();
    lowered.replace(QLatin1Char('*'), QLatin1Char(' '));
    const QString padded = QLatin1Char(' ')
        + lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' ')) + QLatin1Char(' ');
    for (const QString &name : names) {
        const QString needle = name.toLower().trimmed();
        if (needle.isEmpty())
            continue;
        // Whole words only: "Max" must not tag "Maxi Market", nor "X" every merchant with an x.
        for (qsizetype at = padded.indexOf(needle); at >= 0; at = padded.indexOf(needle, at + 1)) {
            const qsizetype end = at + needle.size();
            const bool startsWord = at == 0 || !padded[at - 1].isLetterOrNumber();
            const bool endsWord = end >= padded.size() || !padded[end].isLetterOrNumber();
            if (startsWord && endsWord)
                return true;
        }
    }
    return false;
}

ExpenseCategory guessCategory(const QString &merchant, const MoneyLookups &lookups)
{
    if (lookups.subscriptionNames && namesSubscription(merchant, lookups.subscriptionNames()))
        return ExpenseCategory::Subscriptions;
    if (lookups.cachedCategory)
        if (const auto category = lookups.cachedCategory(merchantName(merchant)))
            if (const auto known = categoryFromRaw(*category))
                return *known;
    return ExpenseCategory::Other;
}

QString formatMoney(double amount, const QString &symbol)
{
    // Summaries round amounts of a hundred or more to whole units; the writing is moneyString's.
    const bool large = std::isfinite(amount) && std::fabs(amount) >= 100;
    return moneyString(large ? std::round(amount) : amount, symbol);
}

QString currencySymbol(const QString &text)
{
    const QString trimmed = trimmedSpacesTabs(text);
    if (trimmed.isEmpty())
        return localeSymbolOrEuro();
    const QString upper = trimmed.toUpper();
    if (upper == QLatin1String("EUR") || upper == QStringLiteral("€"))
        return QStringLiteral("€");
    if (upper == QLatin1String("GBP") || upper == QStringLiteral("£"))
        return QStringLiteral("£");
    if (upper == QLatin1String("USD") || upper == QLatin1String("$") || upper == QLatin1String("US$"))
        return QStringLiteral("$");
    if (upper == QLatin1String("EGP") || upper == QStringLiteral("E£") || upper == QLatin1String("LE")
        || upper == QLatin1String("L.E."))
        return QStringLiteral("EGP");
    return trimmed;
}

QString currencyIn(const QString &text)
{
    static const auto word = [](const char *code) {
        return QRegularExpression(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(QLatin1String(code)));
    };
    static const QRegularExpression eur = word("EUR"), gbp = word("GBP"), egp = word("EGP"), aed = word("AED"),
                                    usd = word("USD");
    const qsizetype e = countText(text, QStringLiteral("E£"));
    const qsizetype scores[] = {
        countText(text, QStringLiteral("€")) + countMatches(text, eur),
        countText(text, QStringLiteral("£")) - e + countMatches(text, gbp),
        countMatches(text, egp) + e + countText(text, QStringLiteral("ج.م")),
        countMatches(text, aed),
        countText(text, QStringLiteral("$")) + countMatches(text, usd),
    };
    static const char *const names[] = {"€", "£", "EGP", "AED", "$"};
    int best = -1;
    for (int i = 0; i < 5; ++i)
        if (scores[i] > 0 && (best < 0 || scores[i] > scores[best]))
            best = i;
    return best < 0 ? localeSymbolOrEuro() : QString::fromUtf8(names[best]);
}

bool isIsoCurrencyCode(const QString &code)
{
    static const QSet<QString> codes = loadIsoCodes();
    return codes.contains(code);
}

namespace {

// The whole character (a surrogate pair read as one) that ends just before `at`, and the one that
// begins at `at`.
char32_t characterBefore(const QString &text, qsizetype at)
{
    if (at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), text.at(at - 1));
    return text.at(at - 1).unicode();
}

char32_t characterAt(const QString &text, qsizetype at)
{
    if (at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return text.at(at).unicode();
}

} // namespace

bool containsWholeWord(const QString &word, const QString &text)
{
    if (word.isEmpty() || text.isEmpty())
        return false;
    const bool startsWithLetter = QChar::isLetter(characterAt(word, 0));
    const bool endsWithLetter = QChar::isLetter(characterBefore(word, word.size()));
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool leftClean = !startsWithLetter || at == 0
                               || !(QChar::isLetter(characterBefore(text, at)) || QChar::isNumber(characterBefore(text, at)));
        const bool rightClean = !endsWithLetter || end == text.size() || !QChar::isLetter(characterAt(text, end));
        if (leftClean && rightClean)
            return true;
    }
    return false;
}

std::optional<QString> currencyCode(const QString &text, const QString &region)
{
    // Symbols and local abbreviations, matched exactly (case counts: "kr" is a krona, "KR" is
    // nothing). The ambiguous ones are settled by the region below.
    static const QHash<QString, QString> symbols = [] {
        const std::pair<const char16_t *, const char *> rows[] = {
            {u"E£", "EGP"},  {u"€", "EUR"},   {u"₱", "PHP"},   {u"Rs", "INR"},   {u"US$", "USD"}, {u"£", "GBP"},
            {u"₦", "NGN"},   {u"RM", "MYR"},  {u"CA$", "CAD"}, {u"₹", "INR"},    {u"円", "JPY"},  {u"Rp", "IDR"},
            {u"C$", "CAD"},  {u"₩", "KRW"},   {u"元", "CNY"},  {u"Ft", "HUF"},   {u"AU$", "AUD"}, {u"₺", "TRY"},
            {u"zł", "PLN"},  {u"TL", "TRY"},  {u"A$", "AUD"},  {u"₽", "RUB"},    {u"Kč", "CZK"},  {u"LE", "EGP"},
            {u"NZ$", "NZD"}, {u"₪", "ILS"},   {u"Fr.", "CHF"}, {u"lei", "RON"},  {u"HK$", "HKD"}, {u"฿", "THB"},
            {u"د.إ", "AED"}, {u"kr", "SEK"},  {u"S$", "SGD"},  {u"₫", "VND"},    {u"ج.م", "EGP"}, {u"¥", "JPY"},
            {u"R$", "BRL"},  {u"MX$", "MXN"}, {u"Rs.", "INR"}, {u"$", "USD"},
            // written that way too
            {u"L.E.", "EGP"}, {u"FR.", "CHF"}, {u"fr.", "CHF"}, {u"￥", "JPY"},
        };
        QHash<QString, QString> table;
        for (const auto &[symbol, code] : rows)
            table.insert(QString::fromUtf16(symbol), QString::fromLatin1(code));
        return table;
    }();
    static const QHash<QString, QString> dollars{{"US", "USD"}, {"CA", "CAD"}, {"AU", "AUD"}, {"NZ", "NZD"}, {"MX", "MXN"},
                                                 {"SG", "SGD"}, {"HK", "HKD"}, {"AR", "ARS"}, {"CL", "CLP"}, {"CO", "COP"},
                                                 {"TW", "TWD"}, {"EC", "USD"}, {"SV", "USD"}, {"PA", "USD"}, {"PR", "USD"}};
    static const QHash<QString, QString> kronor{{"SE", "SEK"}, {"NO", "NOK"}, {"DK", "DKK"}, {"IS", "ISK"}};
    static const QHash<QString, QString> rupees{{"IN", "INR"}, {"PK", "PKR"}, {"LK", "LKR"}, {"NP", "NPR"}};

    const QString t = trimmedSpacesTabs(text);
    if (t.isEmpty())
        return std::nullopt;
    // An ISO code, in any case ("EUR", "eur").
    if (t.size() == 3 && isIsoCurrencyCode(t.toUpper()))
        return t.toUpper();
    if (t.toUpper() == QLatin1String("RMB"))
        return QStringLiteral("CNY");
    const auto found = symbols.constFind(t);
    if (found == symbols.cend())
        return std::nullopt;
    const QString place = region.toUpper();
    if (t == QLatin1String("$"))
        return dollars.value(place, QStringLiteral("USD"));
    if (t == QStringLiteral("¥") || t == QStringLiteral("￥"))
        return place == QLatin1String("CN") ? QStringLiteral("CNY") : QStringLiteral("JPY");
    if (t == QLatin1String("kr"))
        return kronor.value(place, QStringLiteral("SEK"));
    if (t == QLatin1String("Rs") || t == QLatin1String("Rs."))
        return rupees.value(place, QStringLiteral("INR"));
    return *found;
}

QString symbolForCurrencyCode(const QString &code)
{
    if (code == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (code == QLatin1String("GBP"))
        return QStringLiteral("£");
    if (code == QLatin1String("USD"))
        return QStringLiteral("$");
    if (code == QLatin1String("JPY"))
        return QStringLiteral("¥");
    if (code == QLatin1String("INR"))
        return QStringLiteral("₹");
    return code;
}

QString regionCurrency(const QString &region, const std::optional<QString> &currency)
{
    if (currency && !currency->isEmpty())
        return *currency;
    if (!region.isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        UChar buffer[8] = {};
        const QByteArray locale = "und_" + region.toUpper().toLatin1();
        const int32_t n = ucurr_forLocale(locale.constData(), buffer, 8, &status);
        if (U_SUCCESS(status) && n == 3)
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), 3);
    }
    const QString own = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    return own.isEmpty() ? QStringLiteral("EUR") : own;
}

std::optional<QString> currencyOfSign(QStringView upper)
{
    struct Row {
        const char16_t *texts[4];
        const char *code;
    };
    static constexpr Row table[] = {
        {{u"€", u"EUR"}, "EUR"},
        {{u"$", u"US$", u"USD"}, "USD"},
        {{u"£", u"GBP"}, "GBP"},
        {{u"¥", u"JPY", u"円"}, "JPY"},
        {{u"CHF", u"FR."}, "CHF"},
        {{u"E£", u"EGP", u"LE", u"L.E."}, "EGP"},
    };
    for (const Row &row : table)
        for (const char16_t *candidate : row.texts)
            if (candidate && upper == QStringView(candidate))
                return QString::fromLatin1(row.code);
    return std::nullopt;
}

std::optional<QString> rateCode(const QString &currency)
{
    const QString t = currency.trimmed().toUpper();
    if (auto sign = currencyOfSign(t))
        return sign;
    if (t.size() == 3 && isIsoCurrencyCode(t))
        return t;
    return std::nullopt;
}

bool sameCurrency(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const auto ca = rateCode(a), cb = rateCode(b);
    return ca && cb && *ca == *cb;
}

bool sameMerchant(const QString &first, const QString &second, const MoneyLookups &lookups)
{
    if (lookups.brand) {
        const auto a = lookups.brand(first), b = lookups.brand(second);
        if (a && b)
            return a->id == b->id;
    }
    // The merchant keys' words; the second text's short and filler words don't count, nor a
    // processor's prefix: every "PAYPAL *…" line shares the word "paypal", whoever was paid.
    auto words = [](QString text) {
        text.replace(processorPrefix(), QStringLiteral(" "));
        return merchantKey(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    const QStringList a = words(first);
    for (const QString &w : words(second))
        if (w.size() >= 3 && !fillerWords().contains(w) && a.contains(w))
            return true;
    return false;
}

double roundedToCents(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

QString mediumDateText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    // The zone is read on every call: a test or the user may change it while the app runs.
    return mediumDayText(when.toLocalTime().date(), locale);
}

} // namespace mivel
