#pragma once

// The connect sheet's ways to the real devices: the local backend's pairing and keeping, the TV
// brand probe, the hardware address from the kernel's neighbour table (an address literal only,
// no program run), LG and Samsung pairing with Allow on the TV, the Roku's answer and name, the
// Android TV code pairing with a new client identity, and on Done the TV store, the TV identity's
// pass phrase in the secret store and the devices in the hub.

#include "home/views/connectsheet.h"

namespace mivel {

class HomeHub;
class LocalBackend;
namespace tv {
class TVBackend;
}

struct ConnectRoadsOptions {
    QString neighbourTable = QStringLiteral("/proc/net/arp");
    std::chrono::milliseconds allowWait{60000}; // LG and Samsung: the user's Allow on the TV
    std::array<quint16, 4> probePorts = {3001, 8002, 6467, 8060};
};

// The services over the app's own backends and hub; each outlives the sheets made with them.
[[nodiscard]] HomeConnectSheet::Services connectRoads(HomeHub &hub, LocalBackend &local, tv::TVBackend &tvs,
                                                      ConnectRoadsOptions options = {});

// The hardware address of `host` in a neighbour table's text: none for anything but a dotted
// IPv4 address, an incomplete row or a malformed address.
[[nodiscard]] std::optional<QString> neighbourAddress(const QByteArray &table, const QString &host);

} // namespace mivel
