// Locking the screen through a stand-in screen saver on a private session bus: the call reaches
// the saver at whichever of its paths it answers, and with no saver the lock says it failed.
#include "platform/screenlock.h"

#include "support/coro.h"
#include "support/privatebus.h"

#include <QDBusConnection>
#include <QObject>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

class StandInSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int locks = 0;
public Q_SLOTS:
    void Lock() { ++locks; }
};

} // namespace

TEST(ScreenLock, TheSaverAtEitherPathTakesTheLockAndNoSaverIsAFailure)
{
    for (const char *path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
        SCOPED_TRACE(path);
        test::PrivateBus bus;
        ASSERT_TRUE(bus.isValid());
        QDBusConnection desktop = bus.connect(QStringLiteral("saver"));
        StandInSaver saver;
        ASSERT_TRUE(desktop.registerObject(QLatin1String(path), &saver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        const auto locked = test::await(lockScreen(bus.connect(QStringLiteral("app"))));
        EXPECT_TRUE(locked) << (locked ? std::string() : locked.error().toStdString());
        EXPECT_EQ(saver.locks, 1);
    }
    test::PrivateBus empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_FALSE(test::await(lockScreen(empty.connect(QStringLiteral("app")))));
}

#include "screenlock_test.moc"
