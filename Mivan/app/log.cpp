#include "app/log.h"

namespace mivel {

Q_LOGGING_CATEGORY(lcApp, "mivel.app")

void logLine(const QString &text)
{
    qCInfo(lcApp).noquote() << text;
}

void installLogFormat()
{
    qSetMessagePattern(QStringLiteral("Mivel: %{if-category}[%{category}] %{endif}%{message}"));
}

} // namespace mivel
