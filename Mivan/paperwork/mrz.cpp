#include "paperwork/mrz.h"

#include "app/regions.h"

#include <QRegularExpression>
#include <QStringList>

namespace mivel {
namespace {

using Kind = LifeDocument::Kind;

bool isCandidateChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'<' || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

QStringList candidateLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    QStringList out;
    const QStringList lines = text.toUpper().split(breaks, Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QString cleaned;
        cleaned.reserve(line.size());
        for (QChar c : line) {
            if (c.isSpace())
                continue;
            if (c == QChar(u'\u00AB') || c == QChar(u'\u2039') || c == QChar(u'\u3008'))
                c = QLatin1Char('<');
            cleaned += c;
        }
        if (cleaned.size() < 22 || !cleaned.contains(QLatin1Char('<')))
            continue;
        if (std::all_of(cleaned.cbegin(), cleaned.cend(), isCandidateChar))
            out << cleaned;
    }
    return out;
}

QString padded(const QString &line, int width)
{
    return line.size() >= width ? line : line + QString(width - line.size(), QLatin1Char('<'));
}

// A zone line recognition made longer than its layout by reading a run of OCR-B fillers ("<<<<")
// with a K between two of them ("<<K<<"): each K that stands between two fillers is dropped.
// Used only for a line too long to be read as it is, so a K the zone really holds between
// fillers is read as printed; the check digits still decide.
QString withoutKsBetweenFillers(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool between = line.at(i) == QLatin1Char('K') && i > 0 && i + 1 < line.size()
                             && line.at(i - 1) == QLatin1Char('<') && line.at(i + 1) == QLatin1Char('<');
        if (!between)
            out += line.at(i);
    }
    return out;
}

QString trimFillers(QString s)
{
    qsizetype start = 0;
    while (start < s.size() && s.at(start) == QLatin1Char('<'))
        ++start;
    qsizetype end = s.size();
    while (end > start && s.at(end - 1) == QLatin1Char('<'))
        --end;
    return s.mid(start, end - start);
}

Kind cardKind(const QString &line1)
{
    if (line1.startsWith(QLatin1Char('V')))
        return Kind::Visa;
    if (line1.size() > 1 && line1.at(1) == QLatin1Char('R'))
        return Kind::ResidencePermit;
    return Kind::IdCard;
}

// A stretch of the zone that the final check digit covers, read as the field it belongs to.
struct Covered {
    enum Form { Number, Digits, Free };
    int line, at, length;
    Form form;
};

struct Layout {
    int width;
    QString firsts;
    int numberLine, numberAt, numberCheck;
    int nationLine, nationAt;
    int expiryLine, expiryAt, expiryCheck;
    int nameLine, nameAt, nameLength;
    QList<Covered> covered; // empty: the layout has no final check digit
    int compositeLine = 0, compositeAt = 0;
};

// The final check digit over the number, the birth date, the expiry and the optional data with
// their own check digits. The number is taken in the form its own check digit chose, the dates
// repaired; the optional data as read, else repaired. A final digit that is a filler (a line
// that recognition cut short) is not a wrong one and is not checked; a visa's layout has none.
bool compositeHolds(const QStringList &lines, const Layout &layout)
{
    if (layout.covered.isEmpty() || lines.at(0).startsWith(QLatin1Char('V')))
        return true;
    const QString check = MRZ::asDigits(MRZ::field(lines.at(layout.compositeLine), layout.compositeAt, 1));
    if (check.size() != 1 || check.at(0).unicode() < u'0' || check.at(0).unicode() > u'9')
        return check == QLatin1String("<");
    const int wanted = check.at(0).unicode() - u'0';
    for (const bool repairFree : {false, true}) {
        QString text;
        for (const Covered &c : layout.covered) {
            const QString raw = MRZ::field(lines.at(c.line), c.at, c.length);
            switch (c.form) {
            case Covered::Number: {
                const QString value = raw.left(c.length - 1);
                const QString own = MRZ::asDigits(raw.right(1));
                const bool asRead = own.size() == 1 && MRZ::checkDigit(value) == own.at(0).unicode() - u'0';
                text += (asRead ? value : MRZ::asDigits(value)) + own;
                break;
            }
            case Covered::Digits: text += MRZ::asDigits(raw); break;
            case Covered::Free: text += repairFree ? MRZ::asDigits(raw) : raw; break;
            }
        }
        if (MRZ::checkDigit(text) == wanted)
            return true;
    }
    return false;
}

std::optional<MRZ> read(const QStringList &raw, const Layout &layout, bool passport, const QTimeZone &zone)
{
    QStringList lines;
    for (const QString &read : raw) {
        const QString l = read.size() > layout.width ? withoutKsBetweenFillers(read) : read;
        if (l.size() > layout.width)
            return std::nullopt;
        lines << padded(l, layout.width);
    }
    if (raw.size() == 2 && raw.at(1).size() < 28)
        return std::nullopt;
    if (lines.at(0).isEmpty() || !layout.firsts.contains(lines.at(0).at(0)))
        return std::nullopt;
    const QString &nl = lines.at(layout.numberLine);
    const auto number = MRZ::checkedField(MRZ::field(nl, layout.numberAt, 9), MRZ::field(nl, layout.numberCheck, 1), false);
    // A number of fillers alone passes its check digit (0) but names no document: two such
    // zones would share one fingerprint.
    if (!number || number->isEmpty())
        return std::nullopt;
    const QString &el = lines.at(layout.expiryLine);
    const auto expiryText = MRZ::checkedField(MRZ::field(el, layout.expiryAt, 6), MRZ::field(el, layout.expiryCheck, 1), true);
    if (!expiryText)
        return std::nullopt;
    const auto expires = MRZ::parseDate(*expiryText, zone);
    if (!expires)
        return std::nullopt;
    if (!compositeHolds(lines, layout))
        return std::nullopt;
    MRZ mrz;
    mrz.number = *number;
    mrz.expires = *expires;
    std::tie(mrz.surname, mrz.given) = MRZ::names(MRZ::field(lines.at(layout.nameLine), layout.nameAt, layout.nameLength));
    mrz.kind = passport ? Kind::Passport : cardKind(lines.at(0));
    mrz.nationality = MRZ::countryCode(MRZ::field(lines.at(layout.nationLine), layout.nationAt, 3));
    return mrz;
}

} // namespace

QString MRZ::field(const QString &line, int start, int length)
{
    if (start < 0 || start >= line.size() || length <= 0)
        return {};
    return line.mid(start, length);
}

QString MRZ::asDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u'O': case u'Q': case u'D': c = QLatin1Char('0'); break;
        case u'I': case u'L': c = QLatin1Char('1'); break;
        case u'Z': c = QLatin1Char('2'); break;
        case u'S': c = QLatin1Char('5'); break;
        case u'G': c = QLatin1Char('6'); break;
        case u'B': c = QLatin1Char('8'); break;
        default: break;
        }
    }
    return out;
}

int MRZ::checkDigit(const QString &text)
{
    static constexpr int weights[] = {7, 3, 1};
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int value = 0;
        if (c >= u'0' && c <= u'9')
            value = c - u'0';
        else if (c >= u'A' && c <= u'Z')
            value = c - u'A' + 10;
        sum = (sum + value * weights[i % 3]) % 10;
    }
    return sum;
}

std::optional<QString> MRZ::checkedField(const QString &value, const QString &check, bool digitsOnly)
{
    const QString c = asDigits(check);
    if (c.size() != 1 || !c.at(0).isDigit() || c.at(0).unicode() > u'9')
        return std::nullopt;
    const int wanted = c.at(0).unicode() - u'0';
    QStringList candidates;
    if (!digitsOnly)
        candidates << value;
    candidates << asDigits(value);
    for (const QString &candidate : std::as_const(candidates))
        if (checkDigit(candidate) == wanted)
            return trimFillers(candidate);
    return std::nullopt;
}

std::optional<QDateTime> MRZ::parseDate(const QString &text, const QTimeZone &zone)
{
    if (text.size() != 6)
        return std::nullopt;
    auto two = [&](int at) -> std::optional<int> {
        const QChar a = text.at(at), b = text.at(at + 1);
        if (a.unicode() < u'0' || a.unicode() > u'9' || b.unicode() < u'0' || b.unicode() > u'9')
            return std::nullopt;
        return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
    };
    const auto yy = two(0), mm = two(2), dd = two(4);
    if (!yy || !mm || !dd || *mm < 1 || *mm > 12 || *dd < 1 || *dd > 31)
        return std::nullopt;
    const int year = *yy > 69 ? 1900 + *yy : 2000 + *yy;
    // A day past the month's end (31 April) is not a date: the zone is not read.
    const QDate date(year, *mm, *dd);
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

std::pair<QString, QString> MRZ::names(const QString &field)
{
    QStringList kept;
    for (const QString &part : field.split(QStringLiteral("<<"))) {
        QString p = part;
        p.replace(QLatin1Char('<'), QLatin1Char(' '));
        p = p.trimmed();
        if (!p.isEmpty())
            kept << p;
    }
    if (kept.isEmpty())
        return {};
    const QString surname = kept.takeFirst();
    return {surname, kept.join(QLatin1Char(' '))};
}

std::optional<QString> MRZ::countryCode(const QString &code)
{
    QString c = code.toUpper();
    c.remove(QLatin1Char('<'));
    if (c == QLatin1String("D"))
        return QStringLiteral("DE");
    if (c.size() == 3 && c.startsWith(QLatin1String("GB")))
        return QStringLiteral("GB");
    return alpha2ForAlpha3(c);
}

std::optional<MRZ> MRZ::parseTD3(const QString &line1, const QString &line2, const QTimeZone &zone)
{
    static const Layout td3{44, QStringLiteral("P"), 1, 0, 9, 1, 10, 1, 21, 27, 0, 5, 39,
                            {{1, 0, 10, Covered::Number}, {1, 13, 7, Covered::Digits}, {1, 21, 7, Covered::Digits},
                             {1, 28, 15, Covered::Free}},
                            1, 43};
    return read({line1, line2}, td3, true, zone);
}

std::optional<MRZ> MRZ::parseTD2(const QString &line1, const QString &line2, const QTimeZone &zone)
{
    static const Layout td2{36, QStringLiteral("IACV"), 1, 0, 9, 1, 10, 1, 21, 27, 0, 5, 31,
                            {{1, 0, 10, Covered::Number}, {1, 13, 7, Covered::Digits}, {1, 21, 7, Covered::Digits},
                             {1, 28, 7, Covered::Free}},
                            1, 35};
    return read({line1, line2}, td2, false, zone);
}

std::optional<MRZ> MRZ::parseTD1(const QString &line1, const QString &line2, const QString &line3, const QTimeZone &zone)
{
    static const Layout td1{30, QStringLiteral("IAC"), 0, 5, 14, 1, 15, 1, 8, 14, 2, 0, 30,
                            {{0, 5, 10, Covered::Number}, {0, 15, 15, Covered::Free}, {1, 0, 7, Covered::Digits},
                             {1, 8, 7, Covered::Digits}, {1, 18, 11, Covered::Free}},
                            1, 29};
    return read({line1, line2, line3}, td1, false, zone);
}

std::optional<MRZ> MRZ::parse(const QString &text, const QTimeZone &zone)
{
    const QStringList c = candidateLines(text);
    for (qsizetype i = 0; i < c.size(); ++i) {
        if (i + 1 < c.size()) {
            if (auto r = parseTD3(c.at(i), c.at(i + 1), zone))
                return r;
            if (auto r = parseTD2(c.at(i), c.at(i + 1), zone))
                return r;
        }
        if (i + 2 < c.size())
            if (auto r = parseTD1(c.at(i), c.at(i + 1), c.at(i + 2), zone))
                return r;
    }
    return std::nullopt;
}

} // namespace mivel
