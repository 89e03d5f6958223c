#pragma once

// The health page kit's rules, for the views that draw the health pages and for the other pages
// that borrow its card, headings and day label: the day label of a past date, the rings' arcs,
// the staggered entrance's delay, the outline form of a symbol and the kit's fixed colours. Pure
// functions over their inputs; the QML face is HealthKit (qml/healthkitqml.h).

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace mivel::healthkit {

// "today" for a time on the current calendar day of `now`, "yesterday" for the day before, else
// the date as the locale arranges an abbreviated weekday, the day and an abbreviated month
// ("Mon, Mar 3" in US English, "lun 3 mar" in Italian). Local days; an invalid time gives "".
[[nodiscard]] QString pastDayLabel(const QDateTime &when, const QDateTime &now, const QLocale &locale = QLocale());

// The share of a turn a progress ring's arc covers: at most 1, at least 0.001 (so an empty ring
// still shows a dot); not a number counts as empty. `shown` false draws the dot.
[[nodiscard]] double ringFraction(double fraction, bool shown = true);

// One coloured arc of a segment ring, as shares of a full turn from twelve o'clock clockwise.
struct SegmentArc {
    int index = 0; // the part it draws
    double from = 0;
    double to = 0;
    bool operator==(const SegmentArc &) const = default;
};
// The arcs of a ring split into parts by their counts, in order: each part takes count / scale of
// the turn (scale the total when it is at least 1, else 1), shortened by a gap of 0.008 at both
// ends when two or more parts are above 0; a part of 0 or less (or not a number) draws nothing,
// though a negative count still shifts the parts after it; an arc shorter than two gaps shrinks to
// nothing rather than reversing. `shown` false gives every arc its start only.
[[nodiscard]] QList<SegmentArc> segmentArcs(const QList<double> &counts, bool shown = true);

// The wait before block `index` rises into place: min(index, 8) × 0.06 seconds (0 below 0).
[[nodiscard]] double riseDelay(int index);

// A symbol's outline form: the name with a trailing ".fill" taken off ("drop.fill" → "drop").
[[nodiscard]] QString outlineSymbol(const QString &symbol);

// The kit's fixed colours: the violet accent, the near-white text and the grey secondary text
// (plain sRGB, the same in light and dark), and the page backdrop's base.
[[nodiscard]] QColor accent();
[[nodiscard]] QColor text();
[[nodiscard]] QColor secondaryText();
[[nodiscard]] QColor backdropBase(bool dark);

} // namespace mivel::healthkit
