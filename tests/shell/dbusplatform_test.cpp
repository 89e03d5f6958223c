// The desktop services the shell uses, against fakes of the real services on a private bus.
#include "dbusfakes.h"
#include "support/privatebus.h"
#include "spin.h"
#include "platform/atspiaccessibilitystatus.h"
#include "platform/freedesktopnotifications.h"
#include "platform/statusnotifierwatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

TEST(StatusNotifierWatch, FollowsTheHost)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FakeStatusNotifierWatcher watcher(true);
    QDBusConnection panel = bus.connect("panel");
    ASSERT_TRUE(watcher.serveOn(panel));

    StatusNotifierWatch watch(bus.connect("app"));
    QSignalSpy answered(&watch, &StatusNotifierWatch::answered);
    ASSERT_TRUE(answered.wait(3000));
    EXPECT_TRUE(watch.hostRegistered());

    // the host goes: the watcher says so and the property follows
    QSignalSpy changed(&watch, &StatusNotifierWatch::hostRegisteredChanged);
    watcher.setHost(false);
    ASSERT_TRUE(spinUntil([&] { return !watch.hostRegistered(); }, 3000));
    watcher.setHost(true);
    ASSERT_TRUE(spinUntil([&] { return watch.hostRegistered(); }, 3000));
    // the whole panel goes away
    panel.unregisterService("org.kde.StatusNotifierWatcher");
    ASSERT_TRUE(spinUntil([&] { return !watch.hostRegistered(); }, 3000));
    EXPECT_GE(changed.count(), 3);
}

TEST(StatusNotifierWatch, NoWatcherMeansNoHost)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    StatusNotifierWatch watch(bus.connect("app"));
    QSignalSpy answered(&watch, &StatusNotifierWatch::answered);
    ASSERT_TRUE(answered.wait(3000));
    EXPECT_TRUE(watch.known());
    EXPECT_FALSE(watch.hostRegistered());
}

TEST(FreedesktopNotifications, ReportsOnlyItsOwnNoticesOpenedThroughTheServer)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FakeNotificationServer server;
    QDBusConnection serverBus = bus.connect("server");
    ASSERT_TRUE(server.serveOn(serverBus));

    FreedesktopNotifications notifications(bus.connect("app"));
    QList<std::optional<NoticePrompt>> opened;
    notifications.onOpen = [&](const std::optional<NoticePrompt> &p) { opened << p; };
    notifications.post({"Mivel is up to date", "Updated to 1.4 (57) while you were away."});
    notifications.post({"Week ahead", "Your week brief is ready.", NoticePrompt("mivel:week-brief")});
    ASSERT_TRUE(spinUntil([&] { return notifications.pendingCount() == 2; }, 3000));
    ASSERT_EQ(server.shown.size(), 2);
    EXPECT_EQ(server.shown[0].summary, "Mivel is up to date");
    EXPECT_EQ(server.shown[1].body, "Your week brief is ready.");
    EXPECT_EQ(server.shown[1].actions, (QStringList{"default", "Open"}));

    // Another program on the bus can't open a notice by faking the server's signal.
    QDBusConnection forger = bus.connect("forger");
    QDBusMessage fake = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                   "ActionInvoked");
    fake << uint(102) << QStringLiteral("default");
    forger.send(fake);
    // An id that isn't ours, and an action other than a click, do nothing either.
    Q_EMIT server.ActionInvoked(555, "default");
    Q_EMIT server.ActionInvoked(101, "dismiss");
    spinFor(300);
    EXPECT_TRUE(opened.isEmpty());

    Q_EMIT server.ActionInvoked(102, "default");
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 1; }, 3000));
    ASSERT_TRUE(opened[0].has_value());
    EXPECT_EQ(opened[0]->text(), "mivel:week-brief");
    Q_EMIT server.ActionInvoked(101, "default");
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 2; }, 3000));
    EXPECT_FALSE(opened[1].has_value());
    // a notice is opened once
    Q_EMIT server.ActionInvoked(102, "default");
    spinFor(200);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(notifications.pendingCount(), 0);
}

TEST(FreedesktopNotifications, BodiesReachAMarkupServerWrittenOutAndOthersAsTheyAre)
{
    const QString body = QStringLiteral("<b>x</b> & y \"z\"");
    const QString escaped = QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y &quot;z&quot;");
    const struct {
        QStringList capabilities;
        QString sent;
    } cases[] = {
        {{"actions", "body", "body-markup"}, escaped},
        {{"actions", "body", "body-hyperlinks"}, body},
        {{"actions"}, body},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capabilities.join(' ').toStdString());
        PrivateBus bus;
        ASSERT_TRUE(bus.isValid());
        FakeNotificationServer server;
        server.capabilities = c.capabilities;
        QDBusConnection serverBus = bus.connect("server");
        ASSERT_TRUE(server.serveOn(serverBus));
        FreedesktopNotifications notifications(bus.connect("app"));
        // Summaries never take markup: they go as they are on every server.
        notifications.post({"<i>a</i> & b", body});
        notifications.postWithButtons({"Approve <this>?", body}, {{"approve", "Approve"}}, true, nullptr);
        ASSERT_TRUE(spinUntil([&] { return server.shown.size() == 2; }, 3000));
        EXPECT_EQ(server.shown[0].summary, "<i>a</i> & b");
        EXPECT_EQ(server.shown[0].body, c.sent);
        EXPECT_EQ(server.shown[1].summary, "Approve <this>?");
        EXPECT_EQ(server.shown[1].body, c.sent);
    }
}

TEST(FreedesktopNotifications, LivesWithoutANotificationServer)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FreedesktopNotifications notifications(bus.connect("app"));
    notifications.post({"Title", "Body"});
    spinFor(300);
    EXPECT_EQ(notifications.pendingCount(), 0);
}

TEST(AtSpiAccessibilityStatus, ReadsAndTurnsOnTheAccessibilityLayer)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FakeAccessibilityBus a11y;
    ASSERT_TRUE(a11y.serveOn(bus.connect("a11y")));
    AtSpiAccessibilityStatus status(bus.connect("app"));
    spinFor(300);
    EXPECT_FALSE(status.enabled());
    QSignalSpy changed(&status, &AccessibilityStatus::changed);
    status.requestEnable();
    ASSERT_TRUE(spinUntil([&] { return status.enabled(); }, 3000));
    EXPECT_TRUE(a11y.isEnabled());
    EXPECT_EQ(changed.count(), 1);
}

TEST(AtSpiAccessibilityStatus, TurnsOnTheRealAccessibilityBus)
{
    if (!QFile::exists("/usr/libexec/at-spi-bus-launcher"))
        GTEST_FAIL() << "at-spi2-core is not installed";
    // The bus starts the desktop's own at-spi-bus-launcher on demand; it keeps the switch in
    // this test's private settings (the test main's HOME).
    PrivateBus bus(PrivateBus::Activation::Standard);
    ASSERT_TRUE(bus.isValid());
    AtSpiAccessibilityStatus status(bus.connect("app"));
    spinFor(500);
    status.requestEnable();
    ASSERT_TRUE(spinUntil([&] { return status.enabled(); }, 10000));
}

TEST(AtSpiAccessibilityStatus, NoAccessibilityBusCountsAsOff)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    AtSpiAccessibilityStatus status(bus.connect("app"));
    status.requestEnable();
    spinFor(300);
    EXPECT_FALSE(status.enabled());
}
