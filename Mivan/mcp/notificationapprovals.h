#pragma once

#include "mcp/approvals.h"

#include <functional>

namespace mivel {

// Outside AI apps' questions, put through the app's one notifier: a notice with "Allow" and
// "Don't Allow" buttons that isn't answered from a locked screen, asked in the app's own window
// where the desktop's notices have no buttons. The root hands in how to ask (the notifier lives
// in another area); with nothing handed in, or once the notifier has gone, the answer is no.
class NotificationApprovals final : public Approvals
{
public:
    using Ask = std::function<QCoro::Task<bool>(QString title, QString body, std::chrono::seconds timeout)>;
    explicit NotificationApprovals(Ask ask);

    [[nodiscard]] QCoro::Task<bool> ask(QString title, QString body, std::chrono::seconds timeout) override;

private:
    Ask m_ask;
};

} // namespace mivel
