#pragma once

// The root's hand-over of the work area to the dashboard's jump palette: "Block 9:00–11:00
// tomorrow for deep work" over the week's best two hours (asked first, kept in the calendar with
// a reminder, and undone through the journal), and "Start an agent in <project>" for the first
// four projects with a folder (asked first: it runs a program that runs code). A command that
// fails says why in the palette. The dashboard's plug-in includes no work header; this is where
// the two meet.

#include "dashboard/palette/jumppalette.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QUuid>

#include <functional>
#include <optional>

namespace mivel {

class WorkArea;

struct WorkPaletteParts {
    WorkArea *area = nullptr; // outlives the commands
    // Undoes a journal entry; the text is what didn't go back (none: all of it did).
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    std::function<QDateTime()> clock; // none: the system's
};

// The commands, in order: the block (when the week has a stretch), then the agent starts.
[[nodiscard]] QList<PaletteAction> workPaletteCommands(const WorkPaletteParts &parts);

} // namespace mivel
