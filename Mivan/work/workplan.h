#pragma once

// The free time left today and a first idea of how to spend it: a slot for the quick replies, a
// deep-work slot on the project the user spends most time in, the next longer items of the
// queue and the free stretches that remain; and the week's best two hours for a focus block.
// Pure; any thread.
//
//   const QList<Slot> planned = plan(items, free, projects); // sorted by start

#include "work/workcommand.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace mivel::work {

// A stretch of free time, start before end.
struct FreeSpan {
    QDateTime start;
    QDateTime end;
    bool operator==(const FreeSpan &) const = default;
};

struct Slot {
    enum class Use { Quick, Deep, Item, Free };
    QDateTime start;
    QDateTime end;
    QString title;
    QString detail;
    Use use = Use::Free;
    // Quick: the items' ids in queue order; Item: the item's id; Deep: the project's id.
    QStringList ids;

    // Slots are told apart by their start.
    [[nodiscard]] QString id() const { return QString::number(start.toMSecsSinceEpoch()); }
    // Its length in whole minutes, cut toward zero; 0 for a span that isn't one.
    [[nodiscard]] int minutes() const;
    // "#FDBA74" quick work, "#A78BFA" a queue item (and a deep slot whose project isn't among
    // `projects`), the project's colour for deep work, "#4ADE80" free time.
    [[nodiscard]] QString tint(const QList<Project> &projects) const;
    bool operator==(const Slot &) const = default;
};

// Items of at most 10 minutes that aren't agents or meetings.
[[nodiscard]] bool isQuick(const Item &item);
// Items of 11 minutes or more that aren't meetings.
[[nodiscard]] bool isLong(const Item &item);

// The slots over the free spans (in time order, not overlapping; the caller's list is left as it
// is): the quick replies in the first span of 15 minutes or more (15 minutes, 5 a reply from four
// on); deep work (45 to 90 minutes) at the start of the longest span on the project with the most
// hours; the queue's long items in order, each at the start of the first span it fits, until one
// doesn't fit or five slots are planned; then every span of 30 minutes or more left as "Free".
// Sorted by start, ties in the order made.
[[nodiscard]] QList<Slot> plan(const QList<Item> &queue, const QList<FreeSpan> &free, const QList<Project> &projects);

// Seconds of free time from `now` on: each span counted from the later of its start and `now`,
// a span already over counting nothing.
[[nodiscard]] double freeLeft(const QList<FreeSpan> &free, const QDateTime &now);

// One day of the week's activity: active seconds per wall-clock hour.
struct DayHours {
    QDate day;
    std::array<double, 24> hours{};
};
// The best two-hour stretch of the weekdays (weekends left out): the start hour from 8 to 17 whose
// sum with the next hour is largest (the earlier on ties), and start + 2; none when no hour of a
// weekday has any activity.
[[nodiscard]] std::optional<std::pair<int, int>> bestStretch(const QList<DayHours> &days);

} // namespace mivel::work
