#pragma once

// Running a mode: its steps strictly in order, each a quiet call of its tool through the tool
// registry (`runToolQuietly`) with the step's arguments (an unreadable argsJSON gives none), in
// a mode context that approves a step's ordinary confirmation by itself but puts a dangerous one,
// or one that must always be asked, to the user: through the parent context (a chat), else
// through `ask` (the notifier's Approve/Skip), else declined. The steps' undo entries become one
// group entry "<name> mode"; the stored mode's last run is stamped.
//
//   ModeRunner runner({registry, journal, &modes, ask});
//   const ModeOutcome outcome = co_await runner.run(mode, nullptr, QStringLiteral("Home"));
//   outcomeSummary(outcome);   // "3 steps done"

#include "agent/tools/toolcontext.h"
#include "agent/tools/toolregistry.h"
#include "routines/modestore.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace mivel {

class UndoJournal;

class ModeRunner
{
public:
    using Ask = std::function<QCoro::Task<bool>(ConfirmRequest request)>;
    struct Parts {
        ToolRegistry registry;
        UndoJournal &journal;
        ModeStore *store = nullptr; // whose mode's last run is stamped; none: nothing stamped
        Ask ask;                    // none: what must be asked is declined without a parent
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    };

    explicit ModeRunner(Parts parts);

    // `parent`: the chat turn's context, or none; `origin`: who asked (none: "Mode · <name>").
    // Never fails to its caller: failed steps are listed in the outcome. The runner must
    // outlive the run.
    [[nodiscard]] QCoro::Task<ModeOutcome> run(Mode mode, ToolContextPtr parent, QString origin = {});

    static constexpr qsizetype kErrorShown = 120;

private:
    Parts m_parts;
};

} // namespace mivel
