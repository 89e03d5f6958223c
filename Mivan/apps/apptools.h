#pragma once

// The apps area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"

#include <QList>

namespace mivel {

// What the app tools reach of the app; the composition root fills it.
struct AppToolEnv {
};

[[nodiscard]] QList<ToolPtr> appTools(const AppToolEnv &env);

} // namespace mivel
