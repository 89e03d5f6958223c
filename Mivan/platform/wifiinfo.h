#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

// The Wi-Fi network this computer is on.
class WifiInfo
{
public:
    virtual ~WifiInfo() = default;
    // The network name of the first wireless device that is on a network; nothing when there is
    // none, when the system won't tell, or when the name isn't text (a network name is bytes,
    // and bytes that aren't UTF-8 name nothing that can be shown or compared).
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> currentSsid() = 0;
};

// Network name bytes as text; nothing when they are empty or not UTF-8.
[[nodiscard]] std::optional<QString> ssidText(const QByteArray &bytes);

} // namespace mivel
