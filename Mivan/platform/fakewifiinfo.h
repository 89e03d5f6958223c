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
        co_return ssid;
    }
};

} // namespace mivel
