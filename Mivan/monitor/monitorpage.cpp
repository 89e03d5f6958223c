#include "monitor/monitorpage.h"

#include "monitor/appquit.h"
#include "monitor/devservers.h"
#include "monitor/macdiagnosis.h"
#include "monitor/macmonitor.h"
#include "monitor/monitortexts.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <map>
#include <cmath>
#include <cstdio>

namespace mivel {
namespace {

// An outside name in a text the user sends: no control characters, at most 60 characters.
QString safeName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out.append(c);
    }
    return out.left(60);
}

qint64 whole(double value)
{
    return std::isfinite(value) ? qint64(value) : 0;
}

QString toneName(MacDiagnosis::Tone tone)
{
    switch (tone) {
    case MacDiagnosis::Tone::Good:
        return QStringLiteral("good");
    case MacDiagnosis::Tone::Watch:
        return QStringLiteral("watch");
    case MacDiagnosis::Tone::Bad:
        return QStringLiteral("bad");
    }
    return QStringLiteral("good");
}

} // namespace

QString appLine(const AppUsage &app, qsizetype cores)
{
    return safeName(app.name) + QStringLiteral(": CPU %1%, memory ").arg(machineShare(app.cpu, cores)) + memorySizeText(app.memory) +
           QStringLiteral(", energy %1").arg(whole(app.energy));
}

MonitorPage::MonitorPage(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_pool(std::make_unique<QThreadPool>())
    , m_serversTimer(new QTimer(this))
{
    // One scan and one container stop at a time.
    m_pool->setMaxThreadCount(2);
    m_serversTimer->setInterval(std::max(m_services.serversEvery, 1000));
    connect(m_serversTimer, &QTimer::timeout, this, &MonitorPage::rescan);
    if (m_services.monitor) {
        connect(m_services.monitor, &MacMonitor::snapshotChanged, this, &MonitorPage::changed);
        connect(m_services.monitor, &MacMonitor::snapshotChanged, this, &MonitorPage::historyChanged);
        connect(m_services.monitor, &MacMonitor::hoursChanged, this, &MonitorPage::historyChanged);
    }
}

MonitorPage::~MonitorPage()
{
    setOnScreen(false);
    m_serversTimer->stop();
    // A scan or a docker stop still running is waited for; its result goes nowhere.
    m_pool->waitForDone();
}

void MonitorPage::setOnScreen(bool on)
{
    if (on == m_watching || !m_services.monitor)
        return;
    m_watching = on;
    if (on) {
        m_services.monitor->watch();
        rescan();
        m_serversTimer->start();
    } else {
        m_services.monitor->unwatch();
        m_serversTimer->stop();
    }
    emit onScreenChanged();
}

double MonitorPage::wallNow() const
{
    return m_services.clock ? m_services.clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

DevServerWatch &MonitorPage::watch() const
{
    return m_services.servers ? *m_services.servers : DevServerWatch::shared();
}

void MonitorPage::rescan()
{
    if (m_scanning) {
        m_scanAgain = true;
        return;
    }
    m_scanning = true;
    struct Found {
        QList<DevServer> servers;
        QList<Container> containers;
        bool podman = false;
    };
    DevServerWatch *watch = &this->watch();
    const double now = wallNow();
    auto *done = new QFutureWatcher<Found>(this);
    connect(done, &QFutureWatcher<Found>::finished, this, [this, done] {
        Found found = done->result();
        done->deleteLater();
        m_podman = found.podman;
        scanned(std::move(found.servers), std::move(found.containers));
    });
    done->setFuture(QtConcurrent::run(m_pool.get(), [watch, now] {
        Found found;
        found.servers = watch->scan(now);
        found.containers = watch->containers();
        found.podman = found.containers.isEmpty() && !watch->dockerPath() && watch->podmanFound();
        return found;
    }));
}

void MonitorPage::scanned(QList<DevServer> servers, QList<Container> containers)
{
    m_scanning = false;
    m_serversLoaded = true;
    const bool same = servers == m_servers && containers == m_containers;
    m_servers = std::move(servers);
    m_containers = std::move(containers);
    // The card's idle times move with the clock: it is drawn again after every scan. The
    // diagnosis reads the servers too, and otherwise follows the monitor's samples.
    emit serversChanged();
    if (!same)
        emit changed();
    if (m_scanAgain) {
        m_scanAgain = false;
        rescan();
    }
}

QVariantMap MonitorPage::servers() const
{
    QVariantList containers;
    for (const Container &c : m_containers) {
        containers.append(QVariantMap{
            {QStringLiteral("id"), c.id},
            {QStringLiteral("name"), c.name},
            {QStringLiteral("line"), c.image + QStringLiteral(" · ") + QString::asprintf("%.1f", c.cpu) + QStringLiteral("% CPU · ") + c.memory},
        });
    }
    return {
        {QStringLiteral("loaded"), m_serversLoaded},
        {QStringLiteral("heading"), QStringLiteral("Servers & ports")},
        {QStringLiteral("trailing"), m_servers.isEmpty() ? QString() : QStringLiteral("%1 listening").arg(m_servers.size())},
        {QStringLiteral("empty"), m_serversLoaded && m_servers.isEmpty() && m_containers.isEmpty()},
        {QStringLiteral("emptyText"), QStringLiteral("Nothing you started is listening on a port.")},
        {QStringLiteral("serviceHelp"),
         QStringLiteral("Started by systemd (a user service), which keeps it running. Stop it where it was set up, e.g. systemctl --user stop.")},
        {QStringLiteral("servers"), m_hold ? heldOrder(serverRows(), m_held, QStringLiteral("pid")) : serverRows()},
        {QStringLiteral("containers"), containers},
        {QStringLiteral("podmanNote"), m_podman ? QStringLiteral("Podman's containers aren't listed: Mivel reads Docker's only.") : QString()},
    };
}

void MonitorPage::setHoldOrder(bool hold)
{
    if (hold == m_hold)
        return;
    if (hold)
        m_held = serverRows();
    m_hold = hold;
    emit serversChanged();
}

QVariantList MonitorPage::serverRows() const
{
    const double now = wallNow();
    QVariantList rows;
    for (const DevServer &server : m_servers) {
        QStringList ports;
        for (const int port : server.ports)
            ports.append(QLatin1Char(':') + QString::number(port));
        QString line = ports.isEmpty() ? QStringLiteral("No numbered port") : ports.join(QStringLiteral(", "));
        if (server.idleSince)
            line += QStringLiteral(" · idle ") + hoursDeltaText((now - *server.idleSince) / 3600.0);
        else if (server.connected)
            line += QStringLiteral(" · in use");
        const QString folder = server.folder ? plainName(*server.folder) : QString();
        rows.append(QVariantMap{
            {QStringLiteral("pid"), server.pid},
            {QStringLiteral("title"), server.project + QStringLiteral(" · ") + server.command},
            {QStringLiteral("portsLine"), line},
            {QStringLiteral("active"), !server.idleSince.has_value()},
            {QStringLiteral("service"), server.service},
            {QStringLiteral("help"), !folder.isEmpty() ? folder : server.service ? QStringLiteral("Started by systemd") : QString()},
        });
    }
    return rows;
}

QVariantMap MonitorPage::askStopServer(int pid)
{
    cancel();
    for (const DevServer &server : std::as_const(m_servers)) {
        if (server.pid != pid)
            continue;
        if (server.service)
            return {};
        QStringList ports;
        for (const int port : server.ports)
            ports.append(QString::number(port));
        m_stopServer = server;
        const QString place = server.folder ? plainName(*server.folder) : server.project;
        return {{QStringLiteral("title"), QStringLiteral("Stop ") + server.command + QLatin1Char('?')},
                {QStringLiteral("detail"), server.command + QStringLiteral(" in ") + place +
                                               (ports.isEmpty() ? QStringLiteral(".") : QStringLiteral(", on port ") + ports.join(QStringLiteral(", ")) + QLatin1Char('.'))},
                {QStringLiteral("button"), QStringLiteral("Stop it")}};
    }
    return {};
}

QVariantMap MonitorPage::askStopContainer(const QString &id)
{
    cancel();
    for (const Container &c : std::as_const(m_containers)) {
        if (c.id != id)
            continue;
        m_stopContainer = c;
        return {{QStringLiteral("title"), QStringLiteral("Stop ") + c.name + QLatin1Char('?')},
                {QStringLiteral("detail"), QStringLiteral("Docker stops ") + c.name + QStringLiteral(" (") + c.image +
                                               QStringLiteral("). It can be started again.")},
                {QStringLiteral("button"), QStringLiteral("Stop container")}};
    }
    return {};
}

bool MonitorPage::confirm()
{
    if (m_plan)
        return confirmQuit();
    if (m_stopServer) {
        const DevServer server = *m_stopServer;
        const bool force = m_forcing;
        m_stopServer.reset();
        m_forcing = false;
        stopServerNow(server, force);
        return true;
    }
    if (m_stopContainer) {
        const Container container = *m_stopContainer;
        m_stopContainer.reset();
        if (!isContainerId(container.id))
            return false;
        setProblem(QString());
        DevServerWatch *watch = &this->watch();
        auto *done = new QFutureWatcher<bool>(this);
        // Listed again once docker is done, so the stopped container leaves; one it didn't stop
        // is said.
        connect(done, &QFutureWatcher<bool>::finished, this, [this, done, container] {
            const bool stopped = done->result();
            done->deleteLater();
            if (!stopped)
                setProblem(QStringLiteral("Couldn't stop ") + container.name + QStringLiteral(": Docker didn't stop it."));
            rescan();
        });
        const QString id = container.id;
        done->setFuture(QtConcurrent::run(m_pool.get(), [watch, id] { return watch->stopContainer(id); }));
        return true;
    }
    return false;
}

void MonitorPage::stopServerNow(const DevServer &server, bool force)
{
    setProblem(QString());
    DevServerWatch *watch = &this->watch();
    const std::chrono::milliseconds wait = m_services.stopWait;
    auto *done = new QFutureWatcher<StopResult>(this);
    connect(done, &QFutureWatcher<StopResult>::finished, this, [this, done, server] {
        const StopResult result = done->result();
        done->deleteLater();
        if (result == StopResult::NotSent)
            setProblem(QStringLiteral("Couldn't stop ") + server.command +
                       QStringLiteral(": it isn't the same process any more, or it isn't yours."));
        else if (result == StopResult::StillRunning)
            setProblem(server.command + QStringLiteral(" is still running — it didn't stop when asked."), server);
        rescan();
    });
    done->setFuture(QtConcurrent::run(m_pool.get(), [watch, server, force, wait] {
        const StopResult result = watch->stopServerAndWait(server, force, wait);
        // A forced stop that found the process gone has what it asked for.
        return result == StopResult::NotSent && force && !watch->running(server) ? StopResult::Ended : result;
    }));
}

QVariantMap MonitorPage::askForce()
{
    cancel();
    if (!m_forceable)
        return {};
    const DevServer server = *m_forceable;
    m_stopServer = server;
    m_forcing = true;
    const QString place = server.folder ? plainName(*server.folder) : server.project;
    return {{QStringLiteral("title"), QStringLiteral("Force ") + server.command + QStringLiteral(" to stop?")},
            {QStringLiteral("detail"), server.command + QStringLiteral(" in ") + place +
                                           QStringLiteral(" is ended at once, with no chance to save or clean up.")},
            {QStringLiteral("button"), QStringLiteral("Force stop")}};
}

void MonitorPage::setProblem(const QString &text, std::optional<DevServer> forceable)
{
    if (text == m_problem && forceable.has_value() == m_forceable.has_value())
        return;
    m_problem = text;
    m_forceable = std::move(forceable);
    emit problemChanged();
}

void MonitorPage::clearProblem()
{
    setProblem(QString());
}

void MonitorPage::cancel()
{
    m_plan.reset();
    m_stopServer.reset();
    m_stopContainer.reset();
    m_forcing = false;
}

bool MonitorPage::loaded() const
{
    return m_services.monitor && m_services.monitor->now().has_value();
}

QString MonitorPage::subtitle() const
{
    if (!loaded())
        return QStringLiteral("Everything running on this computer");
    const MacSnapshot &s = *m_services.monitor->now();
    const QString host = m_services.hostName.isEmpty() ? QStringLiteral("This computer") : m_services.hostName;
    const QString up = m_services.bootTime > 0
                           ? uptimeText(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - m_services.bootTime)
                           : QStringLiteral("—");
    return host + QStringLiteral(" · %1 cores · ").arg(s.cores.size()) + memorySizeText(s.memoryTotal) +
           QStringLiteral(" memory · up ") + up;
}

QVariantMap MonitorPage::diagnosis() const
{
    if (!loaded())
        return {};
    const MacSnapshot &s = *m_services.monitor->now();
    const MacDiagnosis d = MacDiagnosis::diagnose(s, idleInBackground(m_services.monitor->recent()), m_servers, wallNow());
    QVariantList suggestions;
    for (const MacDiagnosis::Suggestion &suggestion : d.suggestions) {
        QVariantMap row{{QStringLiteral("title"), suggestion.title}, {QStringLiteral("detail"), suggestion.detail}};
        if (const auto *quit = std::get_if<MacDiagnosis::Suggestion::Quit>(&suggestion.action)) {
            row.insert(QStringLiteral("kind"), QStringLiteral("quit"));
            row.insert(QStringLiteral("appId"), quit->appID);
        } else if (const auto *stop = std::get_if<MacDiagnosis::Suggestion::StopServer>(&suggestion.action)) {
            row.insert(QStringLiteral("kind"), QStringLiteral("stopServer"));
            row.insert(QStringLiteral("pid"), stop->pid);
        } else if (const auto *container = std::get_if<MacDiagnosis::Suggestion::StopContainer>(&suggestion.action)) {
            row.insert(QStringLiteral("kind"), QStringLiteral("stopContainer"));
            row.insert(QStringLiteral("id"), container->id);
        }
        suggestions.append(row);
    }
    return {{QStringLiteral("headline"), d.headline},
            {QStringLiteral("detail"), d.detail},
            {QStringLiteral("tone"), toneName(d.tone)},
            {QStringLiteral("suggestions"), suggestions}};
}

namespace {

// A sparkline's points: one per snapshot that has the figure; none at all under three points,
// where a line would say nothing.
QVariantList sparkOf(const QList<MacSnapshot> &recent, const std::function<std::optional<double>(const MacSnapshot &)> &value)
{
    QVariantList out;
    for (const MacSnapshot &s : recent)
        if (const auto v = value(s); v && std::isfinite(*v))
            out.append(*v);
    return out.size() >= 3 ? out : QVariantList{};
}

double fractionOf(double used, double total)
{
    const double f = used / (total > 0 ? total : 1.0);
    return std::isfinite(f) ? std::max(f, 0.0) : 0.0;
}

QString percentText(double fraction)
{
    return std::isfinite(fraction) ? QStringLiteral("%1%").arg(roundedPercent(fraction)) : QStringLiteral("—");
}

QString pressureText(MacSnapshot::Pressure pressure)
{
    switch (pressure) {
    case MacSnapshot::Pressure::Normal:
        return QStringLiteral("pressure normal");
    case MacSnapshot::Pressure::Warning:
        return QStringLiteral("pressure high");
    case MacSnapshot::Pressure::Critical:
        return QStringLiteral("pressure critical");
    }
    return QStringLiteral("pressure normal");
}

QVariantMap tile(const QString &key, const QString &title, const QString &value, const QString &sub, double fraction,
                 const QString &tint, const QVariantList &spark)
{
    return {{QStringLiteral("key"), key},           {QStringLiteral("title"), title},
            {QStringLiteral("value"), value},       {QStringLiteral("sub"), sub},
            {QStringLiteral("fraction"), std::clamp(fraction, 0.0, 1.0)},
            {QStringLiteral("tint"), tint},         {QStringLiteral("spark"), spark}};
}

} // namespace

QString batteryDetail(const BatteryState &b)
{
    if (b.plugged) {
        QString text = b.charging ? QStringLiteral("Charging") : QStringLiteral("Plugged in");
        if (b.health && std::isfinite(*b.health))
            text += QStringLiteral(" · health %1%").arg(std::llabs(roundedPercent(*b.health)));
        return text;
    }
    if (b.minutesLeft)
        return hoursDeltaText(double(*b.minutesLeft) / 60.0) + QStringLiteral(" left");
    return QStringLiteral("On battery");
}

QVariantList gaugeTiles(const MacSnapshot &s, const QList<MacSnapshot> &recent)
{
    QVariantList tiles;
    const bool hot = s.thermal == Thermal::Serious || s.thermal == Thermal::Critical;
    tiles.append(tile(QStringLiteral("cpu"), QStringLiteral("CPU"), percentText(s.cpu),
                      QStringLiteral("%1 cores").arg(s.cores.size()) + (hot ? QStringLiteral(" · hot") : QString()), s.cpu,
                      QStringLiteral("cpu"), sparkOf(recent, [](const MacSnapshot &x) { return std::optional<double>(x.cpu); })));

    const QString pressure = pressureText(s.pressure);
    const QString memoryTint = s.pressure == MacSnapshot::Pressure::Critical  ? QStringLiteral("red")
                               : s.pressure == MacSnapshot::Pressure::Warning ? QStringLiteral("amber")
                                                                              : QStringLiteral("memory");
    tiles.append(tile(QStringLiteral("memory"), QStringLiteral("Memory"),
                      gigabytesText(s.memoryUsed),
                      s.swapUsed > 500'000'000ULL ? gigabytesText(s.swapUsed) + QStringLiteral(" swap · ") + pressure : pressure,
                      fractionOf(double(s.memoryUsed), double(s.memoryTotal)), memoryTint, sparkOf(recent, [](const MacSnapshot &x) {
                          return std::optional<double>(fractionOf(double(x.memoryUsed), double(x.memoryTotal)));
                      })));

    tiles.append(tile(QStringLiteral("gpu"), QStringLiteral("GPU"), s.gpu ? percentText(*s.gpu) : QStringLiteral("—"),
                      QStringLiteral("Graphics"), s.gpu.value_or(0), QStringLiteral("gpu"),
                      sparkOf(recent, [](const MacSnapshot &x) { return x.gpu; })));

    const auto netFraction = [](const MacSnapshot &x) { return std::optional<double>(std::min(1.0, (x.netIn + x.netOut) / 5'000'000.0)); };
    tiles.append(tile(QStringLiteral("network"), QStringLiteral("Network"), perSecondText(s.netIn),
                      QStringLiteral("↑ ") + perSecondText(s.netOut), *netFraction(s),
                      QStringLiteral("network"), sparkOf(recent, netFraction)));

    const double diskFraction = s.diskTotal >= 1 ? 1.0 - double(s.diskFree) / double(s.diskTotal) : 0.0;
    tiles.append(tile(QStringLiteral("disk"), QStringLiteral("Disk"),
                      QStringLiteral("%1 GB free").arg(std::max<std::int64_t>(s.diskFree, 0) / 1'000'000'000LL),
                      QStringLiteral("of %1 GB · ").arg(std::max<std::int64_t>(s.diskTotal, 0) / 1'000'000'000LL) +
                          perSecondText(s.diskRead + s.diskWrite) + QStringLiteral(" now"),
                      diskFraction, diskFraction > 0.92 ? QStringLiteral("red") : QStringLiteral("disk"),
                      sparkOf(recent, [](const MacSnapshot &x) {
                          return std::optional<double>(std::min(1.0, (x.diskRead + x.diskWrite) / 50'000'000.0));
                      })));

    if (s.battery) {
        const BatteryState &b = *s.battery;
        tiles.append(tile(QStringLiteral("battery"), QStringLiteral("Battery"), QStringLiteral("%1%").arg(b.percent), batteryDetail(b),
                          double(b.percent) / 100.0, b.percent <= 20 && !b.plugged ? QStringLiteral("red") : QStringLiteral("green"), {}));
    } else {
        tiles.append(tile(QStringLiteral("power"), QStringLiteral("Power"), QStringLiteral("Plugged in"), QStringLiteral("No battery"), 1.0,
                          QStringLiteral("green"), {}));
    }
    return tiles;
}

QVariantMap MonitorPage::gauges() const
{
    if (!loaded())
        return {};
    const MacSnapshot &s = *m_services.monitor->now();
    const QList<MacSnapshot> &recent = m_services.monitor->recent();
    QVariantList cores;
    for (const double c : s.cores)
        cores.append(std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0);
    const double memFraction = s.memoryTotal ? double(s.memoryUsed) / double(s.memoryTotal) : 0;
    return {
        {QStringLiteral("tiles"), gaugeTiles(s, recent)},
        {QStringLiteral("cores"), cores},
        {QStringLiteral("cpu"), s.cpu},
        {QStringLiteral("cpuText"), percentText(s.cpu)},
        {QStringLiteral("memory"), memFraction},
        {QStringLiteral("memoryText"), gigabytesText(s.memoryUsed) + QStringLiteral(" of ") + gigabytesText(s.memoryTotal)},
        {QStringLiteral("pressure"), MacSnapshot::pressureName(s.pressure)},
        {QStringLiteral("thermal"), thermalName(s.thermal)},
    };
}

void MonitorPage::setSortKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("cpu"), QStringLiteral("memory"), QStringLiteral("energy"),
                                  QStringLiteral("network"), QStringLiteral("disk")};
    if (key == m_sortKey || !keys.contains(key))
        return;
    m_sortKey = key;
    if (m_holdApps)
        m_heldApps = rankedApps(m_showAll ? 30 : 10);
    emit changed();
}

void MonitorPage::setShowAll(bool all)
{
    if (all == m_showAll)
        return;
    m_showAll = all;
    if (m_holdApps)
        m_heldApps = rankedApps(m_showAll ? 30 : 10);
    emit changed();
}

void MonitorPage::setHoldApps(bool hold)
{
    if (hold == m_holdApps)
        return;
    m_heldApps = hold ? rankedApps(m_showAll ? 30 : 10) : QVariantList();
    m_holdApps = hold;
    emit changed();
}

QString MonitorPage::moreText() const
{
    if (!loaded())
        return {};
    const qsizetype count = m_services.monitor->now()->apps.size();
    if (count <= 10)
        return {};
    if (m_showAll)
        return QStringLiteral("Show fewer");
    return QStringLiteral("Show %1 more").arg(std::min<qsizetype>(count, 30) - 10);
}

QVariantList MonitorPage::apps() const
{
    const qsizetype shown = m_showAll ? 30 : 10;
    if (!m_holdApps)
        return rankedApps(shown);
    // Every app of now, so that one ranked below the shown ones since keeps its place with its
    // figures of now; the ones new to the top wait until the hold ends.
    QVariantList held = heldOrder(rankedApps(std::numeric_limits<qsizetype>::max()), m_heldApps, QStringLiteral("id"));
    held.resize(std::min(held.size(), std::max(shown, m_heldApps.size())));
    return held;
}

QVariantList MonitorPage::rankedApps(qsizetype count) const
{
    if (!loaded())
        return {};
    QList<AppUsage> list = m_services.monitor->now()->apps;
    const QString key = m_sortKey;
    auto figure = [&key](const AppUsage &a) {
        if (key == QLatin1String("memory"))
            return double(a.memory);
        if (key == QLatin1String("energy"))
            return a.energy;
        if (key == QLatin1String("network"))
            return a.netIn + a.netOut;
        if (key == QLatin1String("disk"))
            return a.diskRead + a.diskWrite;
        return a.cpu;
    };
    // A rate too small to matter shows as a dash.
    const auto rateText = [](double bytesPerSecond, double least) {
        return bytesPerSecond < least ? QStringLiteral("—") : perSecondText(bytesPerSecond);
    };
    std::stable_sort(list.begin(), list.end(), [&](const AppUsage &a, const AppUsage &b) { return figure(a) > figure(b); });
    // CPU on the scale of the machine's own figure: a share of the whole computer.
    const double cores = double(std::max<qsizetype>(m_services.monitor->now()->cores.size(), 1));
    const auto share = [cores](double percentOfOneCore) { return QString::asprintf("%.1f%%", percentOfOneCore / cores); };
    QVariantList rows;
    const qsizetype shown = std::min<qsizetype>(list.size(), count);
    // Each row's bar: its figure for the key against the top app's.
    const double top = list.isEmpty() ? 0 : figure(list.first());
    const auto help = [](const AppUsage &a) {
        if (a.bundlePath)
            return *a.bundlePath;
        if (a.pids.size() == 1)
            return QStringLiteral("Process ") + QString::number(a.pids.first());
        return QString::number(a.pids.size()) + QStringLiteral(" processes");
    };
    for (qsizetype i = 0; i < shown; ++i) {
        const AppUsage &a = list[i];
        QVariantList processes;
        for (const ProcessUsage &p : a.processes) {
            processes.append(QVariantMap{{QStringLiteral("pid"), p.pid},
                                         {QStringLiteral("name"), p.name},
                                         {QStringLiteral("cpuText"), share(p.cpu)},
                                         {QStringLiteral("memoryText"), memorySizeText(p.memory)}});
        }
        rows.append(QVariantMap{{QStringLiteral("id"), a.id},
                                {QStringLiteral("name"), a.name},
                                {QStringLiteral("help"), help(a)},
                                {QStringLiteral("share"), std::min(1.0, figure(a) / std::max(top, 1e-9))},
                                {QStringLiteral("icon"), a.bundlePath.value_or(QString())},
                                {QStringLiteral("cpuText"), share(a.cpu)},
                                {QStringLiteral("memoryText"), memorySizeText(a.memory)},
                                {QStringLiteral("energy"), qint64(std::llround(a.energy))},
                                {QStringLiteral("networkText"), rateText(a.netIn + a.netOut, 100)},
                                {QStringLiteral("diskText"), rateText(a.diskRead + a.diskWrite, 1000)},
                                {QStringLiteral("count"), qint64(a.pids.size())},
                                {QStringLiteral("canQuit"), canQuit(a)},
                                {QStringLiteral("processes"), processes}});
    }
    return rows;
}

QVariantMap MonitorPage::power() const
{
    if (!loaded())
        return {};
    return powerOf(*m_services.monitor->now());
}

QVariantMap MonitorPage::powerOf(const MacSnapshot &s)
{
    QVariantMap out;
    if (s.battery) {
        const BatteryState &b = *s.battery;
        const auto stat = [](const QString &value, const char *label) {
            return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), QString::fromLatin1(label)}};
        };
        QVariantList stats{stat(QString::number(b.percent) + u'%', b.charging ? "charging" : b.plugged ? "plugged in" : "on battery")};
        if (b.health)
            stats.append(stat(QString::number(std::lround(*b.health * 100)) + u'%', "battery health"));
        // Positive while power goes out of the battery, negative while it comes in; a trickle
        // under half a watt says nothing.
        if (b.watts && std::fabs(*b.watts) >= 0.5)
            stats.append(stat(QString::asprintf("%.0f W", std::fabs(*b.watts)), *b.watts > 0 ? "going out" : "coming in"));
        if (b.temperature)
            stats.append(stat(QString::asprintf("%.0f °C", *b.temperature), "battery"));
        out.insert(QStringLiteral("stats"), stats);
        if (b.cycles)
            out.insert(QStringLiteral("cycles"), QString::number(*b.cycles) + QStringLiteral(" cycles"));
    }
    // What keeps the computer awake, one row per process (a delay lock only makes sleep wait a
    // moment: it doesn't keep the computer awake).
    std::map<QString, QList<const AwakeHold *>> byProcess; // code-point order
    for (const AwakeHold &hold : s.awake)
        if (hold.kind.startsWith(QLatin1String("Prevent")) || hold.kind == QLatin1String("NoIdleSleepAssertion")
            || hold.kind == QLatin1String("NoDisplaySleepAssertion"))
            byProcess[hold.process].append(&hold);
    QVariantList holds;
    for (const auto &[process, list] : byProcess) {
        QString reason = list.first()->reason;
        if (reason.isEmpty()) {
            QStringList kinds;
            for (const AwakeHold *hold : list)
                kinds << hold->kind;
            reason = kinds.join(QStringLiteral(", "));
        }
        holds.append(QVariantMap{{QStringLiteral("process"), process},
                                 {QStringLiteral("reason"), reason},
                                 {QStringLiteral("held"), list.first()->held}});
    }
    out.insert(QStringLiteral("holds"), holds);
    // Apps only: the kernel's threads and the system's services are no app.
    QList<AppUsage> byEnergy;
    for (const AppUsage &a : s.apps)
        if (a.id != QLatin1String("kernel_task") && a.id != QLatin1String("system") && a.id != QLatin1String("other-users"))
            byEnergy.append(a);
    std::stable_sort(byEnergy.begin(), byEnergy.end(), [](const AppUsage &a, const AppUsage &b) { return a.energy > b.energy; });
    QVariantList energy;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, byEnergy.size()); ++i)
        energy.append(QVariantMap{{QStringLiteral("id"), byEnergy[i].id},
                                  {QStringLiteral("name"), byEnergy[i].name},
                                  {QStringLiteral("icon"), byEnergy[i].bundlePath.value_or(QString())},
                                  {QStringLiteral("energy"), QString::asprintf("%.0f", byEnergy[i].energy)}});
    out.insert(QStringLiteral("energy"), energy);
    return out;
}

QVariantMap MonitorPage::history() const
{
    if (!m_services.monitor)
        return {};
    return historyOf(m_services.monitor->displayHours(), QDateTime::currentDateTime());
}

QVariantMap MonitorPage::historyOf(const QList<MacHour> &hours, const QDateTime &now)
{
    QVariantList bars;
    for (const MacHour &h : hours) {
        if (!(h.start > now.addSecs(-86'400)))
            continue;
        bars.append(QVariantMap{{QStringLiteral("start"), h.start},
                                // where the hour starts across the 24 hours, from 0 to 1
                                {QStringLiteral("at"), double(now.addSecs(-86'400).secsTo(h.start)) / 86'400.0},
                                {QStringLiteral("label"), h.start.toLocalTime().toString(QStringLiteral("HH"))},
                                {QStringLiteral("cpu"), std::clamp(h.cpu, 0.0, 1.0)},
                                {QStringLiteral("memory"), std::clamp(h.memory, 0.0, 1.0)}});
    }
    // Every hour given counts, each app under the name of its first entry.
    struct Busy {
        QString id;
        QString name;
        double cpu = 0;
    };
    QList<Busy> ranked;
    QHash<QString, qsizetype> at;
    for (const MacHour &h : hours) {
        for (const MacHour::App &a : h.apps) {
            if (a.id == QLatin1String("other"))
                continue;
            const auto found = at.constFind(a.id);
            if (found == at.cend()) {
                at.insert(a.id, ranked.size());
                ranked.append(Busy{a.id, a.name, a.cpu});
            } else {
                ranked[*found].cpu += a.cpu;
            }
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Busy &a, const Busy &b) { return a.cpu > b.cpu; });
    if (ranked.size() > 6)
        ranked.resize(6);
    const double top = ranked.isEmpty() ? 1 : std::max(ranked.first().cpu, 1e-9);
    QVariantList busiest;
    for (const Busy &b : std::as_const(ranked))
        busiest.append(QVariantMap{{QStringLiteral("id"), b.id},
                                   {QStringLiteral("name"), b.name},
                                   {QStringLiteral("time"), cpuTimeText(b.cpu) + QStringLiteral(" CPU")},
                                   {QStringLiteral("share"), b.cpu / top}});
    return {{QStringLiteral("bars"), bars}, {QStringLiteral("chart"), bars.size() > 1}, {QStringLiteral("busiest"), busiest}};
}

QString MonitorPage::askText() const
{
    if (!loaded())
        return {};
    const MacSnapshot &s = *m_services.monitor->now();
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(10, s.apps.size()); ++i)
        lines.append(appLine(s.apps[i], s.cores.size()));
    return QStringLiteral("Here's what my computer is doing right now (from Mivel's Computer page):\nCPU ") +
           QString::number(whole(s.cpu * 100)) + QStringLiteral("% across ") + QString::number(s.cores.size()) +
           QStringLiteral(" cores · memory ") + memorySizeText(s.memoryUsed) + QStringLiteral(" of ") + memorySizeText(s.memoryTotal) +
           QStringLiteral(", swap ") + memorySizeText(s.swapUsed) + QStringLiteral(", pressure ") + MacSnapshot::pressureName(s.pressure) +
           QStringLiteral(" · GPU ") + (s.gpu ? QString::number(whole(*s.gpu * 100)) + QLatin1Char('%') : QStringLiteral("?")) +
           QStringLiteral(" · thermal ") + QString::number(int(s.thermal)) + QStringLiteral("\nHeaviest apps:\n") +
           lines.join(QLatin1Char('\n')) +
           QStringLiteral("\nWhat's slowing it down, and what should I do? Use mac_vitals for more; don't quit anything without asking me.");
}

void MonitorPage::askAI()
{
    const QString text = askText();
    if (text.isEmpty() || !m_services.ask)
        return;
    m_services.ask(text);
}

QVariantMap MonitorPage::askQuit(const QString &appId, bool force)
{
    cancel();
    if (!loaded() || !m_services.proc)
        return {};
    const MacSnapshot &s = *m_services.monitor->now();
    for (const AppUsage &app : s.apps) {
        if (app.id != appId)
            continue;
        auto plan = planQuit(*m_services.proc, m_services.windows, m_services.routes, app, force);
        if (!plan)
            return {};
        m_plan = std::make_unique<QuitPlan>(std::move(*plan));
        return {{QStringLiteral("title"), m_plan->title},
                {QStringLiteral("detail"), m_plan->detail},
                {QStringLiteral("button"), m_plan->button}};
    }
    return {};
}

bool MonitorPage::confirmQuit()
{
    if (!m_plan || !m_services.proc)
        return false;
    const std::unique_ptr<QuitPlan> plan = std::move(m_plan);
    return carryOut(*m_services.proc, m_services.windows, m_services.routes, *plan);
}

void MonitorPage::cancelQuit()
{
    m_plan.reset();
}

} // namespace mivel
