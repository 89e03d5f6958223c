#include "wearables/wearablesync.h"

#include "app/settingsstore.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <QSet>

namespace mivel::wearables {

WearableSync::WearableSync(SyncSetup setup, Runner runner, QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_runner(runner)
{
    m_shared->setup = std::move(setup);
    m_shared->owner = this;
}

WearableSync::~WearableSync()
{
    // The requests end inside the cancel and their readers resume at once: nothing of this
    // object is told any more.
    m_shared->gone = true;
    m_shared->owner = nullptr;
    m_shared->stop->cancel();
    for (QFuture<std::expected<health::Merged, QString>> &f : m_shared->storing)
        f.waitForFinished();
}

bool WearableSync::running() const
{
    return m_shared->running.has_value();
}

std::optional<QDateTime> WearableSync::lastSync() const
{
    const SyncSetup &s = m_shared->setup;
    if (!s.settings)
        return std::nullopt;
    const auto stored = s.settings->object(s.lastSyncKey);
    if (!stored || !stored->canConvert<QDateTime>())
        return std::nullopt;
    const QDateTime when = stored->toDateTime();
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QCoro::Task<WearableSync::Result> WearableSync::sync(int days)
{
    return turn(m_shared, m_runner, std::max(1, days));
}

QCoro::Task<WearableSync::Result> WearableSync::turn(std::shared_ptr<Shared> shared, Runner runner, int days)
{
    const QString stopped = QStringLiteral("The %1 sync was stopped.").arg(shared->setup.link.label);
    while (shared->running) {
        QFuture<Result> running = shared->running->done;
        const bool covers = shared->running->days >= days;
        co_await running;
        if (covers && running.resultCount() > 0)
            co_return running.result();
        if (shared->gone)
            co_return std::unexpected(stopped);
    }
    if (shared->gone)
        co_return std::unexpected(stopped);
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    shared->running = Running{days, promise->future()};
    if (shared->owner)
        Q_EMIT shared->owner->runningChanged();
    QCoro::Task<Result> running = runner(shared, days);
    Result result = co_await std::move(running);
    if (shared->gone && result)
        result = std::unexpected(stopped);
    shared->running.reset();
    promise->addResult(result);
    promise->finish();
    if (shared->owner)
        Q_EMIT shared->owner->runningChanged();
    co_return result;
}

std::shared_ptr<health::HealthStore> WearableSync::storeOf(const std::shared_ptr<Shared> &shared)
{
    if (!shared->setup.store && shared->setup.openStore)
        shared->setup.store = shared->setup.openStore();
    return shared->setup.store;
}

QCoro::Task<std::expected<health::Merged, QString>>
WearableSync::storeChange(std::shared_ptr<Shared> shared, std::function<health::Merged(health::HealthEdit &)> edit)
{
    std::shared_ptr<health::HealthStore> store = storeOf(shared);
    if (!store)
        co_return std::unexpected(QStringLiteral("the health store isn't open"));
    QFuture<std::expected<health::Merged, QString>> storing =
        QtConcurrent::run([store, edit = std::move(edit)] { return store->change(edit); });
    shared->storing.removeIf([](const auto &f) { return f.isFinished(); });
    shared->storing.push_back(storing);
    co_await storing;
    co_return storing.result();
}

QList<health::DailyMetric> WearableSync::keepingOtherKinds(const health::HealthData &data, const QString &source,
                                                           const QDateTime &from, const QDateTime &to,
                                                           const QList<health::MetricKind> &kinds,
                                                           const QList<health::DailyMetric> &values)
{
    QSet<int> replaced;
    for (health::MetricKind k : kinds)
        replaced.insert(int(k));
    QList<health::DailyMetric> out;
    for (const health::DailyMetric &m : data.metrics)
        if (m.source == source && m.day >= from && m.day < to && !replaced.contains(int(m.kind)))
            out.push_back(m);
    out += values;
    return out;
}

void WearableSync::finished(const std::shared_ptr<Shared> &shared, int count)
{
    const SyncSetup &s = shared->setup;
    if (s.settings && !s.lastSyncKey.isEmpty())
        s.settings->setValue(s.lastSyncKey, s.now());
    if (shared->owner)
        Q_EMIT shared->owner->synced(count);
}

} // namespace mivel::wearables
