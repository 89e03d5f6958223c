#pragma once

// What the memory insight tools share: the user's clock, zone and region (fixed ones in tests),
// and the few texts every one of them writes the same way.

#include "app/clocktext.h"
#include "app/graphemes.h"
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace mivel {

// The user's clock, time zone and region as the insight tools read them. The default is the
// system's; tests give fixed ones.
struct LocalClock {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
    // The clock's hours; none: the desktop's clock format at each use.
    std::optional<HourCycle> hours;

    [[nodiscard]] QDateTime current() const { return now(); }
    [[nodiscard]] HourCycle hourCycle() const { return hours ? *hours : desktopHourCycle(); }
    // The clock its times are written on (clockText).
    [[nodiscard]] UserClock userClock() const { return {zone, locale, hourCycle()}; }
};

// Seconds as a short duration, rounded to whole seconds (halves away from zero): "45s" under a
// minute, "12m" under an hour, "3h" for whole hours, else "3h 20m". Negative and not-a-number
// values read as 0s.
[[nodiscard]] QString shortDuration(double seconds);

// A moment in the region's short date and the clock's time, in `zone` ("6/20/26 3:45 PM" in
// US English, "20/06/26 15:45" in Italian); never seconds.
[[nodiscard]] QString dateTimeText(const QDateTime &moment, const LocalClock &clock);

// A moment with the region's abbreviated date and the clock's time, in `zone` ("Dec 16, 2025, 9:41 PM").
[[nodiscard]] QString abbreviatedDateTimeText(const QDateTime &moment, const LocalClock &clock);

// Whether `text` contains `part`, ignoring letter case.
[[nodiscard]] bool containsIgnoringCase(const QString &text, const QString &part);

// A search snippet without the « and » around its matched words.
[[nodiscard]] QString unmarkedSnippet(QString snippet);

} // namespace mivel
