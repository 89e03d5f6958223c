#include "healthimport/reportdates.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace mivel::health {
namespace {

constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;

const QHash<QString, int> &monthNames()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> m;
        const char *const table[][2] = {
            {"january", "1"},   {"jan", "1"},       {"february", "2"}, {"feb", "2"},     {"march", "3"},
            {"mar", "3"},       {"april", "4"},     {"apr", "4"},      {"may", "5"},     {"june", "6"},
            {"jun", "6"},       {"july", "7"},      {"jul", "7"},      {"august", "8"},  {"aug", "8"},
            {"september", "9"}, {"sept", "9"},      {"sep", "9"},      {"october", "10"}, {"oct", "10"},
            {"november", "11"}, {"nov", "11"},      {"december", "12"}, {"dec", "12"},
            // Italian
            {"gennaio", "1"},   {"gen", "1"},       {"febbraio", "2"}, {"marzo", "3"},   {"aprile", "4"},
            {"maggio", "5"},    {"mag", "5"},       {"giugno", "6"},   {"giu", "6"},     {"luglio", "7"},
            {"lug", "7"},       {"agosto", "8"},    {"ago", "8"},      {"settembre", "9"}, {"set", "9"},
            {"sett", "9"},      {"ottobre", "10"},  {"ott", "10"},     {"novembre", "11"}, {"dicembre", "12"},
            {"dic", "12"},
        };
        for (const auto &row : table)
            m.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]).toInt());
        return m;
    }();
    return names;
}

QString monthPattern()
{
    QStringList names = monthNames().keys();
    // Longest first, so "march" is tried before "mar".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return QStringLiteral("(") + names.join(u'|') + QStringLiteral(")(?!\\p{L})");
}

const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\d.,/-])(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?![\\d/-]|[.,]\\d)"),
                                       kOptions);
    return re;
}

const QRegularExpression &numericPattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![\\d.,/-])(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?![\\d/-]|[.,]\\d)"), kOptions);
    return re;
}

const QRegularExpression &dayMonthPattern()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\d])(\\d{1,2})(?:st|nd|rd|th|°|º)?[\\s\\-/.]*")
                                           + monthPattern() + QStringLiteral("\\.?[\\s\\-/.,]*(\\d{4}|\\d{2})(?!\\d)"),
                                       kOptions | QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &monthDayPattern()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\p{L}\\d])") + monthPattern()
                                           + QStringLiteral("\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})(?!\\d)"),
                                       kOptions | QRegularExpression::CaseInsensitiveOption);
    return re;
}

int fullYear(const QString &digits)
{
    const int y = digits.toInt();
    if (digits.size() == 4)
        return y;
    return y < 70 ? 2000 + y : 1900 + y;
}

void add(QList<FoundDate> &out, const QRegularExpressionMatch &m, int year, int month, int day)
{
    const QDate date(year, month, day);
    if (date.isValid())
        out << FoundDate{date, m.capturedStart(0), m.capturedLength(0)};
}

} // namespace

QList<FoundDate> findDates(QStringView text, DateOrder order)
{
    QList<FoundDate> all;
    for (auto it = isoPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(all, m, m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }
    for (auto it = numericPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int a = m.captured(1).toInt();
        const int b = m.captured(3).toInt();
        const int year = fullYear(m.captured(4));
        // A number above 12 can only be the day.
        const bool dayFirst = a > 12 ? true : b > 12 ? false : order == DateOrder::DayFirst;
        add(all, m, year, dayFirst ? b : a, dayFirst ? a : b);
    }
    for (auto it = dayMonthPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(all, m, fullYear(m.captured(3)), monthNames().value(m.captured(2).toLower()), m.captured(1).toInt());
    }
    for (auto it = monthDayPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(all, m, m.captured(3).toInt(), monthNames().value(m.captured(1).toLower()), m.captured(2).toInt());
    }
    std::stable_sort(all.begin(), all.end(), [](const FoundDate &a, const FoundDate &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    // One date per stretch of text: the first, longest one.
    QList<FoundDate> out;
    qsizetype end = -1;
    for (const FoundDate &d : std::as_const(all)) {
        if (d.start < end)
            continue;
        out << d;
        end = d.start + d.length;
    }
    return out;
}

std::optional<FoundDate> firstDate(QStringView text, DateOrder order)
{
    const QList<FoundDate> dates = findDates(text, order);
    if (dates.isEmpty())
        return std::nullopt;
    return dates.first();
}

DateOrder dateOrderOf(const QString &text)
{
    int dayFirst = 0;
    int monthFirst = 0;
    for (auto it = numericPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int a = m.captured(1).toInt();
        const int b = m.captured(3).toInt();
        if (a > 12 && a <= 31 && b >= 1 && b <= 12)
            ++dayFirst;
        else if (b > 12 && b <= 31 && a >= 1 && a <= 12)
            ++monthFirst;
    }
    if (dayFirst != monthFirst)
        return dayFirst > monthFirst ? DateOrder::DayFirst : DateOrder::MonthFirst;
    static const QRegularExpression us(
        QStringLiteral("\\b(?:AL|AK|AZ|AR|CA|CO|CT|DE|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|"
                       "NM|NY|NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY|DC),?\\s+\\d{5}(?:-\\d{4})?\\b"
                       "|\\bU\\.?S\\.?A\\b|\\bUnited States\\b|\\bCLIA\\b|\\bQuest Diagnostics\\b|\\bLabCorp\\b"
                       "|\\bLaboratory Corporation of America\\b"),
        kOptions);
    return us.match(text).hasMatch() ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

} // namespace mivel::health
