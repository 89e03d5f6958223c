#pragma once

// Today from 08:00 to 20:00 as the time card draws it: the free time, the busy meetings, the
// planned slots (outlined while planned, filled once kept), a marker at the present moment and
// the hour labels. Positions are fractions of the strip's width (0 the left end, 1 the right
// end), so the view only multiplies by its width; worked out once per build of the page, never
// per row. Pure; any thread.
//
//   const DayStrip strip = dayStrip({events, free, planned, keptIds, projects, now}, timeText);
//   blockRect(strip.meetings[0], 400, kMeetingMinWidth); // {left, width} in pixels

#include "brief/briefevent.h"
#include "work/workcommand.h"
#include "work/worklimits.h"
#include "work/workplan.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mivel::work {

struct StripBlock {
    QString id;       // a meeting's id, a slot's start, a free span's position
    double from = 0;  // fractions of the width, 0 ≤ from, to ≤ 1
    double to = 0;
    QString tint;     // "#RRGGBB"
    bool kept = false; // slots: filled once kept, else a dashed outline
    QString title;    // drawn inside a meeting wide enough (plain text)
    QString tip;      // the tooltip (plain text); "" for none
    // Meetings at the same time share the block's height: this one's lane of `lanes`, top first.
    int lane = 0;
    int lanes = 1;
    bool operator==(const StripBlock &) const = default;
};

struct DayStrip {
    QDateTime from; // 8 hours of elapsed time after the start of `now`'s day
    QDateTime to;   // 20 hours after it
    QList<StripBlock> free;
    QList<StripBlock> meetings;
    QList<StripBlock> planned;
    std::optional<double> now; // only strictly between from and to
    QString nowText;
    struct Hour {
        int hour = 0;
        double at = 0; // fraction
        bool operator==(const Hour &) const = default;
    };
    QList<Hour> hours; // 08, 10, … 20
};

struct StripInputs {
    QList<brief::Event> events{};
    QList<FreeSpan> free{};
    QList<Slot> planned{};
    QSet<QString> kept{}; // the ids (starts) of the slots kept in the calendar
    QList<Project> projects{};
    QDateTime now{};
};

inline constexpr double kFreeMinWidth = 2;
inline constexpr double kMeetingMinWidth = 3;
inline constexpr double kTitleMinWidth = 56; // a meeting's title shows in a block wider than this

// Where `t` lies between `from` and `to`, clamped to [0, 1]; 0 when that isn't a number.
[[nodiscard]] double stripFraction(const QDateTime &t, const QDateTime &from, const QDateTime &to);
[[nodiscard]] DayStrip dayStrip(const StripInputs &inputs, const TimeText &time);

// A block's box on a strip `width` pixels wide: one pixel in from each end, at least `minWidth`.
struct StripRect {
    double left = 0;
    double width = 0;
};
[[nodiscard]] StripRect blockRect(const StripBlock &block, double width, double minWidth);

// The strip as the view reads it: {free, meetings, slots: [{id, from, to, tint, kept, title, tip}],
// now (a fraction, or -1 for none), nowText, hours: [{text, at}], colours: {track, marker, label}}.
[[nodiscard]] QVariantMap stripMap(const DayStrip &strip);

} // namespace mivel::work
