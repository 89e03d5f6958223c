// The backup area's settings sections against a settings page that outlives the area.
#include "app/settingsstore.h"
#include "backup/backupviews.h"
#include "platform/fakedesktopnotifications.h"
#include "shell/backuparea.h"
#include "support/testenv.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;

// At quitting the settings window may still be there when the areas go: the section its backup
// tab was given reads the store, so it goes with the area and nothing reads a store that went.
TEST(BackupArea, ASettingsSectionGoesWithTheAreaBeforeItsStore)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    FakeDesktopNotifications notices;
    QObject page; // outlives the area
    auto area = std::make_unique<BackupArea>(settings, notices);
    const QList<AreaSettingsTab> tabs = area->settingsTabs();
    ASSERT_EQ(tabs.size(), 1);
    const QVariantMap properties = tabs[0].properties(&page);
    QPointer<BackupSection> section = qobject_cast<BackupSection *>(properties.value("backup").value<QObject *>());
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->lastBackupText().isEmpty());
    // A second page's section goes too.
    QObject secondPage;
    QPointer<QObject> second = tabs[0].properties(&secondPage).value("backup").value<QObject *>();
    ASSERT_TRUE(second);
    area.reset();
    EXPECT_FALSE(section) << "the section outlived the store it reads";
    EXPECT_FALSE(second);
}
