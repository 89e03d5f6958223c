#include "trips/checkinreminder.h"

#include "app/settingsstore.h"

#include <QTimeZone>

#include <algorithm>

namespace mivel {

CheckInNotification checkInNotification(const Trip &trip, const QDateTime &at)
{
    CheckInNotification n;
    n.title = QStringLiteral("Check in for ") + (trip.number.isEmpty() ? trip.title() : trip.number);
    n.body = QStringLiteral("Check-in for your flight to ") + (trip.to.city.isEmpty() ? trip.to.code : trip.to.city)
             + QStringLiteral(" is open.");
    n.identifier = QStringLiteral("checkin|") + trip.id();
    const QDateTime local = at.toLocalTime();
    n.at = QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), local.timeZone());
    return n;
}

QStringList remindedTrips(const SettingsStore &settings)
{
    const auto stored = settings.object(QLatin1String(kRemindedKey));
    if (!stored)
        return {};
    if (stored->typeId() == QMetaType::QStringList)
        return stored->toStringList();
    if (stored->typeId() != QMetaType::QVariantList)
        return {};
    QStringList ids;
    for (const QVariant &v : stored->toList()) {
        if (v.typeId() != QMetaType::QString)
            return {};
        ids << v.toString();
    }
    return ids;
}

QStringList withReminded(const QStringList &list, const QString &id)
{
    QStringList kept = list.mid(std::max<qsizetype>(0, list.size() - 40));
    kept << id;
    return kept;
}

bool scheduleCheckInReminder(SettingsStore &settings, const Trip &trip, const QDateTime &at,
                             const std::function<bool(const CheckInNotification &)> &schedule)
{
    if (schedule && !schedule(checkInNotification(trip, at)))
        return false;
    settings.setValue(QLatin1String(kRemindedKey), QVariant(withReminded(remindedTrips(settings), trip.id())));
    return true;
}

} // namespace mivel
