#include "mcp/mcplog.h"

namespace mivel {

Q_LOGGING_CATEGORY(lcMcp, "mivel.mcp")

} // namespace mivel
