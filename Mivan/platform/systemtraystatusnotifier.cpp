#include "platform/systemtraystatusnotifier.h"

#include "platform/statusnotifierwatch.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace mivel {

SystemTrayStatusNotifier::SystemTrayStatusNotifier(QObject *parent)
    : StatusNotifier(parent)
    , m_watch(new StatusNotifierWatch(QDBusConnection::sessionBus(), this))
{
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The pointer position is only meaningful where the platform reports global positions.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_lastClick = QCursor::pos();
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            Q_EMIT clicked(Click::Primary);
            break;
        case QSystemTrayIcon::Context:
            Q_EMIT clicked(Click::Context);
            break;
        case QSystemTrayIcon::MiddleClick:
            Q_EMIT clicked(Click::Middle);
            break;
        case QSystemTrayIcon::DoubleClick: // already reported as a Trigger
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
}

bool SystemTrayStatusNotifier::hostAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayStatusNotifier::setIcon(const QIcon &icon)
{
    m_tray.setIcon(icon);
}

void SystemTrayStatusNotifier::setToolTip(const QString &text)
{
    m_tray.setToolTip(text);
}

void SystemTrayStatusNotifier::setContextMenu(QMenu *menu)
{
    m_tray.setContextMenu(menu);
}

void SystemTrayStatusNotifier::show()
{
    m_tray.show();
}

bool SystemTrayStatusNotifier::isShown() const
{
    return m_tray.isVisible();
}

QRect SystemTrayStatusNotifier::geometry() const
{
    return m_tray.geometry();
}

std::optional<QPoint> SystemTrayStatusNotifier::lastClickPoint() const
{
    return m_lastClick;
}

bool SystemTrayStatusNotifier::iconOnScreen() const
{
    if (!m_tray.isVisible())
        return false;
    if (m_watch->hostRegistered())
        return true;
    const QRect frame = m_tray.geometry();
    if (frame.isEmpty())
        return false;
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&frame](const QScreen *s) { return s->geometry().intersects(frame); });
}

} // namespace mivel
