// Each home view loads from the Mivel.Home module over its real model and shows what the model
// holds: the found card's rows and empty note, the modes row's pills, the room editor's rows and
// its problem line, the connect sheet's step, and the settings tab's sections that follow the
// Home switch.
#include "home/homeviews.h"
#include "home/views/connectsheet.h"
#include "home/views/foundcard.h"
#include "home/views/homesettings.h"
#include "home/views/modesrow.h"
#include "home/views/roomeditor.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"

#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include "home/homeinstruments.h"
#include "home/household.h"

#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <algorithm>
#include <QQuickWindow>

using namespace mivel;

namespace {

void collect(QQuickItem *root, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : root->childItems()) {
        out << child;
        collect(child, out);
    }
}

// The texts the scene shows (visible items only).
QStringList shownTexts(QQuickItem *root)
{
    QList<QQuickItem *> items;
    collect(root, items);
    QStringList texts;
    for (QQuickItem *item : items) {
        if (!item->isVisible())
            continue;
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
            texts << text.toString();
    }
    return texts;
}

struct View {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *item = nullptr;

    QStringList warnings;

    View(const char *file, const QVariantMap &properties)
    {
        prepareHomeViews(engine);
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [this](const QList<QQmlError> &list) {
            for (const QQmlError &e : list)
                warnings << e.toString();
        });
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/") + QString::fromLatin1(file)));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        made.reset(component.createWithInitialProperties(properties));
        EXPECT_TRUE(made) << component.errorString().toStdString();
        item = qobject_cast<QQuickItem *>(made.get());
        if (!item)
            return;
        window.resize(760, 900);
        item->setParentItem(window.contentItem());
        item->setWidth(720);
        window.show();
    }
    ~View()
    {
        made.reset();
        // A view that can't find a colour or a property says so only as a warning.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    }
    QStringList texts() const { return item ? shownTexts(item) : QStringList(); }
};

QVariantMap with(const char *name, QObject *model)
{
    return {{QString::fromLatin1(name), QVariant::fromValue(model)}};
}

} // namespace

TEST(HomeViews, TheFoundCardShowsItsRowsOrItsEmptyNote)
{
    FoundCardModel card;
    HomeScan::Found hue;
    hue.what = HomeScan::What::hue;
    hue.name = QStringLiteral("Hue Bridge · 192.168.1.2");
    hue.host = QStringLiteral("192.168.1.2");
    card.show({hue}, {}, false);
    View view("FoundCard.qml", with("card", &card));
    ASSERT_TRUE(view.item);
    ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(QStringLiteral("Hue Bridge")); }));
    EXPECT_TRUE(view.texts().contains(QStringLiteral("Connect")));
    EXPECT_FALSE(view.texts().contains(QStringLiteral("Nothing answered. Is this computer on your home Wi-Fi? Some routers keep devices from seeing each other (a guest network does).")));
    card.show({}, {}, true);
    ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(QStringLiteral("looking…")); }));
    EXPECT_FALSE(view.texts().contains(QStringLiteral("Hue Bridge")));
}

TEST(HomeViews, TheModesRowAndTheRoomEditorShowTheirModels)
{
    HomeModesRow row;
    row.show({}, {QStringLiteral("Porch")}, true, QStringLiteral("shortcut:Porch"), false);
    View pills("HomeModesRow.qml", with("row", &row));
    ASSERT_TRUE(pills.item);
    ASSERT_TRUE(test::waitUntil([&] { return pills.texts().contains(QStringLiteral("Porch")); }));
    EXPECT_TRUE(pills.texts().contains(QStringLiteral("Everything off")));
    // Put back comes and goes after the other pills; each pill's press reaches its own action.
    EXPECT_FALSE(pills.texts().contains(QStringLiteral("Put back")));
    row.show({}, {QStringLiteral("Porch")}, true, QStringLiteral("shortcut:Porch"), true);
    ASSERT_TRUE(test::waitUntil([&] { return pills.texts().contains(QStringLiteral("Put back")); }));
    QStringList heard;
    QObject::connect(&row, &HomeModesRow::putBack, [&] { heard << QStringLiteral("put back"); });
    QObject::connect(&row, &HomeModesRow::allOff, [&] { heard << QStringLiteral("all off"); });
    QObject::connect(&row, &HomeModesRow::runShortcut, [&](const QString &name) { heard << name; });
    for (const char *name : {"pill_putBack", "pill_off", "pill_shortcut"}) {
        QList<QQuickItem *> items;
        collect(pills.item, items);
        const auto pill = std::ranges::find_if(items, [&](QQuickItem *i) { return i->objectName() == QLatin1String(name); });
        ASSERT_NE(pill, items.end()) << name;
        QMetaObject::invokeMethod(*pill, "clicked");
    }
    EXPECT_EQ(heard, (QStringList{QStringLiteral("put back"), QStringLiteral("all off"), QStringLiteral("Porch")}));
    // It fades out rather than vanishing at once.
    row.show({}, {QStringLiteral("Porch")}, true, QStringLiteral("shortcut:Porch"), false);
    EXPECT_TRUE(pills.texts().contains(QStringLiteral("Put back")));
    ASSERT_TRUE(test::waitUntil([&] { return !pills.texts().contains(QStringLiteral("Put back")); }));
    EXPECT_TRUE(pills.texts().contains(QStringLiteral("Porch")));

    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    HomeStore store(std::nullopt);
    HomeHub hub(store, settings, {}, {folder.file(QStringLiteral("shortcuts"))});
    HomeRoomEditor editor(hub, QStringLiteral("Study"),
                          {HomeDevice{QStringLiteral("a"), QStringLiteral("Lamp"), QStringLiteral("Study"), QStringLiteral("light"),
                                      QStringLiteral("local")}},
                          {});
    View sheet("HomeRoomEditor.qml", with("editor", &editor));
    ASSERT_TRUE(sheet.item);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.texts().contains(QStringLiteral("Edit Study")); }));
    EXPECT_TRUE(sheet.texts().contains(QStringLiteral("Forget")));
}

// Many chosen shortcuts go on over more lines within the width the page gives, none past its edge.
TEST(HomeViews, TheModesRowKeepsItsPillsWithinItsWidth)
{
    HomeModesRow row;
    QStringList shortcuts;
    for (int i = 1; i <= 12; ++i)
        shortcuts << QStringLiteral("Evening lights %1").arg(i);
    row.show({}, shortcuts, true, std::nullopt, true);
    View pills("HomeModesRow.qml", with("row", &row));
    ASSERT_TRUE(pills.item);
    ASSERT_TRUE(test::waitUntil([&] { return pills.texts().contains(QStringLiteral("Put back")); }));
    // Laid out once the window has drawn a frame at this width.
    ASSERT_TRUE(test::waitUntil([&] { return pills.item->height() > 36 * 2; })) << "the pills take more than one line";
    QList<QQuickItem *> items;
    collect(pills.item, items);
    int seen = 0;
    for (QQuickItem *pill : items) {
        if (!pill->objectName().startsWith(QLatin1String("pill_")) || !pill->isVisible())
            continue;
        ++seen;
        const QRectF box = pill->mapRectToItem(pills.item, QRectF(0, 0, pill->width(), pill->height()));
        EXPECT_LE(box.right(), pills.item->width() + 0.5) << pill->property("text").toString().toStdString();
    }
    EXPECT_EQ(seen, 14) << "Everything off, the twelve shortcuts and Put back";
}

TEST(HomeViews, TheConnectSheetShowsItsStep)
{
    HomeScan::Found strip;
    strip.what = HomeScan::What::wled;
    strip.name = QStringLiteral("Shelf strip");
    HomeConnectSheet connect(strip, {}, {});
    View view("HomeConnectSheet.qml", with("sheet", &connect));
    ASSERT_TRUE(view.item);
    connect.look(); // no address: the failed step with Try again
    ASSERT_TRUE(test::waitUntil([&] {
        return view.texts().contains(QStringLiteral("Mivel can't find this device's address on the network."));
    }));
    EXPECT_TRUE(view.texts().contains(QStringLiteral("Connect Shelf strip")));
    EXPECT_TRUE(view.texts().contains(QStringLiteral("Try again")));
}

TEST(HomeViews, TheSettingsTabShowsItsSectionsOnlyWhileHomeIsOn)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    HomeSettingsSection section(settings, {});
    View view("HomeSettingsTab.qml", with("section", &section));
    ASSERT_TRUE(view.item);
    ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(QStringLiteral("Home")); }));
    EXPECT_FALSE(view.texts().contains(QStringLiteral("Find devices")));
    section.setEnabled(true);
    ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(QStringLiteral("Find devices")); }));
    EXPECT_TRUE(view.texts().contains(QStringLiteral("Run the home test")));
}

// The Home tab is a page of the settings window: its buttons take the window's colours (light in
// the light look), not a dark chip on a light page.
TEST(HomeViews, TheSettingsTabsButtonsAreTheWindowsOwnInTheLightLook)
{
    FakeAppearanceSettings appearance;
    appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    appearance.setReduceMotion(true);
    UiServices::instance().setAppearance(&appearance);
    {
        test::TempFolder folder;
        SettingsStore settings(folder.path(), QStringLiteral("home-test"));
        HomeSettingsSection section(settings, {});
        section.setEnabled(true);
        View view("HomeSettingsTab.qml", with("section", &section));
        ASSERT_TRUE(view.item);
        for (const char *name : {"findButton", "testButton"}) {
            SCOPED_TRACE(name);
            auto *button = view.item->findChild<QQuickItem *>(QLatin1String(name));
            ASSERT_TRUE(button);
            auto *fill = button->property("background").value<QQuickItem *>();
            ASSERT_TRUE(fill);
            EXPECT_GT(fill->property("color").value<QColor>().lightnessF(), 0.6);
        }
    }
    UiServices::instance().setAppearance(nullptr);
}

// With no shortcuts yet, the tab says where they go, as the real folder's path, and its button
// opens that folder (made first when it isn't there), so a user can add one without the source.
TEST(HomeViews, WithoutShortcutsTheTabNamesTheirFolderAndOpensIt)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("home-test"));
    const QString shortcuts = folder.file(QStringLiteral("data/shortcuts"));
    QStringList opened;
    HomeSettingsSection::Services services;
    services.shortcutNames = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
    services.shortcutsFolder = shortcuts;
    services.openFolder = [&](const QString &f) { opened << f; };
    HomeSettingsSection section(settings, services);
    section.setEnabled(true);
    View view("HomeSettingsTab.qml", with("section", &section));
    ASSERT_TRUE(view.item);
    const QString note = QStringLiteral("No shortcuts on this computer yet. Put a program or script in this folder and it shows here: ")
                         + shortcuts;
    ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(note); })) << view.texts().join(u'|').toStdString();
    auto *button = view.item->findChild<QQuickItem *>(QStringLiteral("openShortcutsFolder"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Open folder"));
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(opened, QStringList{shortcuts});
    EXPECT_TRUE(QFileInfo(shortcuts).isDir());
    // the user's own, as the folder the shortcuts run from is kept
    EXPECT_EQ(QFileInfo(shortcuts).permissions() & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                     | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(section.folderProblem().isEmpty());
}

// Without a Matter controller on this computer the home test asks for no pairing code and its
// words promise no joining; with one, both are there.
TEST(HomeViews, TheMatterCodeIsAskedForOnlyWhereAControllerCanUseIt)
{
    const QString field = QStringLiteral("Matter pairing code (optional)");
    for (const bool controller : {false, true}) {
        SCOPED_TRACE(controller);
        test::TempFolder folder;
        SettingsStore settings(folder.path(), QStringLiteral("home-test"));
        HomeSettingsSection::Services services;
        services.matterPairing = controller;
        HomeSettingsSection section(settings, services);
        section.setEnabled(true);
        View view("HomeSettingsTab.qml", with("section", &section));
        ASSERT_TRUE(view.item);
        ASSERT_TRUE(test::waitUntil([&] { return view.texts().contains(QStringLiteral("Run the home test")); }));
        EXPECT_EQ(view.texts().contains(field), controller);
        const bool promises = view.texts().filter(QStringLiteral("through Matter")).size() > 0;
        EXPECT_EQ(promises, controller);
    }
}

TEST(HomeViews, TheInstrumentsAndTheHouseholdCardsShowWhatTheyAreHanded)
{
    HomeDevice kettle{QStringLiteral("k"), QStringLiteral("Kitchen kettle"), QStringLiteral("Kitchen"), QStringLiteral("plug"),
                      QStringLiteral("local")};
    kettle.state = HomeState{};
    kettle.state->on = true;
    kettle.state->power = 1500;
    HomeDevice door{QStringLiteral("d"), QStringLiteral("Front Door"), QStringLiteral("Hall"), QStringLiteral("lock"),
                    QStringLiteral("local")};
    door.state = HomeState{};
    door.state->locked = false;
    const QVariantMap instruments = HomeInstruments::toVariant(
        HomeInstruments::view({kettle, door}, std::nullopt, QDateTime::currentDateTime()));
    View row("HomeInstruments.qml", {{QStringLiteral("view"), instruments}});
    ASSERT_TRUE(row.item);
    ASSERT_TRUE(test::waitUntil([&] { return row.texts().contains(QStringLiteral("Using now")); }));
    EXPECT_TRUE(row.texts().contains(QStringLiteral("Kitchen")));
    EXPECT_TRUE(row.texts().contains(QStringLiteral("Unlocked")));
    EXPECT_TRUE(row.texts().contains(QStringLiteral("Lock front door")));
    EXPECT_FALSE(row.texts().contains(QStringLiteral("Air in the home"))) << "no air reading, no air card";

    QList<UpkeepItem> items;
    HouseholdSources sources;
    sources.upkeep = [&] { return items; };
    sources.follow = [&](const upkeep::Template &t, const QDateTime &now) -> std::expected<void, QString> {
        upkeep::follow(items, t, now);
        return {};
    };
    sources.markDone = [&](const QUuid &, const QDateTime &) -> std::expected<void, QString> { return {}; };
    HouseholdCards cards(sources, QDateTime::currentDateTime());
    View household("HouseholdCards.qml", with("cards", &cards));
    ASSERT_TRUE(household.item);
    ASSERT_TRUE(test::waitUntil([&] { return household.texts().contains(QStringLiteral("To look after")); }));
    EXPECT_TRUE(household.texts().contains(QStringLiteral("Follow")));
    EXPECT_FALSE(household.texts().contains(QStringLiteral("Coming to the door"))) << "no orders source, no parcel card";
    cards.follow(QStringLiteral("smoke"));
    ASSERT_TRUE(test::waitUntil([&] { return household.texts().contains(QStringLiteral("done recently")); }));
    EXPECT_TRUE(household.texts().contains(QStringLiteral("Done")));
}

// The controls glow as the page draws them on any renderer: the switch's track while on, the
// level's fill and the climate ring's arc, each in its own colour.
TEST(HomeViews, TheControlsGlowInTheirColours)
{
    View on("HomeSwitch.qml", {{QStringLiteral("on"), true}, {QStringLiteral("tint"), QColor(0x4A, 0xDE, 0x80)}});
    ASSERT_TRUE(on.item);
    auto *glow = on.item->findChild<QQuickItem *>(QStringLiteral("switchGlow"));
    ASSERT_TRUE(glow) << "the switch glows while on";
    EXPECT_TRUE(glow->isVisible());
    EXPECT_DOUBLE_EQ(glow->property("blur").toDouble(), 6);
    EXPECT_NEAR(glow->property("color").value<QColor>().alphaF(), 0.7, 0.01);
    EXPECT_EQ(glow->property("color").value<QColor>().rgb() & 0xFFFFFF, 0x4ADE80u);
    View off("HomeSwitch.qml", {{QStringLiteral("on"), false}});
    ASSERT_TRUE(off.item);
    auto *none = off.item->findChild<QQuickItem *>(QStringLiteral("switchGlow"));
    EXPECT_TRUE(!none || !none->isVisible()) << "no glow while off";

    View slider("LevelSlider.qml", {{QStringLiteral("level"), 0.5}, {QStringLiteral("name"), QStringLiteral("Level")}});
    ASSERT_TRUE(slider.item);
    auto *fill = slider.item->findChild<QQuickItem *>(QStringLiteral("fill"));
    auto *fillGlow = slider.item->findChild<QQuickItem *>(QStringLiteral("fillGlow"));
    ASSERT_TRUE(fill);
    ASSERT_TRUE(fillGlow) << "the fill glows";
    EXPECT_DOUBLE_EQ(fillGlow->width(), fill->width());
    EXPECT_DOUBLE_EQ(fillGlow->property("blur").toDouble(), 4);

    View dial("ClimateDial.qml", {{QStringLiteral("target"), 23.0}});
    ASSERT_TRUE(dial.item);
    const QList<QObject *> arcGlow = dial.item->findChildren<QObject *>(QStringLiteral("arcGlow"));
    EXPECT_FALSE(arcGlow.isEmpty()) << "the arc glows";
    for (QObject *layer : arcGlow)
        EXPECT_GT(layer->property("strokeWidth").toDouble(), 7);

    // The instruments: a bar drawing power, the air's tubes and the doors' badge.
    HomeDevice kettle{QStringLiteral("k"), QStringLiteral("Kettle"), QStringLiteral("Kitchen"), QStringLiteral("plug"),
                      QStringLiteral("local")};
    kettle.state = HomeState{};
    kettle.state->on = true;
    kettle.state->power = 1500;
    HomeDevice air{QStringLiteral("a"), QStringLiteral("Air"), QStringLiteral("Hall"), QStringLiteral("sensor"),
                   QStringLiteral("local")};
    air.state = HomeState{};
    air.state->co2 = 1100;
    air.state->humidity = 40;
    HomeDevice door{QStringLiteral("d"), QStringLiteral("Front Door"), QStringLiteral("Hall"), QStringLiteral("lock"),
                    QStringLiteral("local")};
    door.state = HomeState{};
    door.state->locked = true;
    View instruments("HomeInstruments.qml",
                     {{QStringLiteral("view"), HomeInstruments::toVariant(HomeInstruments::view(
                                                   {kettle, air, door}, std::nullopt, QDateTime::currentDateTime()))}});
    ASSERT_TRUE(instruments.item);
    ASSERT_TRUE(test::waitUntil([&] { return instruments.texts().contains(QStringLiteral("Using now")); }));
    QList<QQuickItem *> drawn;
    collect(instruments.item, drawn);
    for (const char *name : {"barGlow", "tubeGlow", "lockGlow"})
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](QQuickItem *g) {
            return g->objectName() == QLatin1String(name) && g->isVisible();
        })) << name;
}
