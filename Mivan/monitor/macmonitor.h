#pragma once

// The live picture of the computer: a snapshot every 60 seconds, or every 3 seconds while a view
// watches, taken on a worker thread; the snapshots of the last 150 seconds; the current clock
// hour folded into a record that goes to the hourly history when the hour ends or the app quits;
// and the alerts (an app stuck at high CPU for ten minutes, memory that keeps growing for half an
// hour, heavy swapping under critical pressure). The wait between samples runs on the boot
// clock, so it keeps counting through suspend. Main thread.

#include "monitor/machistory.h"
#include "monitor/macsampler.h"
#include "monitor/macsnapshot.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace mivel {

class BootTimer;
class SettingsStore;

// Ids of apps present in the first and last snapshot (at least 90 seconds apart) that never
// reached 1 % CPU in any of them.
[[nodiscard]] QSet<QString> idleInBackground(const QList<MacSnapshot> &snapshots);

struct TrailPoint {
    QDateTime at;
    double cpu = 0;
    std::uint64_t memory = 0;
};
// The mean CPU percent when an app held at least 80 % in every point of the last 600 seconds
// (5 points at least, the first 540 seconds old or more, the last taken now).
[[nodiscard]] std::optional<double> sustainedCPU(const QList<TrailPoint> &points, const QDateTime &now);
// The growth in bytes when memory grew by 1.5 GB and half again over the last 31 minutes with no
// drop of more than 10 % between two points (6 points at least, the first 1,500 seconds old or
// more, the last taken now).
[[nodiscard]] std::optional<std::uint64_t> memoryGrowth(const QList<TrailPoint> &points, const QDateTime &now);

class MacMonitor : public QObject
{
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<MacSampler> sampler;
        MacHistory *history = nullptr;
        SettingsStore *settings = nullptr; // "mac.alerts", "mac.alerts.sent"
        // Posts one alert (key, title, body) to the user.
        std::function<void(const QString &, const QString &, const QString &)> postAlert;
        // The pid of the window in front, when known.
        std::function<std::optional<std::int32_t>()> frontPid;
        // The display name of a desktop entry id, when installed.
        std::function<std::optional<QString>(const QString &)> appName;
        std::function<QDateTime()> clock; // none: the system clock
        double watchedPeriod = 3;
        double idlePeriod = 60;
    };

    explicit MacMonitor(Services services, QObject *parent = nullptr);
    ~MacMonitor() override;

    [[nodiscard]] const std::optional<MacSnapshot> &now() const { return m_now; }
    [[nodiscard]] const QList<MacSnapshot> &recent() const { return m_recent; }
    [[nodiscard]] const QList<MacHour> &hours() const { return m_hours; }
    [[nodiscard]] int watchers() const { return m_watchers; }
    [[nodiscard]] const QHash<QString, QList<TrailPoint>> &trail() const { return m_trail; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] MacSampler &sampler() const { return *m_services.sampler; }

    // Loads the last 7 days, prunes old day files and starts sampling (once).
    void start();
    void watch();
    void unwatch();
    // One sample now, whatever the cadence.
    QCoro::Task<> tick();
    // The same, calling `done` on the main thread once the sample is taken in.
    void tickThen(std::function<void()> done);
    // Folds a snapshot as `tick` does after sampling (for tests over made-up snapshots).
    void take(MacSnapshot snapshot);

    // The hour in progress (merged with a stored part of the same hour), and the hours with it.
    [[nodiscard]] std::optional<MacHour> liveHour() const;
    [[nodiscard]] QList<MacHour> displayHours() const;
    // Stores the unfinished hour (at quitting; once: the accumulator is emptied).
    void finishHour();

    [[nodiscard]] bool alertsEnabled() const;

signals:
    void snapshotChanged();
    void hoursChanged();
    void watchersChanged();

private:
    struct HourSums {
        QDateTime start;
        double sum = 0;
        double mem = 0;
        double gpu = 0;
        int gpuN = 0;
        std::optional<int> battery;
        int n = 0;
        QHash<QString, MacHour::App> apps;
        QList<QString> order;
    };

    void schedule();
    void startTick(std::function<void()> done = {}); // a sample whose end nobody awaits
    void loopPass();
    void foldIntoHour(const MacSnapshot &snapshot);
    void checkAlerts(const MacSnapshot &snapshot);
    void sendAlert(const QString &key, const QString &title, const QString &body);
    [[nodiscard]] MacHour hourFrom(const HourSums &sums, bool fold) const;
    [[nodiscard]] QDateTime currentTime() const;

    Services m_services;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<BootTimer> m_timer;
    std::optional<MacSnapshot> m_now;
    QList<MacSnapshot> m_recent;
    QList<MacHour> m_hours;
    int m_watchers = 0;
    bool m_running = false;
    double m_lastTick = -1e18; // boot clock seconds
    std::optional<HourSums> m_hour;
    std::optional<QDateTime> m_lastAt;
    QHash<QString, QList<TrailPoint>> m_trail;
    QHash<QString, QString> m_names; // desktop id → display name
};

} // namespace mivel
