#include "mail/mailsense.h"

#include "app/wallclock.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace mivel {

namespace {

// Digits only, after one optional leading "+"; nothing for anything else or too large a number.
std::optional<int> decimal(QStringView piece)
{
    if (piece.startsWith(u'+'))
        piece = piece.mid(1);
    if (piece.isEmpty() || piece.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The pieces of `text` between `separator`s that read as decimal integers, empty pieces and
// pieces that aren't integers dropped.
QList<int> integers(QStringView text, QChar separator)
{
    QList<int> out;
    for (QStringView piece : text.split(separator, Qt::SkipEmptyParts))
        if (auto n = decimal(piece))
            out.append(*n);
    return out;
}

// A text from a stored bill on one line: its line breaks (which would start a line of their own
// in the request, a made-up "Bill 2: ..." say) become blanks.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085)
            || c == u'\v' || c == u'\f')
            c = u' ';
    return text;
}

// A zone that can place a wall-clock time: the given one, or the computer's own.
QTimeZone zoneOrLocal(const QTimeZone &zone)
{
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

} // namespace

std::optional<QDateTime> parseDay(const std::optional<QString> &text, const QTimeZone &zone)
{
    if (!text || text->size() != 10)
        return std::nullopt;
    const QList<int> parts = integers(*text, u'-');
    if (parts.size() != 3)
        return std::nullopt;
    const int year = parts[0], month = parts[1], day = parts[2];
    if (year < 2000 || year > 2100)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day)
        return std::nullopt;
    const QDateTime noon = wallClockTime(date, QTime(12, 0), zoneOrLocal(zone)).value_or(QDateTime());
    if (!noon.isValid())
        return std::nullopt;
    return noon;
}

std::optional<QDateTime> parseDayTime(const std::optional<QString> &text, const QTimeZone &zone)
{
    if (!text || text->size() < 16)
        return std::nullopt;
    const auto day = parseDay(text->left(10), zone);
    if (!day)
        return std::nullopt;
    const QList<int> parts = integers(QStringView(*text).mid(11, 5), u':');
    if (parts.size() != 2 || parts[0] < 0 || parts[0] > 23 || parts[1] < 0 || parts[1] > 59)
        return std::nullopt;
    const QTimeZone placed = zoneOrLocal(zone);
    const QDate date = day->toTimeZone(placed).date();
    const QDateTime at = wallClockTime(date, QTime(parts[0], parts[1]), placed).value_or(QDateTime());
    if (!at.isValid())
        return std::nullopt;
    return at;
}

namespace MailSense {

std::optional<OrderStatus> Reading::orderStatus() const
{
    if (!status)
        return std::nullopt;
    static const std::pair<const char *, OrderStatus> table[] = {
        {"ordered", OrderStatus::Ordered},     {"shipped", OrderStatus::Shipped},
        {"in_transit", OrderStatus::InTransit}, {"out_for_delivery", OrderStatus::OutForDelivery},
        {"delivered", OrderStatus::Delivered}, {"returned", OrderStatus::Returned},
        {"cancelled", OrderStatus::Cancelled},
    };
    for (const auto &[word, value] : table)
        if (*status == QLatin1String(word))
            return value;
    return std::nullopt;
}

const QSet<QString> &kinds()
{
    static const QSet<QString> set = {
        QStringLiteral("parcel"),      QStringLiteral("order"),        QStringLiteral("bill"),
        QStringLiteral("payment"),     QStringLiteral("receipt"),      QStringLiteral("renewal"),
        QStringLiteral("booking"),     QStringLiteral("subscription"), QStringLiteral("ad"),
        QStringLiteral("other"),       QStringLiteral("appointment"),  QStringLiteral("waiting"),
        QStringLiteral("promise"),     QStringLiteral("lab_report"),   QStringLiteral("statement"),
        QStringLiteral("document"),
    };
    return set;
}

QList<OpenBill> openBills(const QList<OpenBill> &bills, const QDateTime &now)
{
    constexpr qint64 kReach = 5'184'000; // 60 days
    QList<OpenBill> open;
    for (const OpenBill &bill : bills) {
        if (bill.paid)
            continue;
        const std::optional<QDateTime> &day = bill.due ? bill.due : bill.issued;
        if (!day || !day->isValid())
            continue;
        if (std::abs(now.secsTo(*day)) < kReach)
            open.append(bill);
    }
    std::stable_sort(open.begin(), open.end(), [](const OpenBill &a, const OpenBill &b) {
        if (a.due && b.due)
            return *a.due < *b.due;
        return a.due.has_value() && !b.due.has_value();
    });
    if (open.size() > 12)
        open.resize(12);
    return open;
}

QString billsBlock(const QList<OpenBill> &bills, const QTimeZone &zone)
{
    QString block = QStringLiteral(
        "These bills are still open. For a payment or a receipt, \"pays\": the number of the open bill its money "
        "pays \u2014 only when the company and the amount (or the invoice number) are that bill's; leave it out "
        "otherwise.\n");
    const QString dot = QStringLiteral(" \u00B7 ");
    int number = 0;
    for (const OpenBill &bill : bills) {
        block += QStringLiteral("Bill %1: %2").arg(++number).arg(oneLine(bill.payee));
        if (bill.amount)
            block += dot + QString::asprintf("%.2f", *bill.amount) + u' ' + oneLine(bill.currency.value_or(QString()));
        if (bill.due && bill.due->isValid())
            block += dot + QStringLiteral("due ") + bill.due->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd"));
        if (bill.ref)
            block += dot + QStringLiteral("invoice ") + oneLine(*bill.ref);
        block += u'\n';
    }
    return block;
}

QString arrivalLabel(const QDateTime &time, const QTimeZone &zone)
{
    static const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return british.toString(time.toTimeZone(zone), QStringLiteral("dddd d MMMM yyyy, HH:mm"));
}

QString cleanBody(const QString &body)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\x{00A0}]+"));
    static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString text = body;
    text.replace(blanks, QStringLiteral(" "));
    text.replace(blankLines, QStringLiteral("\n"));
    return text.trimmed();
}

} // namespace MailSense

} // namespace mivel
