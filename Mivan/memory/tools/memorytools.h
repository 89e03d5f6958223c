#pragma once

// The agent's five tools over the screen memory: "memory_search", "memory_timeline",
// "recent_activity", "reopen" and "forget_memory".
//
//   catalogue.addTools([&env] { return memoryTools(env); }); // env from appMemoryToolEnv(store)

#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"
#include "memory/recorderforget.h"
#include "memory/tools/timeline.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mivel {

class CardOpener;
class MemoryStore;

// What the memory tools reach.
struct MemoryToolEnv {
    // The memory database, made by the app at start-up; it outlives the tools. A database that
    // couldn't be opened answers every read with why.
    MemoryStore *store = nullptr;
    LocalClock clock;
    ProjectLabel label;            // the project of a session (the app's project keys); none: no project names
    CardOpener *opener = nullptr;  // the root's card opener; null: the reopen tool refuses
    QString home;                  // the home folder, written "~" in timeline lines
    std::function<QCoro::Task<MemoryResult<ForgetSinceReport>>(QDateTime)> forgetSince;
    // Before one app's rows are removed (the running recorder drops what it holds of them).
    std::function<void(const QStringList &apps)> beforeAppForget;
    // The data folder whose "meetings" transcripts go when the app "Meeting" is forgotten; empty: none.
    QString dataFolder;
};

// The app's environment for `store`: the system clock and locale, forgetSince on `store` and the
// running recorder. The root adds the label from its project keys and its card opener.
[[nodiscard]] MemoryToolEnv appMemoryToolEnv(MemoryStore &store);

using MemoryToolEnvPtr = std::shared_ptr<const MemoryToolEnv>;

// The reply when the memory couldn't be read: its error in the system's words.
[[nodiscard]] ToolError memoryReadError(const MemoryError &error);

// The five tools, in their order; none without a store. A store that failed to open still gets
// its tools: they say the memory can't be read rather than that nothing was found.
[[nodiscard]] QList<ToolPtr> memoryTools(MemoryToolEnv env);

} // namespace mivel
