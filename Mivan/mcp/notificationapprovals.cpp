#include "mcp/notificationapprovals.h"

namespace mivel {

NotificationApprovals::NotificationApprovals(Ask ask)
    : m_ask(std::move(ask))
{
}

QCoro::Task<bool> NotificationApprovals::ask(QString title, QString body, std::chrono::seconds timeout)
{
    if (!m_ask)
        co_return false;
    Ask ask = m_ask;
    co_return co_await ask(std::move(title), std::move(body), timeout);
}

} // namespace mivel
