#pragma once

// The conversation's share of the composition root: the conversation's tools in the tool
// catalogue, the engines' tool host over the shared registry, the parts every Chat of the app
// is made with (its ChatPorts: the engines, the process, the settings, the run registry, the
// Trash and undo, the app in front, the remembered facts, and the chat archive, which the
// wiring owns), the mention catalogue, and the panel's platform services (front app and its
// icon, accessibility, screen capture, the flight's overlay, restarting). Made once by main,
// after the application object and before the delegate's launch; it must outlive every chat.
//
//   ConversationWiring conversation(desktop, runs, engines, &accessibilityStatus);
//   conversation.installTools(catalogue);
//   services.panel = conversation.panelServices();
//   services.chatPorts = &conversation.chatPorts();
//   ...                                          // the other areas add their tools
//   conversation.installToolHost(registry);      // the registry the root built
//   conversation.installChatTools(registry, [&] { return panelShown(); });

#include "agent/chat/chatenvironment.h"
#include "agent/chat/chatmodes.h"
#include "agent/chat/chatports.h"
#include "agent/panel/panelservices.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>
#include <memory>

namespace mivel {

class AccessibilityStatus;
class ActivityLog;
class ChatArchive;
class MentionCatalogue;
struct DesktopServices;
class EngineSettings;
class RunRegistry;
class ToolCatalogue;
class ToolRegistry;

class ConversationWiring
{
public:
    // `desktop`, `runs` and `engines` (the root's, made once) must outlive the wiring.
    ConversationWiring(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                       std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility);
    ~ConversationWiring();
    ConversationWiring(const ConversationWiring &) = delete;
    ConversationWiring &operator=(const ConversationWiring &) = delete;

    // The framework's tools (storage, shell commands), mivan_activity, the activity log and
    // the must-ask rule.
    void installTools(ToolCatalogue &catalogue);
    // The engines' tool host over the registry the root built from every area's tools.
    void installToolHost(const ToolRegistry &registry);
    // The tools the chats' system prompts describe, and whether the panel is on screen (a
    // request sent from the panel captures no front app).
    void installChatTools(const ToolRegistry &registry, std::function<bool()> panelShown);
    // What every chat of the app is made with; valid as long as the wiring.
    [[nodiscard]] const ChatPorts &chatPorts() const { return *m_ports; }
    // The saved conversations.
    [[nodiscard]] ChatArchive &archive() const { return *m_archive; }
    // The composer's mention candidates (the panel's).
    [[nodiscard]] MentionCatalogue &mentions() const { return *m_mentions; }
    [[nodiscard]] PanelServices panelServices();
    // Reading answers aloud (the voice area's speaker, through the root); every panel services
    // made after this carry it.
    void useSpeech(std::function<bool()> speaking, std::function<void()> stop, std::function<void(const QString &)> speak);
    // The last minutes of the screen memory for the standing instructions (the memory area's).
    using RecentActivity = std::function<QCoro::Task<std::optional<QString>>(QDateTime now)>;
    void useRecentActivity(RecentActivity recent);
    // The screen memory's state and the user's habits for the empty chat's suggestions (the
    // memory area's and the proactive area's).
    using MemoryState = std::function<ChatEnvironment::Memory()>;
    void useSuggestionMemory(MemoryState memory);
    using HabitsRead = std::function<QCoro::Task<QList<HabitSuggestionInput>>()>;
    void useHabits(HabitsRead habits);
    // Voice input (the voice area's dictation and its warm-up); every panel services made after
    // this show the voice strip and the microphone button.
    void useVoiceInput(QObject *dictation, std::function<void()> warmUp)
    {
        m_dictation = dictation;
        m_warmUpDictation = std::move(warmUp);
    }
    // The meeting notes (the voice area's recorder); every panel services made after this show
    // the meeting bar while notes are taken.
    void useMeetingNotes(MeetingNotesSource *notes) { m_meetingNotes = notes; }
    // The saved modes a request can name (the automations' store and runner); until then a
    // mode's name goes to the engine like any text. Every chat made with the ports reaches them.
    using FindMode = std::function<std::optional<ChatMode>(const QString &text)>;
    using RunMode = std::function<QCoro::Task<ChatModeRun>(ChatMode mode, ToolContextPtr parent, QString origin)>;
    void useModes(FindMode find, RunMode run);

private:
    class Undo;
    class Front;
    class Environment;
    class FactsFile;
    class Modes;

    DesktopServices &m_desktop;
    RunRegistry &m_runs;
    EngineSettings &m_engineSettings;
    std::shared_ptr<ActivityLog> m_activity;
    AccessibilityStatus *m_accessibility;
    std::unique_ptr<ChatEngines> m_engines;
    std::unique_ptr<Environment> m_environment;
    std::unique_ptr<FactsFile> m_facts;
    std::unique_ptr<Undo> m_undo;
    std::unique_ptr<Front> m_front;
    std::unique_ptr<ChatArchive> m_archive;
    std::unique_ptr<MentionCatalogue> m_mentions;
    std::unique_ptr<Modes> m_modes;
    std::unique_ptr<ChatPorts> m_ports;
    std::function<bool()> m_speaking;
    std::function<void()> m_stopSpeaking;
    std::function<void(const QString &)> m_speak;
    QObject *m_dictation = nullptr;
    std::function<void()> m_warmUpDictation;
    MeetingNotesSource *m_meetingNotes = nullptr;
};

} // namespace mivel
