#pragma once

#include <QLoggingCategory>
#include <QString>

namespace mivel {

Q_DECLARE_LOGGING_CATEGORY(lcApp)

// One short line to the system log, prefixed "Mivel: ".
void logLine(const QString &text);

// The message pattern the app uses: "Mivel: " before every line of its own.
void installLogFormat();

} // namespace mivel
