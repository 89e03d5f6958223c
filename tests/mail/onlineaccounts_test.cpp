// The desktop's online mail accounts: GNOME Online Accounts read from a stand-in service on the
// test's own bus, and how they join the store's accounts.

#include "mail/maillister.h"
#include "platform/fakeonlineaccounts.h"
#include "platform/gnomeonlineaccounts.h"

#include "app/settingsstore.h"
#include "support/coro.h"
#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ManagedObjects)

// The object manager of "org.gnome.OnlineAccounts" with a Google account, a disabled IMAP
// account and an account without mail.
class FakeGoa : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")
public:
    using QObject::QObject;
public Q_SLOTS:
    ManagedObjects GetManagedObjects()
    {
        ManagedObjects objects;
        objects[QDBusObjectPath(QStringLiteral("/org/gnome/OnlineAccounts/Accounts/a1"))] = {
            {QStringLiteral("org.gnome.OnlineAccounts.Account"),
             {{QStringLiteral("ProviderName"), QStringLiteral("Google")},
              {QStringLiteral("PresentationIdentity"), QStringLiteral("ada@gmail.com")},
              {QStringLiteral("MailDisabled"), false}}},
            {QStringLiteral("org.gnome.OnlineAccounts.Mail"), {{QStringLiteral("EmailAddress"), QStringLiteral("ada@gmail.com")}}}};
        objects[QDBusObjectPath(QStringLiteral("/org/gnome/OnlineAccounts/Accounts/a2"))] = {
            {QStringLiteral("org.gnome.OnlineAccounts.Account"),
             {{QStringLiteral("ProviderName"), QStringLiteral("IMAP and SMTP")},
              {QStringLiteral("PresentationIdentity"), QStringLiteral("work")},
              {QStringLiteral("MailDisabled"), true}}},
            {QStringLiteral("org.gnome.OnlineAccounts.Mail"), {{QStringLiteral("EmailAddress"), QStringLiteral(" ada@acme.example ")}}}};
        objects[QDBusObjectPath(QStringLiteral("/org/gnome/OnlineAccounts/Accounts/a3"))] = {
            {QStringLiteral("org.gnome.OnlineAccounts.Account"),
             {{QStringLiteral("ProviderName"), QStringLiteral("Nextcloud")},
              {QStringLiteral("PresentationIdentity"), QStringLiteral("cloud")}}}};
        return objects;
    }
};

TEST(OnlineAccounts, ReadsTheMailAccountsOfGnomeOnlineAccounts)
{
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    GnomeOnlineAccounts client(bus.connect(QStringLiteral("client")));
    // Not running: nothing, and nothing is started.
    EXPECT_FALSE(await(client.mailAccounts()));

    QDBusConnection service = bus.connect(QStringLiteral("goa"));
    FakeGoa goa;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/gnome/OnlineAccounts"), &goa, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.gnome.OnlineAccounts")));
    const auto accounts = await(client.mailAccounts());
    ASSERT_TRUE(accounts);
    EXPECT_EQ(*accounts, (QList<OnlineMailAccount>{
                             {QStringLiteral("ada@gmail.com"), QStringLiteral("Google"), QStringLiteral("ada@gmail.com"), true},
                             {QStringLiteral("work"), QStringLiteral("IMAP and SMTP"), QStringLiteral("ada@acme.example"), false}}));
}

TEST(OnlineAccounts, JoinTheStoresAccounts)
{
    using MailAccounts::Account;
    const QList<Account> local{{QStringLiteral("Work"), {QStringLiteral("me@x")}, true},
                               {QStringLiteral("ada@gmail.com"), {QStringLiteral("me@x")}, true}};
    const QList<OnlineMailAccount> online{
        {QStringLiteral("work"), QStringLiteral("IMAP and SMTP"), QStringLiteral("ada@acme.example"), true},
        {QStringLiteral("Ada Google"), QStringLiteral("Google"), QStringLiteral("ADA@gmail.com"), true},
        {QStringLiteral("Ada again"), QStringLiteral("Google"), QStringLiteral("ada@GMAIL.com"), true},
        {QStringLiteral("Hotmail"), QStringLiteral("Microsoft"), QStringLiteral("ada@hotmail.com"), false}};
    const auto all = MailAccounts::merged(local, online);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0).addresses, (QStringList{"me@x", "ada@acme.example"}));
    // Named by its address: the address joins once, whatever its letter case.
    EXPECT_EQ(all.at(1).addresses, (QStringList{"me@x", "ADA@gmail.com"}));
    EXPECT_EQ(all.at(2), (Account{QStringLiteral("Hotmail"), {QStringLiteral("ada@hotmail.com")}, false}));
    EXPECT_EQ(MailAccounts::provider(all.at(2)), QStringLiteral("Outlook"));
}

namespace {
class TwoFolders final : public MailIndex
{
public:
    std::expected<QList<IndexedMail>, QString> list(const QDateTime &, const QDateTime &) override { return {}; }
    std::expected<std::optional<QString>, QString> file(const QString &) override { return std::optional<QString>(); }
    std::expected<QStringList, QString> folders() override { return QStringList{"home/INBOX", "work/INBOX"}; }
};
} // namespace

TEST(OnlineAccounts, MailboxesCarryTheAccountsAddresses)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("t"));
    LocalMail::Parts parts;
    parts.index = std::make_shared<TwoFolders>();
    parts.idsFile = dir.filePath(QStringLiteral("ids.sqlite"));
    LocalMail mail(std::move(parts));
    FakeOnlineAccounts online;
    online.accounts = QList<OnlineMailAccount>{{QStringLiteral("work"), QStringLiteral("IMAP"), QStringLiteral("me@acme.example"), true}};
    MailLister::Parts listerParts;
    listerParts.mail = &mail;
    listerParts.settings = &settings;
    listerParts.online = &online;
    MailLister lister(std::move(listerParts));

    const auto places = await(lister.mailboxes());
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 2);
    EXPECT_EQ(places->at(0).account, QStringLiteral("home"));
    EXPECT_TRUE(places->at(0).addresses.isEmpty());
    EXPECT_EQ(places->at(1).addresses, QStringList{QStringLiteral("me@acme.example")});
    const auto accounts = await(lister.accounts());
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->size(), 2);

    online.accounts.reset();
    EXPECT_EQ(await(lister.accounts())->size(), 2);
}

#include "onlineaccounts_test.moc"
