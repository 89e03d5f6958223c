#include "shell/wiring/rootwiring.h"

namespace mivel {

using namespace rootwiring;

// The day's plan.
void RootAreas::wireDay(const RootParts &p, Building &b)
{
    // Day planning: today's sources over the trips' gathering (60 days, sure trips only), the
    // promise finder (sure promises, marked shown) and the screen memory's sessions.
    {
        day::TodayLoaders loaders;
        if (TripsArea *tripsArea = areaPart<TripsArea>(list())) {
            TripGathering *gathering = &tripsArea->gathering();
            loaders.trips = [gathering](QDateTime now) -> QCoro::Task<QList<Trip>> {
                auto upcoming = gathering->upcoming(now, day::TodaySources::kTripDays, false);
                QList<Trip> all = co_await std::move(upcoming);
                QList<Trip> sure;
                for (const Trip &t : std::as_const(all))
                    if (t.confidence == Confidence::High)
                        sure << t;
                co_return sure;
            };
        }
        if (PromisesArea *promisesArea = areaPart<PromisesArea>(list())) {
            if (auto found = std::dynamic_pointer_cast<promises::FoundPromises>(promisesArea->promiseSource())) {
                loaders.promises = surePromises(found);
            }
        }
        SignalMarks *marks = m_signalMarks.get();
        loaders.markShown = [marks](QStringList keys, QDateTime at) { marks->markShown(SignalKind::Promise, keys, at); };
        if (MemoryArea *memory = areaPart<MemoryArea>(list()))
            loaders.sessions = [memory]() -> day::SessionReader {
                MemoryStore *store = memory->openStore();
                if (!store)
                    return {};
                return [store](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                    QFuture<MemoryResult<QList<MemoryStore::Session>>> reading = store->sessions(from, to, 0);
                    const MemoryResult<QList<MemoryStore::Session>> read = reading.result();
                    if (!read)
                        return std::nullopt;
                    return *read;
                };
            };
        loaders.distractions = defaultDistractions();
        measured(std::make_unique<DayArea>(p.settings, p.desktop.settingsControl, p.journal, std::move(loaders)));
    }
}

} // namespace mivel
