#pragma once

// Driving by car between two points on the map: how long the quickest road route takes, worked
// out on this computer from road data the user keeps (RoutinoRoutePlanner), or why it can't be.
// The time is the road network's usual speeds: there is no traffic and no time of day in it.

#include <QCoro/QCoroTask>
#include <QString>

#include <expected>

namespace mivel {

// Degrees, north and east positive.
struct GeoPoint {
    double lat = 0;
    double lon = 0;
    bool operator==(const GeoPoint &) const = default;
};

struct RouteDrive {
    double seconds = 0;
    double kilometres = 0;
};

class RoutePlanner
{
public:
    virtual ~RoutePlanner() = default;
    // The quickest drive by car from `from` to `to`, or in the user's words why there is none
    // (no road data, no road near a point, no road between them). The work runs off the calling
    // thread; call from a thread with an event loop.
    [[nodiscard]] virtual QCoro::Task<std::expected<RouteDrive, QString>> drive(GeoPoint from, GeoPoint to) = 0;
    // Ends the work in flight and waits for it (at shut-down); later drives answer at once that
    // the planner has stopped.
    virtual void stop() = 0;
};

} // namespace mivel
