#pragma once

// What the fuzz build takes of the tool types: Debian's clang has no std::expected with g++'s
// standard library, which the real header's neighbours use. The argument check needs only this.
#include <QJsonObject>

namespace mivel {
using ToolArguments = QJsonObject;
} // namespace mivel
