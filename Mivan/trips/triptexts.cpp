#include "trips/triptexts.h"

namespace mivel {

QString minutesText(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QStringLiteral(" h");
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::number(minutes % 60);
}

std::optional<QString> durationText(const Trip &trip)
{
    if (!trip.arrives || !trip.departs.isValid() || !trip.arrives->isValid())
        return std::nullopt;
    const qint64 minutes = trip.departs.secsTo(*trip.arrives) / 60;
    if (minutes <= 0)
        return std::nullopt;
    return minutesText(minutes);
}

} // namespace mivel
