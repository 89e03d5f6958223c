#include "desktoppeers.h"
#include "platform/portalglobalshortcuts.h"
#include "support/coro.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The GlobalShortcuts portal as its interface describes it: requests answered with a Response
// signal on the request's object path, sessions, Activated and Deactivated signals.
class FakePortal : public QDBusVirtualObject
{
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    bool offersShortcuts = true;
    QStringList refusedTriggers; // the user says no to these
    QList<PortalShortcut> bound;
    QStringList sessions;
    QStringList closed;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection bus(connection);
        const QVariantList args = message.arguments();
        const QString member = message.member();
        if (member == QLatin1String("Get") && args.value(0).toString() == kInterface) {
            if (!offersShortcuts)
                return bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                                         QStringLiteral("no")));
            return bus.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
        }
        if (member == QLatin1String("Close")) {
            closed.append(message.path());
            return bus.send(message.createReply());
        }
        if (message.interface() != kInterface)
            return false;
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const auto optionsAt = [&](int i) {
            QVariantMap map;
            args.value(i).value<QDBusArgument>() >> map;
            return map;
        };
        if (member == QLatin1String("CreateSession")) {
            const QVariantMap options = optionsAt(0);
            const QString request = kPath + "/request/" + sender + "/" + options.value("handle_token").toString();
            const QString session = kPath + "/session/" + sender + "/" + options.value("session_handle_token").toString();
            sessions.append(session);
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            respond(request, 0, {{"session_handle", session}});
            return true;
        }
        if (member == QLatin1String("BindShortcuts")) {
            const QString session = args.value(0).value<QDBusObjectPath>().path();
            QList<PortalShortcut> wanted;
            args.value(1).value<QDBusArgument>() >> wanted;
            const QVariantMap options = optionsAt(3);
            const QString request = kPath + "/request/" + sender + "/" + options.value("handle_token").toString();
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
            const bool refused = std::any_of(wanted.cbegin(), wanted.cend(), [&](const PortalShortcut &s) {
                return refusedTriggers.contains(s.properties.value("preferred_trigger").toString());
            });
            if (refused) {
                respond(request, 1, {});
            } else {
                bound.append(wanted);
                respond(request, 0, {{"shortcuts", QVariant::fromValue(wanted)}});
            }
            return true;
        }
        return false;
    }

    void activate(const QString &session, const QString &id, bool down)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, down ? "Activated" : "Deactivated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(0) << QVariantMap();
        m_bus.send(signal);
    }

private:
    void respond(const QString &request, uint code, const QVariantMap &results)
    {
        // Sent after the reply, as the portal does.
        QTimer::singleShot(10, [bus = m_bus, request, code, results]() mutable {
            QDBusMessage signal
                = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), "Response");
            signal << code << results;
            bus.send(signal);
        });
    }

    QDBusConnection m_bus;
};

class Portal : public ::testing::Test
{
protected:
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    QDBusConnection service = bus.connect(QStringLiteral("portal-service"));
    QDBusConnection app = bus.connect(QStringLiteral("portal-app"));
    FakePortal fake{service};

    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        ASSERT_TRUE(service.registerVirtualObject(kPath, &fake, QDBusConnection::SubPath));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
};

const KeyChord kAltSpace{KeyChord::Key::Space, KeyChord::Alt};
const KeyChord kCtrlAltSpace{KeyChord::Key::Space, KeyChord::Control | KeyChord::Alt};

} // namespace

TEST_F(Portal, IsOfferedOnlyWithAShortcutsBackEnd)
{
    EXPECT_TRUE(test::await(PortalGlobalShortcuts::isOffered(app)));
    fake.offersShortcuts = false;
    EXPECT_FALSE(test::await(PortalGlobalShortcuts::isOffered(app)));
    auto chosen = test::await(createGlobalShortcuts(app));
    ASSERT_TRUE(chosen);
    EXPECT_NE(chosen->mechanism(), "GlobalShortcuts portal");
}

TEST_F(Portal, BindsTheChordAndReportsItsKeyGoingDownAndUp)
{
    auto chosen = test::await(createGlobalShortcuts(app));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->mechanism(), "GlobalShortcuts portal");
    GlobalShortcuts &keys = *chosen;
    ASSERT_TRUE(test::await(keys.registerShortcut(1, kAltSpace, QStringLiteral("Show or hide Mivel"))));
    ASSERT_EQ(fake.bound.size(), 1);
    EXPECT_EQ(fake.bound.first().id, "mivel-1");
    EXPECT_EQ(fake.bound.first().properties.value("preferred_trigger").toString(), "ALT+space");
    EXPECT_EQ(fake.bound.first().properties.value("description").toString(), "Show or hide Mivel");

    QSignalSpy pressed(&keys, &GlobalShortcuts::pressed);
    QSignalSpy released(&keys, &GlobalShortcuts::released);
    fake.activate(fake.sessions.first(), "mivel-1", true);
    ASSERT_TRUE(pressed.wait(3000));
    EXPECT_EQ(pressed.first().first().toUInt(), 1u);
    fake.activate(fake.sessions.first(), "mivel-1", false);
    ASSERT_TRUE(released.wait(3000));
    // Another session's shortcut of the same name is not ours.
    fake.activate(kPath + "/session/other/x", "mivel-1", true);
    QTest::qWait(200);
    EXPECT_EQ(pressed.count(), 1);

    keys.unregisterShortcut(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.closed == QStringList{fake.sessions.first()}; }, 3000));
}

TEST_F(Portal, ARefusedChordIsNotRegistered)
{
    fake.refusedTriggers = {"ALT+space"};
    PortalGlobalShortcuts keys(app);
    EXPECT_FALSE(test::await(keys.registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
    EXPECT_TRUE(test::await(keys.registerShortcut(2, kCtrlAltSpace, QStringLiteral("panel"))));
    ASSERT_EQ(fake.sessions.size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.closed == QStringList{fake.sessions.first()}; }, 3000));
    EXPECT_EQ(fake.bound.first().properties.value("preferred_trigger").toString(), "CTRL+ALT+space");
}

TEST(PortalMissing, NoPortalAtAllIsNotOffered)
{
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    ASSERT_TRUE(bus.isValid());
    EXPECT_FALSE(test::await(PortalGlobalShortcuts::isOffered(bus.connect(QStringLiteral("alone")))));
}
