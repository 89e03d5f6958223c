#pragma once

#include <QString>

namespace mivel {

// How much of a list card shows: collapsed to its first rows, with a toggle for the rest.
struct ListCardLogic {
    // All rows while expanded; otherwise the first `collapsed` rows (all when there are fewer).
    [[nodiscard]] static int visibleRows(int rowCount, int collapsed, bool showAll);
    // The toggle shows only when the card holds more rows than it shows collapsed.
    [[nodiscard]] static bool hasToggle(int rowCount, int collapsed);
    // "Show fewer" while expanded, else "Show 4 more" with the number of hidden rows.
    [[nodiscard]] static QString toggleText(int rowCount, int collapsed, bool showAll);
};

} // namespace mivel
