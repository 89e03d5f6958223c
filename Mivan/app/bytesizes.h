#pragma once

// Sizes in bytes as the app writes them: memory counts 1024 to a unit, as free(1) and the system
// monitor count it; files, disks and rates count 1000 to a unit.

#include <QString>

#include <cstdint>

namespace mivel {

// Memory sizes, 1024 to a unit: "512 KB", "1.6 GB" (one decimal above kilobytes, trimmed when
// it is zero).
[[nodiscard]] QString memorySizeText(std::uint64_t bytes);
// File sizes and rates, 1000 to a unit: "999 bytes", "1.2 MB"; a negative size keeps its "-".
[[nodiscard]] QString fileSizeText(std::int64_t bytes);

} // namespace mivel
