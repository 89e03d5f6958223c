#include "computer/networkcheck.h"

#include "agent/tools/toolarguments.h"
#include "app/childprocess.h"
#include "app/settingsstore.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QtEndian>

#include <cmath>

namespace mivel {
namespace {

using namespace std::chrono_literals;

ToolTraits networkTraits()
{
    return {QStringLiteral("network_check"),
            QStringLiteral("Check the internet connection: router and internet reachability, DNS, and optionally speed "
                           "(takes ~20 s). Shown as a card."),
            Risk::Safe, true};
}

Card::ListCard::Row row(QString title, QString subtitle, QString trailing, QString symbol, bool good)
{
    Card::ListCard::Row made;
    made.title = std::move(title);
    made.subtitle = std::move(subtitle);
    made.trailing = std::move(trailing);
    made.icon.value = Card::ListCard::Icon::Symbol{good ? std::move(symbol) : QStringLiteral("xmark"),
                                                   good ? QStringLiteral("#22C55E") : QStringLiteral("#EF4444")};
    return made;
}

ChildProcess::TextResult missing(const QString &program)
{
    return {-1, QStringLiteral("couldn't start ") + program};
}

QCoro::Task<ChildProcess::TextResult> runFound(QString program, QStringList arguments, std::chrono::milliseconds timeout)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        co_return missing(program);
    ChildProcess::TextResult result = co_await ChildProcess::runText(path, arguments, timeout);
    co_return result;
}

} // namespace

const QString NetworkCheck::internetKey = QStringLiteral("networkCheckAddress");
const QString NetworkCheck::nameKey = QStringLiteral("networkCheckName");
const QString NetworkCheck::nameServerKey = QStringLiteral("networkCheckNameServer");

bool NetworkCheck::plainHost(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.:][A-Za-z0-9_.:-]{0,252}$"));
    return pattern.match(text).hasMatch();
}

NetworkTargets NetworkCheck::targetsFrom(const SettingsStore &settings, const OutsideAddresses &outside)
{
    const auto given = [&settings](const QString &overridden, const QString &key) {
        return overridden.isEmpty() ? settings.stringValue(key).trimmed() : overridden;
    };
    NetworkTargets targets;
    const QString internet = given(outside.networkCheckAddress, internetKey);
    if (plainHost(internet))
        targets.internet = internet;
    const QString name = given(outside.networkCheckName, nameKey);
    if (plainHost(name))
        targets.name = name;
    const QString server = given(outside.networkCheckNameServer, nameServerKey);
    const qsizetype hash = server.indexOf(QLatin1Char('#'));
    const QString serverHost = hash < 0 ? server : server.left(hash);
    if (plainHost(serverHost)) {
        bool ok = true;
        const int port = hash < 0 ? 0 : server.mid(hash + 1).toInt(&ok);
        if (ok && port >= 0 && port < 65536) {
            targets.nameServer = serverHost;
            targets.nameServerPort = port;
        }
    }
    return targets;
}

NetworkCheck::NetworkCheck(Targets targets, QString routeFile)
    : MivanTool(networkTraits())
    , m_targets(std::move(targets))
    , m_routeFile(std::move(routeFile))
{
}

QJsonObject NetworkCheck::schema() const
{
    return objectSchema({{QStringLiteral("speed_test"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}}});
}

std::optional<QString> NetworkCheck::defaultGateway(const QByteArray &routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses in hex, in the
    // machine's byte order as the kernel stores them (network order read as a host integer).
    std::optional<QString> best;
    quint64 bestMetric = 0;
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = false;
        const quint32 destination = fields[1].toUInt(&ok, 16);
        if (!ok || destination != 0 || fields[7].toUInt(&ok, 16) != 0 || !ok)
            continue;
        const uint flags = fields[3].toUInt(&ok, 16);
        if (!ok || !(flags & 0x1) || !(flags & 0x2)) // up, through a gateway
            continue;
        const quint32 gateway = fields[2].toUInt(&ok, 16);
        if (!ok)
            continue;
        const quint64 metric = fields[6].toULongLong();
        if (best && metric >= bestMetric)
            continue;
        // The four bytes as they sit in memory are the address's bytes in order.
        uchar bytes[4];
        qToUnaligned(gateway, bytes);
        best = QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
        bestMetric = metric;
    }
    return best;
}

std::optional<QString> NetworkCheck::latency(const QString &pingOutput)
{
    for (const QString &line : pingOutput.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("round-trip")) && !line.contains(QLatin1String("rtt")))
            continue;
        const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char('=')) + 1).split(QLatin1Char('/'));
        if (fields.size() > 1)
            return fields[1].trimmed() + QStringLiteral(" ms");
        return std::nullopt;
    }
    return std::nullopt;
}

QString NetworkCheck::packetLossLine(const QString &pingOutput)
{
    for (const QString &line : pingOutput.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("packet loss")))
            return line;
    return {};
}

std::optional<QString> NetworkCheck::speedText(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.trimmed());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue downValue = object.value(QStringLiteral("download"));
    const QJsonValue upValue = object.value(QStringLiteral("upload"));
    // A run that measured nothing (no figures, or none above zero) is no result: never "0 Mbps".
    if (!downValue.isDouble() || !upValue.isDouble())
        return std::nullopt;
    const double down = downValue.toDouble();
    const double up = upValue.toDouble();
    if (!std::isfinite(down) || !std::isfinite(up) || down < 0 || up < 0 || (down == 0 && up == 0))
        return std::nullopt;
    return QString::asprintf("%.0f Mbps down · %.0f Mbps up", down / 1e6, up / 1e6);
}

QCoro::Task<std::expected<ToolReply, ToolError>> NetworkCheck::run(ToolArguments arguments, ToolContext &context) const
{
    const NetworkTargets targets = m_targets ? m_targets() : NetworkTargets{};
    const bool speedWanted = boolArg(QStringLiteral("speed_test"), arguments).value_or(false);

    // The checks start together, each bounded by its own time-out.
    // -W is how long ping waits for each reply (its -t is the TTL here, not a time).
    const QStringList internetArguments{QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-W"),
                                        QStringLiteral("5"), targets.internet};
    QCoro::Task<ChildProcess::TextResult> internetRun = runFound(QStringLiteral("ping"), internetArguments, 30s);
    // Only the address: host also asks for IPv6 and mail records, and a server that refuses those
    // would count as a failed lookup.
    QStringList hostArguments{QStringLiteral("-t"), QStringLiteral("A"), QStringLiteral("-W"), QStringLiteral("3")};
    if (targets.nameServerPort > 0)
        hostArguments << QStringLiteral("-p") << QString::number(targets.nameServerPort);
    hostArguments << targets.name;
    if (!targets.nameServer.isEmpty())
        hostArguments << targets.nameServer;
    QCoro::Task<ChildProcess::TextResult> nameRun = runFound(QStringLiteral("host"), hostArguments, 30s);

    QByteArray table;
    QFile routes(m_routeFile);
    if (routes.open(QIODevice::ReadOnly))
        table = routes.read(1024 * 1024);
    const std::optional<QString> gateway = defaultGateway(table);
    std::optional<QCoro::Task<ChildProcess::TextResult>> routerRun;
    if (gateway) {
        const QStringList routerArguments{QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-W"),
                                          QStringLiteral("3"), *gateway};
        routerRun.emplace(runFound(QStringLiteral("ping"), routerArguments, 30s));
    }

    const ChildProcess::TextResult internet = co_await std::move(internetRun);
    const ChildProcess::TextResult names = co_await std::move(nameRun);
    std::optional<ChildProcess::TextResult> router;
    if (routerRun) {
        ChildProcess::TextResult routerResult = co_await std::move(*routerRun);
        router = std::move(routerResult);
    }
    const bool routerOK = router && router->status == 0;
    const bool internetOK = internet.status == 0;
    const bool dnsOK = names.status == 0;
    const QString loss = packetLossLine(internet.output);

    std::optional<QString> speed;
    QString speedNote;
    if (speedWanted) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("speedtest-cli"));
        if (program.isEmpty()) {
            speedNote = QStringLiteral("No speed test program is installed (speedtest-cli), so the speed wasn't measured.");
        } else {
            const QStringList speedArguments{QStringLiteral("--json"), QStringLiteral("--secure")};
            const QString noFolder;
            const std::chrono::milliseconds limit = 60s;
            const std::optional<ChildProcess::Outcome> outcome = co_await ChildProcess::run(program, speedArguments, noFolder, limit);
            const bool finished = outcome && !outcome->timedOut;
            if (finished)
                speed = speedText(outcome->output);
            // A report without figures means the test measured nothing, not a speed of zero.
            if (!speed)
                speedNote = finished && QJsonDocument::fromJson(outcome->output.trimmed()).isObject()
                    ? QStringLiteral("The speed test ran but measured nothing, so the speed isn't known.")
                    : QStringLiteral("The speed test gave no result.");
        }
    }

    const std::optional<QString> routerLatency = router ? latency(router->output) : std::nullopt;
    const std::optional<QString> internetLatency = latency(internet.output);
    QList<Card::ListCard::Row> rows;
    rows << row(QStringLiteral("Router"), gateway.value_or(QStringLiteral("No default route")), routerLatency.value_or(QString()),
                QStringLiteral("wifi.router.fill"), routerOK);
    rows << row(QStringLiteral("Internet"), loss.trimmed(), internetLatency.value_or(QString()), QStringLiteral("globe"), internetOK);
    rows << row(QStringLiteral("DNS"), dnsOK ? QStringLiteral("Names resolve") : QStringLiteral("Names don't resolve"), QString(),
                QStringLiteral("checkmark"), dnsOK);
    if (speed) {
        Card::ListCard::Row speedRow = row(QStringLiteral("Speed"), *speed, QString(), QStringLiteral("speedometer"), true);
        speedRow.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("speedometer"), QStringLiteral("#8B5CF6")};
        rows << speedRow;
    }
    Card card{Card::ListCard{internetOK ? QStringLiteral("Internet is working") : QStringLiteral("Internet problem"), QString(),
                             QStringLiteral("network"), rows}};
    co_await context.show(std::move(card));

    QJsonObject reply{{QStringLiteral("dns_ok"), dnsOK},
                      {QStringLiteral("internet_latency"), internetLatency.value_or(QString())},
                      {QStringLiteral("internet_reachable"), internetOK},
                      {QStringLiteral("packet_loss"), loss},
                      {QStringLiteral("router"), gateway.value_or(QString())},
                      {QStringLiteral("router_reachable"), routerOK},
                      {QStringLiteral("speed"), speed.value_or(QStringLiteral("not tested"))}};
    if (!speedNote.isEmpty())
        reply.insert(QStringLiteral("speed_note"), speedNote);
    co_return jsonReply(reply);
}

} // namespace mivel
