#pragma once

#include "agent/panel/panelservices.h"
#include "shell/urlrouter.h"
#include "app/summonports.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// What the shell calls in the other areas of the app. Each hook stays empty until its area is
// part of the build, and the composition root (main.cpp) fills it then. The shell leaves out what
// an empty hook would serve: a status-menu item is not shown, a link or notice whose window is
// missing opens the panel instead, a busy test that can't be asked counts as not busy.
namespace mivel {

class ToolSocketServices;
struct ChatPorts;

// The panel's conversation (the agent's Chat), as the shell uses it.
class ShellConversation
{
public:
    enum class Archive { No, Yes };

    virtual ~ShellConversation() = default;
    // The last turn is still running.
    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual bool hasTurns() const = 0;
    // The composer's text.
    [[nodiscard]] virtual QString draft() const = 0;
    // A fresh conversation, saving the current one first when archiving applies.
    virtual void reset(Archive archive) = 0;
    // Sends the text as the user's request.
    virtual void send(const QString &text) = 0;
    // Undoes the newest change of the conversation that can still be undone.
    virtual void undoLast() = 0;
    // Loads the saved chat with that id into the conversation; false (and nothing changed) when
    // no saved chat has that id.
    virtual bool restore(const QUuid &savedChatId) = 0;
    // The text selected in another app, attached to the next request.
    virtual void setSelection(const std::optional<SelectedText> &selection) = 0;
};

struct ChatHooks {
    std::function<std::optional<QUuid>()> chatsWindowChat;  // the chat the chats window shows
    std::function<void(const std::optional<QUuid> &)> showChatsWindow;
    std::function<bool()> chatsWindowRunning;               // its conversation runs a turn
};

struct WindowHooks {
    std::function<void()> openToday;   // builds today's brief, then opens the morning window
    std::function<void()> planMyDay;   // the same with the plan part open
    std::function<void()> weekBrief;   // builds the week brief and shows it
    std::function<void(const QString &section, const std::optional<QString> &focus)> showDashboard;
    DashboardPageLookup dashboardPage;
    std::function<void()> ensureHealthWindow;
    std::function<void()> syncWearables; // sets the health model busy ("Syncing…") and syncs
    std::function<void()> ensureLifeWindow;
    std::function<void()> pairPhone;
    std::function<void(const std::optional<QString> &tab)> showSettings;
    SettingsTabCheck isSettingsTab;
    std::function<void()> showOnboarding;
    std::function<bool()> onboarded;   // the stored profile is onboarded
    std::function<bool()> understandingConsented;
    std::function<void()> showUnderstandingConsent;
};

struct VoiceHooks {
    std::function<bool()> enabled;          // "voice.enabled", on unless turned off
    std::function<void(bool)> setEnabled;   // saves it and starts or stops listening
    std::function<void()> startSnapListener;
    std::function<void()> stopSnapListener;
    std::function<bool()> listening;        // dictation listens
    std::function<bool()> speaking;
    std::function<bool()> meetingNotesActive;
};

struct MemoryHooks {
    // Opens the memory database and starts the recorder on it (at service start), and calls
    // back on the main thread once it is open or has failed.
    std::function<void(std::function<void()> done)> open;
    std::function<bool()> available;        // the memory database is open
    std::function<bool()> recording;        // the recorder records
    std::function<bool()> paused;
    std::function<void(bool)> setPaused;    // saves "memory.paused"
    std::function<void(const QDateTime &)> forgetSince;
};

struct UpdateHooks {
    // Hands the updater the busy test and starts it (it doesn't start in a test run).
    std::function<void(std::function<bool()> isBusy)> start;
    std::function<std::optional<QString>()> takeRelaunchedFrom;
    std::function<QString()> versionText;
    std::function<std::optional<QString>()> ready;
    std::function<std::optional<QString>()> available;
    std::function<bool()> running;
    std::function<void()> installNow;       // installs the ready update, or checks when none waits
    std::function<void()> checkForUpdates;
};

struct BusyHooks {
    std::function<bool()> backupRunning;
    std::function<bool()> restoreRunning;
    std::function<bool()> routineRunning;
};

// What the launch report asks of other areas.
struct ReportHooks {
    std::function<int()> microphone;        // 3 = allowed; the sound server's answer when unset
    std::function<int()> speech;            // 3 = allowed
    std::function<QString()> mailAutomation;
    std::function<bool()> calendarAllowed;
};

struct ShellServices {
    ShellConversation *conversation = nullptr; // none until the conversation area is built
    const ChatPorts *chatPorts = nullptr;      // what the panel's chat is made with (the root's)
    SummonVoice *voiceControls = nullptr;      // dictation, speech, snap: none until the voice area is built
    ChatHooks chats;
    WindowHooks windows;
    VoiceHooks voice;
    MemoryHooks memory;                        // empty: the memory database isn't open
    UpdateHooks updates;
    BusyHooks busy;
    ReportHooks report;
    // Undoes the newest change in the undo journal; used by Undo while there is no conversation.
    std::function<void()> undoLatestChange;
    // What the tool socket serves (tool registry, chat runs, outside apps); none: no tool socket.
    std::shared_ptr<ToolSocketServices> toolSocket;
    // What the menu-bar panel reaches (the app in front, voice, permissions, ...); the delegate
    // adds the window hooks above to it.
    PanelServices panel;
};

} // namespace mivel
