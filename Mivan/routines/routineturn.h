#pragma once

// A routine's agent turn without a window, over the conversation's own Chat: a chat of its own
// (origin "Automation · <name>", the app in front left out, the web, computer and file tools on,
// told it runs unwatched), sent the run's prompt and kept like every
// chat once it finishes, so History lists it under its "⚡ <name>: …" title. The chat's
// confirmations are answered by the run's context (the routine's asking rules), never by the
// chat's autopilot; the undo entries its done cards carry become the run's. A turn that runs
// longer than `limit` is stopped and counts as failed.
//
//   RoutineRunner runner({routines, journal, chatTurn({ports, journal, socketPath}), ask, tell});
//
// Main thread.

#include "agent/chat/chatports.h"
#include "routines/routineexecution.h"

#include <chrono>

namespace mivel {

class UndoJournal;

struct ChatTurnParts {
    ChatPorts ports;  // the app's chats' (with its chat store, so the chat is kept)
    UndoJournal &journal;
    QString socketPath; // the tool socket the engines call back through
    std::chrono::milliseconds limit = std::chrono::minutes(45);
};

[[nodiscard]] RoutineRunner::Turn chatTurn(ChatTurnParts parts);

// What the routines' chats are known by in the undo journal and the activity log: "Automation"
// and, with a name, "Automation · <name>".
inline constexpr auto kAutomationOrigin = "Automation";
[[nodiscard]] QString automationOrigin(const QString &name);
// The run's standing instructions: "This is the automation “<name>” (<trigger>), running in the
// background: …".
[[nodiscard]] QString automationInstructions(const RoutineRunner::TurnAbout &about);

} // namespace mivel
