#pragma once

// What the side chat reaches outside itself: the pieces its own chat is made with, the saved
// chats, and the other places a conversation can be shown (the chats window and the menu-bar
// panel), so that one saved conversation is shown in one place at a time. Every hook may stay
// empty while its area is not part of the build; the side chat then uses the default named at
// the hook or leaves that step out. The composition root fills standard() once at start-up,
// before SideChat::shared() is first used.

#include "agent/panel/panelservices.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class SideChatVoice;
class UndoJournal;
struct ChatServices;
struct SavedChat;

struct SideChatServices {
    // ---- the side chat's own conversation ----
    UndoJournal *journal = nullptr;             // null: a journal of the side chat's own, in memory only
    std::shared_ptr<ChatServices> chatServices; // null: ChatServices::standard()
    // The tool socket command-line engines reach the app's tools through (empty: "mcp.sock" in
    // the data folder).
    std::function<QString()> socketPath;

    // ---- saved chats ----
    // Newest first (empty: the app's chat archive).
    std::function<QList<SavedChat>()> loadSavedChats;
    std::function<QDateTime()> now; // empty: the clock

    // ---- the chats window (empty: not part of the build) ----
    // The id of the conversation the chats window holds.
    std::function<std::optional<QUuid>()> chatsWindowChatID;
    // Opens or brings forward the chats window, with no particular selection.
    std::function<void()> showChatsWindow;
    // Takes over a live conversation: an idle one with turns is saved, started afresh and shown
    // in the chats window; otherwise the chats window just opens.
    std::function<void(Chat &chat)> adoptIntoChatsWindow;

    // ---- the menu-bar panel (empty: not part of the build) ----
    std::function<Chat *()> panelChat;
    std::function<void()> showPanel;

    // ---- voice input (null: none; the drawer then has no dictation key) ----
    SideChatVoice *voice = nullptr;

    // ---- the answers ----
    // What the answer views of the side chat's turns use (opening links, copying, reading
    // aloud, the engine settings): the panel's services, since answers look and act the same
    // in both places. Empty hooks take the panel's own defaults.
    PanelServices answers;

    [[nodiscard]] static std::shared_ptr<SideChatServices> standard();
};

} // namespace mivel
