#pragma once

// The desktop's clock format: whether its clock shows 24 or 12 hours. GNOME keeps the choice in
// the setting "clock-format" of "org.gnome.desktop.interface" ("24h" or "12h"); it is read at
// every call, so a change made in the desktop's settings shows at the next tick. Without that
// setting (another desktop, no schema installed) the locale decides.

#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

namespace mivel {

enum class HourCycle { Locale, TwentyFour, Twelve };

// The desktop's choice, Locale when it has none. Any thread.
[[nodiscard]] HourCycle desktopHourCycle();

// The hour cycle a "clock-format" value names: "24h", "12h", else Locale.
[[nodiscard]] HourCycle hourCycleOf(const char *clockFormat);

// An hour cycle as clockText takes it: true for 24 hours, false for 12, none for the locale's.
[[nodiscard]] constexpr std::optional<bool> twentyFourHoursOf(HourCycle hours)
{
    switch (hours) {
    case HourCycle::TwentyFour:
        return true;
    case HourCycle::Twelve:
        return false;
    case HourCycle::Locale:
        break;
    }
    return std::nullopt;
}

// A wall time as the desktop's clock shows it now (clockText with desktopHourCycle()): "18:15",
// "6:15 PM"; never seconds.
[[nodiscard]] QString desktopClockText(QTime time, const QLocale &locale = QLocale());

} // namespace mivel
