// The backup area's settings sections against a settings page that outlives the area.
#include "app/settingsstore.h"
#include "backup/backupviews.h"
#include "platform/fakedesktopnotifications.h"
#include "shell/backuparea.h"
#include "support/testenv.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// The darkest pixel of a button's label in `frame`, by lightness (0 black, 255 white).
int darkestIn(const QImage &frame, const QQuickItem *button)
{
    const auto *label = button->property("contentItem").value<QQuickItem *>();
    const QRectF area = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const qreal scale = frame.devicePixelRatio();
    int darkest = 255;
    for (int y = int(area.top() * scale); y < int(area.bottom() * scale); ++y)
        for (int x = int(area.left() * scale); x < int(area.right() * scale); ++x)
            darkest = std::min(darkest, QColor(frame.pixel(x, y)).lightness());
    return darkest;
}

} // namespace

// The restore window's "Restore" is disabled until a backup and its password are there, and it
// looks it: its label is drawn fainter than the enabled "Cancel" beside it.
TEST(BackupArea, TheRestoreWindowsDisabledRestoreLooksDisabled)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    FakeDesktopNotifications notices;
    BackupArea area(settings, notices);
    area.showRestoreWindow();
    QQuickWindow *window = nullptr;
    for (QWindow *shown : QGuiApplication::topLevelWindows())
        if (shown->title() == QStringLiteral("Restore from a Backup"))
            window = qobject_cast<QQuickWindow *>(shown);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *restore = window->findChild<QQuickItem *>(QStringLiteral("restoreButton"));
    ASSERT_TRUE(restore);
    ASSERT_FALSE(restore->isEnabled());
    QQuickItem *cancel = nullptr;
    for (QQuickItem *button : window->findChildren<QQuickItem *>())
        if (button->inherits("QQuickAbstractButton") && button->property("text").toString() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(cancel->isEnabled());
    const QImage frame = window->grabWindow();
    EXPECT_GT(darkestIn(frame, restore), darkestIn(frame, cancel) + 40)
        << "the disabled Restore's label is as dark as the enabled Cancel's";
}
