#pragma once

#include "platform/onlineaccounts.h"

namespace mivel {

// Answers with `accounts`; none stands for a desktop without the service.
class FakeOnlineAccounts final : public OnlineAccounts
{
public:
    QCoro::Task<std::optional<QList<OnlineMailAccount>>> mailAccounts() override
    {
        ++asked;
        std::optional<QList<OnlineMailAccount>> answer = accounts;
        co_return answer;
    }
    std::optional<QList<OnlineMailAccount>> accounts;
    int asked = 0;
};

} // namespace mivel
