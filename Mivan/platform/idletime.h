#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

// How long the user has left keyboard and pointer alone in this desktop session.
class IdleTime
{
public:
    virtual ~IdleTime() = default;

    // Seconds since the last input event of any kind; none when the desktop doesn't say.
    [[nodiscard]] virtual QCoro::Task<std::optional<double>> secondsSinceInput() = 0;
};

} // namespace mivel
