#include "platform/freedesktopnotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcNotify, "mivel.platform.notifications")

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
// A notification service that takes longer than this is treated as absent for this notice.
constexpr int kNotifyTimeoutMs = 5000;
// Notices nobody closes (a service that never sends NotificationClosed) are not kept forever.
constexpr qsizetype kMaxPending = 200;

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : DesktopNotifications(parent)
    , m_bus(bus)
{
    // Naming the service makes the bus library accept these signals only from its current owner.
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                  QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void FreedesktopNotifications::post(const DesktopNotification &notification)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                         QLatin1String(kInterface), QStringLiteral("Notify"));
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("mivel"));
    notify << QStringLiteral("Mivel") << uint(0) << QStringLiteral("mivel") << notification.title
           << notification.body << actions << hints << int(-1);
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(notify, kNotifyTimeoutMs), this);
    const Opening opening{notification.prompt, notification.link, notification.chat};
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, opening](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCWarning(lcNotify).noquote() << "Couldn't show a notice:" << reply.error().message();
            return;
        }
        if (m_prompts.size() >= kMaxPending)
            m_prompts.erase(m_prompts.begin());
        m_prompts.insert(reply.value(), opening);
    });
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    const auto it = m_prompts.constFind(id);
    if (it == m_prompts.constEnd() || actionKey != QLatin1String("default"))
        return;
    const Opening opening = it.value();
    m_prompts.remove(id);
    if (opening.chat) {
        if (onOpenChat)
            onOpenChat(*opening.chat);
    } else if (!opening.link.isEmpty()) {
        if (onOpenLink)
            onOpenLink(opening.link);
    } else if (onOpen) {
        onOpen(opening.prompt);
    }
}

void FreedesktopNotifications::onClosed(uint id, uint)
{
    // Servers close a notice after its action too; the prompt was taken by then.
    m_prompts.remove(id);
}

} // namespace mivel
