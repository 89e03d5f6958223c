// Notices with buttons in the notifications layer, against a stand-in of the notification
// service on a private bus: what is asked of the service, and which of its signals count (only
// the service's own, only for the notice's id, only its own buttons).
#include "platform/freedesktopnotifications.h"
#include "shell/dbusfakes.h"
#include "support/privatebus.h"
#include "support/wait.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

TEST(NoticeButtons, OnlyTheServiceAnswersAndOnlyForItsNotice)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FakeNotificationServer server;
    ASSERT_TRUE(server.serveOn(bus.connect(QStringLiteral("server"))));
    FreedesktopNotifications notices(bus.connect(QStringLiteral("app")));
    int opened = 0;
    notices.onOpen = [&](const std::optional<NoticePrompt> &) { ++opened; };
    QList<NoticeEvent> heard;
    notices.post({QStringLiteral("Plain"), QStringLiteral("No buttons")}); // id 101
    notices.postWithButtons({QStringLiteral("Approve this?"), QStringLiteral("Body")},
                            {{QStringLiteral("approve"), QStringLiteral("Approve")}, {QStringLiteral("skip"), QStringLiteral("Skip")}},
                            true, [&](const NoticeEvent &e) { heard << e; }); // id 102
    ASSERT_TRUE(waitUntil([&] { return notices.buttonNoticeCount() == 1 && server.shown.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return notices.pendingCount() == 1; }));
    EXPECT_EQ(server.shown[1].actions,
              QStringList({"default", "Open", "approve", "Approve", "skip", "Skip"}));

    // A forged signal from another program, another notice's id, a key that isn't a button.
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    forged << uint(102) << QStringLiteral("approve");
    bus.connect(QStringLiteral("forger")).send(forged);
    Q_EMIT server.ActionInvoked(101, QStringLiteral("approve"));
    Q_EMIT server.ActionInvoked(102, QStringLiteral("delete-everything"));
    QTest::qWait(300);
    EXPECT_TRUE(heard.isEmpty());

    // A click on the body opens it and the notice stays.
    Q_EMIT server.ActionInvoked(102, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return opened == 1; }));
    EXPECT_EQ(notices.buttonNoticeCount(), 1);

    Q_EMIT server.ActionInvoked(102, QStringLiteral("approve"));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0].kind, NoticeEvent::Kind::Pressed);
    EXPECT_EQ(heard[0].button, "approve");

    Q_EMIT server.NotificationClosed(102, 2);
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1].kind, NoticeEvent::Kind::Dismissed);
    EXPECT_EQ(notices.buttonNoticeCount(), 0);
    // Nothing after the end.
    Q_EMIT server.ActionInvoked(102, QStringLiteral("approve"));
    QTest::qWait(200);
    EXPECT_EQ(heard.size(), 2);
}

TEST(NoticeButtons, WithoutAServiceANoticeThatNeedsButtonsIsNotShown)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FreedesktopNotifications notices(bus.connect(QStringLiteral("app")));
    std::optional<NoticeEvent> heard;
    notices.postWithButtons({QStringLiteral("Q"), QStringLiteral("B")}, {{QStringLiteral("approve"), QStringLiteral("Approve")}},
                            true, [&](const NoticeEvent &e) { heard = e; });
    ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(heard->kind, NoticeEvent::Kind::NotShown);
    EXPECT_EQ(notices.buttonNoticeCount(), 0);
}

// A plain notice's poster hears whether it was shown: not without a service, nor when the
// service refuses it; once the service took it.
TEST(NoticeButtons, APlainNoticeSaysWhetherItWasShown)
{
    enum class Service { None, Refuses, Shows };
    const struct {
        const char *name;
        Service service;
        bool shown;
    } cases[] = {
        {"no notification service", Service::None, false},
        {"a service that refuses it", Service::Refuses, false},
        {"a service that shows it", Service::Shows, true},
    };
    for (const auto &c : cases) {
        PrivateBus bus;
        ASSERT_TRUE(bus.isValid());
        FakeNotificationServer server;
        server.refuses = c.service == Service::Refuses;
        if (c.service != Service::None)
            ASSERT_TRUE(server.serveOn(bus.connect(QStringLiteral("server"))));
        FreedesktopNotifications notices(bus.connect(QStringLiteral("app")));
        std::optional<bool> heard;
        notices.post({QStringLiteral("Dinner idea"), QStringLiteral("Salmon")}, [&](bool shown) { heard = shown; });
        ASSERT_TRUE(waitUntil([&] { return heard.has_value(); })) << c.name;
        EXPECT_EQ(*heard, c.shown) << c.name;
        EXPECT_EQ(server.shown.size(), c.shown ? 1 : 0) << c.name;
    }
}

// The service hears whether to play its sound: servers play one unless told not to, so a
// silent notice says so, and one to be heard names the usual sound for a new message.
TEST(NoticeButtons, TheServiceIsToldWhetherANoticeIsHeard)
{
    const struct {
        const char *name;
        bool withButtons;
        bool sound;
    } cases[] = {
        {"a silent plain notice", false, false},
        {"a plain notice to be heard", false, true},
        {"a silent notice with buttons", true, false},
        {"a notice with buttons to be heard", true, true},
    };
    for (const auto &c : cases) {
        PrivateBus bus;
        ASSERT_TRUE(bus.isValid());
        FakeNotificationServer server;
        ASSERT_TRUE(server.serveOn(bus.connect(QStringLiteral("server"))));
        FreedesktopNotifications notices(bus.connect(QStringLiteral("app")));
        DesktopNotification notice(QStringLiteral("Send it?"), QStringLiteral("To Rusan"));
        notice.sound = c.sound;
        if (c.withButtons)
            notices.postWithButtons(notice, {{QStringLiteral("approve"), QStringLiteral("Approve")}}, true,
                                    [](const NoticeEvent &) {});
        else
            notices.post(notice);
        ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; })) << c.name;
        const QVariantMap hints = server.shown[0].hints;
        EXPECT_EQ(hints.value(QStringLiteral("suppress-sound")).toBool(), !c.sound) << c.name;
        EXPECT_EQ(hints.value(QStringLiteral("sound-name")).toString(),
                  c.sound ? QStringLiteral("message-new-instant") : QString()) << c.name;
        EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), "mivel") << c.name;
    }
}

} // namespace
