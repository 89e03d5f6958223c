#pragma once

// The root's one list of areas. Adding an area is one line in `RootAreas`'s constructor
// (rootareas.cpp); everything the area brings reaches the shell through its `Area` interface,
// and the typed parts the shell reads itself (ShellMemory, ShellUpdates) are found on the areas
// that implement them.
//
//   RootAreas areas(parts);                                  // each area made once
//   const ToolRegistry registry = areas.plugIn(catalogue);   // tools, the registry, card kinds
//   AppDelegate delegate(environment, platform, areas.shellServices(journal));

#include "app/area.h"
#include "shell/shelllink.h"
#include "shell/shellservices.h"

#include <memory>
#include <vector>

namespace mivel {

class BillsSectionModel;
class HomeModes;
class ServiceDiscovery;
class WifiInfo;

class AccessibilityStatus;
class ActivityLog;
class BackgroundAITurns;
struct DesktopServices;
class DesktopNotifications;
class EngineSettings;
class RunRegistry;
class SettingsStore;
class ToolCatalogue;
class ToolRegistry;
class UndoJournal;
class Updates;

// The services the root made once, which the areas are made over (each must outlive them).
struct RootParts {
    DesktopServices &desktop;
    SettingsStore &settings;
    UndoJournal &journal;
    RunRegistry &runs;
    EngineSettings &engines;
    Updates &updates;
    DesktopNotifications &notices;
    // What the assistant did ("activity.json"): the chats, the tool socket and remote tools add to it.
    std::shared_ptr<ActivityLog> activity;
    AccessibilityStatus *accessibility = nullptr;
    // The one right to run a background AI turn, shared by every area that asks the AI unseen.
    BackgroundAITurns &backgroundTurns;
};

// Puts the areas' tools into the catalogue, builds the one registry, hands it to every area
// and registers every area's card kinds with the answers' card views. Returns the registry.
[[nodiscard]] ToolRegistry plugInAreas(const QList<Area *> &areas, ToolCatalogue &catalogue);

// The first area of the list that implements `Part`; none when no area does.
template<class Part>
[[nodiscard]] Part *areaPart(const QList<Area *> &areas)
{
    for (Area *area : areas) {
        if (auto *part = dynamic_cast<Part *>(area))
            return part;
    }
    return nullptr;
}

class ContextEvents;
class RoutineStore;
class SignalMarks;

class RootAreas
{
public:
    explicit RootAreas(const RootParts &parts);
    ~RootAreas();
    RootAreas(const RootAreas &) = delete;
    RootAreas &operator=(const RootAreas &) = delete;

    // Every area once, in launch order.
    [[nodiscard]] QList<Area *> list() const;
    [[nodiscard]] ToolRegistry plugIn(ToolCatalogue &catalogue) const;
    // The shell's share: the list and the typed parts found on it, with the panel's services.
    [[nodiscard]] ShellServices shellServices() const;
    // The one store of the user's marks on findings ("signal-marks.json").
    [[nodiscard]] SignalMarks &signalMarks() const { return *m_signalMarks; }

private:
    // What the wiring of an area hands to the wiring of later areas (shell/wiring/rootwiring.h).
    struct Building;
    // Adds `area` to the list, noting what it cost at launch.
    void measured(std::unique_ptr<Area> area);
    // Each area's wiring, in shell/wiring/, called in launch order.
    void wireConversation(const RootParts &p, Building &b);
    void wireMoney(const RootParts &p, Building &b);
    void wireHome(const RootParts &p, Building &b);
    void wireMailAndApps(const RootParts &p, Building &b);
    void wirePromises(const RootParts &p, Building &b);
    void wireDay(const RootParts &p, Building &b);
    void wireMorning(const RootParts &p, Building &b);
    void wireWork(const RootParts &p, Building &b);
    void wireDocuments(const RootParts &p, Building &b);
    void wireProactive(const RootParts &p, Building &b);
    void wirePhone(const RootParts &p, Building &b);
    void wireIntake(const RootParts &p, Building &b);
    void wireHealth(const RootParts &p, Building &b);
    void wireTripChecks(const RootParts &p, Building &b);
    void wireSettings(const RootParts &p, Building &b);
    void wireDashboard(const RootParts &p, Building &b);

    UndoJournal &m_journal;
    // The one routine store of the process ("routines.json", "routine-runs.json"); the habit
    // suggestions read its routines' instructions.
    std::unique_ptr<RoutineStore> m_routines;
    // The one store of the user's marks on findings ("signal-marks.json"): the trips' gathering
    // reads it and the trips page's questions write it; goes after the areas.
    std::unique_ptr<SignalMarks> m_signalMarks;
    // The desktop's context events the routine scheduler listens to (none in test runs); goes
    // after the areas.
    std::unique_ptr<ContextEvents> m_contextEvents;
    // What every area is attached to; it goes after them.
    std::unique_ptr<ShellLink> m_link = std::make_unique<ShellLink>();
    // The bills part of the life page (over the money area's bills); goes after the areas.
    std::unique_ptr<BillsSectionModel> m_billsSection;
    // The home page's Wi-Fi name, on the system bus (its DNS-SD browser is the desktop's); goes
    // after the areas.
    std::unique_ptr<WifiInfo> m_homeWifi;
    // The home page's modes row reads the proactive area's mode store through it; goes after
    // the areas.
    std::unique_ptr<HomeModes> m_homeModes;
    std::vector<std::unique_ptr<Area>> m_areas;
};

} // namespace mivel
