#pragma once

#include "home/scan/found.h"
#include "home/scan/homescan.h"
#include "home/scan/matterprobe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class WifiInfo;
}

namespace mivel::HomeTest {

// What the Matter check found.
struct MatterResult {
    bool started = false;
    bool paired = false;
    std::optional<QString> product;
    std::optional<QString> attestation;
    bool subscribed = false;
    int reports = 0;
    bool left = false;
    std::optional<QString> failure;
    bool operator==(const MatterResult &) const = default;
};

// The ports checked on every address found, in this order.
struct Port {
    quint16 port;
    QString label;
};
[[nodiscard]] const QList<Port> &portTable();

using Progress = std::function<void(const QString &)>;
using PortCheck = std::function<QCoro::Task<bool>(QString host, quint16 port, std::chrono::milliseconds timeout)>;

// What a run looks at; the app gives the real ones, tests their own.
struct Environment {
    WifiInfo *wifi = nullptr;               // no Wi-Fi reader: the name is not told
    HomeScan::Options scan;
    double scanSeconds = 8;
    PortCheck portOpen;                     // empty: tv::addressAccepts
    std::chrono::milliseconds portTimeout{600};
    int portsAtOnce = 24;                   // checks in flight at one time
    std::function<std::unique_ptr<MatterProbe>()> makeMatterProbe; // empty: this computer's MatterProbe
    QString neighbourTable = QStringLiteral("/proc/net/arp");
    std::optional<QString> desktopFolder;   // empty: the user's desktop folder
    std::function<QStringList()> addresses; // empty: interfaceAddresses()
};

// This computer's IPv4 addresses but loopback, each as the interface's name, a space and the address.
[[nodiscard]] QStringList interfaceAddresses();

// The devices in the neighbour table at `path` that answered, multicast and broadcast rows aside.
[[nodiscard]] int neighbourCount(const QString &path);

// The Matter part: start, and with a code join the device, ask what it is, listen for 15
// seconds and leave it; the probe is stopped on every path.
[[nodiscard]] QCoro::Task<MatterResult> matterCheck(std::optional<QString> code, Progress progress,
                                                    std::unique_ptr<MatterProbe> probe);
[[nodiscard]] QStringList matterLines(const MatterResult &result, bool codeGiven);
[[nodiscard]] QStringList advice(const QList<HomeScan::Found> &found, int neighbours, const MatterResult &matter,
                                 bool codeGiven);

// The report's file name for a run written at `when`: "Mivel home test 2026-03-05T094107.txt".
[[nodiscard]] QString reportFileName(const QDateTime &when);

// Looks at the network, scans, checks the ports of every address found and Matter, and writes
// the report into the desktop folder. The report's path, or nothing when it couldn't be
// written (no desktop folder, no permission). Never fails otherwise; `progress` hears each step.
[[nodiscard]] QCoro::Task<std::optional<QString>> run(std::optional<QString> matterCode, Progress progress,
                                                      Environment environment);

} // namespace mivel::HomeTest
