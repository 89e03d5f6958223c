#pragma once

#include "platform/sessionwatch.h"

#include <QDBusConnection>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>

namespace mivel {

// The session's lock and the computer's sleep as the desktop announces them over D-Bus:
// - logind (org.freedesktop.login1, system bus): the manager's PrepareForSleep, and on this
//   process's session its Lock and Unlock requests and its LockedHint property;
// - the screen saver (org.freedesktop.ScreenSaver, and GNOME's org.gnome.ScreenSaver, session
//   bus): ActiveChanged and GetActive. A running screen saver counts as locked: nobody is
//   looking at the windows.
// A service that isn't there simply never reports; the session then counts as unlocked.
class LogindSessionWatch final : public SessionWatch
{
    Q_OBJECT
public:
    LogindSessionWatch(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent = nullptr);

    // Subscribes at once; the current state follows when the services answer.
    void start() override;

    // The session logind puts this process in; empty until known.
    [[nodiscard]] QString sessionPath() const { return m_sessionPath; }

    static constexpr std::chrono::milliseconds kCallTimeout{1000};

Q_SIGNALS:
    // The session was found and its lock read (or couldn't be): the start has settled.
    void ready();

private Q_SLOTS:
    void prepareForSleep(bool start);
    void sessionLock();
    void sessionUnlock();
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    static QCoro::Task<void> readState(QPointer<LogindSessionWatch> self);
    void refresh();

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    bool m_sessionLocked = false;
    bool m_screenSaverActive = false;
};

} // namespace mivel
