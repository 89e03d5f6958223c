#pragma once

#include "home/scan/found.h"
#include "home/scan/ssdp.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace mivel {
class ServiceDiscovery;
}

namespace mivel::HomeScan {

// The TV brand behind a host, as the TV port probe tells it.
using BrandProbe = std::function<QCoro::Task<std::optional<TVBrand>>(QString host)>;

struct Options {
    ServiceDiscovery *discovery = nullptr; // the DNS-SD half; without one only SSDP is heard
    SsdpTarget ssdp;
    BrandProbe brandProbe;                 // empty: the TV backend's brand probe, home addresses only
    QString ownName;                       // this computer's name; empty: its host name
    std::chrono::milliseconds resolveTimeout{2000};
    // The one home-network rule for what is kept: an address off the home network (loopback
    // counts only in tests' runs) is never a found device's host, nor probed.
    LocalPolicy policy = LocalPolicy::HomeOnly;
};

// Finds smart-home devices on the local network for `seconds`: DNS-SD for the service types of
// serviceTypes() and one SSDP search at the same time, then addresses, TV brands and the merge.
// Never fails: a network where nothing answers gives an empty list.
[[nodiscard]] QCoro::Task<QList<Found>> scan(double seconds, Options options);

// The DNS-SD half: what was seen, with the addresses of the kinds that have drivers resolved at
// once (each within the resolve time-out) after the browsing stops.
// A resolved address off the home network (under `policy`) gives no host.
[[nodiscard]] QCoro::Task<QList<Found>> browse(double seconds, ServiceDiscovery &discovery, QString ownName,
                                               std::chrono::milliseconds resolveTimeout,
                                               LocalPolicy policy = LocalPolicy::HomeOnly);

// A device with its TV brand and kind settled: an Android TV remote service is an Android TV;
// an AirPlay or Google Cast receiver with an address is asked for its brand, and an AirPlay
// "TV" without one is an AirPlay device.
[[nodiscard]] QCoro::Task<Found> enrich(Found device, BrandProbe probe);

} // namespace mivel::HomeScan
