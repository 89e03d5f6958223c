#include "app/settingsstore.h"
#include "memory/desktopapps.h"
#include "memory/memorysettings.h"
#include "memorytesting.h"

#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using namespace mivel;

TEST(MemorySettings, DefaultsWithNothingStored)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    EXPECT_FALSE(settings.paused());
    EXPECT_TRUE(settings.recordScreenText());
    EXPECT_TRUE(settings.recordClipboard());
    EXPECT_TRUE(settings.recordFiles());
    EXPECT_EQ(settings.retentionDays(), 90);
    EXPECT_EQ(settings.excluded(), desktopapps::passwordManagers());
    for (const char *id : {"org.keepassxc.KeePassXC", "com.bitwarden.desktop", "1password"})
        EXPECT_TRUE(settings.isExcluded(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(store.dictionary().isEmpty()); // nothing written until something is set
}

TEST(MemorySettings, StoredValuesOfTheWrongTypeCountAsAbsent)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    store.setValue(QStringLiteral("memory.paused"), true);
    store.setValue(QStringLiteral("memory.screenText"), false);
    store.setValue(QStringLiteral("memory.clipboard"), QStringLiteral("false"));
    store.setValue(QStringLiteral("memory.files"), QDateTime::currentDateTimeUtc());
    store.setValue(QStringLiteral("memory.retentionDays"), QStringLiteral("7"));
    store.setValue(QStringLiteral("memory.excluded"), QVariantList{QStringLiteral("a"), 3});
    MemorySettings settings(store);
    EXPECT_TRUE(settings.paused());
    EXPECT_FALSE(settings.recordScreenText());
    EXPECT_TRUE(settings.recordClipboard());
    EXPECT_TRUE(settings.recordFiles());
    EXPECT_EQ(settings.retentionDays(), 90);
    EXPECT_EQ(settings.excluded(), desktopapps::passwordManagers());

    store.setValue(QStringLiteral("memory.retentionDays"), 0);
    store.setValue(QStringLiteral("memory.excluded"), QStringList());
    MemorySettings again(store);
    EXPECT_EQ(again.retentionDays(), 0);
    EXPECT_TRUE(again.excluded().isEmpty()); // the user removed every entry
}

TEST(MemorySettings, ChangesAreWrittenAtOnceAndSurviveARestart)
{
    test::TempFolder tmp;
    {
        SettingsStore store(tmp.path(), QStringLiteral("d"));
        MemorySettings settings(store);
        settings.setRecordClipboard(false);
        settings.setRetentionDays(7);
        settings.exclude(QStringLiteral("org.gnome.Evolution"));
        settings.exclude(QStringLiteral("org.gnome.Evolution"));
        settings.include(QStringLiteral("bitwarden"));
    }
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    EXPECT_FALSE(settings.recordClipboard());
    EXPECT_EQ(settings.retentionDays(), 7);
    EXPECT_EQ(settings.excluded().count(QStringLiteral("org.gnome.Evolution")), 1);
    EXPECT_EQ(settings.excluded().last(), QStringLiteral("org.gnome.Evolution"));
    EXPECT_FALSE(settings.isExcluded(QStringLiteral("bitwarden")));
}

TEST(MemorySettings, ObserversHearOnlyRealChangesButTheKeyIsWrittenAnyway)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    QSignalSpy paused(&settings, &MemorySettings::pausedChanged);
    settings.setPaused(false);
    EXPECT_EQ(paused.count(), 0);
    EXPECT_TRUE(store.contains(QStringLiteral("memory.paused")));
    settings.setPaused(true);
    EXPECT_EQ(paused.count(), 1);
    QSignalSpy excluded(&settings, &MemorySettings::excludedChanged);
    settings.setExcluded(settings.excluded());
    EXPECT_EQ(excluded.count(), 0);
}

TEST(MemorySettings, TheAppNeverRecordsItselfAndMatchingIsExact)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    settings.setExcluded({});
    EXPECT_TRUE(settings.isExcluded(QLatin1String(kSettingsDomain)));
    EXPECT_TRUE(settings.isExcluded(QStringLiteral("mivel")));
    settings.setExcluded({QStringLiteral("org.keepassxc.KeePassXC")});
    EXPECT_FALSE(settings.isExcluded(QStringLiteral("org.keepassxc.keepassxc")));
}

TEST(MemorySettings, RetentionCutoffCountsWholeDaysAndNoneKeepsEverything)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    const QDateTime now = test::at("2025-03-20T12:00:00");
    EXPECT_EQ(settings.retentionCutoff(now), test::at("2024-12-20T12:00:00"));
    settings.setRetentionDays(0);
    EXPECT_FALSE(settings.retentionCutoff(now).has_value());
    settings.setRetentionDays(-5);
    EXPECT_FALSE(settings.retentionCutoff(now).has_value());
    settings.setRetentionDays(std::numeric_limits<int>::max()); // no overflow: far in the past
    const auto far = settings.retentionCutoff(now);
    ASSERT_TRUE(far.has_value() && far->isValid());
    EXPECT_LT(*far, test::at("1000-01-01T00:00:00"));
}

// The browser port set in Settings › Memory is the one the page-address reader is given; only
// a real port is kept.
TEST(MemorySettings, TheBrowserPortIsKeptOnlyWhenItIsAPort)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    MemorySettings settings(store);
    EXPECT_EQ(settings.browserPort(), 0);
    QSignalSpy changed(&settings, &MemorySettings::browserPortChanged);
    const struct {
        int set;
        int kept;
    } cases[] = {{9222, 9222}, {0, 0}, {65535, 65535}, {65536, 0}, {-1, 0}, {1, 1}};
    for (const auto &c : cases) {
        settings.setBrowserPort(c.set);
        EXPECT_EQ(settings.browserPort(), c.kept) << c.set;
        // The reader takes the stored number as it is.
        EXPECT_EQ(int(store.doubleValue(QLatin1String(MemorySettings::kBrowserPortKey))), c.kept) << c.set;
        EXPECT_EQ(MemorySettings(store).browserPort(), c.kept) << c.set;
    }
    EXPECT_EQ(changed.count(), 5);
}
