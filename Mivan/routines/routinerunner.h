#pragma once

// Running a tool without a chat, as routines, modes and the app's own features do: the tool is
// found by name among the registry's tools, put to the user through the context where it can
// change things, run, and logged with what it changed in the context's undo journal, all by the
// registry. What comes back is the tool's reply text and whether it failed:
//
//   - a name the registry doesn't have: "Unknown tool <name>.";
//   - a confirmation the user declined: "The user declined: <title> Nothing was changed. ...";
//   - a tool that can change things but gave nothing to confirm is not run: "<name> can change
//     things but gave nothing to confirm, so it was not run.";
//   - a tool that reports a failure, or fails: its own words.
//
//   const QuietRun run = co_await runToolQuietly("system_settings", {{"setting", "dark_mode"}}, context, registry);
//   if (run.failed) ...

#include "agent/tools/toolcontext.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltypes.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace mivel {

struct QuietRun {
    QString text;
    bool failed = false;
    bool operator==(const QuietRun &) const = default;
};

[[nodiscard]] QCoro::Task<QuietRun> runToolQuietly(QString name, ToolArguments arguments, ToolContextPtr context,
                                                   ToolRegistry registry);

} // namespace mivel
