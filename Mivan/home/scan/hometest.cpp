#include "home/scan/hometest.h"

#include "app/relativedate.h"
#include "app/updates.h"

#include "app/privatestore.h"
#include "home/tv/tvbackend.h"
#include "platform/procfs.h"
#include "platform/wifiinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace mivel::HomeTest {

namespace {

using HomeScan::Found;
using HomeScan::What;

const QString kDot = QStringLiteral(" · ");

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// Checks every (address, port) pair, at most `atOnce` at a time; open[address index][port index].
QCoro::Task<std::vector<std::vector<bool>>> checkPorts(QStringList hosts, PortCheck check, std::chrono::milliseconds timeout,
                                                       int atOnce)
{
    const QList<Port> &ports = portTable();
    std::vector<std::vector<bool>> open(std::size_t(hosts.size()), std::vector<bool>(std::size_t(ports.size()), false));
    struct Job {
        std::size_t host;
        std::size_t port;
    };
    std::vector<Job> jobs;
    for (std::size_t h = 0; h < std::size_t(hosts.size()); ++h)
        for (std::size_t p = 0; p < std::size_t(ports.size()); ++p)
            jobs.push_back({h, p});
    const std::size_t batch = std::size_t(std::max(1, atOnce));
    for (std::size_t from = 0; from < jobs.size(); from += batch) {
        std::vector<QCoro::Task<bool>> running;
        const std::size_t to = std::min(jobs.size(), from + batch);
        for (std::size_t j = from; j < to; ++j)
            running.push_back(check(hosts.at(qsizetype(jobs[j].host)), ports.at(qsizetype(jobs[j].port)).port, timeout));
        for (std::size_t j = from; j < to; ++j)
            open[jobs[j].host][jobs[j].port] = co_await std::move(running[j - from]);
    }
    co_return open;
}

} // namespace

const QList<Port> &portTable()
{
    static const QList<Port> ports{
        {3001, QStringLiteral("LG")},
        {8002, QStringLiteral("Samsung")},
        {8001, QStringLiteral("Samsung (older)")},
        {6467, QStringLiteral("Android TV pairing")},
        {6466, QStringLiteral("Android TV")},
        {8060, QStringLiteral("Roku")},
        {9197, QStringLiteral("Samsung volume")},
        {80, QStringLiteral("web")},
        {443, QStringLiteral("secure web")},
        {16021, QStringLiteral("Nanoleaf")},
        {9123, QStringLiteral("Elgato")},
    };
    return ports;
}

QStringList interfaceAddresses()
{
    QStringList lines;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.type() == QNetworkInterface::Loopback || interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback())
                continue;
            lines << interface.name() + QLatin1Char(' ') + ip.toString();
        }
    }
    return lines;
}

int neighbourCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The kernel's table is small; a corrupt or huge stand-in is read only so far.
    const QList<Neighbour> rows = parseArpTable(file.read(1 << 20));
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Neighbour &n) {
        return !n.address.startsWith(QLatin1String("224.0.0")) && n.address != QLatin1String("255.255.255.255");
    }));
}

QCoro::Task<MatterResult> matterCheck(std::optional<QString> code, Progress progress, std::unique_ptr<MatterProbe> probe)
{
    MatterResult result;
    const auto tell = [&](const QString &text) {
        if (progress)
            progress(text);
    };
    tell(QStringLiteral("Starting Matter…"));
    if (const auto started = probe->start(); !started) {
        result.failure = started.error();
        probe->stop();
        co_return result;
    }
    result.started = true;
    const QString trimmed = code.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        probe->stop();
        co_return result;
    }
    tell(QStringLiteral("Joining the Matter device (up to 2 minutes)…"));
    const auto node = co_await probe->pair(trimmed, 1, 120s);
    if (!node) {
        result.attestation = probe->attestation;
        result.failure = node.error();
        probe->stop();
        co_return result;
    }
    result.paired = true;
    result.attestation = probe->attestation;
    if (const auto product = co_await probe->identify(*node))
        result.product = *product;
    tell(QStringLiteral("Checking that updates reach this computer…"));
    const MatterProbe::Listened listened = co_await probe->listen(*node, 15s);
    result.subscribed = listened.established;
    result.reports = listened.reports;
    result.left = co_await probe->unpair(*node);
    probe->stop();
    co_return result;
}

QStringList matterLines(const MatterResult &result, bool codeGiven)
{
    QStringList lines;
    lines << QStringLiteral("Started on this computer: ") + yesNo(result.started);
    if (codeGiven) {
        lines << QStringLiteral("Joined the device: ") + yesNo(result.paired);
        if (result.attestation)
            lines << QStringLiteral("Device's proof of who made it: ") + *result.attestation;
        if (result.product && !result.product->isEmpty())
            lines << QStringLiteral("Device says it is: ") + *result.product;
        if (result.paired) {
            lines << QStringLiteral("Live updates set up: ") + yesNo(result.subscribed) + QStringLiteral(" · reports received: ")
                         + QString::number(result.reports);
            lines << QStringLiteral("Mivel took itself off the device again: ")
                         + (result.left ? QStringLiteral("yes")
                                        : QStringLiteral("no. Remove Mivel from the device's connected services in the app you set it up with"));
        }
    } else {
        lines << QStringLiteral("No pairing code given, so no device was tried.");
    }
    if (result.failure)
        lines << QStringLiteral("Stopped at: ") + *result.failure;
    return lines;
}

QStringList advice(const QList<Found> &found, int neighbours, const MatterResult &matter, bool codeGiven)
{
    QStringList lines;
    if (found.isEmpty()) {
        lines << (neighbours > 0
                      ? QStringLiteral("Other devices are on the network, but none answered Mivel. Check that this computer's "
                                       "firewall lets in the answers to device searches (multicast DNS on UDP port 5353, SSDP "
                                       "on UDP port 1900) and that the Avahi daemon is running.")
                      : QStringLiteral("This computer can't see anything else on the network. Check it's on your home Wi-Fi, "
                                       "not a guest network, and that its firewall lets in the answers to device searches "
                                       "(multicast DNS on UDP port 5353, SSDP on UDP port 1900)."));
    }
    QStringList tvs;
    QStringList lights;
    for (const Found &device : found) {
        if (device.what == What::tv && device.brand)
            tvs << device.shortName();
        if (device.what == What::hue || device.what == What::shelly || device.what == What::wled
            || device.what == What::nanoleaf || device.what == What::elgato)
            lights << device.shortName();
    }
    if (!tvs.isEmpty())
        lines << QStringLiteral("Connectable TV: ") + tvs.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!lights.isEmpty())
        lines << QStringLiteral("Connectable lights and plugs: ") + lights.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!matter.started)
        lines << QStringLiteral("Matter won't start from this computer.");
    else if (!codeGiven)
        lines << QStringLiteral("Matter starts. Run this again with a pairing code to prove it can join a device.");
    else if (!matter.paired)
        lines << QStringLiteral("Matter starts but couldn't join the device.");
    else if (matter.subscribed)
        lines << QStringLiteral("Matter works from this computer, with live updates.");
    else
        lines << QStringLiteral("Matter works from this computer, but live updates didn't arrive: Mivel would have to check on a timer.");
    return lines;
}

QString reportFileName(const QDateTime &when)
{
    return QStringLiteral("Mivel home test ") + when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss")) + QStringLiteral(".txt");
}

QCoro::Task<std::optional<QString>> run(std::optional<QString> matterCode, Progress progress, Environment environment)
{
    const auto tell = [progress](const QString &text) {
        if (progress)
            progress(text);
    };
    QStringList lines;
    const QLocale locale;
    const QDateTime started = QDateTime::currentDateTime();
    lines << QStringLiteral("Mivel home test · ") + shortDateMinutesTime(started, locale);
    // The version this copy was built as (the application object is given none).
    lines << QStringLiteral("Mivel ") + Updates::versionText() + kDot + QSysInfo::prettyProductName();
    lines << QString();
    tell(QStringLiteral("Looking at this computer's network…"));
    lines << QStringLiteral("THIS COMPUTER");
    std::optional<QString> ssid;
    if (environment.wifi)
        ssid = co_await environment.wifi->currentSsid();
    lines << QStringLiteral("Wi-Fi: ") + ssid.value_or(QStringLiteral("not told (not on Wi-Fi, or NetworkManager doesn't say)"));
    const QStringList addresses = environment.addresses ? environment.addresses() : interfaceAddresses();
    lines << QStringLiteral("Addresses: ") + (addresses.isEmpty() ? QStringLiteral("none") : addresses.join(QStringLiteral(", ")));
    const int neighbours = neighbourCount(environment.neighbourTable);
    lines << QStringLiteral("Other devices in this computer's network table: ") + QString::number(neighbours);

    lines << QString();
    tell(QStringLiteral("Looking for devices (about %1 seconds)…").arg(QString::number(environment.scanSeconds)));
    const QList<Found> found = co_await HomeScan::scan(environment.scanSeconds, environment.scan);
    lines << QStringLiteral("FOUND ON THE NETWORK (%1)").arg(found.size());
    if (found.isEmpty())
        lines << QStringLiteral("Nothing answered. If you're on your home Wi-Fi, the router may keep devices from seeing each "
                                "other (a guest network does).");
    for (const Found &device : found) {
        QString line = QStringLiteral("- ") + device.name + kDot + HomeScan::title(device.what) + QStringLiteral(" · via ") + device.via;
        if (device.host)
            line += kDot + *device.host;
        if (device.brand)
            line += kDot + tv::displayName(*device.brand);
        lines << line;
    }

    lines << QString();
    tell(QStringLiteral("Checking how each device can be reached…"));
    lines << QStringLiteral("OPEN PORTS");
    QStringList hosts;
    // Only home addresses are probed, whatever the scan was handed.
    for (const Found &device : found)
        if (device.host && !hosts.contains(*device.host) && isLocalNetworkHost(*device.host, environment.scan.policy)
            && addressLiteral(*device.host))
            hosts << *device.host;
    if (hosts.isEmpty()) {
        lines << QStringLiteral("No addresses to check.");
    } else {
        const PortCheck check = environment.portOpen ? environment.portOpen : PortCheck(&tv::addressAccepts);
        const auto open = co_await checkPorts(hosts, check, environment.portTimeout, environment.portsAtOnce);
        const QList<Port> &ports = portTable();
        for (qsizetype h = 0; h < hosts.size(); ++h) {
            QStringList parts;
            for (qsizetype p = 0; p < ports.size(); ++p)
                if (open[std::size_t(h)][std::size_t(p)])
                    parts << QString::number(ports.at(p).port) + QLatin1Char(' ') + ports.at(p).label;
            lines << QStringLiteral("- ") + hosts.at(h) + QStringLiteral(": ")
                         + (parts.isEmpty() ? QStringLiteral("none of these") : parts.join(QStringLiteral(", ")));
        }
    }

    lines << QString() << QStringLiteral("MATTER");
    const bool codeGiven = matterCode && !matterCode->isEmpty();
    auto probe = environment.makeMatterProbe ? environment.makeMatterProbe() : std::make_unique<MatterProbe>();
    const MatterResult matter = co_await matterCheck(matterCode, progress, std::move(probe));
    lines << matterLines(matter, codeGiven);
    lines << QString() << QStringLiteral("WHAT THIS MEANS");
    lines << advice(found, neighbours, matter, codeGiven);

    // A missing desktop folder is not made: the report has nowhere the user would look for it.
    const QString folder = environment.desktopFolder.value_or(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (folder.isEmpty() || !QDir(folder).exists())
        co_return std::nullopt;
    const QString path = QDir(folder).filePath(reportFileName(QDateTime::currentDateTimeUtc()));
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!writeFileAtomically(path, text, FileMode::OwnerOnly))
        co_return std::nullopt;
    co_return path;
}

} // namespace mivel::HomeTest
