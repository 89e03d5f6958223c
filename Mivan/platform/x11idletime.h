#pragma once

#include "platform/idletime.h"
#include "platform/x11connection.h"

#include <memory>

namespace mivel {

// Idle time from the X server's MIT-SCREEN-SAVER extension (the time since the last key or
// pointer event on this display). A local round trip to the X server.
class X11IdleTime final : public IdleTime
{
public:
    // None when the display can't be opened or has no such extension.
    [[nodiscard]] static std::unique_ptr<X11IdleTime> open(const QByteArray &display = {});

    QCoro::Task<std::optional<double>> secondsSinceInput() override;
    [[nodiscard]] std::optional<double> secondsNow();

private:
    explicit X11IdleTime(std::unique_ptr<X11Connection> connection);
    std::unique_ptr<X11Connection> m_x;
};

} // namespace mivel
