#pragma once

// The desktop services of the process, each made once by the composition root and handed by
// reference to every area that reads it: the desktop-file scan, the X display connection (inside
// the front-window reader; none without X) and the app-activation watch on it, the AT-SPI
// accessibility bus, the app in front, the Trash, the app opener, the remembered facts, the
// settings restorer and the one Undoer over the undo journal with all of them, used by the
// chats' Undo and the menu's Undo alike; the one DNS-SD client (Avahi on the system bus) that the
// home scan browses with and the phone link announces and finds phones through.
// Main thread; made after the application object, kept until the process ends.

#include "app/frontapp.h"
#include "app/calendarfolders.h"
#include "app/undoer.h"
#include "app/undoservices.h"
#include "computer/scriptrunner.h"
#include "computer/linuxdesktopsettings.h"
#include "computer/systemsettings.h"
#include "mcp/facts.h"
#include "platform/appactivationwatch.h"
#include "platform/atspiaccessibility.h"
#include "platform/desktopentries.h"
#include "platform/freedesktopsound.h"
#include "platform/gnomeonlineaccounts.h"
#include "platform/servicediscovery.h"
#include "platform/trash.h"
#include "platform/x11frontwindow.h"
#include "platform/x11windowcontrol.h"

#include <memory>

namespace mivel {

class SettingsStore;
class UndoJournal;

// What stands in for the desktop's settings and the apps' windows, when something does (a
// test's doubles); none: the desktop services' own.
struct DesktopControls {
    DesktopSettings *settings = nullptr;
    WindowControl *windows = nullptr;
};

struct DesktopServices {
    using Controls = DesktopControls;

    // `factsPath`: the remembered facts' file ("facts.json" in the data folder).
    DesktopServices(UndoJournal &journal, SettingsStore &settings, const QString &factsPath, Controls controls = {});
    DesktopServices(const DesktopServices &) = delete;
    DesktopServices &operator=(const DesktopServices &) = delete;

    DesktopEntries entries;
    std::unique_ptr<X11FrontWindow> windows; // none without an X display
    // Another window came to the front: heard on the front-window reader's connection.
    std::unique_ptr<AppActivationWatch> activations; // none without an X display
    AtspiAccessibility accessibility;
    FrontAppReader front;
    FreedesktopTrash trash;
    // The sound theme's event sounds: every chat's (a file put in the trash).
    FreedesktopSound sound;
    GioAppOpener opener;
    // The apps' windows (closing, hiding, placing); says why not in a Wayland session.
    X11WindowControl windowControl;
    // Dark mode, sound, Wi-Fi and the shown desktop, and putting them back on undo.
    LinuxDesktopSettings desktopSettings;
    // The settings and the windows the areas' tools and pages change and undo puts back: the two
    // above, or the controls given in their place.
    DesktopSettings &settingsControl;
    WindowControl &windowsControl;
    DesktopSettingRestorer desktopRestorer;
    AppSettingRestorer settingsRestorer;
    Facts facts;
    // The calendar folders the settings name (app/calendarfolders.h), read at each undo.
    SettingFolderEventStore calendar;
    // The features' own records put back on undo, each store registered by the area that owns it.
    RecordRestorers records;
    Undoer undoer;
    // The one serial worker that drives other apps (D-Bus calls, automation programs).
    ScriptRunner scripts;
    // The desktop's online accounts (GNOME Online Accounts), read by the mail listing and settings.
    GnomeOnlineAccounts onlineAccounts;
    // The network's DNS-SD services through the Avahi daemon on the system bus: the home scan
    // browses with it, the phone link announces itself and finds phones through it.
    std::unique_ptr<ServiceDiscovery> discovery;

private:
    static std::unique_ptr<X11FrontWindow> openWindows();
};

} // namespace mivel
