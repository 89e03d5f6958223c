#pragma once

// The section bar's numbers: which page the bright tab names while the pager slides, and where
// the selection pill lies between two tabs.

namespace mivel {

struct PillFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PillFrame &) const = default;
};

// The page the bar shows at a pager position over n pages: the position rounded (halves away
// from zero) and clamped to 0...n-1; not a number counts as the last page. -1 when n is 0.
[[nodiscard]] int shownPageAt(double position, int count);

// The pill a fraction f (clamped to 0...1; not a number counts as 0) of the way from tab frame
// a to tab frame b: the edge on b's side moves by f^0.55, the other by f^1.8, whichever way the
// tabs run; at least 0.6 of a's width; a's height and top.
[[nodiscard]] PillFrame pillBetween(const PillFrame &a, const PillFrame &b, double f);

} // namespace mivel
