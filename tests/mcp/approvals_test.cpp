#include "mcp/dialogapprovals.h"
#include "mcp/mcptestsupport.h"
#include "mcp/notificationapprovals.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/freedesktopnotifications.h"
#include "proactive/notifier.h"
#include "support/coro.h"
#include "support/privatebus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

// A notification server that keeps what it was asked to show and close.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServer(QStringList capabilities)
        : capabilities(std::move(capabilities))
    {
    }
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
        int timeout;
    };
    QStringList capabilities;
    QList<Shown> shown;
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int timeout)
    {
        shown.append({summary, body, actions, timeout});
        return uint(40 + shown.size());
    }
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint id) { closed.append(id); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

// Outside apps' questions through the app's one notifier, over the real notification client,
// against a stand-in server on a private bus.
class NotificationApprovalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid());
        static int servers = 0;
        ASSERT_TRUE(server.serveOn(bus.connect(QStringLiteral("server-%1").arg(++servers))));
    }

    // Asks, lets the server act once the notice is up, and answers what the approval gave.
    bool askAndThen(const std::function<void(uint id)> &act, std::chrono::seconds timeout = 60s)
    {
        // A connection of its own each time: the bus library keeps named connections around.
        static int connections = 0;
        FreedesktopNotifications notices(bus.connect(QStringLiteral("app-%1").arg(++connections)));
        UndoJournal journal{std::nullopt};
        Undoer undoer{journal, Undoer::Services{}};
        Notifier notifier(notices, journal, undoer, [this] { return locked; });
        notifier.askInApp([this](QString title, QString body, std::chrono::seconds limit) {
            return fallback->ask(std::move(title), std::move(body), limit);
        });
        NotificationApprovals approvals([&notifier](QString title, QString body, std::chrono::seconds limit) {
            return notifier.ask(std::move(title), std::move(body), limit,
                                {QLatin1String(kAllowLabel), QLatin1String(kDeclineLabel)});
        });
        auto task = approvals.ask("Cursor: Remember this for good?", "Cursor wants Mivel to keep it", timeout);
        const qsizetype before = server.shown.size();
        if (act) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.shown.size() > before; }, 5000));
            act(uint(40 + server.shown.size()));
        }
        return QCoro::waitFor(std::move(task));
    }

    PrivateBus bus;
    NotificationServer server{{"body", "actions"}};
    std::shared_ptr<FakeApprovals> fallback = std::make_shared<FakeApprovals>(true);
    bool locked = false;
};

TEST_F(NotificationApprovalsTest, AsksWithButtonsOnANoticeThatStays)
{
    EXPECT_TRUE(askAndThen([&](uint id) { Q_EMIT server.ActionInvoked(id, "approve"); }));
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_EQ(server.shown[0].summary, "Cursor: Remember this for good?");
    EXPECT_EQ(server.shown[0].body, "Cursor wants Mivel to keep it");
    EXPECT_EQ(server.shown[0].actions,
              (QStringList{"default", "Open", "approve", "Allow", "skip", "Don't Allow"}));
    EXPECT_EQ(server.shown[0].timeout, 0);
    EXPECT_TRUE(fallback->asked.isEmpty());
}

TEST_F(NotificationApprovalsTest, DeclineDismissalAndOtherNoticesAreNoOrNothing)
{
    EXPECT_FALSE(askAndThen([&](uint id) { Q_EMIT server.ActionInvoked(id, "skip"); }));
    EXPECT_FALSE(askAndThen([&](uint id) { Q_EMIT server.NotificationClosed(id, 2); }));
    // Another notice's button, and a click on the notice itself, answer nothing.
    EXPECT_TRUE(askAndThen([&](uint id) {
        Q_EMIT server.ActionInvoked(id + 100, "skip");
        Q_EMIT server.ActionInvoked(id, "default");
        Q_EMIT server.ActionInvoked(id, "approve");
    }));
}

TEST_F(NotificationApprovalsTest, AllowFromALockedScreenIsNotTaken)
{
    locked = true;
    EXPECT_FALSE(askAndThen(
        [&](uint id) {
            Q_EMIT server.ActionInvoked(id, "approve");
            QTest::qWait(50);
            Q_EMIT server.NotificationClosed(id, 2);
        },
        20s));
    // Unlocked, the same press is the user's answer.
    EXPECT_TRUE(askAndThen([&](uint id) {
        Q_EMIT server.ActionInvoked(id, "approve");
        QTest::qWait(50);
        locked = false;
        Q_EMIT server.ActionInvoked(id, "approve");
    }));
}

TEST_F(NotificationApprovalsTest, AnUnansweredNoticeIsNoAndGoesAway)
{
    EXPECT_FALSE(askAndThen([](uint) {}, 1s));
    ASSERT_EQ(server.shown.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed == QList<uint>{41}; }, 2000));
}

TEST_F(NotificationApprovalsTest, WithoutButtonsTheAppAsksInstead)
{
    server.capabilities = {"body"};
    EXPECT_TRUE(askAndThen({}));
    EXPECT_TRUE(server.shown.isEmpty());
    ASSERT_EQ(fallback->asked.size(), 1);
    EXPECT_EQ(fallback->asked[0].title, "Cursor: Remember this for good?");
    fallback->answer = false;
    EXPECT_FALSE(askAndThen({}));
    EXPECT_EQ(fallback->asked.size(), 2);
}

TEST(NotificationApprovals, WithoutANotificationServerTheAppAsks)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid());
    FreedesktopNotifications notices(bus.connect("app"));
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier(notices, journal, undoer, [] { return false; });
    auto fallback = std::make_shared<FakeApprovals>(true);
    notifier.askInApp([fallback](QString title, QString body, std::chrono::seconds limit) {
        return fallback->ask(std::move(title), std::move(body), limit);
    });
    NotificationApprovals approvals([&notifier](QString title, QString body, std::chrono::seconds limit) {
        return notifier.ask(std::move(title), std::move(body), limit);
    });
    EXPECT_TRUE(QCoro::waitFor(approvals.ask("t", "b", 60s)));
    EXPECT_EQ(fallback->asked.size(), 1);
    // Nothing to ask through: no.
    EXPECT_FALSE(QCoro::waitFor(NotificationApprovals({}).ask("t", "b", 60s)));
}

QMessageBox *approvalWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(DialogApprovals::kObjectName) && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    return nullptr;
}

TEST(DialogApprovals, TheUsersButtonIsTheAnswer)
{
    for (const auto &[label, expected] : {std::pair{"Allow", true}, std::pair{"Don't Allow", false}}) {
        DialogApprovals approvals;
        auto task = approvals.ask("Cursor: Remember this for good?", "Likes tea", 60s);
        ASSERT_TRUE(QTest::qWaitFor([] { return approvalWindow() != nullptr; }, 2000));
        QMessageBox *box = approvalWindow();
        EXPECT_EQ(box->text(), "Cursor: Remember this for good?");
        EXPECT_EQ(box->informativeText(), "Likes tea");
        QPushButton *button = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QLatin1String(label))
                button = qobject_cast<QPushButton *>(b);
        ASSERT_NE(button, nullptr) << label;
        button->click();
        EXPECT_EQ(QCoro::waitFor(std::move(task)), expected) << label;
        EXPECT_TRUE(QTest::qWaitFor([] { return approvalWindow() == nullptr; }, 2000));
    }
}

TEST(DialogApprovals, NoAnswerInTimeIsNo)
{
    DialogApprovals approvals;
    EXPECT_FALSE(QCoro::waitFor(approvals.ask("t", "b", 1s)));
    EXPECT_TRUE(QTest::qWaitFor([] { return approvalWindow() == nullptr; }, 2000));
}

} // namespace

#include "approvals_test.moc"
