#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <concepts>
#include <ranges>
#include <span>
#include <vector>

namespace mivel {

// What the busy test reads of a calendar event (the brief's event record has these members).
template<class E>
concept BusyTestEvent = requires(const E &e) {
    { e.start } -> std::convertible_to<QDateTime>;
    { e.end } -> std::convertible_to<QDateTime>;
    { e.allDay } -> std::convertible_to<bool>;
    { e.busy } -> std::convertible_to<bool>;
};

// What it reads of the user's profile: the whole hours the working day starts and ends.
template<class P>
concept WorkHoursProfile = requires(const P &p) {
    { p.workStart } -> std::convertible_to<int>;
    { p.workEnd } -> std::convertible_to<int>;
};

struct BusySpan {
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    bool busy = false;
};

// Whether busy, timed events fill more than 60% of the working hours (workStart:00 to
// workEnd:00 in `zone`) of the day that contains `day`. Overlapping events are not merged:
// each adds its own overlap with the working hours. Exactly 60% is not busy; an empty or
// reversed window, or hours that make no time of day, are not busy.
[[nodiscard]] bool isBusyWorkday(std::span<const BusySpan> events, int workStart, int workEnd, const QDateTime &day,
                                 const QTimeZone &zone);

template<class Events, class Profile>
    requires BusyTestEvent<std::ranges::range_value_t<Events>> && WorkHoursProfile<Profile>
[[nodiscard]] bool isBusyWorkday(const Events &events, const Profile &profile, const QDateTime &day,
                                 const QTimeZone &zone)
{
    std::vector<BusySpan> spans;
    for (const auto &e : events)
        spans.push_back({e.start, e.end, bool(e.allDay), bool(e.busy)});
    return isBusyWorkday(spans, int(profile.workStart), int(profile.workEnd), day, zone);
}

} // namespace mivel
