#pragma once

// What the money summary needs of the daily euro reference rates. The rate store and its
// fetching live with the exchange-rate feature; the summary reads through this interface.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace mivel {

struct RatesDay {
    QDateTime date;
    QHash<QString, double> perEuro; // ISO code → units per euro; the euro itself is not listed
};

class RateSource
{
public:
    virtual ~RateSource() = default;
    // Starts a background refresh when the newest day is old; returns at once.
    virtual void refreshIfStale(const QDateTime &now) = 0;
    // The stored days, read under the rate store's own lock.
    [[nodiscard]] virtual QList<RatesDay> days() const = 0;
};

} // namespace mivel
