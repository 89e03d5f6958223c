#pragma once

// What a "mivel://dashboard?section=<word>&focus=<key>" link opens.

#include "agent/sidechat/dashboardsection.h"

#include <QUrl>

#include <optional>

namespace mivel {

struct DashboardLinkTarget {
    // Today when the link names no page.
    DashboardSection section = DashboardSection::Today;
    std::optional<QString> focus;
    // The link's page word when it names no page (the dashboard says so over Today).
    std::optional<QString> unknownWord;
    bool operator==(const DashboardLinkTarget &) const = default;
};

// The first query item named "section" or "page" (whichever comes first) read as a page word
// (dashboardPageForWord); missing, empty or naming no page: today (with `unknownWord` for the
// last). The focus key is the page
// word's own when it has one ("bills"), else the link's "focus" item (none when missing or
// empty). A query that doesn't read counts as no query.
[[nodiscard]] DashboardLinkTarget dashboardLinkTarget(const QUrl &url);

} // namespace mivel
