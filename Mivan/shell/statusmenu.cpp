#include "shell/statusmenu.h"

namespace mivel {
namespace {

MenuEntry item(const QString &title, MenuAction action)
{
    MenuEntry e;
    e.title = title;
    e.action = action;
    return e;
}

MenuEntry item(const char *title, MenuAction action)
{
    return item(QString::fromUtf8(title), action);
}

MenuEntry separator()
{
    MenuEntry e;
    e.separator = true;
    return e;
}

} // namespace

QList<MenuEntry> statusMenuEntries(const StatusMenuFacts &f)
{
    QList<MenuEntry> menu;
    menu << item("Open Mivel", MenuAction::OpenPanel);
    if (f.today)
        menu << item("Your Day", MenuAction::OpenToday);
    if (f.chats)
        menu << item("Chats", MenuAction::OpenChats);
    if (f.dashboard)
        menu << item("Dashboard", MenuAction::OpenDashboard);
    if (f.dashboard && f.health)
        menu << item("Health", MenuAction::OpenHealth);
    if (f.dashboard && f.money)
        menu << item("Money & Documents", MenuAction::OpenMoney);
    if (f.pairPhone)
        menu << item("Pair iPhone…", MenuAction::PairPhone);
    if (f.voice) {
        MenuEntry voice = item("Talk by Voice", MenuAction::ToggleVoice);
        voice.checkable = true;
        voice.checked = f.voiceEnabled;
        menu << voice;
        // Snapping only works while voice is on; the item then has no action and shows disabled.
        MenuEntry snap = item("Snap to Talk", f.voiceEnabled ? MenuAction::ToggleSnap : MenuAction::None);
        snap.checkable = true;
        snap.checked = f.snapEnabled;
        snap.enabled = f.voiceEnabled;
        menu << snap;
    }
    if (f.updater) {
        if (f.updateReady)
            menu << item(QStringLiteral("Restart to Update to ") + *f.updateReady, MenuAction::InstallUpdate);
        else if (f.updateAvailable)
            menu << item(QStringLiteral("Mivel ") + *f.updateAvailable + QStringLiteral(" Is Available…"),
                         MenuAction::CheckForUpdates);
        else if (f.updaterRunning)
            menu << item("Check for Updates…", MenuAction::CheckForUpdates);
    }
    menu << separator();
    if (f.memory) {
        menu << item(f.memoryPaused ? "Resume Memory" : "Pause Memory", MenuAction::TogglePause);
        menu << item("Forget Last Hour", MenuAction::ForgetHour);
        if (f.memorySettings) {
            MenuEntry settings = item("Settings…", MenuAction::OpenMemorySettings);
            settings.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Comma);
            menu << settings;
        }
        menu << separator();
    }
    if (!f.accessibilityEnabled)
        menu << item("Let Mivel see windows (Accessibility)…", MenuAction::AskAccessibility);
    MenuEntry quit = item("Quit Mivel", MenuAction::Quit);
    quit.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q);
    menu << quit;
    return menu;
}

} // namespace mivel
