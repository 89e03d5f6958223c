#pragma once

// What the menu-bar panel reaches outside itself. Each hook may stay empty while its area is
// not part of the build; the panel then leaves that part out (no dictation warm-up, Escape only
// hides, no meeting bar, no quick commands or mentions, a window button does nothing) or uses
// the app's own default named at the hook. The composition root fills it once.

#include "agent/chat/chat.h"
#include "agent/engines/engine.h"
#include "agent/chat/historymodel.h"
#include "agent/panel/quickcommand.h"
#include "app/frontapp.h"
#include "platform/appactivationwatch.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace mivel {

class AccessibilityStatus;
class EngineSettings;
class MentionCatalogue;
class MeetingNotesSource;
class SettingsStore;

struct PanelServices {
    // ---- the app in front ----
    // With the file manager's selection when `withSelection`; none when this app is in front.
    std::function<QCoro::Task<std::optional<FrontApp>>(bool withSelection)> captureFront;
    // The process id of the application in front, without the rest of a capture.
    std::function<std::optional<qint32>()> frontPid;
    // Says when another window comes to the front (none: only the open panel's timer follows).
    AppActivationWatch *activations = nullptr;
    // The front app's icon, `size` pixels; null when none is found.
    std::function<QImage(const FrontApp &app, int size)> frontIcon;

    // ---- engines (the root's engine settings; required) ----
    EngineSettings *engines = nullptr;

    // ---- voice ----
    std::function<void()> warmUpDictation; // once, when voice input is on
    // The voice area's dictation: what the voice strip and the microphone button show, and
    // `toggle(chat)`; null: no voice input, neither is shown.
    QObject *dictation = nullptr;
    std::function<bool()> speaking;        // an answer is being read aloud
    std::function<void()> stopSpeaking;
    std::function<void(const QString &text)> speak;
    MeetingNotesSource *meetingNotes = nullptr;
    // Writes `text` in place of the selection in its app; whether it did.
    std::function<QCoro::Task<bool>(Chat::Selection selection, QString text)> replaceSelection;

    // ---- the composer ----
    // The "/" commands; empty: the panel's own (matchingQuickCommands over what this build has:
    // the clipboard, the memory pause below, the windows of this struct, a new chat and the
    // mentions' files).
    QuickCommandMatcher quickCommands;
    // Screen memory's pause, for the "Pause memory" command (empty: no screen memory).
    std::function<bool()> memoryPaused;
    std::function<void()> toggleMemoryPause;
    MentionCatalogue *mentions = nullptr; // null: no mentions (the composition root's catalogue)
    // Asks for files and folders to attach; calls back with the chosen paths (none: cancelled).
    std::function<void(std::function<void(const QStringList &paths)> chosen)> chooseFiles;

    // ---- windows ----
    std::function<void()> openToday;
    // Flips the desktop's colour scheme ("Dark mode on/off"); empty: not offered.
    std::function<void()> toggleDarkMode;
    // Locks the screen through the desktop's screen saver ("Lock screen"); empty: not offered.
    std::function<void()> lockScreen;
    std::function<void()> openDashboard; // the dashboard at its today section
    std::function<void()> openHealth;    // the dashboard at its health section; empty while it has none
    // The ids of the dashboard's pages in this build ("life", "trips", "mac", "home").
    std::function<QStringList()> dashboardPages;
    // The saved workspaces' names ("workspaces.json"), read afresh each time (empty: none).
    std::function<QStringList()> workspaceNames;
    // The saved modes and the automations for the quick commands, read afresh each time.
    std::function<QList<QuickMode>()> quickModes;
    std::function<QList<QuickRoutine>()> quickRoutines;
    std::function<void(const std::optional<QString> &tab)> openSettings;
    // The app's menu (the status menu's items, "Quit Mivel" among them) at the pointer, for a
    // panel shown as a window where no status icon carries that menu; empty: no menu button.
    std::function<void()> showAppMenu;
    // Moves a finished conversation to the chats window (or just opens it); false when no
    // window took it (the panel then stays).
    std::function<bool(Chat &chat)> openConversation;
    // The history page: saved chats and what the assistant did (null log: only the saved chats).
    HistoryServices history;
    std::shared_ptr<ActivityLog> activityLog;
    // The middle area's automations page (a QML component given `chat` and `panelState`);
    // empty while the automations area is not built, and its footer button is off.
    QUrl automationsPage;

    // ---- permissions (as Settings › General shows them) ----
    AccessibilityStatus *accessibility = nullptr; // null: no accessibility row
    std::function<bool()> screenCaptureAllowed;   // empty: no screen row
    std::function<void()> requestScreenCapture;   // empty: nothing to ask for the screen

    // ---- the icon flight ----
    // Whether a see-through window over the screens can be shown (a compositing window
    // manager); empty: it can.
    std::function<bool()> canShowOverlay;

    // ---- environment ----
    SettingsStore *settings = nullptr; // null: settingsDefaults()
    std::function<bool()> isTestRun;
    // Opens a link of an answer (empty: AnswerLinks through the UI kit's opener).
    std::function<bool(const QString &link)> openLink;
    // Puts text on the clipboard (empty: the application's clipboard).
    std::function<void(const QString &text)> copyText;
};

} // namespace mivel
