#pragma once

#include "platform/locationsource.h"

namespace mivel {

// Test double: the test sets the authorization and the last fix, counts requests and answers
// them when it wants.
class FakeLocationSource final : public LocationSource
{
    Q_OBJECT
public:
    using LocationSource::LocationSource;

    Authorization state = Authorization::Authorized;
    std::optional<GeoFix> last;
    int requests = 0;
    int authorizationRequests = 0;

    QCoro::Task<Authorization> authorization() override { co_return state; }
    void requestAuthorization() override { ++authorizationRequests; }
    [[nodiscard]] std::optional<GeoFix> lastKnown() const override { return last; }
    void requestLocation() override { ++requests; }

    void deliver(const QList<GeoFix> &fixes)
    {
        if (!fixes.isEmpty())
            last = fixes.last();
        Q_EMIT updated(fixes);
    }
    void fail(const QString &reason) { Q_EMIT failed(reason); }
};

} // namespace mivel
