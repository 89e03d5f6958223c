#pragma once

// The outline of the trip pass: a rounded card with two half-round bites (22 points across,
// centred on the edge) where the stub tears off, either across the card at a distance from its
// trailing edge (the wide pass) or across it at a distance from the top (the tall pass).

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace mivel {

struct PassTear {
    enum class Edge { Trailing, Top };
    Edge edge = Edge::Top;
    double distance = 0;
    bool operator==(const PassTear &) const = default;
};

// The rounded rectangle `rect` of corner `radius` minus the two bites of `tear` (none: no bites).
[[nodiscard]] QPainterPath passOutline(const QRectF &rect, double radius, std::optional<PassTear> tear);

} // namespace mivel
