#include "healthui/healthmodel.h"

#include "healthstore/healthstore.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel::health {

namespace {

// A whole number as the page writes it (halves away from zero); none for a figure that isn't finite.
QString wholeText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return {};
    return QString::number(std::llround(value));
}

QVariantMap stat(const QString &key, const QString &title, const QString &value, const QString &unit,
                 const QString &usual, const QString &tint)
{
    return {{QStringLiteral("key"), key},     {QStringLiteral("title"), title}, {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit},   {QStringLiteral("usual"), usual}, {QStringLiteral("tint"), tint}};
}

QVariantMap readinessMap(const Readiness &r)
{
    QVariantMap map{{QStringLiteral("tier"), Readiness::rawValue(r.tier)},
                    {QStringLiteral("title"), Readiness::title(r.tier)},
                    {QStringLiteral("notes"), r.notes}};
    if (r.score)
        map.insert(QStringLiteral("score"), *r.score);
    const auto usualText = [](const std::optional<double> &usual, const std::function<QString(double)> &text) {
        if (!usual || !std::isfinite(*usual))
            return QString();
        const QString written = text(*usual);
        return written.isEmpty() ? QString() : QStringLiteral("usual ") + written;
    };
    QVariantList stats;
    if (r.recovery && std::isfinite(*r.recovery))
        stats << stat(QStringLiteral("recovery"), QStringLiteral("Recovery"), wholeText(std::clamp(*r.recovery, 0.0, 100.0)),
                      QStringLiteral("%"), QString(), QStringLiteral("#30D158"));
    if (r.sleep && std::isfinite(*r.sleep))
        stats << stat(QStringLiteral("sleep"), QStringLiteral("Sleep"), hoursText(*r.sleep), QString(),
                      usualText(r.usualSleep, [](double h) { return hoursText(h); }), QStringLiteral("#8B5CF6"));
    if (r.hrv && std::isfinite(*r.hrv))
        stats << stat(QStringLiteral("hrv"), QStringLiteral("HRV"), wholeText(*r.hrv), QStringLiteral("ms"),
                      usualText(r.usualHRV, [](double v) { return wholeText(v) + QStringLiteral(" ms"); }),
                      QStringLiteral("#0EA5E9"));
    if (r.restingHR && std::isfinite(*r.restingHR))
        stats << stat(QStringLiteral("restingHR"), QStringLiteral("Resting heart rate"), wholeText(*r.restingHR),
                      QStringLiteral("bpm"),
                      usualText(r.usualRestingHR, [](double v) { return wholeText(v) + QStringLiteral(" bpm"); }),
                      QStringLiteral("#FF453A"));
    map.insert(QStringLiteral("stats"), stats);
    return map;
}

struct TrendKind {
    MetricKind kind;
    const char *key;
    const char *title;
    const char *unit;
};
constexpr TrendKind kTrendKinds[] = {
    {MetricKind::Recovery, "recovery", "Recovery", "%"},
    {MetricKind::Hrv, "hrv", "HRV", "ms"},
    {MetricKind::Sleep, "sleep", "Sleep", "h"},
};

} // namespace

HealthModel::Snapshot HealthModel::read(const HealthStore &store, const QDateTime &now)
{
    Snapshot snapshot;
    snapshot.readiness = Readiness::assess(store, now);
    for (const TrendKind &trend : kTrendKinds) {
        QVariantList values;
        QDateTime lastDay;
        double last = 0;
        for (const DailyMetric &metric : store.series(trend.kind, 30, now)) {
            if (!std::isfinite(metric.value) || metric.day > now)
                continue;
            values << metric.value;
            lastDay = metric.day;
            last = metric.value;
        }
        if (!values.isEmpty())
            snapshot.hasData = true;
        if (values.size() < 2)
            continue;
        const QString lastText = trend.kind == MetricKind::Sleep ? hoursText(last) : wholeText(last);
        snapshot.trends << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(trend.key)},
                                       {QStringLiteral("title"), QString::fromLatin1(trend.title)},
                                       {QStringLiteral("unit"), QString::fromLatin1(trend.unit)},
                                       {QStringLiteral("values"), values},
                                       {QStringLiteral("last"), lastText},
                                       {QStringLiteral("days"), int(values.size())}};
    }
    // Today's readiness from other kinds (resting heart rate alone) counts as data too.
    if (snapshot.readiness.tier != Readiness::Tier::Unknown || snapshot.readiness.restingHR || snapshot.readiness.sleep)
        snapshot.hasData = true;
    return snapshot;
}

HealthModel::HealthModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_readiness = readinessMap(Readiness{});
}

HealthModel::~HealthModel()
{
    shutDown();
}

void HealthModel::reload()
{
    if (!*m_alive || !m_services.store)
        return;
    const quint64 generation = ++m_generation;
    const QDateTime now = m_services.now();
    const std::function<HealthStore &()> store = m_services.store;
    // The store's first use may load it: that happens on the worker too.
    m_works.removeIf([](const QFuture<Snapshot> &work) { return work.isFinished(); });
    QFuture<Snapshot> work = QtConcurrent::run([store, now] { return read(store(), now); });
    m_works << work;
    if (++m_running == 1)
        Q_EMIT reloadingChanged();
    const std::shared_ptr<bool> alive = m_alive;
    work.then(this, [this, alive, generation](const Snapshot &snapshot) {
        if (!*alive)
            return;
        if (generation == m_generation)
            apply(snapshot);
        if (--m_running == 0)
            Q_EMIT reloadingChanged();
    });
}

void HealthModel::apply(const Snapshot &snapshot)
{
    m_readiness = readinessMap(snapshot.readiness);
    m_trends = snapshot.trends;
    m_hasData = snapshot.hasData;
    m_loaded = true;
    Q_EMIT changed();
}

void HealthModel::waitForReload()
{
    for (QFuture<Snapshot> &work : m_works)
        work.waitForFinished();
}

void HealthModel::shutDown()
{
    *m_alive = false;
    waitForReload();
    m_works.clear();
    if (m_running > 0) {
        m_running = 0;
        Q_EMIT reloadingChanged();
    }
}

} // namespace mivel::health
