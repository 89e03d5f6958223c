#include "home/scan/found.h"

#include <algorithm>

namespace mivel {

namespace HomeScan {

namespace {

struct Kind {
    What what;
    const char *raw;
    const char *title;
    const char *symbol;
};

constexpr Kind kKinds[] = {
    {What::homeHub, "homeHub", "Apple home hub", "homepod.fill"},
    {What::matter, "matter", "Matter device", "point.3.connected.trianglepath.dotted"},
    {What::matterSetup, "matterSetup", "Matter device, ready to add", "point.3.connected.trianglepath.dotted"},
    {What::threadRouter, "threadRouter", "Thread border router", "wifi.router.fill"},
    {What::tv, "tv", "TV", "tv.fill"},
    {What::cast, "cast", "Google Cast device", "tv.and.mediabox.fill"},
    {What::homeKit, "homeKit", "Apple Home accessory", "house.fill"},
    {What::airplay, "airplay", "AirPlay device", "airplayvideo"},
    {What::hue, "hue", "Philips Hue bridge", "lightbulb.fill"},
    {What::shelly, "shelly", "Shelly switch", "powerplug.fill"},
    {What::wled, "wled", "WLED light", "lightbulb.fill"},
    {What::nanoleaf, "nanoleaf", "Nanoleaf light", "lightbulb.fill"},
    {What::elgato, "elgato", "Elgato light", "lightbulb.fill"},
    {What::sonos, "sonos", "Sonos speaker", "hifispeaker.fill"},
};

const Kind &kind(What what)
{
    return kKinds[static_cast<int>(what)];
}

const QString kDot = QStringLiteral(" · ");

bool screenish(What what)
{
    return what == What::tv || what == What::cast || what == What::airplay;
}

} // namespace

QString rawValue(What what) { return QString::fromLatin1(kind(what).raw); }
QString title(What what) { return QString::fromUtf8(kind(what).title); }
QString symbol(What what) { return QString::fromLatin1(kind(what).symbol); }

std::optional<What> whatFromRaw(const QString &raw)
{
    for (const Kind &k : kKinds)
        if (raw == QLatin1String(k.raw))
            return k.what;
    return std::nullopt;
}

QString Found::id() const { return rawValue(what) + QLatin1Char('|') + name; }

QString Found::shortName() const
{
    const qsizetype at = name.indexOf(kDot);
    return at < 0 ? name : name.left(at);
}

const QList<ServiceType> &serviceTypes()
{
    static const QList<ServiceType> types{
        {QStringLiteral("_matter._tcp"), What::matter},
        {QStringLiteral("_matterc._udp"), What::matterSetup},
        {QStringLiteral("_meshcop._udp"), What::threadRouter},
        {QStringLiteral("_hap._tcp"), What::homeKit},
        {QStringLiteral("_airplay._tcp"), What::tv},
        {QStringLiteral("_androidtvremote2._tcp"), What::tv},
        {QStringLiteral("_googlecast._tcp"), What::cast},
        {QStringLiteral("_hue._tcp"), What::hue},
        {QStringLiteral("_shelly._tcp"), What::shelly},
        {QStringLiteral("_wled._tcp"), What::wled},
        {QStringLiteral("_nanoleafapi._tcp"), What::nanoleaf},
        {QStringLiteral("_elg._tcp"), What::elgato},
        {QStringLiteral("_sonos._tcp"), What::sonos},
        {QStringLiteral("_http._tcp"), What::shelly, QStringLiteral("shelly")},
    };
    return types;
}

QList<Found> merge(const QList<Found> &devices)
{
    QList<Found> list;
    for (const Found &device : devices) {
        if (device.host && screenish(device.what)) {
            const auto same = std::find_if(list.begin(), list.end(), [&](const Found &entry) {
                return screenish(entry.what) && entry.host == device.host;
            });
            if (same != list.end()) {
                if (!same->brand)
                    same->brand = device.brand;
                if (device.what == What::tv && same->what != What::tv)
                    same->what = What::tv;
                if (same->name.contains(kDot) && !device.name.contains(kDot))
                    same->name = device.name;
                continue;
            }
        }
        const QString id = device.id();
        if (std::none_of(list.cbegin(), list.cend(), [&](const Found &entry) { return entry.id() == id; }))
            list << device;
    }
    // Plain character order, as the raw values and names are compared.
    std::stable_sort(list.begin(), list.end(), [](const Found &a, const Found &b) {
        const int byKind = QString::compare(rawValue(a.what), rawValue(b.what), Qt::CaseSensitive);
        if (byKind != 0)
            return byKind < 0;
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return list;
}

} // namespace HomeScan
} // namespace mivel
