#pragma once

// GNOME Online Accounts over D-Bus: the objects of "org.gnome.OnlineAccounts" that have the
// "org.gnome.OnlineAccounts.Mail" interface, read with one ObjectManager call that never starts
// the service.

#include "platform/onlineaccounts.h"

#include <QDBusConnection>

namespace mivel {

class GnomeOnlineAccounts final : public OnlineAccounts
{
public:
    explicit GnomeOnlineAccounts(QDBusConnection bus = QDBusConnection::sessionBus());
    QCoro::Task<std::optional<QList<OnlineMailAccount>>> mailAccounts() override;

private:
    QDBusConnection m_bus;
};

} // namespace mivel
