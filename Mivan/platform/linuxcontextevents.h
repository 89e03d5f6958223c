#pragma once

// Context events from the desktop's services:
// - the session's lock and the computer's sleep from a SessionWatch (logind's Lock, Unlock,
//   LockedHint and PrepareForSleep; a screen saver counts as locked): screen locked and
//   unlocked, and wake when a sleep ends;
// - NetworkManager (org.freedesktop.NetworkManager, system bus): the names of the Wi-Fi
//   networks of its active connections, read again whenever its active connections or state
//   change; a name that appears is joined, one that goes is left;
// - UPower (org.freedesktop.UPower, system bus): OnBattery, read at the start and whenever it
//   changes;
// - the screens QGuiApplication knows: one added is connected, one removed disconnected.
// A service that isn't there simply never reports. What is read at the start is the state
// changes are measured from; it tells nothing by itself.

#include "platform/contextevents.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace mivel {

class SessionWatch;

class LinuxContextEvents final : public ContextEvents
{
    Q_OBJECT
public:
    // `session` is started here; `watchScreens` false leaves the screens out (no GUI).
    LinuxContextEvents(QDBusConnection systemBus, std::unique_ptr<SessionWatch> session, bool watchScreens = true,
                       QObject *parent = nullptr);
    ~LinuxContextEvents() override;

    // The Wi-Fi networks joined now, as last read.
    [[nodiscard]] QSet<QString> wifi() const { return m_wifi; }
    // Whether the computer runs on battery, as last read; none until UPower answered.
    [[nodiscard]] std::optional<bool> onBattery() const { return m_onBattery; }
    [[nodiscard]] int screens() const { return m_screens; }

    static constexpr std::chrono::milliseconds kCallTimeout{2000};

Q_SIGNALS:
    // A read of NetworkManager or UPower finished (tests wait for it).
    void read();

protected:
    void observe() override;

private Q_SLOTS:
    void networkChanged();
    void networkPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void legacyNetworkPropertiesChanged(const QVariantMap &changed);
    void powerPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    static QCoro::Task<void> readWifi(QPointer<LinuxContextEvents> self, quint64 generation);
    static QCoro::Task<void> readPower(QPointer<LinuxContextEvents> self);
    void setWifi(const QSet<QString> &now);
    void setOnBattery(bool onBattery);

    QDBusConnection m_system;
    std::unique_ptr<SessionWatch> m_session;
    bool m_watchScreens;
    bool m_sleeping = false;
    bool m_wifiKnown = false;
    QSet<QString> m_wifi;
    quint64 m_wifiGeneration = 0;
    std::optional<bool> m_onBattery;
    int m_screens = 0;
};

} // namespace mivel
