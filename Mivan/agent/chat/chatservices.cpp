#include "agent/chat/chatservices.h"

namespace mivel {

QString ModeOutcome::summary() const
{
    if (failed.isEmpty())
        return QStringLiteral("%1 step%2 done").arg(done.size()).arg(done.size() == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("%1 done \u00b7 couldn't: %2").arg(done.size()).arg(failed.join(QStringLiteral("; ")));
}

std::shared_ptr<ChatServices> ChatServices::standard()
{
    static const std::shared_ptr<ChatServices> services = std::make_shared<ChatServices>();
    return services;
}

} // namespace mivel
