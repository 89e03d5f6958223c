#pragma once

// The dashboard's backdrop: a soft colour field in the shown page's three colours, blended
// while the pager slides between pages, with a faint film grain. It is drawn on the CPU as one
// small picture that the window scales up (the software renderer has no shaders).

#include "agent/sidechat/dashboardsection.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>

#include <array>

namespace mivel {

struct Aura {
    using Palette = std::array<QColor, 3>;

    // The three colours of a section at an hour of the day (0-23); only today's change with
    // the hour (morning 5-10, midday 11-16, evening 17-20, night otherwise).
    [[nodiscard]] static Palette palette(DashboardSection section, int hour);
    // #8B5CF6, #6366F1, #EC4899: for a page without a palette of its own.
    [[nodiscard]] static const Palette &defaultPalette();

    // The palette shown at a pager position over pages whose sections are `pages` (in order):
    // the position is clamped to 0...n-1 (not a number counts as n-1), and the colours are
    // blended between the pages either side of it. No pages: the default palette.
    [[nodiscard]] static Palette shownPalette(const QList<DashboardSection> &pages, double position, int hour);

    // The nine points of the colour mesh at t seconds (unit coordinates, row by row): the
    // corners fixed, the others drifting slowly along their edges or around the middle.
    [[nodiscard]] static std::array<QPointF, 9> meshPoints(double t);
    // The nine colours of the mesh (row by row) for a palette on the dark ground.
    [[nodiscard]] static std::array<QColor, 9> meshColours(const Palette &palette);
    // #0E0E10, the ground under the mesh.
    [[nodiscard]] static QColor ground();

    // The field as a small picture (`width` × `height` pixels, opaque), for a palette at t.
    [[nodiscard]] static QImage field(const Palette &palette, double t, int width, int height);

    // The grain: a 192 × 192 grey picture whose bytes are the top bytes of a 64-bit linear
    // congruential generator's successive states (the same on every run). Made once.
    [[nodiscard]] static const QImage &grain();
};

} // namespace mivel
