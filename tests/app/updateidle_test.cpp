#include "platform/desktopidletime.h"
#include "platform/firstidletime.h"
#include "platform/signalwait.h"
#include "support/coro.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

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

// The owner may go while the desktop is asked (the app quitting, a test ending): the answer
// still comes whole, with the buses and clock the question was asked with.
TEST_F(IdleTimeTest, AnAnswerAfterTheSourceWentComesWhole)
{
    FakeLogindSession session;
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"), &session,
          QDBusConnection::ExportAllProperties);
    session.idle = true;
    session.since = qulonglong(now.addSecs(-600).toMSecsSinceEpoch()) * 1000;
    auto source = std::make_unique<DesktopIdleTime>(client, client, [this] { return now; });
    QCoro::Task<std::optional<double>> asking = source->secondsSinceInput();
    source.reset();
    EXPECT_EQ(await(std::move(asking)), 600.0);
}

// A source that answers later, and one that counts how often it was asked.
class LateIdleTime final : public IdleTime
{
public:
    QCoro::Task<std::optional<double>> secondsSinceInput() override
    {
        co_await sleepFor(std::chrono::milliseconds(20));
        co_return std::nullopt;
    }
};

class CountingIdleTime final : public IdleTime
{
public:
    explicit CountingIdleTime(int &asked)
        : m_asked(asked)
    {
    }
    QCoro::Task<std::optional<double>> secondsSinceInput() override
    {
        ++m_asked;
        co_return 5.0;
    }

private:
    int &m_asked;
};

TEST(FirstIdleTime, AsksTheNextSourceOnlyWhileTheSourcesAreThere)
{
    int asked = 0;
    {
        LateIdleTime late;
        CountingIdleTime counting(asked);
        FirstIdleTime first({&late, &counting});
        EXPECT_EQ(await(first.secondsSinceInput()), 5.0);
        EXPECT_EQ(asked, 1);
    }
    asked = 0;
    auto late = std::make_unique<LateIdleTime>();
    auto counting = std::make_unique<CountingIdleTime>(asked);
    auto first = std::make_unique<FirstIdleTime>(std::vector<IdleTime *>{late.get(), counting.get()});
    QCoro::Task<std::optional<double>> asking = first->secondsSinceInput();
    // They go together, as their owner's parts do, before the late one answers.
    first.reset();
    counting.reset();
    EXPECT_EQ(await(std::move(asking)), std::nullopt);
    EXPECT_EQ(asked, 0);
}

} // namespace

#include "updateidle_test.moc"
