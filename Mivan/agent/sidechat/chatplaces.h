#pragma once

// The other places a conversation can be shown besides the side chat: the chats window and
// the menu-bar panel. The side chat asks them so that one saved conversation is shown in one
// place at a time, and hands its conversation to the chats window.

#include <QUuid>

#include <optional>

namespace mivel {

class Chat;

class ChatPlaces
{
public:
    virtual ~ChatPlaces() = default;

    // The id of the conversation the chats window holds; none when it holds none.
    [[nodiscard]] virtual std::optional<QUuid> chatsWindowChatID() const = 0;
    // Opens or brings forward the chats window, with no particular selection.
    virtual void showChatsWindow() = 0;
    // Takes over a live conversation: an idle one with turns is saved, started afresh and
    // shown in the chats window; otherwise the chats window just opens.
    virtual void adoptIntoChatsWindow(Chat &chat) = 0;
    // The panel's conversation; none before the panel is made.
    [[nodiscard]] virtual Chat *panelChat() const = 0;
    virtual void showPanel() = 0;
};

} // namespace mivel
