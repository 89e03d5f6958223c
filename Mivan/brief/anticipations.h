#pragma once

// The assistant's built-in anticipations: routines it keeps for jobs it does without being
// asked (a brief before meetings, filing new downloads, making room when the disk is low).
// Each is on or off by a Boolean under "pro.ant.<kind>" ("pro.ant.meetings",
// "pro.ant.downloads", "pro.ant.diskSpace"): unset (or holding anything but a Boolean), meetings
// and disk space are on and downloads is off. While "pro.autonomy" is "off" every one is off.
// While the meetings or disk-space anticipation is on, its routine does the job and the
// proactive scheduler's own check for it stays silent.

#include <QString>

namespace mivel {

class SettingsStore;

class Anticipations
{
public:
    enum class Kind { Meetings, Downloads, DiskSpace };

    [[nodiscard]] static bool isOn(const SettingsStore &settings, Kind kind);
    // Writes the kind's switch (the autonomy level is left as it is).
    static void setOn(SettingsStore &settings, Kind kind, bool on);

    // "meetings", "downloads", "diskSpace".
    [[nodiscard]] static QString name(Kind kind);
    // "pro.ant." and the name.
    [[nodiscard]] static QString key(Kind kind);

    static constexpr auto kAutonomyKey = "pro.autonomy";
};

} // namespace mivel
