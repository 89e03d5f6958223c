#pragma once

// The agent's five tools over the screen memory: "memory_search", "memory_timeline",
// "recent_activity", "reopen" and "forget_memory".
//
//   catalogue.addTools([] { return memoryTools(); });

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

// What the memory tools reach; the defaults are the app's own.
struct MemoryToolEnv {
    // The memory database; null while it isn't open.
    std::function<MemoryStore *()> store;
    LocalClock clock;
    ProjectLabel label;            // the project of a session (the app's project keys); none: no project names
    CardOpener *opener = nullptr;  // the root's card opener; null: the reopen tool refuses
    QString home;                  // the home folder, written "~" in timeline lines
    std::function<QCoro::Task<MemoryResult<ForgetSinceReport>>(QDateTime)> forgetSince;
    // Before one app's rows are removed (the running recorder drops what it holds of them).
    std::function<void(const QStringList &apps)> beforeAppForget;

    // The app's: the shared store, the system clock and locale, the desktop opener, forgetSince
    // and the running recorder. The root adds the label from its project keys.
    [[nodiscard]] static MemoryToolEnv standard();
};

using MemoryToolEnvPtr = std::shared_ptr<const MemoryToolEnv>;

// The reply when the database isn't open.
[[nodiscard]] ToolError memoryClosedError();

// The five tools, in their order. None when the memory database failed to open; while it is
// still opening the tools are given and find the store when they run.
[[nodiscard]] QList<ToolPtr> memoryTools(MemoryToolEnv env = MemoryToolEnv::standard());

// Whether the shared memory database failed to open (not: is still opening).
[[nodiscard]] bool memoryFailedToOpen();

} // namespace mivel
