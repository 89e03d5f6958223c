// Checking a reading against its mail: keep only what the mail's own subject and body bear out.
// Fields that fail are removed one by one; the reading itself is never refused here.

#include "mail/mailitem.h"
#include "mail/mailsense.h"

#include <QChar>

#include <cmath>

namespace mivel::MailSense {

namespace {

constexpr qint64 kBefore = 5'356'800;  // 62 days
constexpr qint64 kAfter = 47'520'000;  // 550 days
constexpr qint64 kLongestLeg = 144'000; // 40 hours

// The code point that ends just before `index`, or 0 at the start.
char32_t pointBefore(const QString &text, qsizetype index)
{
    if (index <= 0)
        return 0;
    const QChar low = text.at(index - 1);
    if (low.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(index - 2), low);
    return low.unicode();
}

// The code point that starts at `index`, and its length in UTF-16 units; 0 past the end.
std::pair<char32_t, qsizetype> pointAt(const QString &text, qsizetype index)
{
    if (index >= text.size())
        return {0, 0};
    const QChar high = text.at(index);
    if (high.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(high, text.at(index + 1)), 2};
    return {high.unicode(), 1};
}

bool isNumber(char32_t point)
{
    return point != 0 && QChar::isNumber(point);
}

// Whether an identifier of the reading stands in the mail's identifier text.
bool borneOut(const std::optional<QString> &value, const QString &identifiers)
{
    if (!value)
        return false;
    const QString key = identifierKey(*value);
    return key.size() >= 4 && identifiers.contains(key);
}

void keepIfBorneOut(std::optional<QString> &field, const QString &identifiers)
{
    if (field && !borneOut(field, identifiers))
        field.reset();
}

bool inWindow(const QDateTime &time, const QDateTime &start, const QDateTime &end)
{
    return time >= start && time <= end;
}

double roundedToCents(double value)
{
    return std::round(value * 100.0) / 100.0; // half away from zero
}

} // namespace

QString identifierKey(const QString &text)
{
    const QString upper = text.toUpper();
    QString key;
    key.reserve(upper.size());
    const qsizetype size = upper.size();
    for (qsizetype i = 0; i < size;) {
        const auto [point, width] = pointAt(upper, i);
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point))
            key.append(upper.constData() + i, width);
        i += width;
    }
    return key;
}

QString grouped(qint64 value, const QString &separator)
{
    const QString digits = QString::number(value);
    if (digits.size() < 4)
        return digits;
    QString out;
    const qsizetype head = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.left(head);
    for (qsizetype i = head; i < digits.size(); i += 3)
        out += separator + digits.mid(i, 3);
    return out;
}

bool amountAppears(double amount, const QString &text)
{
    // No amount a mail could write is this large; checking first keeps the conversion defined.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1.0e15)
        return false;
    const qint64 cents = std::llround(std::fabs(amount) * 100.0);
    const qint64 units = cents / 100;
    const QString fraction = QString::asprintf("%02d", int(cents % 100));

    QStringList candidates = {
        QString::number(units) + u',' + fraction,
        QString::number(units) + u'.' + fraction,
        grouped(units, QStringLiteral(".")) + u',' + fraction,
        grouped(units, QStringLiteral(",")) + u'.' + fraction,
        grouped(units, QStringLiteral(" ")) + u',' + fraction,
    };
    if (cents % 100 == 0)
        candidates << QString::number(units) << grouped(units, QStringLiteral("."))
                   << grouped(units, QStringLiteral(","));

    QString haystack = text;
    haystack.replace(QChar(0x00A0), u' ');
    for (const QString &candidate : std::as_const(candidates)) {
        qsizetype from = 0;
        while (true) {
            const qsizetype at = haystack.indexOf(candidate, from);
            if (at < 0)
                break;
            const qsizetype end = at + candidate.size();
            bool counts = !isNumber(pointBefore(haystack, at));
            if (counts) {
                const auto [next, width] = pointAt(haystack, end);
                if (next != 0) {
                    if (isNumber(next))
                        counts = false;
                    else if ((next == U',' || next == U'.') && isNumber(pointAt(haystack, end + width).first))
                        counts = false;
                }
            }
            if (counts)
                return true;
            from = end;
        }
    }
    return false;
}

std::optional<Leg> checkLeg(const Leg &leg, const QString &identifiers, const QDateTime &windowStart,
                            const QDateTime &windowEnd, const QTimeZone &zone)
{
    Leg out = leg;
    keepIfBorneOut(out.number, identifiers);
    keepIfBorneOut(out.confirmation, identifiers);
    const auto departs = parseDayTime(out.departs, zone);
    if (const auto arrives = parseDayTime(out.arrives, zone); arrives && departs) {
        const qint64 flight = departs->secsTo(*arrives);
        if (flight <= 0 || flight > kLongestLeg)
            out.arrives.reset();
    }
    if (!departs)
        return std::nullopt;
    // Without an arrival time for the mail there is no window to hold the leg to.
    if (windowStart.isValid() && windowEnd.isValid() && !inWindow(*departs, windowStart, windowEnd))
        return std::nullopt;
    return out;
}

Reading check(const Reading &reading, const MailItem &mail, const QTimeZone &zone)
{
    Reading r = reading;
    const QString text = mail.subject + u'\n' + mail.body;
    const QString identifiers = identifierKey(text);

    keepIfBorneOut(r.tracking, identifiers);
    keepIfBorneOut(r.order, identifiers);
    keepIfBorneOut(r.invoice, identifiers);
    keepIfBorneOut(r.reference, identifiers);

    if (r.certainty == QStringLiteral("sure") && !borneOut(r.quote, identifiers))
        r.certainty = QStringLiteral("unsure");

    bool dropCurrency = false;
    if (r.amount && !amountAppears(*r.amount, text)) {
        r.amount.reset();
        dropCurrency = true;
    }
    if (r.each) {
        if (!amountAppears(*r.each, text)) {
            r.each.reset();
        } else if (!r.amount || std::fabs(*r.amount - *r.each) < 0.005) {
            r.amount = roundedToCents(*r.each * double(r.count.value_or(1)));
            dropCurrency = false;
        }
    }
    if (dropCurrency)
        r.currency.reset();

    const QDateTime arrived = mail.header.received;
    QDateTime start, end;
    if (arrived.isValid()) {
        start = arrived.addSecs(-kBefore);
        end = arrived.addSecs(kAfter);
        for (std::optional<QString> *field : {&r.delivery, &r.due, &r.renews, &r.trialEnds, &r.returnBy}) {
            const auto day = parseDay(*field, zone);
            if (day && !inWindow(*day, start, end))
                field->reset();
        }
        if (r.when) {
            const auto day = parseDay(r.when->left(10), zone);
            if (day && !inWindow(*day, start, end))
                r.when.reset();
        }
    }
    if (r.trip)
        r.trip = checkLeg(*r.trip, identifiers, start, end, zone);
    if (r.legs) {
        QList<Leg> kept;
        for (const Leg &leg : std::as_const(*r.legs))
            if (auto checked = checkLeg(leg, identifiers, start, end, zone))
                kept.append(*checked);
        r.legs = kept;
    }
    return r;
}

} // namespace mivel::MailSense
