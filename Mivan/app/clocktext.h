#pragma once

// The one way the app writes a time of day. A time is shown on the clock of the place it belongs
// to (the user's zone, an airport's, a trip's) in the locale's words, with the hours the
// desktop's clock counts (its "clock-format" setting; the locale's where it has none), never
// with seconds: "18:15", "6:15 PM", "18:15 Uhr" is never written, "18:15" in German.

#include "app/desktopclock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace mivel {

// Whose clock a time is read on: a zone (none: the computer's at the moment of use, so that a
// change of zone shows at the next tick), the locale's words and the hours the clock counts.
struct UserClock {
    std::optional<QTimeZone> zone;
    QLocale locale;
    HourCycle hours = HourCycle::Locale;

    [[nodiscard]] QTimeZone userZone() const { return zone ? *zone : QTimeZone::systemTimeZone(); }
    // The computer's zone (read at each use), the user's locale and the desktop's clock format.
    [[nodiscard]] static UserClock desktop();
};

// A wall time in hours and minutes: on a 24-hour clock "18:15", on a 12-hour one "6:15 PM" (the
// locale's own words for the half of the day), on the locale's ("jjmm": "18:15" in en_GB and
// de_DE, "6:15 PM" in en_US; the C locale counts 24 hours as its own "HH:mm:ss" does).
[[nodiscard]] QString clockText(QTime time, const QLocale &locale = QLocale(), HourCycle hours = desktopHourCycle());

// The time of day of `moment` on `clock`'s zone, as above.
[[nodiscard]] QString clockText(const QDateTime &moment, const UserClock &clock = UserClock::desktop());

// The ICU skeleton of a clock's hours and minutes in `locale` ("HHmm", "hmm", "jjmm"), for texts
// that join a day to the time in the locale's order.
[[nodiscard]] const char *clockSkeleton(const QLocale &locale, HourCycle hours);

} // namespace mivel
