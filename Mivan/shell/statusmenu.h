#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

class QMenu;

namespace mivel {

enum class MenuAction {
    None,
    OpenPanel,
    OpenToday,
    OpenChats,
    OpenDashboard,
    OpenHealth,
    OpenMoney,
    PairPhone,
    ToggleVoice,
    ToggleSnap,
    InstallUpdate,
    CheckForUpdates,
    TogglePause,
    ForgetHour,
    OpenMemorySettings,
    AskAccessibility,
    Quit,
};

// One line of the status menu.
struct MenuEntry {
    QString title;
    MenuAction action = MenuAction::None;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    QKeySequence shortcut;
    bool operator==(const MenuEntry &) const = default;
};

// What the status menu shows depends on: which windows and services this build has (an item
// whose target is not part of the build is left out), and the state of the switches.
struct StatusMenuFacts {
    bool today = false;
    bool chats = false;
    bool dashboard = false;
    bool health = false;
    bool money = false;
    bool pairPhone = false;
    bool voice = false;          // the voice controls are part of the build
    bool voiceEnabled = false;   // "voice.enabled"
    bool snapEnabled = false;    // "snap.enabled"
    bool updater = false;        // the updater is part of the build
    std::optional<QString> updateReady;
    std::optional<QString> updateAvailable;
    bool updaterRunning = false;
    bool memory = false;         // the screen-memory database is open
    bool memoryPaused = false;
    bool memorySettings = false; // the settings window is part of the build
    bool accessibilityEnabled = false;
};

// The status menu, top to bottom.
[[nodiscard]] QList<MenuEntry> statusMenuEntries(const StatusMenuFacts &facts);

} // namespace mivel
