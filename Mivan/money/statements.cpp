#include "money/statements.h"

#include "money/statementcategory.h"

#include <QDate>
#include <QStringDecoder>
#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <charconv>
#include <cmath>
#include <cmath>
#include <memory>
#include <vector>

namespace mivel::money {
namespace {

// The last three read days and months written without a leading zero ("1.3.2024", "5/3/2024"),
// which the strict two-letter fields refuse.
constexpr const char *kDatePatterns[] = {"dd/MM/yyyy", "dd/MM/yy",    "yyyy-MM-dd",  "dd.MM.yyyy",  "dd.MM.yy",
                                         "dd-MM-yyyy", "dd-MM-yy",    "d MMM yyyy",  "dd MMM yyyy", "MMM d, yyyy",
                                         "d MMM",      "dd/MM",       "d.M.yyyy",    "d.M.yy",      "d/M/yyyy"};
constexpr int kPatternCount = int(std::size(kDatePatterns));

QString trimmedSpacesTabs(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == QLatin1Char(' ') || text[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (text[e - 1] == QLatin1Char(' ') || text[e - 1] == QLatin1Char('\t')))
        --e;
    return text.mid(b, e - b);
}

icu::UnicodeString icuText(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Strict formatters for every pattern and both locales, made once per thread. They read and
// write calendar fields in UTC; the day becomes a time in the current zone afterwards.
struct DateFormatters {
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> formats; // pattern-major: en_US_POSIX, it_IT
    std::unique_ptr<icu::Calendar> calendar;

    DateFormatters()
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar.reset(new icu::GregorianCalendar(*icu::TimeZone::getGMT(), icu::Locale::getRoot(), status));
        calendar->setLenient(false);
        // Two-digit years are this century's.
        icu::Calendar *century = calendar->clone();
        century->clear();
        century->set(2000, 0, 1);
        const UDate centuryStart = century->getTime(status);
        delete century;
        for (const char *pattern : kDatePatterns) {
            for (const char *locale : {"en_US_POSIX", "it_IT"}) {
                UErrorCode s = U_ZERO_ERROR;
                auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern),
                                                                      icu::Locale(locale), s);
                if (U_FAILURE(s)) {
                    formats.push_back(nullptr);
                    continue;
                }
                format->setLenient(false);
                format->setTimeZone(*icu::TimeZone::getGMT());
                format->set2DigitYearStart(centuryStart, s);
                formats.push_back(std::move(format));
            }
        }
    }
};

DateFormatters &formatters()
{
    thread_local DateFormatters f;
    return f;
}

// The runs of ASCII digits in a text.
QList<qsizetype> digitRuns(const QString &text)
{
    QList<qsizetype> runs;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++run;
        } else if (run) {
            runs << run;
            run = 0;
        }
    }
    if (run)
        runs << run;
    return runs;
}

// A year field takes exactly as many digits as its pattern has letters (four or two).
bool yearWidthFits(const QString &text, const char *pattern)
{
    const QString p = QString::fromLatin1(pattern);
    if (!p.contains(QLatin1Char('y')))
        return true;
    const QList<qsizetype> runs = digitRuns(text);
    if (runs.isEmpty())
        return false;
    const qsizetype yearRun = p.startsWith(QLatin1Char('y')) ? runs.first() : runs.last();
    return yearRun == (p.contains(QLatin1String("yyyy")) ? 4 : 2);
}

bool isAllLetters(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isLetter())
            return false;
    return true;
}

std::optional<qsizetype> columnContaining(const QStringList &keys, const QStringList &columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &name = columns[i];
        if (name.contains(QLatin1String("date")) || name.contains(QLatin1String("data")))
            continue;
        for (const QString &key : keys)
            if (name.contains(key))
                return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> columnContainingAny(const QStringList &keys, const QStringList &columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (const QString &key : keys)
            if (columns[i].contains(key))
                return i;
    return std::nullopt;
}

std::optional<qsizetype> columnNamed(const QStringList &keys, const QStringList &columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (keys.contains(columns[i]))
            return i;
    return std::nullopt;
}

std::optional<qsizetype> columnStartingWith(const QString &name, const QStringList &columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].startsWith(name))
            return i;
    return std::nullopt;
}

std::optional<QString> nonEmptyField(const QStringList &fields, std::optional<qsizetype> index)
{
    if (!index || *index < 0 || *index >= fields.size() || fields[*index].isEmpty())
        return std::nullopt;
    return fields[*index];
}

std::optional<QString> field(const QStringList &fields, std::optional<qsizetype> index)
{
    if (!index || *index < 0 || *index >= fields.size())
        return std::nullopt;
    return fields[*index];
}

// The names of a booking-date column: English and Italian, then German, Dutch and Spanish
// ("Buchung", "Buchungstag", "Buchungsdatum", "Datum", "Fecha"); French writes "Date".
const QStringList &dateKeys()
{
    static const QStringList keys{"date", "data", "buchung", "datum", "fecha"};
    return keys;
}

bool isHeaderLine(const QString &line)
{
    const QString lower = line.toLower();
    if (lower.contains(QLatin1String("created on")))
        return true;
    for (const QString &key : dateKeys())
        if (lower.contains(key))
            return true;
    return false;
}

// The first column whose name starts with one of the keys, else the first that contains one,
// so that "Betrag" is taken before "Lastschrift Ursprungsbetrag".
std::optional<qsizetype> columnStartingOrContaining(const QStringList &keys, const QStringList &columns)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (const QString &key : keys)
            if (columns[i].startsWith(key))
                return i;
    return columnContaining(keys, columns);
}

// A row's direction where the amount stands unsigned beside it: "Af"/"Bij", "S"/"H",
// "Debit"/"Credit". None for anything else.
std::optional<bool> outgoingMark(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("af") || t == QLatin1String("s") || t == QLatin1String("soll") || t == QLatin1String("debit")
        || t == QLatin1String("d") || t == QLatin1String("dr"))
        return true;
    if (t == QLatin1String("bij") || t == QLatin1String("h") || t == QLatin1String("haben")
        || t == QLatin1String("credit") || t == QLatin1String("c") || t == QLatin1String("cr"))
        return false;
    return std::nullopt;
}

// "20241230" (as Dutch exports write their dates) as "2024-12-30"; any other text unchanged.
QString isoFromCompactDate(const QString &text)
{
    if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return text;
    return text.left(4) + QLatin1Char('-') + text.mid(4, 2) + QLatin1Char('-') + text.mid(6, 2);
}

// Day-first is the rule, but a file whose numeric dates only make sense month-first (some second
// number above 12, no first number above 12) is an American export: all its dates are read
// month-first rather than silently a month and day apart.
const QRegularExpression &numericDate()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})([/.\\-])(\\d{1,2})([/.\\-]\\d{2,4})?"));
    return re;
}

bool monthFirst(const QStringList &dates)
{
    bool secondAbove12 = false;
    for (const QString &d : dates) {
        const auto m = numericDate().match(d);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toInt() > 12)
            return false;
        if (m.captured(3).toInt() > 12)
            secondAbove12 = true;
    }
    return secondAbove12;
}

// "03/12/2024" as "12/03/2024".
QString dayFirst(const QString &date)
{
    const auto m = numericDate().match(date);
    if (!m.hasMatch())
        return date;
    return date.left(m.capturedStart(1)) + m.captured(3) + m.captured(2) + m.captured(1) + date.mid(m.capturedEnd(3));
}

Expense record(const QDateTime &date, const QString &name, double amount, const QString &currency,
               ExpenseCategory category, const std::optional<QString> &source)
{
    Expense e;
    e.date = date;
    e.merchant = name;
    e.amount = amount;
    e.currency = currency;
    e.category = category;
    e.source = source;
    return e;
}

} // namespace

std::optional<double> parseAmount(const QString &given)
{
    const QString text = trimmedSpacesTabs(given);
    const bool negative = text.startsWith(QLatin1Char('-')) || text.startsWith(QChar(0x2212))
        || text.endsWith(QLatin1Char('-')) || (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')));
    QString kept;
    for (const QChar c : text)
        if (c.isNumber() || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept += c;
    if (kept.isEmpty())
        return std::nullopt;
    const qsizetype lastComma = kept.lastIndexOf(QLatin1Char(','));
    const qsizetype lastDot = kept.lastIndexOf(QLatin1Char('.'));
    if (lastComma >= 0 && lastDot >= 0) {
        if (lastDot < lastComma) {
            kept.remove(QLatin1Char('.'));
            kept.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            kept.remove(QLatin1Char(','));
        }
    } else if (lastComma >= 0) {
        if (kept.size() - lastComma - 1 == 3)
            kept.remove(QLatin1Char(','));
        else if (kept.count(QLatin1Char(',')) == 1)
            kept.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            kept.remove(QLatin1Char(','));
    }
    // The whole text must be a plain decimal: ASCII digits with at most one point.
    int digits = 0, points = 0;
    for (const QChar c : kept) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    const QByteArray ascii = kept.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    if (given.toLower().endsWith(QLatin1String(" cr")))
        return value;
    return negative ? -value : value;
}

std::optional<QDateTime> parseDate(const QString &given, const QDateTime &reference)
{
    static const QRegularExpression time(QStringLiteral("[ T]\\d{1,2}:\\d{2}(:\\d{2})?.*$"));
    QString text = trimmedSpacesTabs(given);
    if (const auto m = time.match(text); m.hasMatch())
        text = text.left(m.capturedStart());
    if (text.isEmpty())
        return std::nullopt;
    DateFormatters &f = formatters();
    const icu::UnicodeString input = icuText(text);
    for (int p = 0; p < kPatternCount; ++p) {
        if (!yearWidthFits(text, kDatePatterns[p]))
            continue;
        for (int l = 0; l < 2; ++l) {
            icu::SimpleDateFormat *format = f.formats[size_t(p * 2 + l)].get();
            if (!format)
                continue;
            f.calendar->clear();
            // A leap year for patterns without one, so that 29 February reads.
            f.calendar->set(UCAL_YEAR, 2000);
            icu::ParsePosition position(0);
            format->parse(input, *f.calendar, position);
            if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
                continue;
            UErrorCode status = U_ZERO_ERROR;
            const int year = f.calendar->get(UCAL_YEAR, status);
            const int month = f.calendar->get(UCAL_MONTH, status) + 1;
            const int day = f.calendar->get(UCAL_DATE, status);
            const int era = f.calendar->get(UCAL_ERA, status);
            if (U_FAILURE(status) || era != 1)
                continue;
            QDate parsed(year, month, day);
            if (!parsed.isValid())
                continue;
            if (QString::fromLatin1(kDatePatterns[p]).contains(QLatin1Char('y')))
                return parsed.startOfDay();
            // The latest such day not after the reference (29 February: the last leap year's).
            const int referenceYear = reference.toLocalTime().date().year();
            for (int year = referenceYear; year > referenceYear - 8; --year) {
                const QDate built(year, month, day);
                if (built.isValid() && built.startOfDay() <= reference)
                    return built.startOfDay();
            }
            return parsed.startOfDay();
        }
    }
    return std::nullopt;
}

QStringList splitFields(const QString &line, QChar delimiter)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == delimiter && !quoted) {
            fields << trimmedSpacesTabs(current);
            current.clear();
            quoted = false;
        } else {
            current += c;
        }
    }
    fields << trimmedSpacesTabs(current);
    return fields;
}

QStringList textLines(const QString &text)
{
    QStringList lines;
    QString current;
    const auto flush = [&] {
        if (!trimmedSpacesTabs(current).isEmpty())
            lines << current;
        current.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029)
            flush();
        else
            current += c;
    }
    flush();
    return lines;
}

QString csvText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() && !bytes.contains('\0'))
        return text;
    return QString::fromLatin1(bytes).replace(QChar(0x80), QChar(0x20AC));
}

QList<Expense> parseCSV(const QString &text, const std::optional<QString> &source, const MoneyLookups &lookups,
                        const QDateTime &now)
{
    const QStringList lines = textLines(text);
    qsizetype header = -1;
    // A header has three columns at least: a bank's preamble ("Sortierung;Datum absteigend",
    // "Zeitraum:;01.11.2024 - 30.11.2024") names dates too.
    const auto fieldCount = [](const QString &line) {
        return std::max({splitFields(line, QLatin1Char(';')).size(), splitFields(line, QLatin1Char('\t')).size(),
                         splitFields(line, QLatin1Char(',')).size()});
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(15, lines.size()); ++i)
        if (isHeaderLine(lines[i]) && fieldCount(lines[i]) >= 3) {
            header = i;
            break;
        }
    if (header < 0)
        return {};
    const QString &headerLine = lines[header];
    QChar delimiter = QLatin1Char(';');
    qsizetype best = headerLine.count(QLatin1Char(';'));
    for (const QChar candidate : {QChar(u'\t'), QChar(u',')}) {
        const qsizetype n = headerLine.count(candidate);
        if (n > best) {
            best = n;
            delimiter = candidate;
        }
    }
    QStringList columns = splitFields(headerLine, delimiter);
    for (QString &c : columns)
        c = c.toLower();
    const QStringList rows = lines.mid(header + 1);

    if (columns.contains(QLatin1String("direction"))
        && std::any_of(columns.begin(), columns.end(), [](const QString &c) { return c.startsWith(QLatin1String("source amount")); }))
        return parseTransferExport(rows, columns, delimiter, source, lookups, now);

    const auto dateColumn = columnContainingAny(dateKeys(), columns);
    auto descriptionColumn = columnContainingAny({"description", "descrizione", "details", "merchant", "payee",
                                                  "causale", "beneficiario", "narrative", "name", "dettagli"},
                                                 columns);
    // German, Spanish, French and Dutch banks' text columns, the fuller one first ("Verwendungszweck"
    // before "Buchungstext", which only says "Lastschrift").
    for (const char *key : {"verwendungszweck", "umsatztext", "buchungstext", "concepto", "descripción", "descripcion",
                            "movimiento", "libellé", "libelle", "omschrijving", "mededelingen"}) {
        if (descriptionColumn)
            break;
        descriptionColumn = columnContainingAny({QString::fromUtf8(key)}, columns);
    }
    // Whom a row paid or was paid by, as German and Dutch exports name them.
    const auto payeeColumn = columnContainingAny({"empfänger", "begünstigter", "beguenstigter", "tegenpartij"}, columns);
    const auto payerColumn = columnContainingAny({"auftraggeber", "zahlungspflichtig"}, columns);
    // A second text column, read for the category beside the name ("Mededelingen" beside
    // "Naam / Omschrijving", "Descrizione_Completa" beside "Descrizione").
    std::optional<qsizetype> textColumn;
    for (const char *key : {"verwendungszweck", "mededelingen", "descrizione_completa", "observaciones", "détail"}) {
        const auto c = columnContainingAny({QString::fromUtf8(key)}, columns);
        if (c && c != descriptionColumn && c != payeeColumn && c != payerColumn) {
            textColumn = c;
            break;
        }
    }
    if (!descriptionColumn)
        descriptionColumn = payeeColumn ? payeeColumn : payerColumn;
    if (!dateColumn || !descriptionColumn)
        return {};
    auto amountColumn = columnContaining({"amount", "importo"}, columns);
    if (!amountColumn)
        amountColumn = columnStartingOrContaining({"betrag", "importe", "montant", "bedrag"}, columns);
    if (!amountColumn)
        amountColumn = columnContaining({"value", "valore", "somma"}, columns);
    const auto outColumn = columnContaining(
        {"debit", "addebit", "uscit", "withdrawal", "dare", "paid out", "money out", "débit", "cargo", "soll"}, columns);
    const auto inColumn = columnContaining(
        {"credit", "accredit", "entrat", "deposit", "avere", "paid in", "money in", "crédit", "abono", "haben"}, columns);
    if (!amountColumn && !outColumn)
        return {};
    const auto directionColumn = columnNamed({"af bij", "af/bij", "soll/haben", "s/h", "debit/credit"}, columns);
    // A header that names the currency in words ("Débit euros") says the file's currency.
    static const QRegularExpression euroWord(QStringLiteral("(?<![a-z])euros?(?![a-z])"));
    const QString defaultCurrency = euroWord.match(headerLine.toLower()).hasMatch() ? QStringLiteral("€") : currencyIn(text);
    const auto currencyColumn =
        columnNamed({"currency", "divisa", "currency code", "währung", "waehrung", "devise", "moneda", "munt"}, columns);
    const auto stateColumn = columnNamed({"state", "status", "stato"}, columns);
    const auto feeColumn = columnNamed({"fee"}, columns);
    const auto typeColumn = columnNamed({"type"}, columns);
    QList<std::optional<qsizetype>> nameColumns;
    if (const auto c = columnNamed({"merchant"}, columns))
        nameColumns << c;
    if (const auto c = columnNamed({"payee name"}, columns))
        nameColumns << c;

    static const QStringList rejected{"reverted", "declined", "failed", "cancelled", "canceled", "refunded", "rejected"};
    struct Row {
        QDateTime date;
        QString name;
        QString text;
        double amount;
        QString currency;
        bool exchange;
        bool named; // `name` is a payee's (or payer's) column, not the row's description
    };
    QList<QStringList> split;
    QStringList dateFields;
    for (const QString &line : rows) {
        split << splitFields(line, delimiter);
        if (const auto d = field(split.last(), dateColumn))
            dateFields << isoFromCompactDate(*d);
    }
    const bool american = monthFirst(dateFields);
    // A file whose amounts write decimals after a comma ("-54,37") groups thousands with dots, so
    // its "-1.150" is a thousand and fifty, never one and fifteen cents.
    static const QRegularExpression commaDecimals(QStringLiteral(",\\d{1,2}\\s*(?:[A-Za-z€]{1,3})?\\s*-?$"));
    bool decimalComma = false;
    for (const QStringList &fields : std::as_const(split)) {
        for (const auto &c : {amountColumn, outColumn, inColumn})
            if (const auto a = nonEmptyField(fields, c); a && !a->contains(QLatin1Char('.')) && commaDecimals.match(*a).hasMatch())
                decimalComma = true;
        if (decimalComma)
            break;
    }
    const auto readAmount = [decimalComma](QString text) {
        if (decimalComma && !text.contains(QLatin1Char(',')))
            text.remove(QLatin1Char('.'));
        return parseAmount(text);
    };
    QList<Row> kept;
    for (const QStringList &fields : std::as_const(split)) {
        const auto dateField = field(fields, dateColumn);
        const auto description = field(fields, descriptionColumn);
        if (!dateField || !description)
            continue;
        const QString dateText = isoFromCompactDate(*dateField);
        const auto date = parseDate(american ? dayFirst(dateText) : dateText, now);
        if (!date)
            continue;
        if (const auto state = field(fields, stateColumn); state && rejected.contains(state->toLower().trimmed()))
            continue;
        std::optional<double> amount;
        if (const auto a = field(fields, amountColumn))
            amount = readAmount(*a);
        if (amount && *amount == 0)
            continue;
        if (!amount) {
            if (const auto o = field(fields, outColumn))
                if (const auto v = readAmount(*o); v && *v != 0)
                    amount = -std::fabs(*v);
        }
        if (!amount) {
            const auto i = field(fields, inColumn);
            const auto v = i ? readAmount(*i) : std::nullopt;
            if (!v || *v == 0)
                continue;
            amount = std::fabs(*v);
        }
        if (const auto d = field(fields, directionColumn))
            if (const auto out = outgoingMark(*d))
                amount = *out ? -std::fabs(*amount) : std::fabs(*amount);
        if (const auto fee = field(fields, feeColumn))
            if (const auto v = readAmount(*fee); v && *v != 0 && *amount < 0)
                *amount -= std::fabs(*v);
        QString name = *description;
        bool named = false;
        for (const auto &c : nameColumns)
            if (const auto n = nonEmptyField(fields, c)) {
                name = *n;
                named = true;
                break;
            }
        // The other side of the row: the payee of money out, the payer of money in.
        if (!named) {
            const auto first = *amount < 0 ? payeeColumn : payerColumn;
            const auto second = *amount < 0 ? payerColumn : payeeColumn;
            for (const auto &c : {first, second})
                if (const auto n = nonEmptyField(fields, c); n && c != descriptionColumn) {
                    name = *n;
                    named = true;
                    break;
                }
        }
        QStringList texts;
        if (named)
            texts << *description;
        if (const auto t = nonEmptyField(fields, textColumn); t && !texts.contains(*t))
            texts << *t;
        const QString rowText = texts.join(QLatin1Char(' '));
        QString currency = defaultCurrency;
        if (const auto c = field(fields, currencyColumn)) {
            const QString code = c->toUpper();
            // Only real ISO 4217 codes name a currency; anything else is the file's own.
            if (code.size() == 3 && isAllLetters(code) && isIsoCurrencyCode(code))
                currency = symbolForCurrencyCode(code);
        }
        const auto type = field(fields, typeColumn);
        const bool exchange = (type && type->toUpper() == QLatin1String("EXCHANGE"))
            || name.toLower().startsWith(QLatin1String("exchanged to"));
        kept << Row{*date, name, rowText, *amount, currency, exchange, named};
    }
    const bool signedAmounts = !amountColumn || directionColumn
        || std::any_of(kept.begin(), kept.end(), [](const Row &r) { return !(r.amount > 0); });

    QList<Expense> out;
    out.reserve(kept.size());
    for (const Row &row : kept) {
        ExpenseCategory category =
            row.exchange ? ExpenseCategory::Transfers : statementCategory(row.name, row.text, lookups);
        double amount = row.amount;
        if (!signedAmounts && category != ExpenseCategory::Income) {
            const QString lower = row.name.toLower();
            if (!lower.contains(QLatin1String("payment")) && !lower.contains(QLatin1String("pagamento ricevuto")))
                amount = -amount;
        }
        if (amount > 0 && isSpending(category))
            category = ExpenseCategory::Income;
        if (amount < 0 && category == ExpenseCategory::Income)
            category = ExpenseCategory::Other;
        // A payee column's name is kept whole; a description gives its first merchant words.
        out << record(row.date, statementMerchant(row.name, row.text, row.named), amount, row.currency, category, source);
    }
    return out;
}

QList<Expense> parseTransferExport(const QStringList &lines, const QStringList &columns, QChar delimiter,
                                   const std::optional<QString> &source, const MoneyLookups &lookups,
                                   const QDateTime &now)
{
    const auto direction = columnStartingWith(QStringLiteral("direction"), columns);
    const auto sourceAmount = columnStartingWith(QStringLiteral("source amount"), columns);
    const auto targetAmount = columnStartingWith(QStringLiteral("target amount"), columns);
    if (!direction || !sourceAmount || !targetAmount)
        return {};
    const auto status = columnStartingWith(QStringLiteral("status"), columns);
    const auto finished = columnStartingWith(QStringLiteral("finished on"), columns);
    const auto created = columnStartingWith(QStringLiteral("created on"), columns);
    const auto fee = columnStartingWith(QStringLiteral("source fee amount"), columns);
    const auto sourceName = columnStartingWith(QStringLiteral("source name"), columns);
    const auto targetName = columnStartingWith(QStringLiteral("target name"), columns);
    const auto sourceCurrency = columnStartingWith(QStringLiteral("source currency"), columns);
    const auto targetCurrency = columnStartingWith(QStringLiteral("target currency"), columns);

    QList<Expense> out;
    for (const QString &line : lines) {
        const QStringList fields = splitFields(line, delimiter);
        if (const auto s = nonEmptyField(fields, status); s && s->toLower() != QLatin1String("completed"))
            continue;
        const auto d = nonEmptyField(fields, direction);
        if (!d)
            continue;
        const QString way = d->toUpper();
        const bool outgoing = way == QLatin1String("OUT");
        if (!outgoing && way != QLatin1String("IN"))
            continue;
        std::optional<QDateTime> date;
        if (const auto f = nonEmptyField(fields, finished))
            date = parseDate(*f, now);
        if (!date)
            if (const auto c = nonEmptyField(fields, created))
                date = parseDate(*c, now);
        if (!date)
            continue;
        const auto amountField = field(fields, outgoing ? sourceAmount : targetAmount);
        const auto read = amountField ? parseAmount(*amountField) : std::nullopt;
        if (!read || *read == 0)
            continue;
        double amount = 0;
        std::optional<QString> name, currency;
        if (outgoing) {
            double feeAmount = 0;
            if (const auto f = field(fields, fee))
                if (const auto v = parseAmount(*f))
                    feeAmount = std::fabs(*v);
            amount = -(feeAmount + std::fabs(*read));
            name = nonEmptyField(fields, targetName);
            currency = nonEmptyField(fields, sourceCurrency);
        } else {
            amount = std::fabs(*read);
            name = nonEmptyField(fields, sourceName);
            currency = nonEmptyField(fields, targetCurrency);
        }
        const QString nameText = name.value_or(QStringLiteral("Wise"));
        QString symbol = QStringLiteral("€");
        if (currency) {
            const QString code = currency->toUpper();
            symbol = isIsoCurrencyCode(code) ? symbolForCurrencyCode(code) : QStringLiteral("€");
        }
        ExpenseCategory category = guessCategory(nameText, lookups);
        if (amount > 0 && category != ExpenseCategory::Transfers)
            category = ExpenseCategory::Income;
        out << record(*date, payeeAsWritten(nameText), roundedToCents(amount), symbol, category, source);
    }
    return out;
}

const QRegularExpression &statementLinePattern()
{
    static const QRegularExpression pattern(
        QString::fromUtf8(
            "^\\s*(\\d{1,2}[/.\\-]\\d{1,2}(?:[/.\\-]\\d{2,4})?|\\d{4}-\\d{2}-\\d{2}|\\d{1,2}\\s+[A-Za-z]{3,9}(?:\\s+\\d{4})?)"
            "\\s+(?:\\d{1,2}[/.\\-]\\d{1,2}(?:[/.\\-]\\d{2,4})?\\s+)?(.+?)\\s+"
            "([\\-−(]?\\s?[€$£]?\\s?\\d{1,3}(?:[.,\\s]\\d{3})*[.,]\\d{2}\\)?-?(?:\\s?(?:€|EUR|EGP|CR|DR))?)"
            "(?:\\s+[\\-−(]?\\s?[€$£]?\\s?\\d{1,3}(?:[.,\\s]\\d{3})*[.,]\\d{2}\\)?-?(?:\\s?(?:€|EUR|EGP|CR|DR))?)?\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

std::optional<Expense> parseStatementLine(const QString &line, const QRegularExpression &pattern,
                                          const QString &currency, const std::optional<QString> &source,
                                          const MoneyLookups &lookups, const QDateTime &now)
{
    // Statement lines are short; a very long line (a whole page run together by OCR) is none,
    // and is never handed to the pattern, whose nested repeats could take very long on it.
    if (line.size() > kLongestStatementLine)
        return std::nullopt;
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch() || m.capturedStart(1) < 0 || m.capturedStart(2) < 0 || m.capturedStart(3) < 0)
        return std::nullopt;
    const auto date = parseDate(m.captured(1), now);
    if (!date)
        return std::nullopt;
    return fromStatementMatch(m, *date, currency, source, lookups);
}

std::optional<Expense> fromStatementMatch(const QRegularExpressionMatch &m, const QDateTime &date, const QString &currency,
                                          const std::optional<QString> &source, const MoneyLookups &lookups)
{
    const QString amountText = m.captured(3);
    auto amount = parseAmount(amountText);
    if (!amount)
        return std::nullopt;
    const QString description = trimmedSpacesTabs(m.captured(2));
    if (!std::any_of(description.begin(), description.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    const QString lower = description.toLower();
    for (const char *word : {"saldo", "balance", "totale", "total"})
        if (lower.startsWith(QLatin1String(word)))
            return std::nullopt;
    ExpenseCategory category = statementCategory(description, {}, lookups);
    if (*amount > 0 && !amountText.toUpper().contains(QLatin1String("CR")) && category != ExpenseCategory::Income)
        *amount = -*amount;
    if (*amount > 0 && isSpending(category))
        category = ExpenseCategory::Income;
    if (*amount < 0 && category == ExpenseCategory::Income)
        category = ExpenseCategory::Other;
    return record(date, merchantNameAsWritten(description), *amount, currency, category, source);
}

QList<Expense> parseStatementText(const QString &text, const std::optional<QString> &source,
                                  const MoneyLookups &lookups, const QDateTime &now)
{
    const QString currency = currencyIn(text);
    const QRegularExpression &pattern = statementLinePattern();
    if (!pattern.isValid())
        return {};
    QList<QRegularExpressionMatch> matches;
    QStringList dates;
    for (const QString &line : textLines(text)) {
        if (line.size() > kLongestStatementLine)
            continue;
        QRegularExpressionMatch m = pattern.match(line);
        if (!m.hasMatch() || m.capturedStart(1) < 0 || m.capturedStart(2) < 0 || m.capturedStart(3) < 0)
            continue;
        dates << m.captured(1);
        matches << m;
    }
    const bool american = monthFirst(dates);
    QList<Expense> out;
    for (const QRegularExpressionMatch &m : std::as_const(matches)) {
        const auto date = parseDate(american ? dayFirst(m.captured(1)) : m.captured(1), now);
        if (!date)
            continue;
        if (auto e = fromStatementMatch(m, *date, currency, source, lookups))
            out << *e;
    }
    return out;
}

std::optional<StatedBalance> closingBalance(const QString &text)
{
    // The words, lower-cased, that open a closing balance in the languages the parsers read.
    static const char *const labels[] = {
        "closing balance", "ending balance", "new balance", "end balance", "balance at end",
        "saldo finale", "saldo contabile finale", "neuer saldo", "endsaldo", "kontostand am ende",
        "saldo final", "solde final", "nouveau solde", "nieuw saldo", "eindsaldo",
    };
    static const QRegularExpression amountPattern(
        QString::fromUtf8("[\\-−(]?\\s?[€$£]?\\s?(?<!\\d)(?:\\d{1,3}(?:[.,\\s]\\d{3})+|\\d+)[.,]\\d{2}\\)?-?(?:\\s?(?:€|EUR|EGP|GBP|USD|CR|DR))?"),
        QRegularExpression::UseUnicodePropertiesOption);
    std::optional<StatedBalance> found;
    for (const QString &written : textLines(text)) {
        if (written.size() > kLongestStatementLine)
            continue;
        // A PDF's text layer may set "fi" as one ligature ("Saldo ﬁnale").
        const QString line = written.normalized(QString::NormalizationForm_KC);
        const QString lower = line.toLower();
        qsizetype after = -1;
        for (const char *label : labels) {
            const qsizetype at = lower.indexOf(QLatin1String(label));
            if (at >= 0) {
                after = at + qsizetype(qstrlen(label));
                break;
            }
        }
        if (after < 0)
            continue;
        // The last amount after the words: a balance line may carry a date before it.
        QRegularExpressionMatchIterator amounts = amountPattern.globalMatch(line, after);
        QString figure;
        while (amounts.hasNext())
            figure = amounts.next().captured(0);
        if (figure.isEmpty())
            continue;
        std::optional<double> amount = parseAmount(figure);
        if (!amount || !std::isfinite(*amount))
            continue;
        if (figure.toUpper().contains(QLatin1String("DR")))
            *amount = -std::abs(*amount);
        const QString beside = line.mid(after);
        static const QRegularExpression code(QStringLiteral("(?<![A-Za-z])(EUR|USD|GBP|EGP|AED)(?![A-Za-z])"));
        const bool named = beside.contains(QChar(0x20AC)) || beside.contains(u'$') || beside.contains(QChar(0x00A3))
                           || code.match(beside).hasMatch();
        found = StatedBalance{*amount, named ? currencyIn(beside) : currencyIn(text)};
    }
    return found;
}

} // namespace mivel::money
