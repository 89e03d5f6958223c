#pragma once

#include <QDateTime>

namespace mivel {

class SettingsStore;

// Whether the dashboard's morning sweep plays: once per calendar day across launches, never
// with reduced motion and never in a test run. The day is stored before the sweep plays.
class MorningCurtain
{
public:
    static constexpr auto kDayKey = "dashboard.curtainDay";

    enum class Motion { Full, Reduced };
    enum class Run { Normal, Test };

    // The start of the local calendar day of `now`, in seconds since 1970.
    [[nodiscard]] static double dayStart(const QDateTime &now);

    // True when the sweep should play now; it then stores today under "dashboard.curtainDay".
    // Reduced motion and test runs store nothing, so the sweep can still play later that day.
    [[nodiscard]] static bool claim(SettingsStore &settings, const QDateTime &now, Motion motion, Run run);
};

} // namespace mivel
