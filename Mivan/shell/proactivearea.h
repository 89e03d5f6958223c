#pragma once

// The proactive assistant as an area of the root: the notifier, the notice queue the features
// tell the user through, the proactive settings with their section of the settings window, the
// presence tests, the scheduler (`Proactive`) with its minute's check, the focus session with its
// agent tool "focus", the low-disk warning, the saved modes, and the automations: the one
// routine runner and scheduler, with the built-in meeting and disk routines kept in line with
// the anticipations' switches.
// The queue's held notices go out at the first delivery of the day window: the area delivers
// once the services start and again each morning at 08:00 while the app runs. The scheduler
// starts with the services too.

#include "agent/tools/toolregistry.h"
#include "app/area.h"
#include "platform/locationsource.h"
#include "proactive/habits.h"
#include "proactive/meetingprep.h"
#include "proactive/proactive.h"
#include "routines/automationtools.h"
#include "routines/modestore.h"
#include "routines/routineexecution.h"
#include "routines/routinescheduler.h"

#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace mivel {

class ContextEvents;
class DesktopNotifications;
class Routines;
class IdleTime;
class DiskAlert;
class FocusSession;
class Notices;
class Notifier;
class Outcomes;
class Presence;
class Refreshes;
class ProactiveSettings;
class ModeRunner;
class ToolRegistry;
class SessionWatch;
class SettingsStore;
class Undoer;
class UndoJournal;

class ProactiveArea final : public Area
{
public:
    // What this build does on its own, each showing its section of the settings: a feature's
    // check turns its own on when it is plugged in, so no switch drives nothing.
    struct Features {
        bool brief = false;
        bool evening = false;
        bool recap = false;
        bool meetingPrep = false;
        bool diskAlert = false;
        bool habits = false;
        bool weather = false;
        [[nodiscard]] QStringList names() const;
    };

    // What the scheduler's checks read of other areas and of the desktop, handed in by the root;
    // each may be none (its check then does nothing).
    struct Checks {
        AppActivationWatch *activations = nullptr; // must outlive the area
        std::unique_ptr<IdleTime> idle;
        Proactive::RecentSessions recentSessions;
        Proactive::PlanClashes planClashes;
        // The documents' renewal reminders, which the minute's check runs once a day.
        std::function<void(QDateTime now)> remindRenewals;
        std::function<QString(double seconds)> durationText;
        // The screen memory's uses for the habits (none: no habits, their switch hidden) and
        // the routines' instructions that hide the habits they cover.
        Habits::ReadUses habitUses;
        Habits::RoutineInstructions routineInstructions;
        // The events of the user's calendars, for meeting preparation (none: no preparation).
        MeetingPrep::Calendar calendar;
        // Whether the built-in meeting or disk routine does that job itself (then the
        // scheduler's own check stays silent); none: no such routine.
        std::function<bool()> meetingRoutine;
        std::function<bool()> diskRoutine;
        // The day's brief for the morning brief and the evening wind-down (the morning window's
        // area), tonight's bedtime as stored and its store, and the day's time at the computer
        // for the recap; each none: its step does nothing and its settings stay hidden.
        Proactive::BuildBrief dayBrief;
        // The brief has a weather loader: the Daily Brief's "Weather for" field shows.
        bool briefWeather = false;
        // The desktop's location service, for "Use my location" beside the brief's city (none:
        // no button).
        std::shared_ptr<LocationSource> location;
        Proactive::ReadRecap recap;
        std::function<void(std::optional<QDateTime>)> setBedtime;
        std::function<std::optional<QDateTime>()> bedtime;
        std::function<QString(QDateTime)> timeText;
    };

    // Everything given by reference must outlive the area. `session` says whether the screen
    // is locked (none: never taken as locked); it starts with the services.
    ProactiveArea(SettingsStore &settings, DesktopNotifications &notices, UndoJournal &journal, Undoer &undoer,
                  std::unique_ptr<SessionWatch> session, Checks checks);
    ~ProactiveArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("proactive"); }
    [[nodiscard]] QList<AreaStep> steps() override;
    [[nodiscard]] QList<AreaSettingsTab> settingsTabs() const override;
    void addTools(ToolCatalogue &catalogue) override;
    // Modes run their steps through the registry; what they must ask goes through the notifier.
    void useRegistry(const ToolRegistry &registry) override;
    void shutDown() override;
    // A routine is running: an update waits for it.
    [[nodiscard]] bool busy() const override;
    // A meeting notice opens the panel on a brief of its meeting as the calendar has it then.
    [[nodiscard]] QList<AreaNoticeRoute> noticeRoutes() override;

    [[nodiscard]] Notifier &notifier() { return *m_notifier; }
    [[nodiscard]] Notices &notices() { return *m_notices; }
    [[nodiscard]] ProactiveSettings &settings() { return *m_settings; }
    [[nodiscard]] Features &features() { return m_features; }
    [[nodiscard]] Presence &presence() { return *m_presence; }
    [[nodiscard]] Proactive &proactive() { return *m_proactive; }
    // The focus session the tool starts and the focus nudge reads.
    [[nodiscard]] FocusSession &focusSession() { return *m_focus; }
    // The low-disk warning, for the minute's check to call.
    [[nodiscard]] DiskAlert &diskAlert() { return *m_disk; }
    // What became of the assistant's offers ("outcomes.json"); its muted kinds show in the
    // settings section with a way to offer them again.
    [[nodiscard]] Outcomes &outcomes() { return *m_outcomes; }
    // The habits the "habits" tool shows; the chat's suggestions can offer the first.
    [[nodiscard]] Habits &habits() { return *m_habits; }
    // The other areas' background refreshes, which the minute's check starts.
    void useRefreshes(QList<AreaRefresh> refreshes);
    [[nodiscard]] Refreshes &backgroundRefreshes() { return *m_refreshes; }
    // Meeting preparation; none without a calendar.
    [[nodiscard]] MeetingPrep *meetingPrep() { return m_meetings.get(); }
    // The saved modes ("modes.json"); they run once the registry is handed in.
    [[nodiscard]] ModeStore &modes() { return *m_modes; }
    // Runs the stored mode and tells how it went ("3 steps done"), with Undo when it changed
    // something.
    void runMode(const QUuid &id, const QString &origin);
    // Runs a mode in a chat's turn: what its steps must ask is asked in `parent` (the turn's
    // context), and the mode's last run is stamped. Before the registry is handed in, the run
    // fails with the reason.
    [[nodiscard]] QCoro::Task<ModeOutcome> runModeIn(Mode mode, ToolContextPtr parent, QString origin);

    // The automations: the one runner, each run a windowless agent turn (`turn`) whose
    // questions go to the notifier and whose result is told there (a click opens its chat), and
    // the scheduler over the routines, the clock, `events` (none: no event triggers), the
    // calendar's meetings and the home folder's free space. The built-in meeting and disk
    // routines follow the anticipations' switches (installed now, at the services' start and
    // whenever a switch, the autonomy level, the lead or the threshold changes); the scheduler
    // starts with the services.
    struct RoutineParts {
        Routines &routines;
        RoutineRunner::Turn turn;
        ContextEvents *events = nullptr; // must outlive the area
        RoutineScheduler::FreeSpace freeSpace; // none: the home folder's file system
        // Another window came to the front, and which app is there (either none: app
        // automations never start); the installed apps the automation tools name one by.
        AppActivationWatch *activations = nullptr;
        RoutineScheduler::Front front = {};
        InstalledApps installedApps = {};
    };
    void useRoutines(RoutineParts parts);
    // None before useRoutines.
    [[nodiscard]] RoutineRunner *routineRunner() { return m_routineRunner.get(); }
    [[nodiscard]] RoutineScheduler *routineScheduler() { return m_routineScheduler.get(); }
    // Brings the built-in routines in line with the switches.
    void syncAnticipations(bool resetApproval);

    // While `open` says the first-run window is open, nothing proactive opens: the checks wait,
    // the notice queue holds what is due and the routines that come due wait. `firstRunOver`
    // (the window went) runs the first check, delivers and hands the waiting routines over.
    void holdWhileFirstRun(std::function<bool()> open) { m_firstRunOpen = std::move(open); }
    void firstRunOver();

    // The settings tab it hosts its section in.
    static constexpr auto kTab = "suggestions";

private:
    void deliverAndRearm();

    std::unique_ptr<SessionWatch> m_session;
    std::unique_ptr<IdleTime> m_idle;
    std::unique_ptr<Presence> m_presence;
    std::unique_ptr<ProactiveSettings> m_settings;
    std::shared_ptr<LocationSource> m_location;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<Proactive> m_proactive;
    std::unique_ptr<FocusSession> m_focus;
    std::unique_ptr<DiskAlert> m_disk;
    std::unique_ptr<Outcomes> m_outcomes;
    std::unique_ptr<Habits> m_habits;
    std::unique_ptr<MeetingPrep> m_meetings;
    std::unique_ptr<Refreshes> m_refreshes;
    UndoJournal &m_journal;
    std::unique_ptr<ModeStore> m_modes;
    std::unique_ptr<ModeRunner> m_modeRunner;
    QObject m_modeRuns; // the context of the modes' runs: they end with the area
    Features m_features;
    std::function<bool()> m_firstRunOpen;
    QTimer m_morning;
    SettingsStore &m_store;
    MeetingPrep::Calendar m_calendar;
    Routines *m_routines = nullptr;
    // The one registry, once plugged in: the mode tools check a step's tool against it.
    std::shared_ptr<std::optional<ToolRegistry>> m_registry = std::make_shared<std::optional<ToolRegistry>>();
    std::unique_ptr<RoutineRunner> m_routineRunner;
    std::unique_ptr<RoutineScheduler> m_routineScheduler;
    InstalledApps m_installedApps;
};

} // namespace mivel
