#pragma once

// What the WHOOP and Fitbit syncs share: one sync of a service at a time (a second call waits
// for the running one and takes its result when that one covered as many days, else runs after
// it), store changes made on a worker thread in one locked step, the last sync's time in the
// settings, and a stop at shutdown: the requests end, a store change under way is waited for.
//
// Lives on the thread of its network manager (the main thread).

#include "agent/engines/runhandle.h"
#include "healthstore/healthstore.h"
#include "wearables/serviceget.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::wearables {

struct SyncSetup {
    ServiceLink link;
    std::shared_ptr<health::HealthStore> store;
    // Opens the store at the first sync when `store` is none (the area's store is loaded late).
    std::function<std::shared_ptr<health::HealthStore>()> openStore;
    SettingsStore *settings = nullptr; // "<service>.lastSync"; none: not kept
    QString lastSyncKey;               // "whoop.lastSync", "fitbit.lastSync"
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
};

class WearableSync : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    // The values and workouts read, or why the sync failed (nothing of it stored then).
    using Result = std::expected<int, QString>;

    struct Shared;
    using Runner = QCoro::Task<Result> (*)(std::shared_ptr<Shared> shared, int days);

    struct Running {
        int days = 0;
        QFuture<Result> done;
    };
    // The state a sync's coroutines hold, so that they can outlive the object.
    struct Shared {
        SyncSetup setup;
        QPointer<WearableSync> owner;
        std::shared_ptr<RunHandle> stop = RunHandle::inPlace();
        bool gone = false;
        std::optional<Running> running;
        QList<QFuture<std::expected<health::Merged, QString>>> storing;
    };

    ~WearableSync() override;

    // Syncs the last `days` days (at least one).
    [[nodiscard]] QCoro::Task<Result> sync(int days);
    [[nodiscard]] bool running() const;
    // When the last sync ended well; none before the first.
    [[nodiscard]] std::optional<QDateTime> lastSync() const;
    [[nodiscard]] const QString &label() const { return m_shared->setup.link.label; }

    // The store of the syncs (opened now when it wasn't yet); none without one.
    [[nodiscard]] static std::shared_ptr<health::HealthStore> storeOf(const std::shared_ptr<Shared> &shared);

    // One change of the store on a worker thread; the object's end waits for it.
    [[nodiscard]] static QCoro::Task<std::expected<health::Merged, QString>>
    storeChange(std::shared_ptr<Shared> shared, std::function<health::Merged(health::HealthEdit &)> edit);
    // The stored values of `source` with a day in [from, to) whose kind is not in `kinds`,
    // followed by `values`: handed to replaceMetrics, it replaces only `kinds` over the window.
    [[nodiscard]] static QList<health::DailyMetric> keepingOtherKinds(const health::HealthData &data, const QString &source,
                                                                      const QDateTime &from, const QDateTime &to,
                                                                      const QList<health::MetricKind> &kinds,
                                                                      const QList<health::DailyMetric> &values);
    // Writes the last sync's time and tells `synced`.
    static void finished(const std::shared_ptr<Shared> &shared, int count);

Q_SIGNALS:
    void runningChanged();
    // After a sync that stored what it read.
    void synced(int count);

protected:
    WearableSync(SyncSetup setup, Runner runner, QObject *parent);

private:
    static QCoro::Task<Result> turn(std::shared_ptr<Shared> shared, Runner runner, int days);

    std::shared_ptr<Shared> m_shared;
    Runner m_runner;
};

} // namespace mivel::wearables
