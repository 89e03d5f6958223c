#pragma once

// The one observable model of the home that the home views, the agent's home tools and the
// backends share. It reads devices from its backends (one after another) and merges them into
// the store, sends each change to the device's backend while showing the expected state at
// once, keeps devices under the user's name and room, forgets them, finds one by name, and runs
// the user's shortcuts as home modes. Reading and changing are behind the setting
// "home.enabled", off while unset. Lives on the main thread.
//
// Shortcuts are the executable files in the user's shortcuts folder, run by name with no
// arguments and no shell.

#include "agent/tools/tooltypes.h"
#include "home/homebackend.h"
#include "home/homedevice.h"
#include "home/homestore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <chrono>
#include <expected>
#include <optional>
#include <vector>

namespace mivel {

class SettingsStore;
class WifiInfo;

class HomeHub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList devices READ deviceList NOTIFY devicesChanged)
    Q_PROPERTY(QDateTime updated READ updated NOTIFY updatedChanged)

public:
    static constexpr auto kEnabledKey = "home.enabled";
    // The home Wi-Fi the user typed ("home.wifi"); while it is unset, the network the first
    // device was connected on, recorded then ("home.connectedOn").
    static constexpr auto kWifiKey = "home.wifi";
    static constexpr auto kConnectedOnKey = "home.connectedOn";

    struct Shortcuts {
        QString folder;
        std::chrono::milliseconds runLimit{60000};
    };

    // `backends` in the order they are asked (the TVs, then the local network); they outlive the hub.
    HomeHub(HomeStore &store, SettingsStore &settings, std::vector<HomeBackend *> backends, Shortcuts shortcuts,
            QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] const QList<HomeDevice> &devices() const { return m_devices; }
    [[nodiscard]] QVariantList deviceList() const;
    [[nodiscard]] QDateTime updated() const { return m_updated; }
    [[nodiscard]] HomeStore &store() { return m_store; }

    // Where this computer is: without a reader (none given) it counts as home.
    void setWifi(WifiInfo *wifi) { m_wifi = wifi; }
    // Away: the home's network is known (kWifiKey, else kConnectedOnKey) and this computer is
    // on another Wi-Fi. A computer on no Wi-Fi (a cable) is not away.
    [[nodiscard]] static bool awayFrom(const QString &home, const std::optional<QString> &current);
    [[nodiscard]] QCoro::Task<bool> away();

    // Reads every backend again (when home is on and this computer isn't away) and publishes
    // the saved list. Away, no device is asked anything.
    QCoro::Task<void> refresh();
    // Sends the change to the device's backend; the expected state shows at once and goes back
    // to what it was when the backend fails. Refreshes after a change that went through.
    QCoro::Task<std::expected<HomeDone, ToolError>> set(HomeDevice device, HomeChange change);
    // Switches each device in turn; the names of those that failed, in list order.
    QCoro::Task<QStringList> setPower(QList<HomeDevice> devices, bool on);
    // Keeps the device under its name (when not empty) and room. The first device kept while
    // "home.wifi" is unset records the network it was connected on.
    // The result of writing the device file.
    std::expected<void, QString> save(const HomeDevice &device);
    // The user's renames and moves (HomeStore::apply), then the list published again.
    std::expected<void, QString> apply(const QList<HomeStore::Edit> &edits);
    // Removes the device from its backend, then the store; the first failure, in the user's
    // words (a backend that couldn't let go keeps the device listed).
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice device);

    // The first device named `name` ignoring case; else the first whose name, or room and name,
    // contains it.
    [[nodiscard]] static std::optional<HomeDevice> find(const QString &name, const QList<HomeDevice> &devices);

    // The shortcuts, sorted in plain text order.
    [[nodiscard]] QCoro::Task<QStringList> shortcutNames() const;
    // Runs one; none when it ran, else why not.
    [[nodiscard]] QCoro::Task<std::optional<QString>> runShortcut(QString name) const;
    // Whether `name` can only name a file inside the shortcuts folder.
    [[nodiscard]] static bool isShortcutName(const QString &name);

    // The expected state after `change`.
    [[nodiscard]] static HomeState applying(const HomeChange &change, std::optional<HomeState> state);

Q_SIGNALS:
    void devicesChanged();
    void updatedChanged();

private:
    void publish(QList<HomeDevice> devices);
    HomeBackend *backendFor(const QString &id) const;

    HomeStore &m_store;
    SettingsStore &m_settings;
    std::vector<HomeBackend *> m_backends;
    Shortcuts m_shortcuts;
    QList<HomeDevice> m_devices;
    QDateTime m_updated;
    WifiInfo *m_wifi = nullptr;
};

} // namespace mivel
