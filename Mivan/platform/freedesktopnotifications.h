#pragma once

#include "platform/desktopnotifications.h"

#include <QDBusConnection>
#include <QHash>

namespace mivel {

// DesktopNotifications over org.freedesktop.Notifications on the session bus. Each notice gets
// the "default" action (a click on it); ActionInvoked signals are taken only from the service's
// own bus name and only for ids this object was given back.
class FreedesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                      QObject *parent = nullptr);

    void post(const DesktopNotification &notification) override;

    // How many posted notices are still waiting to be opened or closed.
    [[nodiscard]] qsizetype pendingCount() const { return m_prompts.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    struct Opening {
        std::optional<NoticePrompt> prompt;
        QUrl link;
        std::optional<QUuid> chat;
    };
    // id → what opening it does; dropped when the notice closes.
    QHash<uint, Opening> m_prompts;
};

} // namespace mivel
