#include "monitor/macmonitor.h"

#include "monitor/macalertsettings.h"

#include "app/futurewatch.h"
#include "app/settingsstore.h"
#include "platform/boottimer.h"
#include "monitor/macdiagnosis.h"
#include "monitor/monitortexts.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

constexpr auto kSentKey = "mac.alerts.sent";

// Outside text in a notification: control characters gone, at most 200 characters. Its markup
// characters stay: the notifications layer writes them out for a server that reads markup.
QString plainForNotice(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            continue;
        clean.append(c);
    }
    return clean.left(200);
}

} // namespace

QSet<QString> idleInBackground(const QList<MacSnapshot> &snapshots)
{
    if (snapshots.isEmpty() || snapshots.first().at.msecsTo(snapshots.last().at) < 90'000)
        return {};
    QSet<QString> busy;
    for (const MacSnapshot &s : snapshots) {
        for (const AppUsage &app : s.apps) {
            if (app.cpu >= 1)
                busy.insert(app.id);
        }
    }
    QSet<QString> first;
    for (const AppUsage &app : snapshots.first().apps)
        first.insert(app.id);
    QSet<QString> steady;
    for (const AppUsage &app : snapshots.last().apps) {
        if (first.contains(app.id))
            steady.insert(app.id);
    }
    return steady - busy;
}

std::optional<double> sustainedCPU(const QList<TrailPoint> &points, const QDateTime &now)
{
    QList<TrailPoint> window;
    for (const TrailPoint &p : points) {
        if (p.at.msecsTo(now) <= 600'000)
            window.append(p);
    }
    if (window.isEmpty() || window.first().at.msecsTo(now) < 540'000 || window.size() < 5)
        return std::nullopt;
    // The app must still be busy now, not only in the last ten minutes.
    if (window.last().at != now)
        return std::nullopt;
    double sum = 0;
    for (const TrailPoint &p : window) {
        if (p.cpu < 80)
            return std::nullopt;
        sum += p.cpu;
    }
    return sum / double(window.size());
}

std::optional<std::uint64_t> memoryGrowth(const QList<TrailPoint> &points, const QDateTime &now)
{
    QList<TrailPoint> window;
    for (const TrailPoint &p : points) {
        if (p.at.msecsTo(now) <= 1'860'000)
            window.append(p);
    }
    if (window.isEmpty() || window.first().at.msecsTo(now) < 1'500'000 || window.size() < 6)
        return std::nullopt;
    if (window.last().at != now)
        return std::nullopt;
    const std::uint64_t first = window.first().memory;
    const std::uint64_t last = window.last().memory;
    if (last <= first || last - first < 1'500'000'000ULL)
        return std::nullopt;
    if (double(last) < 1.5 * double(first))
        return std::nullopt;
    for (qsizetype i = 1; i < window.size(); ++i) {
        if (double(window[i].memory) < 0.9 * double(window[i - 1].memory))
            return std::nullopt;
    }
    return last - first;
}

MacMonitor::MacMonitor(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_pool(std::make_unique<QThreadPool>())
    , m_timer(std::make_unique<BootTimer>())
{
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
    connect(m_timer.get(), &BootTimer::timeout, this, &MacMonitor::loopPass);
}

MacMonitor::~MacMonitor()
{
    m_timer->stop();
    m_pool->waitForDone();
}

QDateTime MacMonitor::currentTime() const
{
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
}

void MacMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    const QDateTime now = currentTime();
    if (m_services.history) {
        m_hours = m_services.history->recent(7, now);
        m_services.history->prune(now);
        emit hoursChanged();
    }
    loopPass();
}

void MacMonitor::loopPass()
{
    if (!m_running)
        return;
    const bool watched = m_watchers > 0;
    const double since = bootClockSeconds() - m_lastTick;
    if (since >= (watched ? m_services.watchedPeriod - 0.5 : m_services.idlePeriod))
        startTick();
    schedule();
}

void MacMonitor::schedule()
{
    m_timer->start(m_watchers > 0 ? m_services.watchedPeriod : m_services.idlePeriod);
}

void MacMonitor::watch()
{
    ++m_watchers;
    emit watchersChanged();
    if (m_watchers == 1) {
        startTick();
        if (m_running)
            schedule(); // the 3-second cadence from now on
    }
    start();
}

void MacMonitor::unwatch()
{
    if (m_watchers == 0)
        return;
    --m_watchers;
    emit watchersChanged();
}

void MacMonitor::tickThen(std::function<void()> done)
{
    startTick(std::move(done));
}

void MacMonitor::startTick(std::function<void()> done)
{
    m_lastTick = bootClockSeconds();
    const QDateTime at = currentTime();
    std::shared_ptr<MacSampler> sampler = m_services.sampler;
    if (!sampler) {
        if (done)
            done();
        return;
    }
    whenFinished(this, QtConcurrent::run(m_pool.get(), [sampler, at] { return sampler->sample(at); }),
                 [this, done = std::move(done)](MacSnapshot snapshot) {
                     take(std::move(snapshot));
                     if (done)
                         done();
                 });
}

QCoro::Task<> MacMonitor::tick()
{
    m_lastTick = bootClockSeconds();
    const QDateTime at = currentTime();
    std::shared_ptr<MacSampler> sampler = m_services.sampler;
    if (!sampler)
        co_return;
    QPointer<MacMonitor> self(this);
    QFuture<MacSnapshot> future = QtConcurrent::run(m_pool.get(), [sampler, at] { return sampler->sample(at); });
    MacSnapshot snapshot = co_await future;
    if (!self)
        co_return;
    take(std::move(snapshot));
}

void MacMonitor::take(MacSnapshot snapshot)
{
    // Names of desktop entries and the app in front, on the main thread.
    for (AppUsage &app : snapshot.apps) {
        if (!app.bundlePath)
            continue;
        auto name = m_names.constFind(*app.bundlePath);
        if (name == m_names.constEnd()) {
            const auto found = m_services.appName ? m_services.appName(*app.bundlePath) : std::nullopt;
            name = m_names.insert(*app.bundlePath, found.value_or(*app.bundlePath));
        }
        app.name = *name;
    }
    if (m_services.frontPid) {
        if (const auto pid = m_services.frontPid()) {
            for (const AppUsage &app : snapshot.apps) {
                if (app.pids.contains(*pid)) {
                    snapshot.front = app.id;
                    break;
                }
            }
        }
    }
    const bool changed = !m_now || !(*m_now == snapshot);
    m_now = snapshot;
    m_recent.append(snapshot);
    const QDateTime newest = snapshot.at;
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const MacSnapshot &s) { return s.at.msecsTo(newest) > 150'000; }),
                   m_recent.end());
    foldIntoHour(snapshot);
    checkAlerts(snapshot);
    if (changed)
        emit snapshotChanged();
}

void MacMonitor::foldIntoHour(const MacSnapshot &s)
{
    const QDateTime local = s.at.toLocalTime();
    const QDateTime hourStart(local.date(), QTime(local.time().hour(), 0));
    double dt = 3;
    if (m_lastAt)
        dt = std::clamp(double(m_lastAt->msecsTo(s.at)) / 1000.0, 0.0, 120.0);
    m_lastAt = s.at;
    if (m_hour && m_hour->start != hourStart)
        finishHour();
    if (!m_hour) {
        m_hour = HourSums{};
        m_hour->start = hourStart;
    }
    HourSums &h = *m_hour;
    h.sum += s.cpu;
    h.mem = std::max(h.mem, double(s.memoryUsed) / double(s.memoryTotal == 0 ? 1 : s.memoryTotal));
    if (s.gpu) {
        h.gpu += *s.gpu;
        ++h.gpuN;
    }
    h.battery = s.battery ? std::optional<int>(s.battery->percent) : std::nullopt;
    ++h.n;
    for (const AppUsage &app : s.apps) {
        if (!(app.cpu > 0.05 || app.memory > 50'000'000))
            continue;
        auto it = h.apps.find(app.id);
        if (it == h.apps.end()) {
            it = h.apps.insert(app.id, MacHour::App{app.id, app.name, 0, 0, 0, 0, 0});
            h.order.append(app.id);
        }
        it->cpu += app.cpu / 100.0 * dt;
        it->memory = std::max(it->memory, app.memory);
        it->energy += app.energy * dt;
        it->netBytes += (app.netIn + app.netOut) * dt;
        it->diskBytes += (app.diskRead + app.diskWrite) * dt;
    }
}

MacHour MacMonitor::hourFrom(const HourSums &h, bool fold) const
{
    MacHour hour;
    hour.start = h.start;
    hour.cpu = h.sum / double(h.n);
    hour.memory = h.mem;
    if (h.gpuN >= 1)
        hour.gpu = h.gpu / double(h.gpuN);
    hour.battery = h.battery;
    hour.samples = h.n;
    QList<MacHour::App> apps;
    for (const QString &id : h.order)
        apps.append(h.apps.value(id));
    if (fold) {
        hour.apps = foldHourApps(apps);
    } else {
        std::stable_sort(apps.begin(), apps.end(), [](const MacHour::App &a, const MacHour::App &b) { return a.cpu > b.cpu; });
        hour.apps = apps;
    }
    return hour;
}

void MacMonitor::finishHour()
{
    if (!m_hour || m_hour->n < 1) {
        m_hour.reset();
        return;
    }
    const MacHour hour = hourFrom(*m_hour, true);
    m_hour.reset();
    const MacHour stored = m_services.history ? m_services.history->add(hour, MacHistory::dayKey(hour.start)) : hour;
    const QDateTime now = currentTime();
    m_hours.erase(std::remove_if(m_hours.begin(), m_hours.end(),
                                 [&](const MacHour &h) {
                                     return h.start == stored.start || h.start.secsTo(now) > 604'800;
                                 }),
                  m_hours.end());
    m_hours.append(stored);
    emit hoursChanged();
}

std::optional<MacHour> MacMonitor::liveHour() const
{
    if (!m_hour || m_hour->n <= 0)
        return std::nullopt;
    const MacHour live = hourFrom(*m_hour, false);
    for (auto it = m_hours.crbegin(); it != m_hours.crend(); ++it) {
        if (it->start == live.start)
            return it->merged(live);
    }
    return live;
}

QList<MacHour> MacMonitor::displayHours() const
{
    const auto live = liveHour();
    if (!live)
        return m_hours;
    QList<MacHour> out;
    for (const MacHour &h : m_hours) {
        if (h.start != live->start)
            out.append(h);
    }
    out.append(*live);
    return out;
}

bool MacMonitor::alertsEnabled() const
{
    return !m_services.settings || macAlertsEnabled(*m_services.settings);
}

void MacMonitor::checkAlerts(const MacSnapshot &s)
{
    const QDateTime t = s.at;
    for (const AppUsage &app : s.apps) {
        if (!(app.cpu > 1 || app.memory > 200'000'000))
            continue;
        QList<TrailPoint> &points = m_trail[app.id];
        points.append({t, app.cpu, app.memory});
        points.erase(std::remove_if(points.begin(), points.end(), [&](const TrailPoint &p) { return p.at.msecsTo(t) > 2'400'000; }),
                     points.end());
    }
    for (auto it = m_trail.begin(); it != m_trail.end();) {
        if (it->isEmpty() || it->last().at.msecsTo(t) >= 2'400'000)
            it = m_trail.erase(it);
        else
            ++it;
    }
    if (!alertsEnabled())
        return;
    for (auto it = m_trail.cbegin(); it != m_trail.cend(); ++it) {
        const auto app = std::find_if(s.apps.cbegin(), s.apps.cend(), [&](const AppUsage &a) { return a.id == it.key(); });
        if (app == s.apps.cend() || isOwnOrSystemApp(*app) || (s.front && *s.front == app->id))
            continue;
        const QString name = plainForNotice(app->name);
        if (const auto mean = sustainedCPU(*it, t)) {
            sendAlert(QStringLiteral("cpu|") + app->id,
                      QStringLiteral("%1 has been using %2% CPU for 10 minutes").arg(name).arg(qint64(*mean)),
                      QStringLiteral("It's in the background. If it isn't doing something you asked for, quitting it may help."));
        }
        if (const auto growth = memoryGrowth(*it, t)) {
            sendAlert(QStringLiteral("mem|") + app->id, name + QStringLiteral("'s memory keeps growing"),
                      QStringLiteral("Up %1 in half an hour, to %2. Restarting it usually frees that.")
                          .arg(memorySizeText(*growth), memorySizeText(app->memory)));
        }
    }
    if (s.pressure == MacSnapshot::Pressure::Critical && s.swapUsed > 6'000'000'000ULL) {
        QList<AppUsage> apps;
        for (const AppUsage &app : s.apps) {
            if (app.id != QLatin1String("system"))
                apps.append(app);
        }
        sortAppsByMemory(apps);
        QStringList names;
        for (qsizetype i = 0; i < std::min<qsizetype>(2, apps.size()); ++i)
            names.append(plainForNotice(apps[i].name));
        sendAlert(QStringLiteral("swap"), QStringLiteral("Your computer is short of memory"),
                  memorySizeText(s.swapUsed) + QStringLiteral(" is spilling to disk. ") + names.join(QStringLiteral(" and ")) +
                      QStringLiteral(" hold the most — closing one will speed things up."));
    }
}

void MacMonitor::sendAlert(const QString &key, const QString &title, const QString &body)
{
    const QDateTime clock = currentTime().toLocalTime();
    const double today = double(QDateTime(clock.date(), QTime(0, 0)).toSecsSinceEpoch());
    QVariantMap sent;
    if (m_services.settings) {
        const auto stored = m_services.settings->object(QString::fromLatin1(kSentKey));
        if (stored && stored->typeId() == QMetaType::QVariantMap)
            sent = stored->toMap();
    }
    QVariantMap clean;
    int sentToday = 0;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        bool ok = false;
        const double value = it->toDouble(&ok);
        if (!ok || (it->typeId() != QMetaType::Double && it->typeId() != QMetaType::Int && it->typeId() != QMetaType::LongLong))
            continue;
        if (it.key() == key && value == today)
            return; // already told today
        if (value == today)
            ++sentToday;
        if (value >= today - 172'800)
            clean.insert(it.key(), value);
    }
    if (sentToday >= 3)
        return;
    clean.insert(key, today);
    if (m_services.settings)
        m_services.settings->setValue(QString::fromLatin1(kSentKey), clean);
    if (m_services.postAlert)
        m_services.postAlert(key, title, body);
}

} // namespace mivel
