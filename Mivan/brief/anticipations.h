#pragma once

// The assistant's built-in anticipations: routines it keeps for jobs it does without being
// asked (a brief before meetings, filing new downloads, making room when the disk is low).
// Each is on or off by a Boolean under "pro.ant.<kind>" ("pro.ant.meetings",
// "pro.ant.downloads", "pro.ant.diskSpace"): unset (or holding anything but a Boolean), meetings
// and disk space are on and downloads is off. While "pro.autonomy" is "off" every one is off.
// While the meetings or disk-space anticipation is on, its routine does the job and the
// proactive scheduler's own check for it stays silent.
//
// The anticipations live as routines of the routine store under fixed ids, tagged with their
// kind's name: "Get me ready before meetings" (before each meeting, the lead of
// "pro.prepMinutes"), "File new downloads where they belong" (when files arrive in ~/Downloads,
// which the scheduler watches) and "Make room when the disk is low" (when free space drops below
// "pro.diskAlertGB"). `sync` installs, updates or removes them after the switches:
//
//   Anticipations::sync(settings, routines, false, {settings.prepMinutes(), settings.diskAlertGB()}, now);
//
// Main thread.

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace mivel {

class Routines;
class SettingsStore;
struct Routine;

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

    // The values the built-in routines take from the proactive settings.
    struct Values {
        qint64 meetingLeadMinutes = 5;
        double diskBelowGB = 15;
    };

    // For each kind with a routine: while it is on, its routine as built now (approval "auto"
    // while "pro.autonomy" is "act", else "ask"), keeping the stored one's creation date, last
    // run, enabled flag and, unless `resetApproval`, its approval; saved only when that differs
    // from what is stored. While it is off, its routine is taken out of the store. A routine
    // that can't be saved stays as it was (logged).
    static void sync(const SettingsStore &settings, Routines &routines, bool resetApproval, const Values &values,
                     const QDateTime &now);

    // The fixed id of a kind's routine ("0B000000-0000-0000-0000-000000000001" ... "…3").
    [[nodiscard]] static QUuid routineID(Kind kind);
    // The folder the downloads routine watches: "Downloads" in the home folder.
    [[nodiscard]] static QString downloadsFolder();
    // The kind's routine as built now; none for a kind this build has no routine for.
    [[nodiscard]] static std::optional<Routine> builtRoutine(Kind kind, bool automatic, const Values &values,
                                                             const QDateTime &now);
    // The settings keys whose change calls for a sync, and whether it resets approvals.
    [[nodiscard]] static bool concerns(const QString &key, bool *resetApproval);

    static constexpr auto kAutonomyKey = "pro.autonomy";
};

} // namespace mivel
