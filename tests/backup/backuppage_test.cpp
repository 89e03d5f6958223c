// The Backup tab as drawn: its daily switch, when off, reads as off in light and dark.

#include "support/switchpixels.h"
#include "ui/fakeappearancesettings.h"
#include "ui/themecolours.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;

TEST(BackupPageQml, TheDailySwitchOffStandsOutInLightAndDark)
{
    for (const bool dark : {false, true}) {
        FakeAppearanceSettings appearance;
        appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                       : AppearanceSettings::ColorScheme::PreferLight);
        appearance.setReduceMotion(true);
        UiServices::instance().setAppearance(&appearance);
        QQmlEngine engine;
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQmlComponent component(&engine, QUrl("qrc:/mivel/qml/Mivel/Backup/BackupPage.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        const QVariantMap store{{"isSetUp", true}, {"automatic", false}, {"keep", 7}, {"running", false},
                                {"problem", QString()}};
        const QVariantMap backup{{"store", store},       {"folderText", "~/Backups"}, {"keepText", "Keep 7 backups"},
                                 {"hasLast", false},     {"introText", QString()},    {"lastBackupText", QString()},
                                 {"notice", QString()},  {"setUpText", QString()}};
        QQuickWindow window;
        window.resize(640, 520);
        window.setColor(ThemeColours::windowFill(dark ? Appearance::Dark : Appearance::Light));
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{"backup", backup}}));
        auto *page = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(page) << component.errorString().toStdString();
        page->setParentItem(window.contentItem());
        page->setWidth(640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *daily = page->findChild<QQuickItem *>("dailySwitch");
        ASSERT_TRUE(daily);
        ASSERT_TRUE(QTest::qWaitFor([&] { return daily->isVisible() && daily->width() > 0; }));
        EXPECT_FALSE(daily->property("checked").toBool());
        const test::SwitchContrast c = test::offSwitchContrast(window, *daily);
        EXPECT_GE(c.trackOnGround, 3.0) << (dark ? "dark" : "light");
        EXPECT_GE(c.knobOnTrack, 3.0) << (dark ? "dark" : "light");
        made.reset();
        UiServices::instance().setAppearance(nullptr);
    }
}
