#pragma once

// What the turn view derives from a turn each time it is drawn: the answer text (the last text
// item's), the changes of the answer that can still be undone, whether a tool is at work, and
// which of the rows under the answer apply.

#include "agent/chat/chat.h"
#include "agent/chat/turn.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace mivel {

struct TurnSummary {
    // The text of the turn's last text item; none without one.
    [[nodiscard]] static std::optional<QString> answerText(const Turn &turn);
    // What reading the answer aloud says: the last text item's text, else the last change's
    // "<title>. <detail>.", else the last error's message; none without any of them.
    [[nodiscard]] static std::optional<QString> spokenText(const Turn &turn);
    // The done items with an undo id that aren't undone yet, in item order.
    [[nodiscard]] static QList<std::shared_ptr<DoneState>> openChanges(const Turn &turn);
    // Some tool row hasn't finished.
    [[nodiscard]] static bool toolAtWork(const Turn &turn);

    // "Thinking…": running and no tool at work.
    [[nodiscard]] static bool thinking(const Turn &turn);
    // Replace and copy for the selection: the chat has one, this finished turn is the chat's
    // last, and its answer text is not empty.
    [[nodiscard]] static bool selectionRow(const Chat &chat, const Turn &turn);
    // Undo all: finished with at least two open changes.
    [[nodiscard]] static bool undoAll(const Turn &turn);
    // Copy and read aloud: finished with an answer text that is not empty.
    [[nodiscard]] static bool answerActions(const Turn &turn);
};

} // namespace mivel
