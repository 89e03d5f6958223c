#include "agent/sidechat/workingtext.h"

namespace mivel {

QString workingText(const std::optional<QDateTime> &since, const QDateTime &now)
{
    const QString thinking = QStringLiteral("Thinking\u2026");
    if (!since || !since->isValid())
        return thinking;
    // Milliseconds, so that 19.9 seconds is still under 20.
    const qint64 elapsed = since->msecsTo(now);
    if (elapsed < 20'000)
        return thinking;
    if (elapsed < 60'000)
        return QStringLiteral("Still working\u2026");
    return QStringLiteral("Taking a while. You can keep using the page.");
}

} // namespace mivel
