#pragma once

namespace mivel {

// The bento layout's grid: three columns with 16-point gaps, each at least 300 points wide.
// Below 932 points the columns stop shrinking and the second row overflows the layout.
struct BentoMetrics {
    static constexpr double kGap = 16;
    static constexpr double kMinimumColumn = 300;
    static constexpr double kStartWidth = 1196; // the width assumed before the first measurement

    [[nodiscard]] static double columnWidth(double layoutWidth);
    // The wide tile: what is left of the first row after the side column and the gap.
    [[nodiscard]] static double wideWidth(double layoutWidth);
    // The second row's width: three columns and two gaps.
    [[nodiscard]] static double secondRowWidth(double layoutWidth);
};

} // namespace mivel
