#include "trips/tripfindings.h"

#include "trips/tripstore.h"

namespace mivel {

TripFinding tripFinding(const Trip &trip)
{
    TripFinding f;
    f.kind = trip.kind == Trip::Kind::Train ? TripFinding::Kind::Train : TripFinding::Kind::Flight;
    f.number = trip.number;
    f.carrier = trip.carrier;
    f.from = {trip.from.code, trip.from.city};
    f.to = {trip.to.code, trip.to.city};
    f.departs = trip.departs;
    f.arrives = trip.arrives;
    f.confirmation = trip.confirmation;
    f.seat = trip.seat;
    f.gate = trip.gate;
    f.terminal = trip.terminal;
    f.source = trip.source;
    switch (trip.confidence) {
    case Confidence::Low:
        f.confidence = FindingConfidence::Low;
        break;
    case Confidence::Medium:
        f.confidence = FindingConfidence::Medium;
        break;
    case Confidence::High:
        f.confidence = FindingConfidence::High;
        break;
    }
    return f;
}

GatheredTrips::GatheredTrips(TripGathering &gathering, std::function<bool()> readsMail)
    : m_gathering(gathering)
    , m_readsMail(std::move(readsMail))
{
}

QCoro::Task<QList<TripFinding>> GatheredTrips::upcoming(QDateTime now, int days, Freshness freshness)
{
    const QList<Trip> trips = co_await m_gathering.upcoming(now, days, freshness == Freshness::Fresh);
    QList<TripFinding> found;
    found.reserve(trips.size());
    for (const Trip &t : trips)
        found << tripFinding(t);
    co_return found;
}

bool GatheredTrips::readsBookingMail() const
{
    return m_readsMail && m_readsMail();
}

} // namespace mivel
