#pragma once

// network_check: whether the connection works and where it breaks. The default route is read
// from the kernel's table (/proc/net/route), then the router, a public address and a name
// lookup are checked at once with ping and host through ChildProcess; the speed test, only when
// asked, runs speedtest-cli alone afterwards. The address, the name and the name server checked
// are settings (tests point them at the loopback) that MIVEL_NETWORK_CHECK_ADDRESS, _NAME and
// _NAME_SERVER override (end-to-end runs), with public defaults.

#include "agent/tools/mivantool.h"
#include "app/outsideaddresses.h"

#include <functional>
#include <optional>

namespace mivel {

class SettingsStore;

struct NetworkTargets {
    QString internet = QStringLiteral("1.1.1.1"); // an always-on public address
    QString name = QStringLiteral("debian.org");  // a name that always resolves
    QString nameServer;                           // empty: the system's resolver
    int nameServerPort = 0;                       // 0: the usual port
};

class NetworkCheck final : public MivanTool
{
public:
    using Targets = std::function<NetworkTargets()>;

    // Settings keys of the targets.
    static const QString internetKey;   // "networkCheckAddress"
    static const QString nameKey;       // "networkCheckName"
    static const QString nameServerKey; // "networkCheckNameServer": "127.0.0.1" or "127.0.0.1#5353"

    // The targets in `settings`, each overridden by its address in `outside` when that is set
    // (MIVEL_NETWORK_CHECK_...), each falling back to its default when unset or not a plain host
    // name or address (nothing that a program could read as an option).
    [[nodiscard]] static NetworkTargets targetsFrom(const SettingsStore &settings,
                                                    const OutsideAddresses &outside = outsideAddresses());

    explicit NetworkCheck(Targets targets, QString routeFile = QStringLiteral("/proc/net/route"));

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The gateway of the default route with the lowest metric in the text of /proc/net/route;
    // none when there is no default route.
    [[nodiscard]] static std::optional<QString> defaultGateway(const QByteArray &routeTable);
    // The average round trip of ping's summary ("12.345 ms"); none without one.
    [[nodiscard]] static std::optional<QString> latency(const QString &pingOutput);
    // The line of ping's output that tells the packet loss, as printed; empty when none.
    [[nodiscard]] static QString packetLossLine(const QString &pingOutput);
    // "246 Mbps down · 21 Mbps up" from speedtest-cli's JSON; none when it isn't a JSON object.
    [[nodiscard]] static std::optional<QString> speedText(const QByteArray &json);
    // True for a host name or an IPv4/IPv6 address: letters, digits, ".", "-", ":", "_", not
    // starting with "-".
    [[nodiscard]] static bool plainHost(const QString &text);

private:
    Targets m_targets;
    QString m_routeFile;
};

} // namespace mivel
