#include "home/scan/homescan.h"

#include "home/tv/tvbackend.h"
#include "platform/servicediscovery.h"
#include "platform/signalwait.h"

#include <QHash>
#include <QHostAddress>
#include <QSysInfo>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace mivel::HomeScan {

namespace {

std::chrono::milliseconds toMs(double seconds)
{
    return std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000.0));
}

// What the browse's callbacks fill. They and the browse all run on the main thread.
struct Box {
    QList<Found> found;
    QHash<QString, BrowsedService> endpoints; // by name, "|" and type
};

bool resolvable(What what)
{
    switch (what) {
    case What::tv: case What::cast: case What::airplay: case What::hue: case What::shelly:
    case What::wled: case What::nanoleaf: case What::elgato: case What::sonos:
        return true;
    default:
        return false;
    }
}

// A resolved address as a device's host: without a scope; a link-local IPv6 address is of no
// use without one.
std::optional<QString> hostOf(const QString &address)
{
    const QString bare = address.left(address.indexOf(QLatin1Char('%')) < 0 ? address.size() : address.indexOf(QLatin1Char('%')));
    QHostAddress parsed;
    if (!parsed.setAddress(bare))
        return std::nullopt;
    if (parsed.protocol() == QAbstractSocket::IPv6Protocol && parsed.isLinkLocal())
        return std::nullopt;
    return parsed.toString();
}

QCoro::Task<Found> resolveOne(Found device, std::optional<BrowsedService> endpoint, ServiceDiscovery *discovery,
                              std::chrono::milliseconds timeout, LocalPolicy policy)
{
    if (!resolvable(device.what) || !endpoint)
        co_return device;
    const auto resolved = co_await discovery->resolve(*endpoint, timeout);
    device.host = resolved ? hostOf(resolved->address) : std::nullopt;
    // Anyone can announce a name that resolves anywhere: only a home address is kept.
    if (device.host && !isLocalAddress(QHostAddress(*device.host), policy))
        device.host.reset();
    co_return device;
}

} // namespace

QCoro::Task<QList<Found>> browse(double seconds, ServiceDiscovery &discovery, QString ownName,
                                 std::chrono::milliseconds resolveTimeout, LocalPolicy policy)
{
    auto box = std::make_shared<Box>();
    std::vector<std::unique_ptr<ServiceBrowse>> browses;
    for (const ServiceType &row : serviceTypes()) {
        const QString type = row.type;
        const What rowKind = row.what;
        const QString prefix = row.namePrefix;
        std::weak_ptr<Box> weak = box;
        browses.push_back(discovery.browse(type, [weak, ownName, type, rowKind, prefix](const BrowsedService &service) {
            const auto box = weak.lock();
            if (!box)
                return;
            if (!prefix.isEmpty() && !service.name.startsWith(prefix, Qt::CaseInsensitive))
                return;
            // This computer never lists itself.
            if (service.ownHost || service.name == ownName)
                return;
            What what = rowKind;
            if (what == What::tv
                && (service.name.contains(QLatin1String("homepod"), Qt::CaseInsensitive)
                    || service.name.contains(QLatin1String("apple tv"), Qt::CaseInsensitive)))
                what = What::homeHub;
            box->found.removeIf([&](const Found &f) { return f.name == service.name && f.via == type; });
            Found found;
            found.name = service.name;
            found.what = what;
            found.via = type;
            box->found << found;
            // Seen once per interface and protocol: an IPv4 sighting is the one to resolve.
            const QString key = service.name + QLatin1Char('|') + type;
            const auto it = box->endpoints.constFind(key);
            if (it == box->endpoints.cend() || (it->protocol != 0 && service.protocol == 0))
                box->endpoints.insert(key, service);
        }));
    }
    co_await sleepFor(toMs(seconds));
    browses.clear(); // every browse stops before the addresses are asked for
    const QList<Found> found = box->found;
    const QHash<QString, BrowsedService> endpoints = box->endpoints;
    std::vector<QCoro::Task<Found>> lookups;
    for (const Found &device : found) {
        const auto it = endpoints.constFind(device.name + QLatin1Char('|') + device.via);
        lookups.push_back(resolveOne(device, it == endpoints.cend() ? std::nullopt : std::optional(*it), &discovery,
                                     resolveTimeout, policy));
    }
    QList<Found> resolved;
    for (auto &lookup : lookups)
        resolved << co_await std::move(lookup);
    co_return resolved;
}

QCoro::Task<Found> enrich(Found device, BrandProbe probe)
{
    const bool screen = device.via == QLatin1String("_airplay._tcp") || device.via == QLatin1String("_androidtvremote2._tcp")
                     || device.via == QLatin1String("_googlecast._tcp");
    if (!screen || device.brand)
        co_return device;
    if (device.via == QLatin1String("_androidtvremote2._tcp")) {
        device.brand = TVBrand::androidTV;
        co_return device;
    }
    if (!device.host)
        co_return device;
    const QString host = *device.host;
    if (probe)
        device.brand = co_await probe(host);
    else
        device.brand = co_await tv::TVBackend::probeBrand(host, tv::LocalPolicy::HomeOnly);
    if (device.brand)
        device.what = What::tv;
    else if (device.what == What::tv)
        device.what = What::airplay;
    co_return device;
}

QCoro::Task<QList<Found>> scan(double seconds, Options options)
{
    const auto duration = toMs(seconds);
    // The SSDP half blocks on its socket: it runs on a worker while the browse goes on here.
    SsdpTarget target = options.ssdp;
    target.policy = options.policy;
    QFuture<QList<Found>> ssdp = QtConcurrent::run([duration, target] { return ssdpSearch(duration, target); });
    QList<Found> devices;
    if (options.discovery) {
        const QString ownName = options.ownName.isEmpty() ? QSysInfo::machineHostName() : options.ownName;
        devices = co_await browse(seconds, *options.discovery, ownName, options.resolveTimeout, options.policy);
    }
    devices += co_await ssdp;

    std::vector<QCoro::Task<Found>> enriching;
    for (const Found &device : std::as_const(devices))
        enriching.push_back(enrich(device, options.brandProbe));
    QList<Found> settled;
    for (auto &task : enriching)
        settled << co_await std::move(task);
    // "SSDP" sorts before every service type, which begins with "_".
    std::stable_sort(settled.begin(), settled.end(), [](const Found &a, const Found &b) {
        return QString::compare(a.via, b.via, Qt::CaseSensitive) < 0;
    });
    co_return merge(settled);
}

} // namespace mivel::HomeScan
