// The Home page's views in a window: the page with Home off and on, the house card's tiles and
// the picked room's rows wired to the hub, and the level slider's drag, draft and bounds.
#include "home/homehub.h"
#include "home/homesection.h"
#include "home/homestore.h"
#include "home/homeviews.h"
#include "home/views/connectsheet.h"
#include "home/views/foundcard.h"
#include "home/views/roomeditor.h"

#include "app/settingsstore.h"

#include "platform/signalwait.h"
#include "support/coro.h"
#include "support/dashboardpage.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace mivel;

namespace {

class RecordingBackend : public HomeBackend
{
public:
    QString id() const override { return QStringLiteral("local"); }
    QCoro::Task<QList<HomeDevice>> devices() override { co_return QList<HomeDevice>{}; }
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) override
    {
        sent << std::pair{device.id, change};
        co_return std::expected<HomeDone, ToolError>{};
    }
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice) override { co_return {}; }
    QList<std::pair<QString, HomeChange>> sent;
};

HomeDevice device(const char *id, const char *kind, const char *room, std::optional<bool> on, std::optional<double> level = {})
{
    HomeDevice d{QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(room), QString::fromLatin1(kind),
                 QStringLiteral("local")};
    d.state = HomeState{};
    d.state->on = on;
    d.state->level = level;
    return d;
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool shownOnScreen(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return item != nullptr;
}

struct Rig {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-views-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    RecordingBackend backend;
    std::unique_ptr<HomeHub> hub;
    std::unique_ptr<HomeSection> section;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> page;
    QQuickItem *item = nullptr;

    explicit Rig(bool enabled, const QList<HomeDevice> &devices = {},
                 const std::function<void(HomeSection::Services &)> &more = {})
    {
        settings.setValue(QStringLiteral("home.enabled"), enabled);
        store.merge(devices);
        hub = std::make_unique<HomeHub>(store, settings, std::vector<HomeBackend *>{&backend},
                                        HomeHub::Shortcuts{folder.file(QStringLiteral("s"))});
        test::await(hub->refresh());
        HomeSection::Services services;
        services.hub = hub.get();
        services.settings = &settings;
        if (more)
            more(services);
        section = std::make_unique<HomeSection>(std::move(services));
        prepareHomeViews(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/HomeSectionPage.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.resize(1280, 1000);
        page.reset(component.createWithInitialProperties({{QStringLiteral("home"), QVariant::fromValue<QObject *>(section.get())}}));
        EXPECT_TRUE(page) << component.errorString().toStdString();
        item = qobject_cast<QQuickItem *>(page.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1280, 1000));
        window.show();
    }
    ~Rig() { page.reset(); }
};

} // namespace

TEST(HomeViews, WithHomeOffThePageOffersToTurnItOn)
{
    Rig rig(false);
    ASSERT_TRUE(rig.item);
    QQuickItem *off = findItem(rig.item, QStringLiteral("homeOffCard"));
    ASSERT_TRUE(off);
    EXPECT_TRUE(shownOnScreen(off));
    EXPECT_FALSE(shownOnScreen(findItem(rig.item, QStringLiteral("partBar"))));
    EXPECT_FALSE(shownOnScreen(findItem(rig.item, QStringLiteral("houseCard"))));
    QMetaObject::invokeMethod(off, "action");
    EXPECT_TRUE(rig.settings.boolValue(QStringLiteral("home.enabled")));
    ASSERT_TRUE(test::waitUntil([&] { return !shownOnScreen(findItem(rig.item, QStringLiteral("homeOffCard"))); }));
    EXPECT_TRUE(shownOnScreen(findItem(rig.item, QStringLiteral("nothingCard"))));
}

TEST(HomeViews, TilesAndThePickedRoomActThroughTheHub)
{
    Rig rig(true, {device("Lamp", "light", "Kitchen", true, 0.4), device("Kettle", "plug", "Kitchen", false),
                   device("Reading", "light", "Study", false)});
    ASSERT_TRUE(rig.item);
    QQuickItem *card = findItem(rig.item, QStringLiteral("houseCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return shownOnScreen(card); }));
    QQuickItem *kitchen = findItem(card, QStringLiteral("tile:Kitchen"));
    QQuickItem *study = findItem(card, QStringLiteral("tile:Study"));
    ASSERT_TRUE(kitchen && study);
    EXPECT_GT(kitchen->width(), study->width()) << "the room with more devices takes the bigger block";
    QQuickItem *panel = findItem(card, QStringLiteral("roomPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(findItem(panel, QStringLiteral("roomName"))->property("text").toString(), "Kitchen");
    EXPECT_EQ(findItem(panel, QStringLiteral("countLine"))->property("text").toString(), QStringLiteral("2 things \u00B7 1 on"));
    // The lamp's switch sends "off"; its slider shows its level.
    QQuickItem *lampRow = findItem(panel, QStringLiteral("deviceRow:Lamp"));
    ASSERT_TRUE(lampRow);
    QQuickItem *slider = findItem(lampRow, QStringLiteral("levelSlider"));
    ASSERT_TRUE(slider);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->property("percentText").toString(), "40%");
    const QDateTime before = rig.hub->updated();
    QMetaObject::invokeMethod(findItem(lampRow, QStringLiteral("switch")), "toggled");
    ASSERT_TRUE(test::waitUntil([&] { return rig.backend.sent.size() == 1; }));
    EXPECT_EQ(rig.backend.sent[0], (std::pair{QStringLiteral("Lamp"), HomeChange::power(false)}));
    // Picking the study shows its room, and leaves the tiles as they are.
    ASSERT_TRUE(test::waitUntil([&] { return rig.hub->updated() != before; })) << "the refresh after the change";
    study = findItem(card, QStringLiteral("tile:Study"));
    rig.section->pick(QStringLiteral("Study"));
    EXPECT_EQ(findItem(card, QStringLiteral("tile:Study")), study);
    ASSERT_TRUE(test::waitUntil([&] { return findItem(panel, QStringLiteral("roomName"))->property("text").toString() == "Study"; }));
    // A mark on a tile switches its device.
    QQuickItem *mark = findItem(study, QStringLiteral("mark:Reading"));
    ASSERT_TRUE(mark);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    QTest::qWait(800); // the blocks' entrance has settled
    const QPointF centre = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2));
    QTest::mouseClick(&rig.window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return rig.backend.sent.size() == 2; }));
    EXPECT_EQ(rig.backend.sent[1], (std::pair{QStringLiteral("Reading"), HomeChange::power(true)}));
}

TEST(HomeViews, TheLevelSliderCommitsOncePerDragWithinItsBounds)
{
    QQmlEngine engine;
    prepareHomeViews(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Mivel.Home\nLevelSlider { width: 300; height: 20; level: 0.5; least: 0.05;"
                      " property var commits: []; onCommit: f => commits = commits.concat([f]) }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(320, 40);
    std::unique_ptr<QObject> made(component.create());
    auto *slider = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(slider);
    slider->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *track = findItem(slider, QStringLiteral("knob"))->parentItem();
    const QPointF left = track->mapToScene(QPointF(0, 10));
    const QPointF right = track->mapToScene(QPointF(track->width(), 10));
    auto commits = [&] { return slider->property("commits").toList(); };
    // Dragged beyond the left end: the least level; the draft stays shown after the drag.
    QTest::mousePress(&window, Qt::LeftButton, {}, (left + QPointF(40, 0)).toPoint());
    QTest::mouseMove(&window, (left - QPointF(30, 0)).toPoint());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, (left - QPointF(30, 0)).toPoint());
    ASSERT_EQ(commits().size(), 1) << "one commit per drag, not one per move";
    EXPECT_DOUBLE_EQ(commits()[0].toDouble(), 0.05);
    EXPECT_EQ(slider->property("percentText").toString(), "5%");
    // Past the right end: all the way.
    QTest::mousePress(&window, Qt::LeftButton, {}, (right - QPointF(5, 0)).toPoint());
    QTest::mouseMove(&window, (right + QPointF(50, 0)).toPoint());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, (right + QPointF(50, 0)).toPoint());
    ASSERT_EQ(commits().size(), 2);
    EXPECT_DOUBLE_EQ(commits()[1].toDouble(), 1.0);
    // A click without moving commits the fraction under the pointer.
    const QPointF quarter = track->mapToScene(QPointF(track->width() * 0.25, 10));
    QTest::mouseClick(&window, Qt::LeftButton, {}, quarter.toPoint());
    ASSERT_EQ(commits().size(), 3);
    EXPECT_NEAR(commits()[2].toDouble(), 0.25, 1.0 / track->width() + 1e-9);
    // The device reports a new level: the draft goes at once.
    slider->setProperty("level", 0.125);
    EXPECT_TRUE(slider->property("draft").isNull());
    EXPECT_EQ(slider->property("percentText").toString(), "13%") << "halves round away from zero";
}

namespace {

HomeScan::Found found(const char *name, HomeScan::What what, std::optional<QString> host)
{
    HomeScan::Found f;
    f.name = QString::fromUtf8(name);
    f.what = what;
    f.via = QStringLiteral("_test._tcp");
    f.host = std::move(host);
    return f;
}

// The items under `root` whose text is `text`.
QList<QQuickItem *> withText(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : root->childItems()) {
        if (child->property("text").toString() == text)
            items << child;
        items << withText(child, text);
    }
    return items;
}

// The buttons on screen under `root` titled `text`.
QList<QQuickItem *> buttons(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> list;
    for (QQuickItem *item : withText(root, text))
        if (item->metaObject()->indexOfSignal("clicked()") >= 0 && shownOnScreen(item))
            list << item;
    return list;
}

} // namespace

TEST(HomeViews, TheFoundCardShowsAfterAScanAndItsConnectOpensTheSheet)
{
    QList<HomeScan::Found> network{found("Hall bridge", HomeScan::What::hue, std::nullopt),
                                   found("Desk strip", HomeScan::What::wled, QStringLiteral("192.168.1.40")),
                                   found("Kitchen speaker", HomeScan::What::sonos, QStringLiteral("192.168.1.41"))};
    int scans = 0;
    Rig rig(true, {}, [&](HomeSection::Services &s) {
        s.scan = [&](double) -> QCoro::Task<QList<HomeScan::Found>> {
            ++scans;
            co_await mivel::sleepFor(std::chrono::milliseconds(300));
            co_return network;
        };
        s.knownHosts = [] { return QSet<QString>{QStringLiteral("192.168.1.40")}; };
        s.connectSheet = [](const HomeScan::Found &f, const QStringList &rooms, QObject *owner) {
            return new HomeConnectSheet(f, rooms, HomeConnectSheet::Services{}, owner);
        };
    });
    ASSERT_TRUE(rig.item);
    QQuickItem *card = findItem(rig.item, QStringLiteral("foundCard"));
    ASSERT_TRUE(card);
    rig.section->setOnScreen(true); // the first showing with nothing connected looks
    ASSERT_TRUE(rig.section->scanning());
    EXPECT_FALSE(shownOnScreen(card)) << "no card before the scan is over";
    ASSERT_TRUE(test::waitUntil([&] { return shownOnScreen(card); }));
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(shownOnScreen(findItem(rig.item, QStringLiteral("nothingCard")))) << "the card says what was found instead";
    // The strip this computer already controls is left out; the bridge can be connected, the speaker can't.
    const QVariantList rows = card->property("rows").toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("title").toString(), "Hall bridge");
    EXPECT_TRUE(rows[0].toMap().value("connectable").toBool());
    EXPECT_EQ(rows[1].toMap().value("title").toString(), "Kitchen speaker");
    EXPECT_FALSE(rows[1].toMap().value("connectable").toBool());
    QList<QQuickItem *> connects = buttons(card, QStringLiteral("Connect"));
    ASSERT_EQ(connects.size(), 1) << "one Connect, for the one thing that can be connected";
    QMetaObject::invokeMethod(connects[0], "clicked");
    ASSERT_TRUE(rig.section->connecting());
    EXPECT_EQ(rig.section->connecting()->title(), "Connect Hall bridge");
    QObject *popup = rig.page->findChild<QObject *>(QStringLiteral("connectPopup"));
    ASSERT_TRUE(popup);
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
    // The bridge has no address: the sheet says so in its own words, as an error with its warning
    // mark in the text's ink, and Cancel closes it.
    EXPECT_EQ(rig.section->connecting()->message(), "Mivel can't find this device's address on the network.");
    auto *mark = popup->findChild<QQuickItem *>(QStringLiteral("connectMark"));
    auto *why = popup->findChild<QQuickItem *>(QStringLiteral("connectMessage"));
    ASSERT_TRUE(mark && why);
    ASSERT_TRUE(test::waitUntil([&] { return why->property("text").toString() == rig.section->connecting()->message(); }));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->property("name").toString(), "exclamationmark.triangle.fill");
    EXPECT_EQ(mark->property("color").value<QColor>(), why->property("color").value<QColor>());
    rig.section->connecting()->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(rig.section->connecting(), nullptr);
    // A second Connect opens a fresh sheet.
    QMetaObject::invokeMethod(connects[0], "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
}

TEST(HomeViews, TheRoomEditorOpensFromTheRoomAndARenameShowsAfterDone)
{
    Rig rig(true, {device("Lamp", "light", "Kitchen", true, 0.4), device("Reading", "light", "Study", false)},
            [](HomeSection::Services &s) {
                s.roomEditor = [hub = s.hub](const QString &room, const QList<HomeDevice> &devices,
                                             const QStringList &rooms, QObject *owner) {
                    return new HomeRoomEditor(*hub, room, devices, rooms, owner);
                };
            });
    QQuickItem *card = findItem(rig.item, QStringLiteral("houseCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return shownOnScreen(card); }));
    QQuickItem *edit = findItem(card, QStringLiteral("editButton"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    QTest::qWait(800); // the blocks' entrance has settled
    ASSERT_TRUE(shownOnScreen(edit)) << "the picked room offers Edit";
    QTest::mouseClick(&rig.window, Qt::LeftButton, {}, edit->mapToScene(QPointF(edit->width() / 2, edit->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return rig.section->editing() != nullptr; }));
    QObject *popup = rig.page->findChild<QObject *>(QStringLiteral("editorPopup"));
    ASSERT_TRUE(popup);
    ASSERT_TRUE(test::waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(rig.section->editing()->title(), "Edit Kitchen");
    rig.section->editing()->setName(0, QStringLiteral("  Counter lamp "));
    EXPECT_TRUE(rig.section->editing()->save());
    ASSERT_TRUE(test::waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(rig.section->editing(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !withText(card, QStringLiteral("Counter lamp")).isEmpty(); }))
        << "the renamed lamp shows on the page";
    EXPECT_EQ(rig.store.devices().first().name, "Counter lamp") << "and is kept";
}

// The instrument cards on the page in the dashboard's own window, at its smallest and its first
// size: the doors card's words keep clear of its lock tile, and a title or detail cut to fit
// shows itself whole in a tooltip.
// Names come from the devices and the user: one too long for its tile or row is cut, and shows
// whole under the pointer.
TEST(HomeViews, ANameCutInTheHouseCardShowsWholeInItsTooltip)
{
    HomeDevice lamp = device("Lamp", "light", "The big living room with the bay windows and the piano", true, 0.4);
    lamp.name = QStringLiteral("Floor lamp beside the reading chair in the far corner by the window");
    Rig rig(true, {lamp});
    ASSERT_TRUE(rig.item);
    QQuickItem *card = findItem(rig.item, QStringLiteral("houseCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(test::waitUntil([&] { return shownOnScreen(card); }));
    QQuickItem *panel = findItem(card, QStringLiteral("roomPanel"));
    ASSERT_TRUE(panel);
    QQuickItem *name = findItem(panel, QStringLiteral("deviceName"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(test::waitUntil([&] { return name->property("truncated").toBool(); })) << "the name is long enough to be cut";
    ASSERT_TRUE(findItem(panel, QStringLiteral("roomName"))->property("truncated").toBool());
    const QStringList cut = test::cutTextsWithoutTip(card);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

TEST(HomeViews, TheInstrumentCardsFitTheirCardsAtTheWindowsSizes)
{
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-views-test")};
    settings.setValue(QStringLiteral("home.enabled"), true);
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    HomeDevice kettle = device("Kitchen kettle", "plug", "Kitchen", true);
    kettle.state->power = 1800;
    HomeDevice air{QStringLiteral("air"), QStringLiteral("Air monitor"), QStringLiteral("Bedroom upstairs"),
                   QStringLiteral("sensor"), QStringLiteral("local")};
    air.state = HomeState{};
    air.state->currentTemp = 21.5;
    air.state->humidity = 48;
    air.state->co2 = 1240;
    HomeDevice door{QStringLiteral("door"), QStringLiteral("Front door"), QStringLiteral("Hall"), QStringLiteral("lock"),
                    QStringLiteral("local")};
    door.state = HomeState{};
    door.state->locked = true;
    store.merge({kettle, air, door});
    RecordingBackend backend;
    HomeHub hub(store, settings, {&backend}, HomeHub::Shortcuts{folder.file(QStringLiteral("s"))});
    test::await(hub.refresh());
    HomeSection::Services services;
    services.hub = &hub;
    services.settings = &settings;
    HomeSection section(std::move(services));

    AreaDashboardPage page;
    page.section = QStringLiteral("home");
    page.page = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Home/HomeSectionPage.qml"));
    page.properties = [&](QObject *) { return QVariantMap{{QStringLiteral("home"), QVariant::fromValue<QObject *>(&section)}}; };
    page.prepareEngine = [](QQmlEngine &engine) { prepareHomeViews(engine); };
    test::DashboardPage dashboard(page, DashboardSection::Home);
    QQuickItem *item = dashboard.page();
    ASSERT_TRUE(item);

    for (const QSize size : {QSize(DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight),
                             QSize(DashboardWindow::kWidth, DashboardWindow::kHeight)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        dashboard.resize(size);
        QQuickItem *doors = findItem(item, QStringLiteral("doorsCard"));
        ASSERT_TRUE(doors);
        ASSERT_TRUE(test::waitUntil([&] { return shownOnScreen(doors) && doors->width() > 0; }));
        QQuickItem *tile = findItem(doors, QStringLiteral("lockTile"));
        ASSERT_TRUE(tile);
        for (const char *name : {"doorsTitle", "doorsFigure", "doorsDetail", "onlyLocks"}) {
            QQuickItem *text = findItem(doors, QLatin1String(name));
            ASSERT_TRUE(text) << name;
            EXPECT_TRUE(test::insideOf(text, test::sceneBox(doors))) << name;
            EXPECT_FALSE(test::overlap(text, tile)) << name << " runs under the lock tile";
        }
        for (const char *name : {"airTitle", "doorsDetail", "usingNowTitle"}) {
            QQuickItem *text = findItem(item, QLatin1String(name));
            ASSERT_TRUE(text) << name;
            EXPECT_FALSE(test::cutWithoutTip(text)) << name << ": " << text->property("text").toString().toStdString();
        }
    }
    EXPECT_EQ(test::DashboardPage::loops(), QStringList());
}
