#pragma once

// The health page's model (HealthPage.qml, Mivel.HealthArea), over the one health store: today's
// readiness (tier, score, last night's sleep, recovery, HRV and resting heart rate beside their
// usual values, the sentences that explain it) and the last 30 days of recovery, HRV and sleep
// as the page's small charts draw them. `reload` returns at once: the store is read on a worker
// and the result applied on the main thread in one step; a reload started while one runs makes
// the older one's result count for nothing, and nothing is applied once `shutDown` has run.

#include "healthcoach/readiness.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace mivel::health {

class HealthStore;

class HealthModel : public QObject
{
    Q_OBJECT
    // {tier: "push"/"steady"/"easy"/"unknown", title, score (absent: none), notes: [text],
    //  stats: [{key, title, value, unit, usual, tint}]} (only the measures the store has today)
    Q_PROPERTY(QVariantMap readiness READ readiness NOTIFY changed)
    // [{key, title, unit, values: [number], last, days}] over the last 30 days, a kind with
    // fewer than two values left out
    Q_PROPERTY(QVariantList trends READ trends NOTIFY changed)
    // Whether the store holds any daily value of the last 30 days.
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    // False until the first reload has been applied.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)

public:
    struct Services {
        std::function<HealthStore &()> store;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    // What one reload reads from the store (made on the worker).
    struct Snapshot {
        Readiness readiness;
        QVariantList trends;
        bool hasData = false;
    };
    // The reading itself, on any thread.
    [[nodiscard]] static Snapshot read(const HealthStore &store, const QDateTime &now);

    explicit HealthModel(Services services, QObject *parent = nullptr);
    ~HealthModel() override;

    [[nodiscard]] QVariantMap readiness() const { return m_readiness; }
    [[nodiscard]] QVariantList trends() const { return m_trends; }
    [[nodiscard]] bool hasData() const { return m_hasData; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool reloading() const { return m_running > 0; }

    // Reads the store again on a worker.
    Q_INVOKABLE void reload();
    // Waits for the worker; results not yet applied are dropped and nothing is read again.
    void shutDown();
    // Waits for the reading under way (tests).
    void waitForReload();

Q_SIGNALS:
    void changed();
    void reloadingChanged();

private:
    void apply(const Snapshot &snapshot);

    Services m_services;
    QVariantMap m_readiness;
    QVariantList m_trends;
    bool m_hasData = false;
    bool m_loaded = false;
    int m_running = 0;
    quint64 m_generation = 0;
    QList<QFuture<Snapshot>> m_works; // every reading that may still run
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel::health
