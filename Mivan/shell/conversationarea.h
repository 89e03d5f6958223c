#pragma once

// The conversation as an area of the root: the framework's and conversation's tools, the screen
// and interface tools and the plan tool; the engines' tool host and every chat's services over
// the one registry (the chats' ports); the panel's platform services; and the one link opener of cards and
// answers, whose "mivel:" links go to the shell; and the one card opener, which the card actions'
// views use and the root hands to the areas whose tools and cards open recorded things.

#include "agent/panel/panelservices.h"
#include "app/area.h"
#include "shell/conversationwiring.h"

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class AccessibilityStatus;
class ActivityLog;
class AppDelegate;
class ChatLibrary;
class ChatsWindow;
class UndoJournal;
class CardOpener;
struct DesktopServices;
class LinkOpener;
class EngineSettings;
class RunRegistry;
class ScreenToolSet;
class ToolRegistry;
class XdgDesktopOpener;

class ConversationArea final : public Area
{
public:
    // What the conversation takes of other areas, handed in by the root: how secrets are blanked
    // in what the screen tools read (the screen memory's filters), and the tool socket's path the
    // chats window's chats name ("" when there is none).
    struct Reach {
        std::function<QString(const QString &text)> redact;
        QString toolSocket;
    };

    // `desktop` must outlive the area.
    ConversationArea(DesktopServices &desktop, RunRegistry &runs, EngineSettings &engines,
                     std::shared_ptr<ActivityLog> activity, AccessibilityStatus *accessibility, Reach reach,
                     UndoJournal *journal = nullptr);
    ~ConversationArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("conversation"); }
    void addTools(ToolCatalogue &catalogue) override;
    void useRegistry(const ToolRegistry &registry) override;
    void attach(AreaShell &shell) override;
    // "mivel://chats" (with "?id=<chat id>" for one saved chat) opens the chats window.
    [[nodiscard]] QList<AreaRoute> routes() override;
    // "Chats…" in the status menu.
    [[nodiscard]] QList<AreaMenuItem> menuItems() const override;
    [[nodiscard]] bool busy() const override;

    // What the panel reaches on this desktop, with the chats window as its big window.
    [[nodiscard]] PanelServices panelServices();
    // Answers are read aloud with these (the voice area's speaker, handed over by the root).
    void useRecentActivity(ConversationWiring::RecentActivity recent) { m_wiring.useRecentActivity(std::move(recent)); }
    void useSuggestionMemory(ConversationWiring::MemoryState memory) { m_wiring.useSuggestionMemory(std::move(memory)); }
    void useHabits(ConversationWiring::HabitsRead habits) { m_wiring.useHabits(std::move(habits)); }
    void useSpeech(std::function<bool()> speaking, std::function<void()> stop, std::function<void(const QString &)> speak)
    {
        m_wiring.useSpeech(std::move(speaking), std::move(stop), std::move(speak));
    }
    // Voice input in the panel (the voice area's dictation, through the root).
    void useVoiceInput(QObject *dictation, std::function<void()> warmUp)
    {
        m_wiring.useVoiceInput(dictation, std::move(warmUp));
    }
    // The panel's meeting bar over the voice area's meeting notes (through the root).
    void useMeetingNotes(MeetingNotesSource *notes) { m_wiring.useMeetingNotes(notes); }
    // The saved modes every chat's request can name ("Focus mode" runs it in the chat).
    void useModes(ConversationWiring::FindMode find, ConversationWiring::RunMode run)
    {
        m_wiring.useModes(std::move(find), std::move(run));
    }
    // The saved chats with their folders, pins and titles (one for the app; made on first use).
    [[nodiscard]] ChatLibrary &chatLibrary();
    // The chats window, made on first use (needs the undo journal).
    [[nodiscard]] ChatsWindow *chatsWindow();
    // The dashboard's side chat (null while it isn't made): the chats window lets it go when it
    // loads or forgets the chat it shows.
    void useSideChat(std::function<Chat *()> side) { m_sideChat = std::move(side); }
    // The panel's chat (null while the panel isn't made): the application delegate hands it in;
    // the chats window frees it when it loads or forgets the chat it shows, and the panel's mode
    // buttons run their mode in it.
    void usePanelChat(std::function<Chat *()> panel) { m_panelChat = std::move(panel); }
    [[nodiscard]] Chat *panelChat() const { return m_panelChat ? m_panelChat() : nullptr; }
    // What every chat of the app is made with, and the composer's mention candidates.
    [[nodiscard]] const ChatPorts &chatPorts() const { return m_wiring.chatPorts(); }
    [[nodiscard]] MentionCatalogue &mentions() const { return m_wiring.mentions(); }
    // How cards hand files, pages and apps to the desktop.
    [[nodiscard]] CardOpener &cardOpener() const { return *m_cardOpener; }
    // The app's saved chats (the settings window counts and clears them).
    [[nodiscard]] ChatArchive &chatArchive() const { return m_wiring.archive(); }

private:
    DesktopServices &m_desktop;
    ConversationWiring m_wiring;
    std::shared_ptr<ScreenToolSet> m_screen;
    std::unique_ptr<ToolRegistry> m_registry;
    std::unique_ptr<XdgDesktopOpener> m_opener;
    std::unique_ptr<LinkOpener> m_links;
    std::unique_ptr<CardOpener> m_cardOpener;
    Reach m_reach;
    UndoJournal *m_journal = nullptr;
    AreaShell *m_shell = nullptr;
    std::unique_ptr<ChatLibrary> m_library;
    std::unique_ptr<ChatsWindow> m_chats;
    std::function<Chat *()> m_sideChat;
    std::function<Chat *()> m_panelChat;
};

} // namespace mivel
