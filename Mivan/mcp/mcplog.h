#pragma once

#include <QLoggingCategory>

namespace mivel {

Q_DECLARE_LOGGING_CATEGORY(lcMcp)

} // namespace mivel
