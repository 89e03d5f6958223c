#pragma once

#include <QString>

namespace mivel {

// With MIVEL_REPORT_READY set (the start-up benchmark), one line on standard error with the
// process's resident memory once `what` is done: "Mivel: resident after <what>: 41.2 MB". The
// benchmark reads what each part of the launch costs from these lines. Nothing otherwise.
void reportResidentAfter(const QString &what);

} // namespace mivel
