#pragma once

// What the dashboard's computer page shows, from the monitor: the diagnosis with its
// suggestions, the gauges and their sparklines, the apps (five sort keys, their processes), the
// battery and what keeps the computer awake, the last 24 hours with the week's busiest apps, and
// the development servers and Docker containers (scanned on a worker of its own at once and every
// 15 seconds while on screen). It holds one watch on the monitor while the page is on screen.
// Quitting an app, stopping a server or a container, or carrying out a suggestion happens only
// after the page's confirmation dialog. Main thread.

#include "monitor/devserverrows.h"
#include "monitor/machistory.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QTimer;

namespace mivel {

class DevServerWatch;
class MacMonitor;
class ProcSource;
class WindowControl;
class QuitRoutes;
struct AppUsage;
struct BatteryState;
struct MacSnapshot;
struct QuitPlan;

class MonitorPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QVariantMap diagnosis READ diagnosis NOTIFY changed)
    Q_PROPERTY(QVariantMap gauges READ gauges NOTIFY changed)
    Q_PROPERTY(QVariantList apps READ apps NOTIFY changed)
    Q_PROPERTY(QVariantMap power READ power NOTIFY changed)
    Q_PROPERTY(QVariantMap history READ history NOTIFY historyChanged)
    // The servers card: {heading, trailing ("2 listening" or ""), empty, emptyText, servers:
    // [{pid, title, portsLine, active, service, help, serviceHelp}], containers: [{id, name,
    // line}], podmanNote}.
    Q_PROPERTY(QVariantMap servers READ servers NOTIFY serversChanged)
    Q_PROPERTY(QString sortKey READ sortKey WRITE setSortKey NOTIFY changed)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY changed)
    // "Show 5 more" (at most 30 rows in all), "Show fewer", or "" with 10 apps or fewer.
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // How the last stop went when it didn't: "Couldn't stop …", or "… is still running — it
    // didn't stop when asked" with `canForce`, whose Force asks first.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool canForce READ canForce NOTIFY problemChanged)
    // While on (the pointer over the servers, a confirmation open) the rows keep the places they
    // were shown in; one gone since stays as a greyed placeholder ("gone") until the hold ends.
    Q_PROPERTY(bool holdOrder READ holdOrder WRITE setHoldOrder NOTIFY serversChanged)
    // While on (the pointer over the apps' rows) the rows keep the places they were shown in, with
    // the figures of now: a sample that ranks them anew moves no row under the pointer. An app
    // that quit since stays as a greyed placeholder ("gone") until the hold ends. Another key or
    // "Show more" ranks them anew, as asked.
    Q_PROPERTY(bool holdApps READ holdApps WRITE setHoldApps NOTIFY changed)
public:
    struct Services {
        MacMonitor *monitor = nullptr;
        const ProcSource *proc = nullptr;
        WindowControl *windows = nullptr;
        QuitRoutes *routes = nullptr; // the app's own quit action and its scope; none: neither
        std::function<void(const QString &question)> ask; // to the side chat
        QString hostName;
        double bootTime = 0; // seconds since 1970; 0 unknown
        DevServerWatch *servers = nullptr;  // none: the app's one watcher
        std::function<double()> clock;      // seconds since 1970; none: the system's
        int serversEvery = 15'000;          // milliseconds between server scans while on screen
        std::chrono::milliseconds stopWait{3000}; // how long a stopped server is given to go
    };
    explicit MonitorPage(Services services, QObject *parent = nullptr);
    ~MonitorPage() override;

    [[nodiscard]] bool loaded() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QVariantMap diagnosis() const;
    [[nodiscard]] QVariantMap gauges() const;
    [[nodiscard]] QVariantList apps() const;
    [[nodiscard]] QVariantMap power() const;
    // The Power card of a snapshot: "stats", the battery's figures ({value, label}: the charge,
    // its health, the power going out or coming in from half a watt, its temperature); "cycles";
    // "holds", one row per process keeping the computer awake, by name ({process, reason, held});
    // "energy", the three apps using the most ({id, name, icon, energy}).
    [[nodiscard]] static QVariantMap powerOf(const MacSnapshot &s);
    [[nodiscard]] QVariantMap history() const;
    // The History card of these hours at `now`: "bars", one per hour that started within the last
    // 24 hours, in the given order ({start, cpu, memory}); "chart", whether more than one did;
    // "busiest", the six apps with the most CPU time over all the hours ({id, name (the first
    // entry's), time, share of the top one's}), the "other" bucket left out.
    [[nodiscard]] static QVariantMap historyOf(const QList<MacHour> &hours, const QDateTime &now);
    [[nodiscard]] QVariantMap servers() const;
    [[nodiscard]] const QList<DevServer> &serverList() const { return m_servers; }
    [[nodiscard]] const QList<Container> &containerList() const { return m_containers; }
    // Scans the servers and containers now (after a running scan, once more).
    Q_INVOKABLE void rescan();
    [[nodiscard]] QString sortKey() const { return m_sortKey; }
    void setSortKey(const QString &key);
    [[nodiscard]] bool showAll() const { return m_showAll; }
    void setShowAll(bool all);
    [[nodiscard]] QString moreText() const;
    [[nodiscard]] bool onScreen() const { return m_watching; }
    void setOnScreen(bool on);

    // The hand-over text of the current snapshot ("" before the first).
    [[nodiscard]] Q_INVOKABLE QString askText() const;
    Q_INVOKABLE void askAI();
    // What quitting the app with this id in the current snapshot would do: {title, detail,
    // button}, empty when it can't be quit. The plan (the processes shown) is kept for the
    // answer.
    Q_INVOKABLE QVariantMap askQuit(const QString &appId, bool force);
    // After the user confirmed: carries out the plan last asked for, on the processes it showed.
    Q_INVOKABLE bool confirmQuit();
    Q_INVOKABLE void cancelQuit();
    // What stopping the server with this pid of the last scan would do: {title, detail, button},
    // empty when it isn't listed or systemd keeps it running (it offers no Stop).
    Q_INVOKABLE QVariantMap askStopServer(int pid);
    // The same for a container of the last listing.
    Q_INVOKABLE QVariantMap askStopContainer(const QString &id);
    // After the user confirmed: the quit, the server's stop (SIGTERM, once, to the process the
    // scan saw, SIGKILL when forced; then a wait for it to go) or the container's (docker stop),
    // both on the page's worker, last asked for, then a new scan. Whether it was set going; how
    // a stop went shows in `problem`.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel();
    // Forcing the server that didn't stop asks first: {title, detail, button}; empty when none.
    Q_INVOKABLE QVariantMap askForce();
    Q_INVOKABLE void clearProblem();
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool canForce() const { return m_forceable.has_value(); }
    [[nodiscard]] bool holdOrder() const { return m_hold; }
    void setHoldOrder(bool hold);
    [[nodiscard]] bool holdApps() const { return m_holdApps; }
    void setHoldApps(bool hold);

signals:
    void changed();
    void historyChanged();
    void onScreenChanged();
    void serversChanged();
    void problemChanged();

private:
    void setProblem(const QString &text, std::optional<DevServer> forceable = std::nullopt);
    void stopServerNow(const DevServer &server, bool force);
    [[nodiscard]] QVariantList serverRows() const;
    // The apps' rows ranked by the key, the first `shown` of them.
    [[nodiscard]] QVariantList rankedApps(qsizetype shown) const;
    [[nodiscard]] double wallNow() const;
    [[nodiscard]] DevServerWatch &watch() const;
    void scanned(QList<DevServer> servers, QList<Container> containers);

    Services m_services;
    std::unique_ptr<QThreadPool> m_pool;
    QTimer *m_serversTimer = nullptr;
    QList<DevServer> m_servers;
    QList<Container> m_containers;
    bool m_serversLoaded = false;
    bool m_scanning = false;
    bool m_scanAgain = false;
    bool m_podman = false;
    std::optional<DevServer> m_stopServer;
    std::optional<Container> m_stopContainer;
    bool m_forcing = false;                 // the stop asked for is a forced one
    std::optional<DevServer> m_forceable;   // the server that didn't stop when asked
    QString m_problem;
    bool m_hold = false;
    QVariantList m_held;                    // the servers' rows as shown when the hold began
    bool m_holdApps = false;
    QVariantList m_heldApps;                // the apps' rows as shown when their hold began
    QString m_sortKey = QStringLiteral("cpu");
    bool m_showAll = false;
    bool m_watching = false;
    std::unique_ptr<QuitPlan> m_plan;
};

// One line of the hand-over text: "Files: CPU 23%, memory 1.2 GB, energy 31", its CPU a share
// of the whole computer (of `cores` cores).
[[nodiscard]] QString appLine(const AppUsage &app, qsizetype cores);

// The six gauge tiles, in order CPU, Memory, GPU, Network, Disk, then Battery (or Power without
// one): {key, title, value, sub, fraction 0…1, tint ("cpu", "memory", "gpu", "network", "disk",
// "amber", "red", "green"), spark (empty under three points)}.
[[nodiscard]] QVariantList gaugeTiles(const MacSnapshot &now, const QList<MacSnapshot> &recent);
// The battery tile's detail: "Charging · health 87%", "2 h 15 left", "On battery".
[[nodiscard]] QString batteryDetail(const BatteryState &battery);

} // namespace mivel
