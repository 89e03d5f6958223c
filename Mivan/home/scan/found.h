#pragma once

#include "home/tv/tvmodel.h"

#include <QList>
#include <QString>

#include <optional>

namespace mivel {

// The TV brands the TV drivers speak to.
using tv::TVBrand;

namespace HomeScan {

// One device seen on the local network.
struct Found {
    enum class What {
        homeHub, matter, matterSetup, threadRouter, tv, cast, homeKit,
        airplay, hue, shelly, wled, nanoleaf, elgato, sonos,
    };

    QString name;  // the service's instance name; for an SSDP answer the brand label, " · " and the address
    What what = What::tv;
    QString via;   // the DNS-SD service type ("_hue._tcp") or "SSDP"
    std::optional<QString> host; // numeric IPv4, or IPv6 without a scope
    std::optional<TVBrand> brand;

    // The kind's raw value, "|" and the name.
    [[nodiscard]] QString id() const;
    // The name before the first " · ".
    [[nodiscard]] QString shortName() const;
    bool operator==(const Found &) const = default;
};

using What = Found::What;

// The raw value of a kind: its case name ("homeHub").
[[nodiscard]] QString rawValue(What what);
// The kind of a raw value; nothing for any other text.
[[nodiscard]] std::optional<What> whatFromRaw(const QString &raw);
// "Apple home hub", "Philips Hue bridge", ...
[[nodiscard]] QString title(What what);
// The symbol name of the kind.
[[nodiscard]] QString symbol(What what);

// The DNS-SD service types browsed, in browsing order, with the kind of what is found under each.
struct ServiceType {
    QString type;
    What what;
    // Only instances whose name starts with this (case ignored) are kept; empty: every one. The
    // plain web service is browsed for first-generation Shelly switches, which announce nothing else.
    QString namePrefix = {};
};
[[nodiscard]] const QList<ServiceType> &serviceTypes();

// The devices seen, duplicates folded: a TV, cast device or AirPlay receiver seen again at the
// same address completes the first entry instead of being listed twice (a service name replaces
// an SSDP label); any other device is kept unless one with the same id is. Ordered by the
// kind's raw value, then name. Give it the devices ordered by `via`.
[[nodiscard]] QList<Found> merge(const QList<Found> &devices);

} // namespace HomeScan
} // namespace mivel
