#pragma once

// trips: the user's upcoming flights and trains from the trip store, gathered afresh. Sure ones
// are shown as trip cards (at most four) and listed in full; uncertain ones go to "not_sure" with
// only their title, departure and source. Offered only when the trip store exists.

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/findings.h"
#include "memory/insights/insightformat.h"

#include <chrono>
#include <memory>

namespace mivel {

class UpcomingTrips final : public MivanTool
{
public:
    static constexpr int kDefaultDays = 60;
    // Ten years ahead is past any booking; keeps days × 86,400 s far from overflowing.
    static constexpr int kMostDays = 3650;
    static constexpr int kCards = 4;
    // Gathering afresh reads the calendar, mail and files; it is cut off here.
    static constexpr std::chrono::milliseconds kGatherLimit{60000};

    UpcomingTrips(std::shared_ptr<TripSource> source, LocalClock clock = {},
                  std::chrono::milliseconds gatherLimit = kGatherLimit);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // "days": absent gives 60; a number is cut toward zero and held within 0 to 3650.
    [[nodiscard]] static int days(const ToolArguments &arguments);

    // What the model reads of a sure trip: "arrives", "booking", "carrier", "departs",
    // "found_in", "from", "gate", "kind", "number", "seat", "terminal", "to".
    [[nodiscard]] QJsonObject entry(const TripFinding &trip) const;
    // Of an uncertain one: "departs", "found_in", "title".
    [[nodiscard]] QJsonObject unsureEntry(const TripFinding &trip) const;
    [[nodiscard]] static Card card(const TripFinding &trip);

    // The note on an answer.
    [[nodiscard]] static QString note(bool anySure, bool anyUnsure, bool readsBookingMail);

private:
    std::shared_ptr<TripSource> m_source;
    LocalClock m_clock;
    std::chrono::milliseconds m_gatherLimit;
};

} // namespace mivel
