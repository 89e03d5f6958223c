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
    const QDateTime local = when.toLocalTime();
    const QLocale locale;
    if (std::optional<QString> text = skeletonText(local.date(), local.time(), "EEEdMMM", locale))
        return *text;
    return locale.toString(local.date(), QStringLiteral("ddd, d MMM"));
}

QString passDigest(const QStringList &parts)
{
    const QByteArray digest = QCryptographicHash::hash(parts.join(u'|').toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(24));
}

} // namespace mivel
