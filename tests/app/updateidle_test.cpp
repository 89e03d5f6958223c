#include "platform/desktopidletime.h"
#include "support/coro.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// The desktop services that know the idle time, as small objects on a private bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    uint milliseconds = 0;
public Q_SLOTS:
    uint GetSessionIdleTime() { return milliseconds; }
};

class FakeMutterIdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    qulonglong milliseconds = 0;
public Q_SLOTS:
    qulonglong GetIdletime() { return milliseconds; }
};

class FakeLogindSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool IdleHint READ idleHint)
    Q_PROPERTY(qulonglong IdleSinceHint READ idleSinceHint)
public:
    bool idle = false;
    qulonglong since = 0;
    [[nodiscard]] bool idleHint() const { return idle; }
    [[nodiscard]] qulonglong idleSinceHint() const { return since; }
};

// A private dbus-daemon for one test: the fakes live on one connection, the idle source asks
// on another.
class IdleTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is needed (Debian package dbus)";
        ASSERT_TRUE(daemon.waitForReadyRead(5000));
        address = QString::fromUtf8(daemon.readLine().trimmed());
        static int count = 0;
        const QString id = QString::number(++count);
        services = QDBusConnection::connectToBus(address, QStringLiteral("idle-services-") + id);
        client = QDBusConnection::connectToBus(address, QStringLiteral("idle-client-") + id);
        ASSERT_TRUE(services.isConnected() && client.isConnected());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(services.name());
        QDBusConnection::disconnectFromBus(client.name());
        daemon.kill();
        daemon.waitForFinished(2000);
    }

    void offer(const QString &service, const QString &path, QObject *object, QDBusConnection::RegisterOptions options)
    {
        ASSERT_TRUE(services.registerService(service));
        ASSERT_TRUE(services.registerObject(path, object, options));
    }

    std::optional<double> ask()
    {
        DesktopIdleTime source(client, client, [this] { return now; });
        return await(source.secondsSinceInput());
    }

    QProcess daemon;
    QString address;
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(9, 41), Qt::UTC);
};

TEST_F(IdleTimeTest, PlasmaScreenSaverAnswersInMilliseconds)
{
    FakeScreenSaver saver;
    saver.milliseconds = 1500000;
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
          QDBusConnection::ExportAllSlots);
    FakeMutterIdleMonitor mutter; // asked only when the first says nothing
    mutter.milliseconds = 7;
    offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &mutter,
          QDBusConnection::ExportAllSlots);
    EXPECT_EQ(ask(), 1500.0);
}

TEST_F(IdleTimeTest, GnomeAnswersThroughMutter)
{
    FakeMutterIdleMonitor mutter;
    mutter.milliseconds = 2500;
    offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &mutter,
          QDBusConnection::ExportAllSlots);
    EXPECT_EQ(ask(), 2.5);
}

TEST_F(IdleTimeTest, LogindsHintCountsFromWhenTheSessionWentIdle)
{
    FakeLogindSession session;
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"), &session,
          QDBusConnection::ExportAllProperties);
    session.idle = true;
    session.since = qulonglong(now.addSecs(-1800).toMSecsSinceEpoch()) * 1000;
    EXPECT_EQ(ask(), 1800.0);
    session.idle = false; // active: no idle time at all
    EXPECT_EQ(ask(), 0.0);
}

TEST_F(IdleTimeTest, NobodyAnsweringMeansUnknown)
{
    EXPECT_EQ(ask(), std::nullopt);
}

} // namespace

#include "updateidle_test.moc"
