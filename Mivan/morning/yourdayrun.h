#pragma once

// Running one of your day's picks: its steps strictly in order, each a quiet call of its tool
// through the tool registry (`runToolQuietly`) in a context whose origin is "Your day · <title>".
// The press of the pick's button is the user's answer to an ordinary confirmation; a request that
// is dangerous or carries a must-ask reason (it could run code, send data out, or reach the
// calendars or reminders for the first time) is put to the user through `ask` every time, and a
// "no" fails the step. The first step that fails stops the run: the steps after it are not run, and what the
// steps before it recorded in the undo journal is taken back (`undo`); a step that recorded
// nothing stays done and is named. Main thread.
//
//   const PickRun run = co_await runPick(pick, {registry, &journal, ask, undo});
//   if (run.failed) row.problem = pickProblem(run);

#include "agent/tools/toolregistry.h"
#include "life/lifesuggestion.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace mivel {
class UndoJournal;
}

namespace mivel::morning {

struct PickRunParts {
    ToolRegistry registry;
    UndoJournal *journal = nullptr;
    // Puts a request to the user; true: go ahead.
    std::function<QCoro::Task<bool>(ConfirmRequest)> ask;
    // Takes an undo entry back; the error, in words, when something stayed.
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    // Told before each step: its index and its words.
    std::function<void(int, const QString &)> progress;
    // True once no further step may start (the app is shutting down).
    std::function<bool()> stopped;
};

struct PickRun {
    // The steps done and kept, in words (after a taking back, those that recorded nothing).
    QStringList done;
    // The step that failed and why: "you didn't allow it" when the user said no to its
    // question, else the tool's words, cut after a sentence within 120 characters.
    std::optional<QString> failed;
    QStringList notRun;            // the steps after it
    bool rolledBack = false;       // the steps before it were taken back
    std::optional<QString> rollbackProblem; // what didn't go back
    // One entry grouping what the kept steps recorded ("<title>"): their undo.
    std::optional<QUuid> undo;
    bool operator==(const PickRun &) const = default;
};

// A step in words: "Add the reminder “Pay Acme”"; else the words modes use for it.
[[nodiscard]] QString pickStepText(const LifeSuggestion::Step &step);

[[nodiscard]] QCoro::Task<PickRun> runPick(LifeSuggestion pick, PickRunParts parts);

// The row's line for a run that failed: "Couldn't: <step> (<why>)", then what became of the
// steps before it and which weren't run.
[[nodiscard]] QString pickProblem(const PickRun &run);

inline constexpr qsizetype kStepErrorShown = 120;

} // namespace mivel::morning
