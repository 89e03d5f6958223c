#pragma once

// The trips as the memory tools read them (memory/insights/findings.h): the upcoming trips of
// a TripGathering, each as a TripFinding.

#include "memory/insights/findings.h"
#include "trips/trip.h"

#include <functional>

namespace mivel {

class TripGathering;

[[nodiscard]] TripFinding tripFinding(const Trip &trip);

class GatheredTrips final : public TripSource
{
public:
    // `gathering` outlives this source; `readsMail`: whether booking mails are read now.
    GatheredTrips(TripGathering &gathering, std::function<bool()> readsMail);
    [[nodiscard]] QCoro::Task<QList<TripFinding>> upcoming(QDateTime now, int days, Freshness freshness) override;
    [[nodiscard]] bool readsBookingMail() const override;

private:
    TripGathering &m_gathering;
    std::function<bool()> m_readsMail;
};

} // namespace mivel
