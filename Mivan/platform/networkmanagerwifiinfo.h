#pragma once

#include "platform/wifiinfo.h"

#include <QDBusConnection>

namespace mivel {

// NetworkManager on the system bus: its devices in order, the first wireless one (DeviceType 2)
// whose ActiveAccessPoint is set, that access point's Ssid. Each call has its time-out; no
// NetworkManager means no name.
class NetworkManagerWifiInfo : public WifiInfo
{
public:
    explicit NetworkManagerWifiInfo(QDBusConnection bus) : m_bus(std::move(bus)) {}
    QCoro::Task<std::optional<QString>> currentSsid() override;

private:
    QDBusConnection m_bus;
};

} // namespace mivel
