#include "platform/logindsessionwatch.h"

#include "platform/dbuscall.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace mivel {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

struct ScreenSaver {
    const char *service;
    const char *path;
    const char *interface;
};
// KDE answers on both freedesktop paths, GNOME on its own name.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

LogindSessionWatch::LogindSessionWatch(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent)
    : SessionWatch(parent)
    , m_system(std::move(systemBus))
    , m_session(std::move(sessionBus))
{
}

void LogindSessionWatch::start()
{
    m_system.connect(kLogin1, kManagerPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(prepareForSleep(bool)));
    for (const ScreenSaver &s : kScreenSavers)
        m_session.connect(QString(), QLatin1String(s.path), QLatin1String(s.interface), QStringLiteral("ActiveChanged"),
                          this, SLOT(screenSaverActiveChanged(bool)));
    (void)readState(QPointer<LogindSessionWatch>(this));
}

QCoro::Task<void> LogindSessionWatch::readState(QPointer<LogindSessionWatch> self)
{
    // The screen saver's state first: it needs no session.
    for (const ScreenSaver &s : kScreenSavers) {
        if (!self)
            co_return;
        const auto call = QDBusMessage::createMethodCall(QLatin1String(s.service), QLatin1String(s.path),
                                                         QLatin1String(s.interface), QStringLiteral("GetActive"));
        const auto reply = co_await dbus::call(self->m_session, call, kCallTimeout);
        if (!self)
            co_return;
        if (reply) {
            if (const auto active = dbus::firstArgument(*reply)) {
                self->m_screenSaverActive = active->toBool();
                self->refresh();
                break;
            }
        }
    }

    auto find = QDBusMessage::createMethodCall(kLogin1, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
    find << quint32(QCoreApplication::applicationPid());
    const auto found = co_await dbus::call(self->m_system, find, kCallTimeout);
    if (!self)
        co_return;
    QString sessionPath;
    if (found) {
        if (const auto path = dbus::firstArgument(*found))
            sessionPath = path->value<QDBusObjectPath>().path();
    }
    if (sessionPath.isEmpty()) {
        Q_EMIT self->ready();
        co_return;
    }
    self->m_sessionPath = sessionPath;
    self->m_system.connect(kLogin1, sessionPath, kSession, QStringLiteral("Lock"), self, SLOT(sessionLock()));
    self->m_system.connect(kLogin1, sessionPath, kSession, QStringLiteral("Unlock"), self, SLOT(sessionUnlock()));
    self->m_system.connect(kLogin1, sessionPath, kProperties, QStringLiteral("PropertiesChanged"), self,
                           SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    const auto hint =
        co_await dbus::property(self->m_system, kLogin1, sessionPath, kSession, QStringLiteral("LockedHint"), kCallTimeout);
    if (!self)
        co_return;
    if (hint) {
        self->m_sessionLocked = hint->toBool();
        self->refresh();
    }
    Q_EMIT self->ready();
}

void LogindSessionWatch::prepareForSleep(bool start)
{
    setSleeping(start);
}

void LogindSessionWatch::sessionLock()
{
    m_sessionLocked = true;
    refresh();
}

void LogindSessionWatch::sessionUnlock()
{
    m_sessionLocked = false;
    refresh();
}

void LogindSessionWatch::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                  const QStringList &)
{
    if (interface != kSession)
        return;
    if (const auto it = changed.constFind(QStringLiteral("LockedHint")); it != changed.constEnd()) {
        m_sessionLocked = it->toBool();
        refresh();
    }
}

void LogindSessionWatch::screenSaverActiveChanged(bool active)
{
    m_screenSaverActive = active;
    refresh();
}

void LogindSessionWatch::refresh()
{
    setLocked(m_sessionLocked || m_screenSaverActive);
}

} // namespace mivel
