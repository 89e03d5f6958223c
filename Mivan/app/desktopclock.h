#pragma once

// The desktop's clock format: whether its clock shows 24 or 12 hours. GNOME keeps the choice in
// the setting "clock-format" of "org.gnome.desktop.interface" ("24h" or "12h"); it is read at
// every call, so a change made in the desktop's settings shows at the next tick. Without that
// setting (another desktop, no schema installed) the locale decides.

namespace mivel {

enum class HourCycle { Locale, TwentyFour, Twelve };

// The desktop's choice, Locale when it has none. Any thread.
[[nodiscard]] HourCycle desktopHourCycle();

// The hour cycle a "clock-format" value names: "24h", "12h", else Locale.
[[nodiscard]] HourCycle hourCycleOf(const char *clockFormat);

} // namespace mivel
