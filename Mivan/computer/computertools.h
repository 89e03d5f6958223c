#pragma once

// The computer area's agent tools, in the catalogue's order.

#include "agent/tools/mivantool.h"

#include <QList>

namespace mivel {

// What the computer tools reach of the app; the composition root fills it.
struct ComputerToolEnv {
};

[[nodiscard]] QList<ToolPtr> computerTools(const ComputerToolEnv &env);

} // namespace mivel
