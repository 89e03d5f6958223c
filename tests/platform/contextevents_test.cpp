// Context events from the desktop's services, played by python3-dbusmock's logind,
// NetworkManager and UPower templates on a private bus: lock and unlock, wake after a sleep,
// Wi-Fi networks joined and left, the power cable pulled and plugged in; what is read at the
// start tells nothing, a second start does nothing, and a bus without the services stays quiet.
#include "platform/linuxcontextevents.h"
#include "platform/logindsessionwatch.h"

#include "support/dbusmock.h"
#include "support/privatebus.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using K = ContextEvent::Kind;

const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

QString firstText(const QDBusMessage &reply)
{
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

struct Heard {
    QList<ContextEvent> events;
    [[nodiscard]] QList<K> kinds() const
    {
        QList<K> k;
        for (const ContextEvent &e : events)
            k << e.kind;
        return k;
    }
};

TEST(LinuxContextEvents, LockUnlockAndWakeFromLogind)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QDBusConnection control = bus.connect(QStringLiteral("control"));
    DbusMock logind(bus, QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"));
    ASSERT_TRUE(logind.up(control)) << logind.errors().toStdString();
    const QString login1 = QStringLiteral("org.freedesktop.login1");
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    const QString session = firstText(busCall(control, login1, manager, kMock, QStringLiteral("AddSession"),
                                           {QStringLiteral("c1"), QStringLiteral("seat0"), uint(1000),
                                            QStringLiteral("user"), true}));
    ASSERT_FALSE(session.isEmpty());
    // The template has no GetSessionByPID; this process's session is c1.
    busCall(control, login1, manager, kMock, QStringLiteral("AddMethod"),
         {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"), QStringLiteral("u"),
          QStringLiteral("o"), QStringLiteral("ret = '%1'").arg(session)});

    QDBusConnection system = bus.connect(QStringLiteral("system"));
    QDBusConnection sessionBus = bus.connect(QStringLiteral("desktop"));
    auto watch = std::make_unique<LogindSessionWatch>(system, sessionBus);
    QSignalSpy ready(watch.get(), &LogindSessionWatch::ready);
    LinuxContextEvents events(system, std::move(watch), false);
    Heard heard;
    events.addListener([&](const ContextEvent &e) { heard.events << e; });
    events.start();
    ASSERT_TRUE(test::waitUntil([&] { return ready.count() > 0; }, 10s));

    busCall(control, login1, session, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() == 1; }, 10s));
    busCall(control, login1, session, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"));
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() == 2; }, 10s));
    EXPECT_EQ(heard.kinds(), (QList<K>{K::ScreenLocked, K::ScreenUnlocked}));

    // Going to sleep tells nothing; waking tells once.
    const auto sleep = [&](bool start) {
        busCall(control, login1, manager, kMock, QStringLiteral("EmitSignal"),
             {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), QStringLiteral("b"),
              QVariantList{start}});
    };
    sleep(true);
    sleep(false);
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() == 3; }, 10s));
    EXPECT_EQ(heard.events.last().kind, K::Wake);
    // A stray "sleep ended" without a sleep is no wake.
    sleep(false);
    QTest::qWait(300);
    EXPECT_EQ(heard.events.size(), 3);
}

TEST(LinuxContextEvents, WifiJoinedAndLeftFromNetworkManager)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QDBusConnection control = bus.connect(QStringLiteral("control"));
    DbusMock nm(bus, QStringLiteral("networkmanager"), QStringLiteral("org.freedesktop.NetworkManager"));
    ASSERT_TRUE(nm.up(control)) << nm.errors().toStdString();
    const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    const QString path = QStringLiteral("/org/freedesktop/NetworkManager");
    const QString device = firstText(busCall(control, service, path, kMock, QStringLiteral("AddWiFiDevice"),
                                          {QStringLiteral("mock_wlan0"), QStringLiteral("wlan0"), int(30)}));
    const auto addNetwork = [&](const QString &tag, const QString &ssid) {
        const QString ap = firstText(busCall(control, service, path, kMock, QStringLiteral("AddAccessPoint"),
                                          {device, QStringLiteral("ap_") + tag, ssid, QStringLiteral("00:23:F8:7E:12:B%1").arg(tag),
                                           uint(2), uint(2425), uint(54000), uchar(80), uint(0x100)}));
        const QString connection = firstText(busCall(control, service, path, kMock, QStringLiteral("AddWiFiConnection"),
                                                  {device, QStringLiteral("con_") + tag, ssid, QStringLiteral("wpa-psk")}));
        return std::pair{ap, connection};
    };
    const auto [homeAp, homeConnection] = addNetwork("1", QStringLiteral("Home"));
    // Already joined before the start: the state changes are measured from, no event.
    const QString home = firstText(busCall(control, service, path, kMock, QStringLiteral("AddActiveConnection"),
                                        {QStringList{device}, homeConnection, homeAp, QStringLiteral("active_1"), uint(2)}));

    QDBusConnection system = bus.connect(QStringLiteral("system"));
    LinuxContextEvents events(system, nullptr, false);
    Heard heard;
    events.addListener([&](const ContextEvent &e) { heard.events << e; });
    QSignalSpy read(&events, &LinuxContextEvents::read);
    events.start();
    ASSERT_TRUE(test::waitUntil([&] { return events.wifi().contains(QStringLiteral("Home")); }, 10s));
    EXPECT_TRUE(heard.events.isEmpty());

    busCall(control, service, path, kMock, QStringLiteral("RemoveActiveConnection"), {device, home});
    ASSERT_TRUE(test::waitUntil([&] { return !heard.events.isEmpty(); }, 10s));
    EXPECT_EQ(heard.events, (QList<ContextEvent>{{K::WifiLeft, QStringLiteral("Home")}}));

    const auto [officeAp, officeConnection] = addNetwork("2", QStringLiteral("Office ☕"));
    // A connection still being set up is no network joined yet.
    busCall(control, service, path, kMock, QStringLiteral("AddActiveConnection"),
         {QStringList{device}, officeConnection, officeAp, QStringLiteral("active_2"), uint(1)});
    QTest::qWait(300);
    EXPECT_EQ(heard.events.size(), 1);
    busCall(control, service, path, kMock, QStringLiteral("SetProperty"),
         {QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/active_2"),
          QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"), QStringLiteral("State"),
          QVariant::fromValue(QDBusVariant(uint(2)))});
    // The template announces the state only as a property: the manager's state change follows.
    busCall(control, service, path, kMock, QStringLiteral("SetGlobalConnectionState"), {uint(70)});
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() == 2; }, 10s));
    EXPECT_EQ(heard.events.last(), (ContextEvent{K::WifiJoined, QStringLiteral("Office ☕")}));
}

TEST(LinuxContextEvents, PowerSourceFromUPower)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QDBusConnection control = bus.connect(QStringLiteral("control"));
    DbusMock upower(bus, QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower"),
                QStringLiteral("{\"OnBattery\": false}"));
    ASSERT_TRUE(upower.up(control)) << upower.errors().toStdString();

    QDBusConnection system = bus.connect(QStringLiteral("system"));
    LinuxContextEvents events(system, nullptr, false);
    Heard heard;
    events.addListener([&](const ContextEvent &e) { heard.events << e; });
    events.start();
    ASSERT_TRUE(test::waitUntil([&] { return events.onBattery().has_value(); }, 10s));
    EXPECT_FALSE(*events.onBattery());
    EXPECT_TRUE(heard.events.isEmpty());

    const auto setOnBattery = [&](bool on) {
        busCall(control, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
             {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"), QVariant::fromValue(QDBusVariant(on))});
    };
    setOnBattery(true);
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() == 1; }, 10s));
    setOnBattery(true); // no change, nothing told
    setOnBattery(false);
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() >= 2; }, 10s));
    QTest::qWait(200);
    EXPECT_EQ(heard.kinds(), (QList<K>{K::OnBattery, K::PowerConnected}));

    // A second start adds no second observation: one event per change still.
    events.start();
    setOnBattery(true);
    ASSERT_TRUE(test::waitUntil([&] { return heard.events.size() >= 3; }, 10s));
    QTest::qWait(200);
    EXPECT_EQ(heard.events.size(), 3);
}

TEST(LinuxContextEvents, WithoutTheServicesNothingIsTold)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    QDBusConnection system = bus.connect(QStringLiteral("system"));
    LinuxContextEvents events(system, nullptr, false);
    Heard heard;
    events.addListener([&](const ContextEvent &e) { heard.events << e; });
    QSignalSpy read(&events, &LinuxContextEvents::read);
    events.start();
    ASSERT_TRUE(test::waitUntil([&] { return read.count() >= 2; }, 10s));
    EXPECT_TRUE(heard.events.isEmpty());
    EXPECT_FALSE(events.onBattery().has_value());
    EXPECT_TRUE(events.wifi().isEmpty());
}

} // namespace
