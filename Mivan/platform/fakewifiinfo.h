#pragma once

#include "platform/wifiinfo.h"

namespace mivel {

class FakeWifiInfo : public WifiInfo
{
public:
    std::optional<QString> ssid;
    int asked = 0;
    QCoro::Task<std::optional<QString>> currentSsid() override
    {
        ++asked;
        // A copy: co_return moves from a member.
        std::optional<QString> copy = ssid;
        co_return copy;
    }
};

} // namespace mivel
