#pragma once

#include <QByteArray>
#include <QString>

namespace mivel {

// The neural runtime's last message in what it wrote to standard error: the last line that isn't
// empty, without a leading "<file>:<function>:<line> " location; empty when there is none.
[[nodiscard]] QString runtimeMessage(const QByteArray &written);

} // namespace mivel
