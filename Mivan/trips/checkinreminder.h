#pragma once

// The user's own check-in reminder for one flight: a notification at the minute online
// check-in opens ("Check in for LH 1234"), and the trip remembered under "trips.reminded" (the
// 40 newest earlier entries and the new one), so "Reminder set" survives a restart.

#include "trips/trip.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace mivel {

class SettingsStore;

inline constexpr auto kRemindedKey = "trips.reminded";

struct CheckInNotification {
    QString title;      // "Check in for " + number (else the trip's title)
    QString body;       // "Check-in for your flight to " + city (else code) + " is open."
    QString identifier; // "checkin|" + id
    QDateTime at;       // the start of the given minute
    bool operator==(const CheckInNotification &) const = default;
};

[[nodiscard]] CheckInNotification checkInNotification(const Trip &trip, const QDateTime &at);
// "trips.reminded" as stored: an array of texts, else empty.
[[nodiscard]] QStringList remindedTrips(const SettingsStore &settings);
// The last 40 of `list`, then `id`.
[[nodiscard]] QStringList withReminded(const QStringList &list, const QString &id);

// Hands the notification to `schedule` (the notifier's), then records the trip; a reminder
// `schedule` couldn't keep is not recorded (false). Main thread.
bool scheduleCheckInReminder(SettingsStore &settings, const Trip &trip, const QDateTime &at,
                             const std::function<bool(const CheckInNotification &)> &schedule);

} // namespace mivel
