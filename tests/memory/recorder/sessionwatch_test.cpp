#include "platform/logindsessionwatch.h"
#include "platform/powersupply.h"

#include "support/privatebus.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// logind's manager as the recorder reads it: the session of a process, and the sleep signal.
class FakeLogindManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<uint> askedPids;
public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        askedPids << pid;
        return QDBusObjectPath(kSessionPath);
    }
Q_SIGNALS:
    void PrepareForSleep(bool start);
};

class FakeLogindSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    bool locked = false;
    [[nodiscard]] bool lockedHint() const { return locked; }
Q_SIGNALS:
    void Lock();
    void Unlock();
};

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool active = false;
public Q_SLOTS:
    bool GetActive() { return active; }
Q_SIGNALS:
    void ActiveChanged(bool active);
};

class SessionWatchBus : public ::testing::Test
{
protected:
    PrivateBus systemBus;
    PrivateBus sessionBus;
    QDBusConnection logind = systemBus.connect(QStringLiteral("logind"));
    QDBusConnection desktop = sessionBus.connect(QStringLiteral("desktop"));
    FakeLogindManager manager;
    FakeLogindSession session;
    FakeScreenSaver screenSaver;

    void serve(bool withScreenSaver)
    {
        ASSERT_TRUE(systemBus.isValid() && sessionBus.isValid());
        ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(logind.registerObject(kSessionPath, &session,
                                          QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        if (withScreenSaver) {
            ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
            ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        }
    }

    void lockedHintChanged(bool locked)
    {
        session.locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
        logind.send(changed);
    }

    std::unique_ptr<LogindSessionWatch> started()
    {
        auto watch = std::make_unique<LogindSessionWatch>(systemBus.connect(QStringLiteral("watch-system")),
                                                          sessionBus.connect(QStringLiteral("watch-session")));
        QSignalSpy ready(watch.get(), &LogindSessionWatch::ready);
        watch->start();
        EXPECT_TRUE(ready.wait(5000));
        return watch;
    }
};

} // namespace

TEST_F(SessionWatchBus, FollowsLogindsLockAndSleep)
{
    serve(false);
    session.locked = true;
    auto watch = started();
    EXPECT_EQ(watch->sessionPath(), kSessionPath);
    EXPECT_EQ(manager.askedPids, (QList<uint>{uint(QCoreApplication::applicationPid())}));
    EXPECT_TRUE(watch->locked()) << "the state at the start is read";

    QSignalSpy locked(watch.get(), &SessionWatch::lockedChanged);
    QSignalSpy sleeping(watch.get(), &SessionWatch::sleepingChanged);
    lockedHintChanged(false);
    ASSERT_TRUE(locked.wait(3000));
    EXPECT_FALSE(watch->locked());

    Q_EMIT session.Lock();
    ASSERT_TRUE(test::waitUntil([&] { return watch->locked(); }));
    Q_EMIT session.Unlock();
    ASSERT_TRUE(test::waitUntil([&] { return !watch->locked(); }));

    Q_EMIT manager.PrepareForSleep(true);
    ASSERT_TRUE(test::waitUntil([&] { return watch->sleeping(); }));
    Q_EMIT manager.PrepareForSleep(false);
    ASSERT_TRUE(test::waitUntil([&] { return !watch->sleeping(); }));
    EXPECT_EQ(sleeping.size(), 2);
}

TEST_F(SessionWatchBus, ARunningScreenSaverCountsAsLocked)
{
    serve(true);
    screenSaver.active = true;
    auto watch = started();
    EXPECT_TRUE(watch->locked());
    Q_EMIT screenSaver.ActiveChanged(false);
    ASSERT_TRUE(test::waitUntil([&] { return !watch->locked(); }));
    // Either one locked is locked.
    lockedHintChanged(true);
    ASSERT_TRUE(test::waitUntil([&] { return watch->locked(); }));
    Q_EMIT screenSaver.ActiveChanged(true);
    lockedHintChanged(false);
    QTest::qWait(200);
    EXPECT_TRUE(watch->locked());
}

TEST(SessionWatch, WithoutTheServicesTheSessionCountsAsUnlocked)
{
    PrivateBus empty;
    ASSERT_TRUE(empty.isValid());
    LogindSessionWatch watch(empty.connect(QStringLiteral("a")), empty.connect(QStringLiteral("b")));
    QSignalSpy ready(&watch, &LogindSessionWatch::ready);
    watch.start();
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_FALSE(watch.locked());
    EXPECT_FALSE(watch.sleeping());
    EXPECT_TRUE(watch.sessionPath().isEmpty());
}

TEST(PowerSupply, OnBatteryOnlyWhenNoMainsIsOnlineAndABatteryDischarges)
{
    struct Supply {
        const char *name;
        const char *type;
        const char *online;
        const char *status;
    };
    struct Case {
        const char *name;
        QList<Supply> supplies;
        bool battery;
    };
    const QList<Case> cases{
        {"a desktop", {{"AC", "Mains", "1", nullptr}}, false},
        {"a laptop on mains", {{"AC", "Mains", "1", nullptr}, {"BAT0", "Battery", nullptr, "Charging"}}, false},
        {"a laptop unplugged", {{"AC", "Mains", "0", nullptr}, {"BAT0", "Battery", nullptr, "Discharging"}}, true},
        {"USB-C power", {{"ucsi", "USB", "1", nullptr}, {"BAT0", "Battery", nullptr, "Discharging"}}, false},
        {"a full battery, no mains listed", {{"BAT0", "Battery", nullptr, "Full"}}, false},
        {"nothing", {}, false},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        for (const Supply &s : c.supplies) {
            folder.write(QStringLiteral("%1/type").arg(QLatin1String(s.name)), QByteArray(s.type) + '\n');
            if (s.online)
                folder.write(QStringLiteral("%1/online").arg(QLatin1String(s.name)), QByteArray(s.online) + '\n');
            if (s.status)
                folder.write(QStringLiteral("%1/status").arg(QLatin1String(s.name)), QByteArray(s.status) + '\n');
        }
        EXPECT_EQ(onBatteryPower(folder.path()), c.battery) << c.name;
    }
    EXPECT_FALSE(onBatteryPower(QStringLiteral("/nonexistent")));
}

#include "sessionwatch_test.moc"
