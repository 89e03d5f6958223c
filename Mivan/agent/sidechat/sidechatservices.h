#pragma once

// What the side chat is made with: the undo journal and the ChatPorts of its own chat (whose
// store also lists the saved chats it offers), the tool socket, the other places a
// conversation can be shown, voice input, and what its answers use. Handed down from the
// composition root; tests hand doubles.

#include "agent/chat/chatports.h"
#include "agent/panel/panelservices.h"

#include <QString>

namespace mivel {

class ChatPlaces;
class SideChatVoice;
class UndoJournal;

struct SideChatServices {
    UndoJournal &journal;
    ChatPorts chat;
    // The tool socket command-line engines reach the app's tools through.
    QString socketPath;
    // Null: no chats window or panel to share conversations with.
    ChatPlaces *places = nullptr;
    // Null: no voice input; the drawer then has no dictation key.
    SideChatVoice *voice = nullptr;
    // What the answer views of the side chat's turns use (opening links, copying, reading
    // aloud, the engine settings): the panel's services, since answers look and act the same
    // in both places.
    PanelServices answers;
};

} // namespace mivel
