#include "trips/passes/boardingpass.h"

#include "app/skeletondate.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QStringList>

namespace mivel {

QString BoardingPass::title() const
{
    QStringList parts;
    if (!flight.isEmpty())
        parts << flight;
    if (!from.isEmpty() && !to.isEmpty())
        parts << from + QStringLiteral(" → ") + to;
    return parts.join(QStringLiteral(" · "));
}

QString BoardingPass::detail() const
{
    QStringList parts;
    if (seat)
        parts << QStringLiteral("Seat ") + *seat;
    if (departs)
        parts << shortDayText(*departs);
    return parts.join(QStringLiteral(" · "));
}

std::optional<QDate> BoardingPass::flightDay() const
{
    if (day) {
        const QDate read = QDate::fromString(*day, QStringLiteral("yyyyMMdd"));
        if (read.isValid())
            return read;
    }
    if (departs && departs->isValid())
        return departs->toLocalTime().date();
    return std::nullopt;
}

std::optional<QString> BoardingPass::checkedSeat(const QString &field)
{
    QString seat = field.trimmed().toUpper();
    while (seat.size() > 1 && seat.startsWith(u'0'))
        seat.remove(0, 1);
    if (seat.isEmpty() || seat.size() > 4 || seat == QLatin1String("0"))
        return std::nullopt;
    for (QChar c : seat)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    return seat;
}

QString BoardingPass::makeID(const QString &flight, const std::optional<QDate> &day, const QString &passenger)
{
    QString flightText = flight;
    flightText.remove(u' ');
    const QString dayPart = day && day->isValid() ? dayKey(day->year(), day->month(), day->day()) : QStringLiteral("nodate");
    return passDigest({QStringLiteral("boarding"), flightText, dayPart, passenger.toLower()});
}

QString dayKey(int year, int month, int day)
{
    return QString::asprintf("%04d%02d%02d", year, month, day);
}

QString shortDayText(const QDateTime &when)
{
    return formattedDay(when.toLocalTime().date(), DayForm::WeekdayDayMonth);
}

QString passDigest(const QStringList &parts)
{
    const QByteArray digest = QCryptographicHash::hash(parts.join(u'|').toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

} // namespace mivel
