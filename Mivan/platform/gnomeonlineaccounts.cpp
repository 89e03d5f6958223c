#include "platform/gnomeonlineaccounts.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace mivel {

namespace {

const QString kService = QStringLiteral("org.gnome.OnlineAccounts");
const QString kAccount = QStringLiteral("org.gnome.OnlineAccounts.Account");
const QString kMail = QStringLiteral("org.gnome.OnlineAccounts.Mail");

} // namespace

GnomeOnlineAccounts::GnomeOnlineAccounts(QDBusConnection bus) : m_bus(std::move(bus)) {}

QCoro::Task<std::optional<QList<OnlineMailAccount>>> GnomeOnlineAccounts::mailAccounts()
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/gnome/OnlineAccounts"),
                                                          QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                          QStringLiteral("GetManagedObjects"));
    message.setAutoStartService(false);
    const auto reply = co_await dbus::call(m_bus, message, std::chrono::seconds(5));
    if (!reply || reply->arguments().isEmpty() || !reply->arguments().first().canConvert<QDBusArgument>())
        co_return std::nullopt;
    // a{oa{sa{sv}}}: object path, then interface name to its properties.
    const QDBusArgument objects = reply->arguments().first().value<QDBusArgument>();
    QList<OnlineMailAccount> accounts;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString name;
            QVariantMap properties;
            objects.beginMapEntry();
            objects >> name >> properties;
            objects.endMapEntry();
            interfaces.insert(name, properties);
        }
        objects.endMap();
        objects.endMapEntry();
        if (!interfaces.contains(kMail))
            continue;
        const QVariantMap account = interfaces.value(kAccount);
        const QVariantMap mail = interfaces.value(kMail);
        OnlineMailAccount found;
        found.address = mail.value(QStringLiteral("EmailAddress")).toString().trimmed();
        found.name = account.value(QStringLiteral("PresentationIdentity")).toString();
        if (found.name.isEmpty())
            found.name = found.address;
        found.provider = account.value(QStringLiteral("ProviderName")).toString();
        found.mailEnabled = !account.value(QStringLiteral("MailDisabled")).toBool();
        if (!found.name.isEmpty())
            accounts << found;
    }
    objects.endMap();
    std::optional<QList<OnlineMailAccount>> answer = accounts;
    co_return answer;
}

} // namespace mivel
