#include "support/privatebus.h"
#include "ui/fakeappearancesettings.h"
#include "ui/portalappearancesettings.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using Scheme = AppearanceSettings::ColorScheme;

// The desktop's settings portal as xdg-desktop-portal serves it: Read answers the value inside a
// second variant, an unknown key is an error, changes come as SettingChanged.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QPair<QString, QString>, QVariant> values;
    int reads = 0;

    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    void change(const QString &ns, const QString &key, const QVariant &value)
    {
        values.insert({ns, key}, value);
        Q_EMIT SettingChanged(ns, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        ++reads;
        if (!values.contains({ns, key})) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value({ns, key}))));
    }

Q_SIGNALS:
    void SettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);
};

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kScheme = QStringLiteral("color-scheme");
const QString kGnome = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

class PortalAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid()) << "dbus-daemon is needed (Debian package dbus)";
        service = bus.connect(QStringLiteral("portal"));
        client = bus.connect(QStringLiteral("app"));
    }
    test::PrivateBus bus;
    QDBusConnection service{QStringLiteral("none")};
    QDBusConnection client{QStringLiteral("none")};
    FakeSettingsPortal portal;
};

TEST_F(PortalAppearanceTest, ReadsTheSchemeAndMotionAtStart)
{
    portal.values.insert({kAppearance, kScheme}, QVariant::fromValue(uint(1)));
    portal.values.insert({kGnome, kAnimations}, false);
    ASSERT_TRUE(portal.serveOn(service));
    PortalAppearanceSettings settings(client);
    QSignalSpy scheme(&settings, &AppearanceSettings::colorSchemeChanged);
    QSignalSpy motion(&settings, &AppearanceSettings::reduceMotionChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.size() == 1 && motion.size() == 1; }, 5000));
    EXPECT_EQ(settings.colorScheme(), Scheme::PreferDark);
    EXPECT_TRUE(settings.reduceMotion());
    EXPECT_EQ(settings.appearance(), Appearance::Dark);
}

TEST_F(PortalAppearanceTest, FollowsChanges)
{
    portal.values.insert({kAppearance, kScheme}, QVariant::fromValue(uint(2)));
    ASSERT_TRUE(portal.serveOn(service));
    PortalAppearanceSettings settings(client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.colorScheme() == Scheme::PreferLight; }, 5000));
    portal.change(kAppearance, kScheme, QVariant::fromValue(uint(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.colorScheme() == Scheme::PreferDark; }, 5000));
    portal.change(kGnome, kAnimations, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.reduceMotion(); }, 5000));
    portal.change(kGnome, kAnimations, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings.reduceMotion(); }, 5000));
    // Another namespace's settings change nothing.
    portal.change(QStringLiteral("org.example"), kScheme, QVariant::fromValue(uint(2)));
    QTest::qWait(100);
    EXPECT_EQ(settings.colorScheme(), Scheme::PreferDark);
}

TEST_F(PortalAppearanceTest, MissingKeysAndNoPortalLeaveTheDefaults)
{
    ASSERT_TRUE(portal.serveOn(service));
    PortalAppearanceSettings settings(client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.reads == 2; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(settings.colorScheme(), Scheme::NoPreference);
    EXPECT_FALSE(settings.reduceMotion());

    // A session without any portal: no answer, no hang, no preference.
    PortalAppearanceSettings alone(bus.connect(QStringLiteral("alone")));
    QSignalSpy changed(&alone, &AppearanceSettings::colorSchemeChanged);
    QTest::qWait(100);
    EXPECT_EQ(alone.colorScheme(), Scheme::NoPreference);
}

TEST(PortalValues, UnwrapAndReadTheScheme)
{
    const QVariant nested = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(uint(2)))));
    EXPECT_EQ(PortalAppearanceSettings::unwrap(nested).toUInt(), 2u);
    EXPECT_EQ(PortalAppearanceSettings::schemeFrom(uint(1)), Scheme::PreferDark);
    EXPECT_EQ(PortalAppearanceSettings::schemeFrom(uint(2)), Scheme::PreferLight);
    EXPECT_EQ(PortalAppearanceSettings::schemeFrom(uint(0)), Scheme::NoPreference);
    EXPECT_EQ(PortalAppearanceSettings::schemeFrom(uint(7)), Scheme::NoPreference);
    EXPECT_EQ(PortalAppearanceSettings::schemeFrom(QStringLiteral("dark")), Scheme::NoPreference);
}

TEST(AppearanceSettings, NoPreferenceFollowsThePalette)
{
    EXPECT_EQ(AppearanceSettings::resolve(Scheme::PreferDark, false), Appearance::Dark);
    EXPECT_EQ(AppearanceSettings::resolve(Scheme::PreferLight, true), Appearance::Light);
    EXPECT_EQ(AppearanceSettings::resolve(Scheme::NoPreference, true), Appearance::Dark);
    EXPECT_EQ(AppearanceSettings::resolve(Scheme::NoPreference, false), Appearance::Light);
    FakeAppearanceSettings fake;
    QSignalSpy spy(&fake, &AppearanceSettings::reduceMotionChanged);
    fake.setReduceMotion(true);
    fake.setReduceMotion(true);
    EXPECT_EQ(spy.size(), 1);
}

// Against xdg-desktop-portal itself (run by tests/ui/real-portal.sh, which starts it with
// GNOME's settings set to prefer dark and no animations).
TEST(RealPortal, FollowsGnomeSettings)
{
    if (qEnvironmentVariable("MIVEL_REAL_PORTAL") != QLatin1String("1"))
        GTEST_SKIP() << "run by tests/ui/real-portal.sh";
    PortalAppearanceSettings settings(QDBusConnection::sessionBus());
    // The portal starts on demand: give it the read time-out and a little more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.colorScheme() == Scheme::PreferDark && settings.reduceMotion(); }, 8000));

    // gsettings writes the portal's settings file, not the test's own isolated folders.
    const auto gsettings = [](const char *key, const char *value) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("MIVEL_PORTAL_CONFIG"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                                    QString::fromLatin1(key), QString::fromLatin1(value)});
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    ASSERT_EQ(gsettings("color-scheme", "prefer-light"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.colorScheme() == Scheme::PreferLight; }, 8000));
    ASSERT_EQ(gsettings("enable-animations", "true"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settings.reduceMotion(); }, 8000));
    ASSERT_EQ(gsettings("color-scheme", "default"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.colorScheme() == Scheme::NoPreference; }, 8000));
}

} // namespace
} // namespace mivel

#include "appearance_test.moc"
