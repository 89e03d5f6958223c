#pragma once

// The work page's Focus part, worked out from the screen memory's work days (pure): the deep
// focus of the span and its share of the time at work, the streak of days with two hours or
// more, tomorrow's best two-hour stretch, the last seven days as a skyline and hour by hour,
// what pulled the user away and where the time went by project. The view only draws the map
// `focusMap` gives.
//
//   const QVariantMap part = focusMap({week, weekBefore, 7, projects, now, zone, locale});

#include "day/daystats.h"
#include "work/workcommand.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace mivel::work {

// The week's best two hours for deep work, as start and end hour (end = start + 2): the weekdays'
// active time per hour summed, the start from 8 to 17 with the largest two-hour sum, the earlier
// on ties (work only outside those hours still gives 8 to 10); none when no weekday has any.
// The Focus part's stretch card and the palette's "Block … tomorrow" both read it.
[[nodiscard]] std::optional<std::pair<int, int>> bestFocusStretch(const QList<day::WorkDay> &days);

// Days in a row, from the newest back, with two hours (7,200 s) or more of deep focus; today and
// days after it are passed over while short of that, any other short or empty day ends the run.
[[nodiscard]] int focusStreakDays(const QList<day::WorkDay> &days, const QDateTime &now, const QTimeZone &zone);

// "45% of 20 h at work · most on Tuesday" (the best day's part only when it had focus); the
// waiting text while nothing was at work.
[[nodiscard]] QString focusSummary(const day::WorkDay *best, double active, double focus, const QLocale &locale);

// The screen time per project over the days (seconds, by the name the memory gives), largest
// first, names met first going first among equal totals; days without statistics add nothing.
// The work page's projects take their hours from it.
[[nodiscard]] QList<day::StatItem> weekProjectTime(const QList<day::WorkDay> &days);

// The hours per project on each of the days, under `projectKey` of the name: one value per day,
// in the days' order (zero where the day has none); names of one key add up. Only keys met.
[[nodiscard]] QHash<QString, QList<double>> hoursByDay(const QList<day::WorkDay> &days);

struct FocusInput {
    QList<day::WorkDay> days;   // the span shown, oldest first
    QList<day::WorkDay> before; // the same span just before it (empty: not read)
    int span = 7;               // 7 or 30 days
    QList<Project> projects;    // the page's, for the project rows' colours
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
};

// Whole seconds of activity below which the span counts as "Nothing yet".
inline constexpr double kFocusLeast = 60;

// The part as the view draws it:
// {title, empty (the span's active time under a minute), figure ("12 h"), summary, compare (the
//  span before, "" when it had nothing), streak: {days, text, warm, glow},
//  stretch: {shown, start, end, text},
//  skyline: [{letter, label, tip, today, floors, lit}] (the last seven days),
//  distracted, leaks: [{name, time, size}] (three at most), leaksEmpty,
//  heat: {rows: [{day, cells: [{colour, tip}]}], hours: ["", "", "9", …]} (the last seven days,
//  the hours 7 to 21), projects: [{name, letter, tint, time, share}] (six at most), projectsEmpty}.
// Names of apps, sites and projects come from outside: the view shows them as plain text.
[[nodiscard]] QVariantMap focusMap(const FocusInput &input);

} // namespace mivel::work
