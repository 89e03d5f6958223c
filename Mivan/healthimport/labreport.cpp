#include "healthimport/labreport.h"

#include "healthstore/labcatalog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace mivel::health {
namespace {

constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;

// A number as reports print them: grouped in thousands ("6.800", "12,500.5") or plain ("14,2").
constexpr auto kNumber = R"((?:[1-9]\d{0,2}(?:[.,]\d{3})+(?:[.,]\d+)?|\d+(?:[.,]\d+)?))";

const QRegularExpression &candidatePattern()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![\p{L}\p{N}\-(./])(?<!\d:)(<=|>=|[<>≤≥])?\s*()")
                                           + QLatin1String(kNumber) + QStringLiteral(R"()(?=\s|$|\*|%|[HL↑↓](?:\s|$)))"),
                                       kOptions);
    return re;
}

const QRegularExpression &betweenPattern()
{
    // Its low end a number of its own: not the tail of figures broken by a colon ("13:0 - 17.0"
    // is no range from 0) or of a longer number.
    static const QRegularExpression re(QStringLiteral(R"((?<![\p{N}.,])(?<!\p{N}:)()") + QLatin1String(kNumber) + QStringLiteral(R"()\s*[-–—]\s*()")
                                           + QLatin1String(kNumber) + QStringLiteral(")"),
                                       kOptions);
    return re;
}

const QRegularExpression &upToPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:<=|≤|<|\bup to\b|\bfino a\b|\bless than\b|\binferiore a\b|\bminore di\b)\s*()")
            + QLatin1String(kNumber) + QStringLiteral(")"),
        kOptions | QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &fromPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:>=|≥|>|\bgreater than\b|\bsuperiore a\b|\bmaggiore di\b)\s*()") + QLatin1String(kNumber)
            + QStringLiteral(")"),
        kOptions | QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString trimmedOf(const QString &text, QStringView characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text.at(begin)))
        ++begin;
    while (end > begin && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The number a printed token holds, read by the report's decimal separator; none when it isn't
// one or isn't finite.
std::optional<double> readNumber(QStringView token, LabReport::Decimal decimal)
{
    QString t;
    for (QChar c : token)
        if (c.isDigit() || c == u'.' || c == u',')
            t += c;
    static const QRegularExpression groupedPoint(QStringLiteral(R"(^[1-9]\d{0,2}(?:\.\d{3})+(?:,\d+)?$)"));
    static const QRegularExpression groupedComma(QStringLiteral(R"(^[1-9]\d{0,2}(?:,\d{3})+(?:\.\d+)?$)"));
    static const QRegularExpression groupedTwice(QStringLiteral(R"(^[1-9]\d{0,2}([.,])\d{3}(?:\1\d{3})+$)"));
    switch (decimal) {
    case LabReport::Decimal::Comma:
        if (groupedPoint.match(t).hasMatch())
            t.remove(u'.');
        break;
    case LabReport::Decimal::Point:
        if (groupedComma.match(t).hasMatch())
            t.remove(u',');
        break;
    case LabReport::Decimal::Either:
        if (const QRegularExpressionMatch m = groupedTwice.match(t); m.hasMatch())
            t.remove(m.captured(1).at(0));
        break;
    }
    t.replace(u',', u'.');
    if (t.count(u'.') > 1)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The digits printed after a number's decimal separator; 0 for a whole number, grouped or not.
int decimalsOf(QStringView token, LabReport::Decimal decimal)
{
    const std::optional<double> value = readNumber(token, decimal);
    qsizetype last = -1;
    for (qsizetype i = 0; i < token.size(); ++i)
        if (token.at(i) == u'.' || token.at(i) == u',')
            last = i;
    if (!value || last < 0 || (*value == std::floor(*value) && token.size() - last - 1 == 3))
        return 0;
    return int(token.size() - last - 1);
}

bool isUnitCharacter(QChar c)
{
    static const QString extra = QStringLiteral("%/^µμ.²³0123456789x*-");
    return c.isLetter() || extra.contains(c);
}

// The unit at the start of `zone` (flags standing alone dropped), or empty; `after` is what
// follows it.
QString unitOf(const QString &zone, QString *after = nullptr)
{
    static const QRegularExpression flags(QStringLiteral(R"((^|\s)[HL\*↑↓]+(?=\s|$))"), kOptions);
    QString z = zone;
    z.replace(flags, QStringLiteral(" "));
    z = trimmedOf(z, u" ()[]:\t");
    const qsizetype space = z.indexOf(u' ');
    const QString piece = space < 0 ? z : z.left(space);
    if (after)
        *after = space < 0 ? QString() : z.mid(space + 1);
    if (piece.isEmpty() || piece.size() >= 15)
        return {};
    bool named = false;
    for (QChar c : piece) {
        if (!isUnitCharacter(c))
            return {};
        named = named || c.isLetter() || c == u'%';
    }
    // "-", "*", "2": a dash between columns, a mark or a stray number, never a unit.
    return named ? piece : QString();
}

QString boundOf(const QString &printed)
{
    if (printed == u"<" || printed == u"<=" || printed == u"≤")
        return QStringLiteral("<");
    if (printed == u">" || printed == u">=" || printed == u"≥")
        return QStringLiteral(">");
    return {};
}

// Every range printed in `rest`, in order: "a - b", then "< b" and "> a" (and their words) that
// overlap no other; `worded` when a bound is written in words ("up to", "fino a").
struct Band {
    std::optional<double> low;
    std::optional<double> high;
    qsizetype start = 0;
    qsizetype end = 0;
    bool worded = false;
    int decimals = 0; // the most digits printed after a bound's decimal separator
};

QList<Band> bandsIn(const QString &rest, LabReport::Decimal decimal)
{
    QList<Band> bands;
    const auto overlaps = [&](qsizetype start, qsizetype end) {
        for (const Band &b : bands)
            if (start < b.end && end > b.start)
                return true;
        return false;
    };
    for (auto it = betweenPattern().globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Band b{readNumber(m.capturedView(1), decimal), readNumber(m.capturedView(2), decimal), m.capturedStart(0),
               m.capturedEnd(0), false,
               std::max(decimalsOf(m.capturedView(1), decimal), decimalsOf(m.capturedView(2), decimal))};
        // A "range" whose ends are upside down is no range.
        if (b.low && b.high && *b.low > *b.high)
            continue;
        bands << b;
    }
    for (const bool up : {true, false}) {
        const QRegularExpression &re = up ? upToPattern() : fromPattern();
        for (auto it = re.globalMatch(rest); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (overlaps(m.capturedStart(0), m.capturedEnd(0)))
                continue;
            Band b;
            (up ? b.high : b.low) = readNumber(m.capturedView(1), decimal);
            b.start = m.capturedStart(0);
            b.end = m.capturedEnd(0);
            b.worded = m.captured(0).front().isLetter();
            b.decimals = decimalsOf(m.capturedView(1), decimal);
            bands << b;
        }
    }
    std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.start < b.start; });
    return bands;
}

// Of several bands ("Desirable < 200  Borderline 200 - 239  High >= 240"), the one named as the
// desirable or normal one; none when none is.
std::optional<Band> desirableOf(const QString &rest, const QList<Band> &bands)
{
    static const QRegularExpression words(
        QStringLiteral(R"(desirab\w*|optimal|ideal\w*|normal\w*|recommended|target|healthy|desiderabil\w*|ottimal\w*|)"
                       R"(auspicabil\w*|consigliat\w*|raccomandat\w*|normal[ei]|v\.?\s?n\.?|sufficien\w*|adequate|)"
                       R"(adeguat\w*|\bno risk|basso rischio|low risk)"),
        kOptions | QRegularExpression::CaseInsensitiveOption);
    qsizetype from = 0;
    for (const Band &b : bands) {
        const QStringView before = QStringView(rest).mid(from, b.start - from);
        if (words.match(before).hasMatch())
            return b;
        from = b.end;
    }
    return std::nullopt;
}

bool isCatalogueUnit(const QString &key, const QString &unit)
{
    const std::optional<double> f = labs::factor(key, unit);
    return f && *f == 1.0 && !unit.isEmpty();
}

} // namespace

std::optional<LabReport::Parsed> LabReport::parseLine(const QString &input, Decimal decimal)
{
    QString line = input;
    line.replace(u'\t', u' ');
    line = trimmedOf(line, u" \t");
    static const QRegularExpression flag(QStringLiteral(R"(\s+[HL]$)"), kOptions);
    qsizetype from = 0;
    qsizetype labelEnd = -1;
    const LabEntry *entry = nullptr;
    QString label;
    while (true) {
        const QRegularExpressionMatch m = candidatePattern().match(line, from);
        if (!m.hasMatch())
            return std::nullopt;
        label = trimmedOf(line.left(m.capturedStart(0)), u" :.*-–\t");
        label.remove(flag);
        if (label.size() >= 2 && label.size() <= 48) {
            entry = labs::entry(label);
            // "LDL-CHOLESTEROL": the words joined by a hyphen, read apart.
            if (!entry) {
                static const QRegularExpression joined(QStringLiteral(R"((?<=\p{L})-(?=\p{L}{3}))"), kOptions);
                if (QString apart = label; apart.contains(joined))
                    entry = labs::entry(apart.replace(joined, QStringLiteral(" ")));
            }
            if (entry) {
                labelEnd = m.capturedStart(0);
                break;
            }
        }
        from = std::max(m.capturedEnd(0), from + 1);
    }
    Parsed row;
    row.key = entry->key;
    row.name = label;
    // A unit printed before the result ("Creatinine mg/dL 0.70 - 1.30 0.95"): the name's last word.
    QString unitBefore;
    if (const qsizetype space = label.lastIndexOf(u' '); space > 0) {
        const QString last = label.mid(space + 1);
        if (!unitOf(last).isEmpty() && (last.contains(u'/') || last.contains(u'%') || labs::factor(entry->key, last)))
            unitBefore = last;
    }

    // The result: the first number after the name that is no part of a range ("0.70 - 1.30"),
    // no bound written in words ("up to 1.2") and no "<" or ">" bound after a unit or a flag
    // ("mg/dL < 100"); a "<" or ">" right after the name is the result printed as a bound.
    const QString rest = line.mid(labelEnd);
    const QList<Band> bands = bandsIn(rest, decimal);
    QRegularExpressionMatch taken;
    for (auto it = candidatePattern().globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart(0);
        const qsizetype numberAt = m.capturedStart(2);
        bool inBand = false;
        for (const Band &b : bands)
            if (numberAt >= b.start && numberAt < b.end) {
                // "< 0.5" first after the name, with its sign: the result as a bound.
                const bool signed_ = !m.captured(1).isEmpty() && !b.worded && b.start == at;
                inBand = !(signed_ && unitBefore.isEmpty() && rest.left(at).trimmed().isEmpty());
            }
        if (!inBand) {
            taken = m;
            break;
        }
    }
    if (!taken.hasMatch())
        return std::nullopt; // a row of the name and its range only: no result to store
    const std::optional<double> value = readNumber(taken.capturedView(2), decimal);
    if (!value)
        return std::nullopt;
    row.value = *value;
    row.decimals = decimalsOf(taken.capturedView(2), decimal);
    if (const QString bound = boundOf(taken.captured(1)); !bound.isEmpty())
        row.bound = bound;

    // The ranges other than the result's own sign.
    QList<Band> ranges;
    for (const Band &b : bands)
        if (!(taken.capturedStart(2) >= b.start && taken.capturedStart(2) < b.end))
            ranges << b;
    // The unit: after the result, up to the next range; else after a range.
    const qsizetype valueEnd = taken.capturedEnd(0);
    qsizetype zoneEnd = rest.size();
    for (const Band &b : ranges)
        if (b.start >= valueEnd) {
            zoneEnd = b.start;
            break;
        }
    const QString zone = rest.mid(valueEnd, zoneEnd - valueEnd);
    QString afterUnit;
    row.unit = unitOf(zone, &afterUnit);
    bool rangeIsOurs = true;
    // The value again in a second unit before the range ("39 mmol/mol 5.7 %"): the pair in the
    // catalogue's unit is taken, and the range belongs to the pair it follows.
    if (!row.unit.isEmpty()) {
        static const QRegularExpression second(QStringLiteral("^\\s*(") + QLatin1String(kNumber)
                                                   + QStringLiteral(")(?=\\s|$|%)"),
                                               kOptions);
        if (const QRegularExpressionMatch m = second.match(afterUnit); m.hasMatch()) {
            const QString otherUnit = unitOf(afterUnit.mid(m.capturedEnd(1)));
            const std::optional<double> otherValue = readNumber(m.capturedView(1), decimal);
            if (!otherUnit.isEmpty() && otherValue) {
                if (isCatalogueUnit(row.key, otherUnit) && !isCatalogueUnit(row.key, row.unit)) {
                    row.value = *otherValue;
                    row.decimals = decimalsOf(m.capturedView(1), decimal);
                    row.unit = otherUnit;
                    row.bound.reset();
                } else {
                    rangeIsOurs = false;
                }
            }
        }
    }
    if (rangeIsOurs && !ranges.isEmpty()) {
        // Several bands: the desirable one, or none.
        const std::optional<Band> range = ranges.size() == 1 ? std::optional<Band>(ranges.front())
                                                               : desirableOf(rest, ranges);
        if (range) {
            row.low = range->low;
            row.high = range->high;
            row.rangeDecimals = range->decimals;
        }
    }
    // A unit printed after a range.
    for (qsizetype i = 0; row.unit.isEmpty() && i < ranges.size(); ++i) {
        const qsizetype next = i + 1 < ranges.size() ? ranges.at(i + 1).start : rest.size();
        row.unit = unitOf(rest.mid(ranges.at(i).end, next - ranges.at(i).end));
    }
    if (row.unit.isEmpty() && !unitBefore.isEmpty()) {
        row.unit = unitBefore;
        row.name = label.left(label.size() - unitBefore.size()).trimmed();
    }
    // The lab's own flag beside the result: glued to it in a text layer ("9L"), standing after it
    // ("1.45 H", "↑"), or closing the row after the range ("70 - 99 H").
    const QString after = rest.mid(valueEnd);
    static const QRegularExpression glued(QStringLiteral(R"(^([HL])(?=[\s*]|$))"), kOptions);
    static const QRegularExpression alone(QStringLiteral(R"((?:^|\s)\*?([HL↑↓])\*?(?=\s|$))"), kOptions);
    static const QRegularExpression closing(QStringLiteral(R"(\s\*?([HL↑↓])\*?\s*$)"), kOptions);
    QRegularExpressionMatch flagged = glued.match(after);
    if (!flagged.hasMatch())
        flagged = alone.match(zone);
    if (!flagged.hasMatch() && !ranges.isEmpty() && ranges.last().end >= valueEnd)
        flagged = closing.match(rest.mid(ranges.last().end));
    if (flagged.hasMatch()) {
        const QString mark = flagged.captured(1);
        row.flag = mark == QStringLiteral("H") || mark == QStringLiteral("\u2191") ? QStringLiteral("H") : QStringLiteral("L");
    }
    if (!plausibleRow(row))
        return std::nullopt;
    return row;
}

bool LabReport::plausibleRow(const Parsed &row)
{
    // In a unit the catalogue converts from: the value and each bound a result the test can give
    // (a bound of 0 is a range's open end).
    const std::optional<double> f = row.unit.isEmpty() ? std::nullopt : labs::factor(row.key, row.unit);
    if (f) {
        if (!labs::plausible(row.key, row.value * *f))
            return false;
        for (const std::optional<double> &bound : {row.low, row.high})
            if (bound && *bound != 0 && !labs::plausible(row.key, *bound * *f))
                return false;
    }
    return true;
}

bool LabReport::decimalPointLost(const Parsed &row)
{
    // A whole number far above a range printed with decimals, which the same figures with a
    // point one or two places in would fall in: "3.2" read as 32 beside "0.40 - 4.00".
    if (!row.high || row.decimals > 0 || row.rangeDecimals == 0 || row.value <= *row.high * 3)
        return false;
    const double low = row.low.value_or(0);
    for (const double shifted : {row.value / 10, row.value / 100, row.value / 1000})
        if (shifted >= low * 0.5 && shifted <= *row.high * 1.5)
            return true;
    return false;
}

QList<LabReport::Parsed> LabReport::recognisedRows(const QList<Parsed> &rows)
{
    qsizetype ranged = 0;
    for (const Parsed &row : rows)
        if (row.low || row.high)
            ++ranged;
    const bool rangesPrinted = ranged * 2 >= rows.size();
    QList<Parsed> kept;
    for (const Parsed &row : rows) {
        const bool figuresDropped = row.low && row.high && row.rangeDecimals > 0 && row.decimals == 0;
        if (decimalPointLost(row) || figuresDropped || (rangesPrinted && !row.low && !row.high))
            continue;
        kept << row;
    }
    return kept;
}

QSet<QString> LabReport::namedKeys(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    static const QRegularExpression space(QStringLiteral(R"(\s+)"), kOptions);
    QSet<QString> keys;
    for (const QString &line : text.split(lineBreak)) {
        qsizetype start = 0;
        while (start < line.size() && !line.at(start).isLetter())
            ++start;
        // The name: its words up to the first that holds a figure, at most six.
        QStringList words;
        for (const QString &word : line.mid(start).split(space, Qt::SkipEmptyParts)) {
            if (words.size() == 6 || std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); }))
                break;
            words << word;
        }
        for (qsizetype n = words.size(); n > 0; --n)
            if (const LabEntry *entry = labs::entry(words.first(n).join(u' '))) {
                keys.insert(entry->key);
                break;
            }
    }
    return keys;
}

QList<LabReport::Parsed> LabReport::agreedRows(const QList<QList<Parsed>> &readings)
{
    const auto known = [](const Parsed &row) { return labs::factor(row.key, row.unit).has_value(); };
    // The same figures, in units that don't say otherwise: a unit misread ("107*3/uL" for
    // "10^3/uL") or missed changes no figure, but mg/dL against mmol/L does.
    const auto same = [&](const Parsed &a, const Parsed &b) {
        if (a.value != b.value || a.low != b.low || a.high != b.high || a.bound != b.bound)
            return false;
        return !known(a) || !known(b) || labs::factor(a.key, a.unit) == labs::factor(b.key, b.unit);
    };
    // Of two rows that agree, the one whose unit the catalogue knows, else one with a unit.
    const auto better = [&](const Parsed &row, const Parsed &than) {
        return (known(row) && !known(than)) || (!known(than) && than.unit.isEmpty() && !row.unit.isEmpty());
    };
    QList<Parsed> agreed;
    QSet<QString> disputed;
    for (const QList<Parsed> &reading : readings)
        for (const Parsed &row : reading) {
            if (disputed.contains(row.key))
                continue;
            const auto it = std::find_if(agreed.begin(), agreed.end(), [&](const Parsed &a) { return a.key == row.key; });
            if (it == agreed.end()) {
                agreed << row;
            } else if (!same(*it, row)) {
                disputed.insert(row.key);
                agreed.erase(it);
            } else if (better(row, *it)) {
                *it = row;
            }
        }
    return agreed;
}

bool LabReport::isItalian(const QString &text)
{
    static const QSet<QString> italian{
        "il", "di", "del", "della", "dei", "e", "prelievo", "referto", "esame", "esami", "risultato", "risultati",
        "valori", "riferimento", "unità", "paziente", "data", "nascita", "sesso", "emoglobina", "colesterolo",
        "glicemia", "globuli", "bianchi", "rossi", "piastrine", "siero", "analisi", "laboratorio", "accettazione",
        "medico", "dott", "sig", "nato", "nata", "ematocrito", "ferritina", "trigliceridi", "creatinina"};
    static const QSet<QString> english{
        "the", "of", "and", "result", "results", "reference", "range", "patient", "date", "birth", "collected",
        "specimen", "test", "report", "units", "cholesterol", "hemoglobin", "glucose", "white", "red", "blood",
        "cells", "platelets", "serum", "laboratory", "physician", "ordering", "received", "sex", "flag", "normal"};
    static const QRegularExpression word(QStringLiteral(R"(\p{L}+)"), kOptions);
    int it = 0;
    int en = 0;
    for (auto m = word.globalMatch(text.toLower()); m.hasNext();) {
        const QString w = m.next().captured(0);
        if (italian.contains(w))
            ++it;
        else if (english.contains(w))
            ++en;
    }
    return it > en;
}

LabReport::Decimal LabReport::decimalOf(const QString &text)
{
    // Decimals that can't be thousands: one or two digits after the separator.
    static const QRegularExpression comma(QStringLiteral(R"((?<![\d.,])\d+,\d{1,2}(?![\d.,]))"));
    static const QRegularExpression point(QStringLiteral(R"((?<![\d.,])\d+\.\d{1,2}(?![\d.,]))"));
    qsizetype commas = 0;
    qsizetype points = 0;
    for (auto m = comma.globalMatch(text); m.hasNext(); m.next())
        ++commas;
    for (auto m = point.globalMatch(text); m.hasNext(); m.next())
        ++points;
    if (commas != points)
        return commas > points ? Decimal::Comma : Decimal::Point;
    return isItalian(text) ? Decimal::Comma : Decimal::Point;
}

QList<LabReport::Parsed> LabReport::parse(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    const Decimal decimal = decimalOf(text);
    QList<Parsed> rows;
    QHash<QString, std::pair<qsizetype, qsizetype>> seen; // key: its row, the line it came from
    const QStringList lines = text.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        std::optional<Parsed> row = parseLine(lines.at(i), decimal);
        if (!row)
            continue;
        if (const auto it = seen.constFind(row->key); it != seen.constEnd()) {
            // The same result printed again in the catalogue's unit on the next lines ("HbA1c
            // 39 mmol/mol", then "HbA1c 5.7 %"): the printed catalogue row, not a conversion.
            Parsed &first = rows[it->first];
            if (i - it->second <= 2 && isCatalogueUnit(row->key, row->unit) && !isCatalogueUnit(first.key, first.unit))
                first = std::move(*row);
            continue;
        }
        seen.insert(row->key, {rows.size(), i});
        rows << std::move(*row);
    }
    return rows;
}

QString LabReport::pictureText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    static const QRegularExpression colonNumber(QStringLiteral(R"((?<![\d.,:/])(0|[1-9]\d{0,2}):(\d{1,2})(?![\d.,:/]))"));
    const Decimal decimal = decimalOf(text);
    const QChar mark = decimal == Decimal::Comma ? u',' : u'.';
    QStringList lines = text.split(lineBreak);
    for (QString &line : lines) {
        if (!line.contains(u':'))
            continue;
        for (auto it = colonNumber.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const std::optional<Parsed> before = parseLine(line, decimal);
            const std::optional<double> whole = readNumber(m.capturedView(1), decimal);
            if (before && (before->decimals != 0 || !whole || before->value != *whole))
                continue;
            QString changed = line;
            changed[m.capturedStart(0) + m.capturedLength(1)] = mark;
            const std::optional<Parsed> after = parseLine(changed, decimal);
            const std::optional<double> read =
                readNumber(QString(m.captured(1) + mark + m.captured(2)), decimal == Decimal::Either ? Decimal::Point : decimal);
            // The result's unit right after it, as a result is printed (a time has none).
            if (!after || !read || after->value != *read || after->decimals != int(m.capturedLength(2))
                || (before && before->key != after->key) || after->unit.isEmpty()
                || !trimmedOf(line.mid(m.capturedEnd(0)), u" \t").startsWith(after->unit))
                continue;
            line = changed;
            break;
        }
    }
    return lines.join(u'\n');
}

std::optional<QString> LabReport::labName(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    static const QStringList words{"laborator", "lab ", "diagnostic", "clinic", "hospital", "ospedale", "analisi"};
    // A header block set in columns ("Northwind Diagnostics Inc.      Report Status: Final") is
    // one wide line: its cells, apart at a tab or two spaces, are read one by one, those that
    // label a value ("Lab Ref #: 55501", "Laboratory Director: …") left out.
    static const QRegularExpression cellGap(QStringLiteral("\t|  +"));
    const auto names = [](const QString &lower) {
        for (const QString &w : words)
            if (lower.contains(w))
                return true;
        return false;
    };
    const QStringList lines = text.split(lineBreak);
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 25); ++i) {
        const QString line = trimmedOf(lines.at(i), u" \t");
        if (line.isEmpty())
            continue;
        if (line.size() <= 59) {
            if (names(line.toLower()))
                return line;
            continue;
        }
        for (const QString &piece : line.split(cellGap, Qt::SkipEmptyParts)) {
            const QString cell = trimmedOf(piece, u" \t");
            if (cell.isEmpty() || cell.size() > 59 || cell.contains(u':') || cell.contains(u'#'))
                continue;
            if (names(cell.toLower()))
                return cell;
        }
    }
    return std::nullopt;
}

namespace {

struct Label {
    qsizetype start;
    qsizetype end;
};

QList<Label> labelsIn(const QString &lower, const QRegularExpression &words)
{
    QList<Label> out;
    for (auto it = words.globalMatch(lower); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << Label{m.capturedStart(0), m.capturedEnd(0)};
    }
    return out;
}

const QRegularExpression &collectionWords()
{
    static const QRegularExpression re(
        QStringLiteral(R"(collect\w*|drawn|\bdraw\b|prelievo|prelevat\w*|\bsample\w*|specimen|campione|raccolt\w*)"),
        kOptions);
    return re;
}

const QRegularExpression &acceptanceWords()
{
    static const QRegularExpression re(
        QStringLiteral(R"(accettazione|accettat\w*|accept\w*|received|ricevut\w*|\barrivo\b)"), kOptions);
    return re;
}

const QRegularExpression &dateWords()
{
    static const QRegularExpression re(QStringLiteral(R"(\bdate\b|\bdata\b|\bdated\b|\bdatum\b)"), kOptions);
    return re;
}

// The words of another date than the sample's: a birth, a print, a previous result, an order,
// an expiry.
const QRegularExpression &otherDateWords()
{
    static const QRegularExpression re(
        QStringLiteral(R"(birth|nascita|\bnat[oa]\b|\bdob\b|d\.o\.b|\bborn\b|print\w*|stampa\w*|previous|precedent\w*|)"
                       R"(\bprior\b|\blast\b|ultim[oa]|order\w*|richiesta|expir\w*|scadenza|\bprec\b)"),
        kOptions);
    return re;
}

// The words of the report's own date (its issue, validation or signature): the sample's day only
// when the report names no other.
const QRegularExpression &reportWords()
{
    static const QRegularExpression re(
        QStringLiteral(R"(report\w*|referto|refertazione|emission\w*|emess[oa]|issued|validat\w*|validazione|)"
                       R"(firmat[oa]|signed)"),
        kOptions);
    return re;
}

bool contains(const QRegularExpression &words, QStringView text)
{
    return words.match(text).hasMatch();
}

// Words that make a date not the sample's: the other dates', and the report's own.
bool notSample(QStringView text)
{
    return contains(otherDateWords(), text) || contains(reportWords(), text);
}

bool accepted(const QDate &date, const QDateTime &now, const QTimeZone &zone)
{
    if (!date.isValid() || date <= QDate(2000, 1, 1))
        return false;
    return date.startOfDay(zone) < now.addSecs(86400);
}

// What a label is looked for with: its words, and the words that, just before it or between it
// and its date, make the date another one.
struct LabelKind {
    const QRegularExpression *words;
    std::function<bool(QStringView)> refused;
};

// Whether a word that makes the date another one stands just before the label ("Previous sample",
// "Birth date"), looking back to a separator, a date or 16 characters.
bool refusedBefore(const QString &lower, const QList<FoundDate> &dates, const Label &label, const LabelKind &kind)
{
    qsizetype before = std::max<qsizetype>(0, label.start - 16);
    for (const FoundDate &d : dates)
        if (d.start + d.length <= label.start)
            before = std::max(before, d.start + d.length);
    for (const QStringView separator : {u":", u"|", u"   ", u"\u2014", u" - ", u";"}) {
        const qsizetype at = QStringView(lower).left(label.start).lastIndexOf(separator);
        if (at >= 0)
            before = std::max(before, at + separator.size());
    }
    return kind.refused(QStringView(lower).mid(before, label.start - before));
}

// The date a label in `line` names: the first date after it, with nothing between them that
// labels it otherwise (another label, a word of another date), and no such word just before the
// label.
std::optional<QDate> labelled(const QString &line, const QList<FoundDate> &dates, const Label &label,
                              const LabelKind &kind, const QDateTime &now, const QTimeZone &zone)
{
    const QString lower = line.toLower();
    if (refusedBefore(lower, dates, label, kind))
        return std::nullopt;
    for (const FoundDate &d : dates) {
        if (d.start < label.end)
            continue;
        const QStringView between = QStringView(lower).mid(label.end, d.start - label.end);
        if (between.size() > 40 || kind.refused(between) || contains(collectionWords(), between)
            || contains(acceptanceWords(), between))
            return std::nullopt;
        return accepted(d.date, now, zone) ? std::optional<QDate>(d.date) : std::nullopt;
    }
    return std::nullopt;
}

// A table's heading: a label on a line with no date after it, its date in the same column on the
// next line that holds anything ("Collected      Received      Reported" over three dates).
std::optional<QDate> labelledBelow(const QStringList &lines, const QList<QList<FoundDate>> &dates, qsizetype at,
                                   const Label &label, const LabelKind &kind, const QDateTime &now,
                                   const QTimeZone &zone)
{
    for (const FoundDate &d : dates.at(at))
        if (d.start >= label.end)
            return std::nullopt; // the label's date is on its own line
    const QString lower = lines.at(at).toLower();
    if (refusedBefore(lower, dates.at(at), label, kind))
        return std::nullopt;
    // The rest of the heading's cell ("Date of birth"), up to the next column.
    const qsizetype cellEnd = lower.indexOf(QStringLiteral("   "), label.end);
    if (kind.refused(QStringView(lower).mid(label.end, (cellEnd < 0 ? lower.size() : cellEnd) - label.end)))
        return std::nullopt;
    for (qsizetype next = at + 1; next < std::min<qsizetype>(lines.size(), at + 3); ++next) {
        if (lines.at(next).trimmed().isEmpty())
            continue;
        // The date under the label: the one whose span meets the label's columns.
        for (const FoundDate &d : dates.at(next))
            if (d.start < label.end + 2 && d.start + d.length > label.start - 2)
                return accepted(d.date, now, zone) ? std::optional<QDate>(d.date) : std::nullopt;
        return std::nullopt;
    }
    return std::nullopt;
}

// A date a label of the kind names, on the label's line or under it in a table's column.
std::optional<QDate> namedDate(const QStringList &lines, const QList<QList<FoundDate>> &dates, const LabelKind &kind,
                               const QDateTime &now, const QTimeZone &zone)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const Label &label : labelsIn(lines.at(i).toLower(), *kind.words)) {
            if (const std::optional<QDate> d = labelled(lines.at(i), dates.at(i), label, kind, now, zone))
                return d;
            if (const std::optional<QDate> d = labelledBelow(lines, dates, i, label, kind, now, zone))
                return d;
        }
    }
    return std::nullopt;
}

QList<QList<FoundDate>> datesOf(const QStringList &lines, DateOrder order)
{
    QList<QList<FoundDate>> dates;
    dates.reserve(lines.size());
    for (const QString &line : lines)
        dates << findDates(line, order);
    return dates;
}

} // namespace

bool LabReport::looksLikeReport(const QString &text, const QList<Parsed> &rows, const QDateTime &now)
{
    int ranged = 0;
    for (const Parsed &row : rows)
        if (row.low || row.high)
            ++ranged;
    if (ranged >= 2)
        return true;
    // A results table's heading and the sample's day named as such.
    static const QRegularExpression heading(
        QStringLiteral(R"(reference\s+(range|interval|values?)|ref\.?\s+range|normal\s+range|valori\s+di\s+riferimento|)"
                       R"(intervallo\s+di\s+riferimento|valori\s+normali|range\s+di\s+riferimento|v\.\s?r\.)"),
        kOptions | QRegularExpression::CaseInsensitiveOption);
    if (!heading.match(text).hasMatch())
        return false;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    const QStringList lines = text.split(lineBreak);
    const QList<QList<FoundDate>> dates = datesOf(lines, dateOrderOf(text));
    const QTimeZone zone = now.timeZone();
    for (const QRegularExpression *words : {&collectionWords(), &acceptanceWords()})
        if (namedDate(lines, dates, LabelKind{words, notSample}, now, zone))
            return true;
    return false;
}

std::optional<QDateTime> LabReport::reportDate(const QString &text, const QDateTime &now, const QTimeZone &zone)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    const DateOrder order = dateOrderOf(text);
    const QStringList lines = text.split(lineBreak);
    const QList<QList<FoundDate>> dates = datesOf(lines, order);

    const auto named = [&](const LabelKind &kind) { return namedDate(lines, dates, kind, now, zone); };
    for (const QRegularExpression *words : {&collectionWords(), &acceptanceWords(), &dateWords()})
        if (const std::optional<QDate> d = named(LabelKind{words, notSample}))
            return d->startOfDay(zone);
    // Nothing names the sample's day: the report's own date, a day or two after it, is nearer
    // than any other (a print date, the day the file was saved).
    const auto otherDate = [](QStringView text) { return contains(otherDateWords(), text); };
    if (const std::optional<QDate> d = named(LabelKind{&reportWords(), otherDate}))
        return d->startOfDay(zone);
    // No labelled date: the first date on a line that is no result row, with no word before it
    // that makes it another date.
    const Decimal decimal = decimalOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (dates.at(i).isEmpty() || parseLine(lines.at(i), decimal))
            continue;
        const QString lower = lines.at(i).toLower();
        qsizetype from = 0;
        for (const FoundDate &d : dates.at(i)) {
            if (!notSample(QStringView(lower).mid(from, d.start - from)) && accepted(d.date, now, zone))
                return d.date.startOfDay(zone);
            from = d.start + d.length;
        }
    }
    return std::nullopt;
}

} // namespace mivel::health
