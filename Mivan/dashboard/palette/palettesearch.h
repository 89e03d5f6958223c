#pragma once

// The jump palette's rows: the places it can go to (the dashboard's pages and their parts) and
// the commands it can run, filtered by what the user typed. Pure functions over plain values;
// the palette's model (jumppalette.h) runs what a row stands for.
//
//   const QList<PalettePlace> places = palettePlaces(dashboardPagesOf(areaPages));
//   const PaletteRows rows = paletteRows(u"  sleep ", commands, places);
//   // rows.rows: the places whose title or detail holds "sleep", then the ask row

#include "agent/sidechat/dashboardsection.h"
#include "app/area.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace mivel {

// A place of the palette: a page or one part of it.
struct PalettePlace {
    QString title;
    QString detail;
    DashboardSection section = DashboardSection::Today;
    std::optional<QString> focus; // the page's focus key; none for the whole page
    QString symbol;

    bool operator==(const PalettePlace &) const = default;
};

// A command of the palette as the rows show it; what it runs is the palette model's.
struct PaletteCommand {
    QString title;
    QString detail;
    QString symbol;
    QString tint; // "#RRGGBB"
    // Running it changes something the user keeps (a bill marked paid): it is only ever run
    // after the user confirms it, and it can be undone.
    bool changesData = false;
    // What the row stands for when two rows may share a title ("bill:" and a bill's id); empty:
    // the title says it.
    QString id;

    bool operator==(const PaletteCommand &) const = default;
};

// A page the dashboard has, with the parts it offers in the palette.
struct PalettePage {
    DashboardSection section = DashboardSection::Today;
    QList<AreaDashboardPlace> places;
};

// The pages the areas registered, one per section (the first area's), in the sections' order;
// pages under a name that is no section are left out.
[[nodiscard]] QList<PalettePage> dashboardPagesOf(const QList<AreaDashboardPage> &pages);

// The palette's own table of places, every section and the parts of the health and life pages
// ("Today", "Health", "Recovery", ..., "Home"), in its order.
[[nodiscard]] const QList<PalettePlace> &palettePlaceTable();

// The places of a dashboard with these pages, in the table's order: each section that has a
// page, and of the table's parts those whose focus key the page offers among its places; then,
// after its section's rows, each part a page offers that the table lacks (by focus key and by
// title). Sections without a page, and parts no page offers, are not places.
[[nodiscard]] QList<PalettePlace> palettePlaces(const QList<PalettePage> &pages);

// One row of the list: a command, a place, or the row that asks the side chat.
struct PaletteRow {
    enum class Kind { Command, Place, Ask };
    Kind kind = Kind::Place;
    qsizetype index = -1; // into the commands or the places; -1 for the ask row

    bool operator==(const PaletteRow &) const = default;
};

struct PaletteRows {
    QString typed; // the query as the user typed it, trimmed of spaces and tabs
    QList<PaletteRow> rows;
};

// The query trimmed at both ends of spaces, tabs and the other space separators; line breaks
// are kept.
[[nodiscard]] QString paletteTyped(QStringView query);

// The rows for a query: with nothing typed, every command then every place; otherwise the
// commands, then the places, whose lower-cased title (or else detail) holds the lower-cased
// typed text anywhere, each in its own order, and last the ask row. No scoring, no folding of
// accents, no word boundaries.
[[nodiscard]] PaletteRows paletteRows(QStringView query, const QList<PaletteCommand> &commands,
                                      const QList<PalettePlace> &places);

// "Ask Mivel “<typed>”".
[[nodiscard]] QString paletteAskTitle(const QString &typed);
// The ask row's detail, symbol and tint.
inline constexpr auto kPaletteAskDetail = "In the side chat";
inline constexpr auto kPaletteAskSymbol = "bubble.left.and.text.bubble.right";
inline constexpr auto kPaletteAskTint = "#A78BFA";

// A row's identity in the list: "do:" and the id (else the title) for a command, "do:" and the
// title for the ask row, "go:" and the title for a place.
[[nodiscard]] QString paletteRowIdentity(const PaletteRow &row, const PaletteRows &rows,
                                         const QList<PaletteCommand> &commands, const QList<PalettePlace> &places);

// The heading above the row at `position` while nothing is typed: "Do" above the first row
// when it is a command, "Go to" above a place that follows a command or starts the list;
// empty otherwise, and always empty once something is typed.
[[nodiscard]] QString paletteHeading(const PaletteRows &rows, qsizetype position);

// The list's height in points for `count` rows: 34 a row and 52 more, at most 420.
[[nodiscard]] int paletteListHeight(qsizetype count);

} // namespace mivel
