#pragma once

// The today page's stat cards: one per section summary of the overview (health, work, life,
// trips), each a headline figure with one line comparing it with the usual (today's recovery
// against the median of the days before, today's focus against the mean of the earlier days with
// active time, this month's spending against last month's, the next trip's route and departure)
// and, under it, one more line (the life section's renewals or its next bill, the trip's
// progress, the other sections' first two chips). Pure: everything comes from the summary, the
// overview's inputs and the bill the caller read.
//
//   const day::StatCardText card = day::statCard(summary, inputs, bill);

#include "overview/overview.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mivel::day {

// Today's focus (the last day's) and the usual (the mean focus of the earlier days that have
// statistics with active time, when two or more have), in seconds.
struct FocusWeek {
    std::optional<double> today;
    std::optional<double> usual;
    bool operator==(const FocusWeek &) const = default;
};
[[nodiscard]] FocusWeek focusComparison(const std::optional<QList<WorkDay>> &week);
// The median of the values before the last (today's), when three or more are; values that
// aren't finite are left out.
[[nodiscard]] std::optional<double> usualRecovery(const QList<double> &recoveryWeek);
// The trip not over at `now` (its end: the arrival, else an hour after the departure) that
// leaves first; the earlier in the list on equal departures.
[[nodiscard]] std::optional<Trip> nextTrip(const std::optional<QList<Trip>> &trips, const QDateTime &now);

// The next bill due, as the life section reads it (only while the bills feature is on).
struct BillDue {
    QString payee;
    QDateTime due;
};
// The life card's lines in order: "3 to renew" (subscriptions charging within a week from now,
// or already due), "<payee> due tomorrow".
[[nodiscard]] QStringList lifeLines(const overview::Inputs &in, const std::optional<BillDue> &bill);

// A piece of a line with its tone: "text", "good", "bad", "warn", "muted", "tertiary". In the
// headline "text" is a figure that gathers from stardust, "plain" the same look drawn at once.
struct Piece {
    QString text;
    QString tone;
    bool operator==(const Piece &) const = default;
};

struct StatCardText {
    QString section;  // "health", "work", "life", "trips"
    QString name;     // the section's title ("Health")
    QString tint;     // the section's colour
    QString title;    // "Recovery", "Focus today", "Spent in March", or the tile's title
    QString state;    // "loading", "empty", "ready"
    QList<Piece> headline; // "3", " h ", "05"; or the figure
    QList<Piece> comparison;
    QString extra;    // the line under the comparison (empty: none)
    std::optional<double> tripProgress; // the trips card's line (none: no next trip)
    bool flight = true;
    QString detail;   // the empty state's words
    bool operator==(const StatCardText &) const = default;

    [[nodiscard]] QString headlineText() const;
    [[nodiscard]] QString comparisonText() const;
    [[nodiscard]] QVariantMap toMap() const;
};

[[nodiscard]] StatCardText statCard(const overview::Summary &summary, const overview::Inputs &in,
                                    const std::optional<BillDue> &bill = std::nullopt);

// The section picture's width for a card width: a third, held to 78…112 points.
[[nodiscard]] double statArtWidth(double cardWidth);

} // namespace mivel::day
