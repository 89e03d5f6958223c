// The Backup tab as drawn: its daily switch, when off, reads as off in light and dark; the set-up
// sheet's confirm button waits for a folder and acceptable passwords.

#include "support/switchpixels.h"
#include "ui/fakeappearancesettings.h"
#include "ui/themecolours.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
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

namespace {

// A sheet of the backup page opened over a window, its model holding `values`.
struct OpenSheet {
    OpenSheet(const char *file, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        engine.addImportPath("qrc:/mivel/qml");
        prepareUiKit(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/qml/Mivel/Backup/") + QLatin1String(file)));
        window.resize(640, 520);
        for (const auto &[key, value] : values)
            model.insert(QLatin1String(key), value);
        if (component.isReady())
            sheet.reset(component.createWithInitialProperties(
                {{"model", QVariant::fromValue<QObject *>(&model)}, {"parent", QVariant::fromValue<QObject *>(window.contentItem())}}));
        error = component.errorString();
        if (!sheet)
            return;
        window.show();
        QMetaObject::invokeMethod(sheet.get(), "open");
    }

    QQmlEngine engine;
    QQuickWindow window;
    QQmlPropertyMap model;
    std::unique_ptr<QObject> sheet;
    QString error;
};

} // namespace

// "Set Up" (or "Use This Folder") can't be pressed while no folder is picked, while the passwords
// aren't acceptable (the hint says why) or while it works; the hint shows beside it.
TEST(BackupPageQml, TheSetUpSheetsConfirmWaitsForWhatItNeeds)
{
    OpenSheet open("BackupSetUpSheet.qml", {
             {"folderText", "No folder chosen"}, {"folderPicked", false}, {"asksPassword", true}, {"password", ""},
             {"again", ""}, {"error", ""}, {"hint", ""}, {"working", false}, {"confirmText", "Set Up"},
             {"canConfirm", false}});
    ASSERT_TRUE(open.sheet) << open.error.toStdString();
    QQmlPropertyMap &model = open.model;
    QObject *sheet = open.sheet.get();
    QObject *confirm = sheet->findChild<QObject *>("confirm");
    QObject *hint = sheet->findChild<QObject *>("hint");
    ASSERT_TRUE(confirm && hint);
    const struct {
        bool picked;
        const char *hint;
        bool working;
        bool canConfirm; // as the sheet's model says
    } cases[] = {
        {false, "", false, false},
        {true, "At least 8 characters.", false, false},
        {true, "The two passwords don't match.", false, false},
        {true, "", true, false},
        {true, "", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.hint) + (c.picked ? " picked" : " no folder") + (c.working ? " working" : ""));
        model.insert("folderPicked", c.picked);
        model.insert("hint", QString::fromUtf8(c.hint));
        model.insert("working", c.working);
        model.insert("canConfirm", c.canConfirm);
        QCoreApplication::processEvents();
        EXPECT_EQ(confirm->property("enabled").toBool(), c.canConfirm);
        EXPECT_EQ(hint->property("visible").toBool(), *c.hint != 0);
    }
}

// "Change" in the password sheet can't be pressed until the model says the new password will do
// (8 characters, typed twice alike, not already working), and then it can.
TEST(BackupPageQml, ThePasswordSheetsChangeWaitsForAnAcceptablePassword)
{
    OpenSheet open("BackupPasswordSheet.qml", {
             {"password", ""}, {"again", ""}, {"error", ""}, {"working", false}, {"canChange", false}});
    ASSERT_TRUE(open.sheet) << open.error.toStdString();
    QQmlPropertyMap &model = open.model;
    QObject *sheet = open.sheet.get();
    QObject *change = sheet->findChild<QObject *>("change");
    ASSERT_NE(change, nullptr);
    for (const bool can : {false, true, false}) {
        model.insert("canChange", can);
        QCoreApplication::processEvents();
        EXPECT_EQ(change->property("enabled").toBool(), can);
        // Its label reads as one that can't be pressed until then.
        auto *label = qvariant_cast<QQuickItem *>(change->property("contentItem"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->opacity() < 0.75, !can) << label->opacity();
    }
}
