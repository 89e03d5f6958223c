#pragma once

// Short texts of the computer monitor's figures: rates, counts, sizes and spans.

#include "app/bytesizes.h"

#include <QString>

#include <cstdint>

namespace mivel {

// "0 KB/s" below one byte a second, else the decimal byte count ("1.2 MB") and "/s".
[[nodiscard]] QString perSecondText(double bytesPerSecond);
// 999, 1K, 1.5K, 12.3K, 123K, 1M, 2.5B (no locale).
[[nodiscard]] QString compactCount(std::int64_t count);
[[nodiscard]] QString compactDecimal(double value);
// bytes ÷ 2^30 with one decimal and " GB": "12.3 GB".
[[nodiscard]] QString gigabytesText(std::uint64_t bytes);
// Under an hour the minutes and " min" ("42 min"), else the hours, " h " and two-digit minutes ("2 h 05").
[[nodiscard]] QString hoursDeltaText(double hours);
// CPU time: "under 1 s", "36 s", then as hoursDeltaText ("4 min", "2 h 03").
[[nodiscard]] QString cpuTimeText(double seconds);
// How long the computer has been up: hoursDeltaText under a day, else "1 day", "3 days".
[[nodiscard]] QString uptimeText(double seconds);

} // namespace mivel
