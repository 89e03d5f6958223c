#pragma once

// wind_down: Night mode in one confirmed step (dark colour scheme, the output volume lowered to
// 25% but never raised, playing music paused — one Undo for all of it), then tonight's bedtime
// and tomorrow's wake time as JSON {bedtime, done, failed, wake, why}. The steps run as the Night
// mode through the mode runner (each through its own tool); a step that fails is listed under
// "failed", never under "done".

#include "agent/tools/mivantool.h"
#include "brief/dailybrief.h"
#include "routines/mode.h"
#include "trips/triptexts.h"

#include <functional>

namespace mivel {
class DesktopSettings;
}

namespace mivel::day {

class WindDownTool final : public MivanTool
{
public:
    // Runs the Night mode's steps for the call's context; the outcome lists what was done.
    using RunMode = std::function<QCoro::Task<ModeOutcome>(Mode mode, ToolContext &context)>;
    // Tonight's estimate (tomorrow's first commitments, last night's sleep) at `now`.
    using Evening = std::function<QCoro::Task<brief::Evening>(QDateTime now)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int kNightVolume = 25;

    // `times`: the zone and clock format the card's times are written in.
    WindDownTool(DesktopSettings &settings, RunMode runMode, Evening evening, Clock clock = {},
                 TripClock times = TripClock::desktop());

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The Night mode's steps; the volume step only when the output is louder than the night's
    // level (`level` none: not known, no volume step).
    [[nodiscard]] static QList<ModeStep> nightSteps(std::optional<int> level);
    // The done card's title: "Night mode on" only when no step failed, else how many failed.
    [[nodiscard]] static QString cardTitle(const ModeOutcome &outcome);

private:
    DesktopSettings &m_settings;
    RunMode m_runMode;
    Evening m_evening;
    Clock m_clock;
    TripClock m_times;
};

} // namespace mivel::day
