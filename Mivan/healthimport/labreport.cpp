#include "healthimport/labreport.h"

#include "healthstore/labcatalog.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>

namespace mivel::health {
namespace {

constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;

// A number as reports print them: grouped in thousands ("6.800", "12,500.5") or plain ("14,2").
constexpr auto kNumber = R"((?:[1-9]\d{0,2}(?:[.,]\d{3})+(?:[.,]\d+)?|\d+(?:[.,]\d+)?))";

const QRegularExpression &candidatePattern()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![\p{L}\p{N}\-(./])(<=|>=|[<>≤≥])?\s*()")
                                           + QLatin1String(kNumber) + QStringLiteral(R"()(?=\s|$|\*|%))"),
                                       kOptions);
    return re;
}

const QRegularExpression &betweenPattern()
{
    static const QRegularExpression re(QStringLiteral("(") + QLatin1String(kNumber) + QStringLiteral(R"()\s*[-–—]\s*()")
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
    for (QChar c : piece)
        if (!isUnitCharacter(c))
            return {};
    return piece;
}

QString boundOf(const QString &printed)
{
    if (printed == u"<" || printed == u"<=" || printed == u"≤")
        return QStringLiteral("<");
    if (printed == u">" || printed == u">=" || printed == u"≥")
        return QStringLiteral(">");
    return {};
}

struct Range {
    std::optional<double> low;
    std::optional<double> high;
    qsizetype start = -1; // where it begins in the searched text; -1: none
    qsizetype end = -1;
};

Range rangeIn(const QString &rest, LabReport::Decimal decimal)
{
    Range r;
    if (const QRegularExpressionMatch m = betweenPattern().match(rest); m.hasMatch()) {
        r.low = readNumber(m.capturedView(1), decimal);
        r.high = readNumber(m.capturedView(2), decimal);
        r.start = m.capturedStart(0);
        r.end = m.capturedEnd(0);
    } else if (const QRegularExpressionMatch up = upToPattern().match(rest); up.hasMatch()) {
        r.high = readNumber(up.capturedView(1), decimal);
        r.start = up.capturedStart(0);
        r.end = up.capturedEnd(0);
    } else if (const QRegularExpressionMatch from = fromPattern().match(rest); from.hasMatch()) {
        r.low = readNumber(from.capturedView(1), decimal);
        r.start = from.capturedStart(0);
        r.end = from.capturedEnd(0);
    }
    // A "range" whose ends are upside down is no range.
    if (r.low && r.high && *r.low > *r.high)
        return {};
    return r;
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
    QRegularExpressionMatch taken;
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
                taken = m;
                break;
            }
        }
        from = std::max(m.capturedEnd(0), from + 1);
    }
    Parsed row;
    row.key = entry->key;
    row.name = label;
    const std::optional<double> value = readNumber(taken.capturedView(2), decimal);
    if (!value)
        return std::nullopt;
    row.value = *value;
    if (const QString bound = boundOf(taken.captured(1)); !bound.isEmpty())
        row.bound = bound;

    const QString rest = line.mid(taken.capturedEnd(0));
    const Range range = rangeIn(rest, decimal);
    const QString zone = range.start < 0 ? rest : rest.left(range.start);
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
                    row.unit = otherUnit;
                    row.bound.reset();
                } else {
                    rangeIsOurs = false;
                }
            }
        }
    }
    if (range.start >= 0 && rangeIsOurs) {
        row.low = range.low;
        row.high = range.high;
    }
    // A unit printed after the range.
    if (row.unit.isEmpty() && range.end >= 0)
        row.unit = unitOf(rest.mid(range.end));
    return row;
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
    QSet<QString> seen;
    for (const QString &line : text.split(lineBreak)) {
        std::optional<Parsed> row = parseLine(line, decimal);
        if (!row || seen.contains(row->key))
            continue;
        seen.insert(row->key);
        rows << std::move(*row);
    }
    return rows;
}

std::optional<QString> LabReport::labName(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    static const QStringList words{"laborator", "lab ", "diagnostic", "clinic", "hospital", "ospedale", "analisi"};
    const QStringList lines = text.split(lineBreak);
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 25); ++i) {
        const QString line = trimmedOf(lines.at(i), u" \t");
        if (line.isEmpty() || line.size() > 59)
            continue;
        const QString lower = line.toLower();
        for (const QString &w : words)
            if (lower.contains(w))
                return line;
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

} // namespace

std::optional<QDateTime> LabReport::reportDate(const QString &text, const QDateTime &now, const QTimeZone &zone)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    const DateOrder order = dateOrderOf(text);
    const QStringList lines = text.split(lineBreak);
    QList<QList<FoundDate>> dates;
    dates.reserve(lines.size());
    for (const QString &line : lines)
        dates << findDates(line, order);

    // A date a label of each kind names, on the label's line or under it in a table's column.
    const auto named = [&](const LabelKind &kind) -> std::optional<QDate> {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (const Label &label : labelsIn(lines.at(i).toLower(), *kind.words)) {
                if (const std::optional<QDate> d = labelled(lines.at(i), dates.at(i), label, kind, now, zone))
                    return d;
                if (const std::optional<QDate> d = labelledBelow(lines, dates, i, label, kind, now, zone))
                    return d;
            }
        }
        return std::nullopt;
    };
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
