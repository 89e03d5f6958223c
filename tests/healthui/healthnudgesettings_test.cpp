// The health nudges' switches in Settings › Health: a fresh settings store shows all three on and
// writes nothing until a switch is flipped; a flip writes its key at once and the nudges read it;
// the dinner switch shows only where meals are logged; the Health page carries the section.

#include "healthui/healthnudgesettings.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "healthstore/healthnudges.h"

#include "support/finditem.h"
#include "support/testenv.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

std::unique_ptr<QObject> load(QQmlEngine &engine, const char *page, const char *property, QObject *model)
{
    QQmlComponent component(&engine, QUrl(QString::fromLatin1("qrc:/qt/qml/Mivel/HealthArea/") + QLatin1String(page)));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{property, QVariant::fromValue(model)}}));
    EXPECT_TRUE(made) << component.errorString().toStdString();
    return made;
}

TEST(HealthNudgeSettings, SwitchesStartOnAndWriteOnlyWhenFlipped)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthnudges");
    HealthNudgeSettings model(settings, true);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    std::unique_ptr<QObject> section = load(engine, "HealthNudgeSection.qml", "model", &model);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->property("header").toString(), QStringLiteral("Nudges from your health"));
    for (const char *name : {"nudgeRetests", "nudgeDinners", "nudgeBreaks"}) {
        QObject *row = test::findIn(section.get(), QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        EXPECT_TRUE(row->property("checked").toBool()) << name;
        EXPECT_TRUE(row->property("visible").toBool()) << name;
    }
    EXPECT_TRUE(settings.dictionary().isEmpty()) << "showing the page writes nothing";

    QObject *breaks = test::findIn(section.get(), "nudgeBreaks");
    ASSERT_TRUE(QMetaObject::invokeMethod(breaks, "toggled", Q_ARG(bool, false)));
    EXPECT_EQ(settings.object(QLatin1String(HealthNudges::kBreaksKey)), QVariant(false));
    EXPECT_FALSE(HealthNudges::breaksOn(settings));
    EXPECT_TRUE(HealthNudges::retestsOn(settings));
    EXPECT_FALSE(breaks->property("checked").toBool());

    ASSERT_TRUE(QMetaObject::invokeMethod(breaks, "toggled", Q_ARG(bool, true)));
    EXPECT_TRUE(HealthNudges::breaksOn(settings));
    EXPECT_EQ(settings.object(QLatin1String(HealthNudges::kBreaksKey)), QVariant(true));

    // A stored false is shown off the next time.
    settings.setValue(QLatin1String(HealthNudges::kRetestsKey), false);
    HealthNudgeSettings again(settings, true);
    EXPECT_FALSE(again.retests());
    EXPECT_TRUE(again.dinners());
}

TEST(HealthNudgeSettings, TheDinnerSwitchShowsOnlyWhereMealsAreLoggedAndThePageHoldsTheSection)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthnudges");
    HealthNudgeSettings model(settings, false);
    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    std::unique_ptr<QObject> page = load(engine, "HealthSettingsPage.qml", "nudges", &model);
    ASSERT_TRUE(page);
    QObject *section = test::findIn(page.get(), "healthNudges");
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->property("visible").toBool());
    EXPECT_FALSE(test::findIn(page.get(), "nudgeDinners")->property("visible").toBool());
    EXPECT_TRUE(test::findIn(page.get(), "nudgeRetests")->property("visible").toBool());
}

} // namespace
