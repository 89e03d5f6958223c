#pragma once

#include "home/scan/found.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace mivel::TVProbe {

// Whether a TCP connection to host and port is accepted within `timeout`. A refusal, an
// unreachable host or the time-out give false; the connection is closed in every case.
[[nodiscard]] QCoro::Task<bool> isOpen(QString host, quint16 port, std::chrono::milliseconds timeout);

// The TV brand whose control port the host accepts: 3001 LG, 8002 Samsung, 6467 Android TV,
// 8060 Roku, all tried at once for a second each; the first of that order that answered, or
// nothing.
[[nodiscard]] QCoro::Task<std::optional<TVBrand>> brand(QString host);

} // namespace mivel::TVProbe
