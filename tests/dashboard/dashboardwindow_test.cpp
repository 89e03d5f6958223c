// The dashboard window over a test area's stand-in pages: made on first show, titled by the
// shown page, the focus key handed to the page, one page on screen, lazily built pages, the
// keys (Ctrl+, for the settings), close-down and reopen, and the stored frame.
#include "app/settingsstore.h"
#include "dashboard/dashboardwindow.h"
#include "ui/morningcurtain.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace mivel {
namespace {

using S = DashboardSection;

QUrl standInPage()
{
    return QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_TESTS "/pages/StandInPage.qml"));
}

QList<AreaDashboardPage> standIns(const QList<QString> &sections, int *reloads = nullptr)
{
    QList<AreaDashboardPage> pages;
    for (const QString &section : sections) {
        AreaDashboardPage page;
        page.section = section;
        page.page = standInPage();
        page.properties = [section](QObject *) { return QVariantMap{{QStringLiteral("name"), section}}; };
        if (reloads)
            page.reload = [reloads] { ++*reloads; };
        pages.append(page);
    }
    return pages;
}

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
};

// The loaded page of a section, found by its Loader's name.
QQuickItem *pageOf(QQuickWindow *window, const QString &section)
{
    QQuickItem *loader = nullptr;
    // Delegates hang in the item tree, not always in the object tree: walk the items.
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty() && !loader) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QStringLiteral("dashboardPage_") + section)
            loader = item;
        pending << item->childItems();
    }
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

TEST(DashboardWindow, OpensOnTheSectionTitledByIt)
{
    Fixture f;
    int reloads = 0;
    DashboardWindow dashboard(standIns({"life", "today", "work"}, &reloads), nullptr, f.settings);
    EXPECT_EQ(dashboard.window(), nullptr);
    dashboard.show(S::Life, std::nullopt);
    QQuickWindow *window = dashboard.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->title(), "Life");
    EXPECT_EQ(window->minimumSize(), QSize(1040, 660));
    EXPECT_EQ(window->size(), QSize(1320, 900));
    EXPECT_EQ(dashboard.model().sectionName(), "life");
    EXPECT_GE(reloads, 1);
    // Life's page is told "top" when no focus key comes with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "life") != nullptr; }, 10000));
    EXPECT_EQ(pageOf(window, "life")->property("focusKey").toString(), "top");
    EXPECT_EQ(pageOf(window, "life")->property("name").toString(), "life");
    dashboard.show(S::Today, std::nullopt);
    EXPECT_EQ(window->title(), "Mivel");
    dashboard.show(S::Work, QStringLiteral("abc"));
    EXPECT_EQ(window->title(), "Work");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "work") != nullptr; }, 10000));
    EXPECT_EQ(pageOf(window, "work")->property("focusKey").toString(), "abc");
    // A page that took its key and cleared it gets the same key again when shown with it again.
    pageOf(window, "work")->setProperty("focusKey", QString());
    dashboard.show(S::Work, QStringLiteral("abc"));
    EXPECT_EQ(pageOf(window, "work")->property("focusKey").toString(), "abc");
    // A key is handed once: nothing waits for a page built later.
    EXPECT_FALSE(dashboard.focusKeys().contains("work"));
    // A section without a page leaves the page shown.
    dashboard.show(S::Trips, std::nullopt);
    EXPECT_EQ(window->title(), "Work");
    dashboard.show(std::nullopt, std::nullopt);
    EXPECT_EQ(window->title(), "Work");
}

TEST(DashboardWindow, ALinkToAPageThisBuildLacksOpensTheDashboardAndSaysSo)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"life"}), nullptr, f.settings);
    dashboard.show(S::Health, std::nullopt);
    QQuickWindow *window = dashboard.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dashboard.model().sectionName(), "life");
    EXPECT_EQ(dashboard.model().missing(), "The Health page isn't in Mivel yet.");
    // The words are on screen, over the page.
    QQuickItem *notice = nullptr;
    for (QList<QQuickItem *> pending{window->contentItem()}; !pending.isEmpty() && !notice;) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QStringLiteral("missingPage"))
            notice = item;
        pending << item->childItems();
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    dashboard.show(S::Today, std::nullopt);
    EXPECT_EQ(dashboard.model().missing(), "The Today page isn't in Mivel yet.");
    // Choosing a page that is there ends the notice; opening without a page keeps quiet.
    dashboard.show(S::Life, std::nullopt);
    EXPECT_EQ(dashboard.model().missing(), "");
    dashboard.show(std::nullopt, std::nullopt);
    EXPECT_EQ(dashboard.model().missing(), "");
}

TEST(DashboardWindow, OnlyTheShownPageIsOnScreenAndFarPagesAreNotBuilt)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today", "health", "work", "life", "trips", "mac", "home"}), nullptr,
                              f.settings);
    dashboard.model().setDelays(30, 10'000);
    dashboard.show(S::Today, std::nullopt);
    QQuickWindow *window = dashboard.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "today") != nullptr; }, 10000));
    EXPECT_TRUE(pageOf(window, "today")->property("onScreen").toBool());
    EXPECT_EQ(pageOf(window, "home"), nullptr);
    dashboard.show(S::Home, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "home") != nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "today") == nullptr; }, 10000)); // narrowed to home and its neighbour
    EXPECT_TRUE(pageOf(window, "home")->property("onScreen").toBool());
    EXPECT_TRUE(pageOf(window, "home")->property("shown").toBool());
    // The pager makes a slot only for what lies in view: with home exactly in place its neighbour
    // has none, and where it has one that page is neither on screen nor shown.
    if (QQuickItem *mac = pageOf(window, "mac")) {
        EXPECT_FALSE(mac->property("onScreen").toBool());
        EXPECT_FALSE(mac->property("shown").toBool());
    }
    // Hidden, no page is on screen.
    dashboard.model().setWindowVisible(false);
    EXPECT_FALSE(pageOf(window, "home")->property("onScreen").toBool());
}

// A jump of more than one page glides only the last one: the page asked for is in view at
// once, and the pages between are never made.
TEST(DashboardWindow, AFarJumpGlidesOnlyTheLastPage)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today", "health", "work", "life", "trips", "mac", "home"}), nullptr,
                              f.settings);
    dashboard.show(S::Today, std::nullopt);
    QQuickWindow *window = dashboard.window();
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "today") != nullptr; }, 10000));
    QTest::qWait(700);
    QTest::keyClick(window, Qt::Key_7, Qt::ControlModifier);
    ASSERT_EQ(dashboard.model().sectionName(), "home");
    const SlideState &slide = dashboard.model().slide();
    EXPECT_GE(slide.position(), 5.0) << "the glide starts one page before home";
    QElapsedTimer gliding;
    gliding.start();
    bool betweenMade = false;
    while (gliding.elapsed() < 800) {
        betweenMade = betweenMade || pageOf(window, "life") || pageOf(window, "trips");
        QTest::qWait(10);
    }
    EXPECT_FALSE(betweenMade);
    EXPECT_NE(pageOf(window, "home"), nullptr);
    EXPECT_DOUBLE_EQ(slide.position(), 6.0);
}

TEST(DashboardWindow, KeysMoveBetweenThePagesButNotInsideAField)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today", "life", "home"}), nullptr, f.settings);
    dashboard.show(S::Today, std::nullopt);
    QQuickWindow *window = dashboard.window();
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window);
    struct Case {
        Qt::Key key;
        const char *section;
    };
    const QList<Case> cases{{Qt::Key_4, "life"}, {Qt::Key_2, "life"}, {Qt::Key_7, "home"},
                            {Qt::Key_Right, "home"}, {Qt::Key_Left, "life"}, {Qt::Key_1, "today"},
                            {Qt::Key_9, "today"}};
    for (const Case &c : cases) {
        QTest::keyClick(window, c.key, Qt::ControlModifier);
        EXPECT_EQ(dashboard.model().sectionName(), c.section) << int(c.key);
    }
    // In a text field Ctrl+arrows and Ctrl+digits are the field's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "today") != nullptr; }, 10000));
    auto *field = pageOf(window, "today")->findChild<QQuickItem *>(QStringLiteral("standInField"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_EQ(window->activeFocusItem(), field);
    QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(dashboard.model().sectionName(), "today");
    EXPECT_EQ(window->activeFocusItem(), field);
    QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(dashboard.model().sectionName(), "today");
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5); // the field moved by a word
}

// Ctrl+, opens the settings window, from any page and from inside a field too.
TEST(DashboardWindow, CtrlCommaOpensTheSettings)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today", "life"}), nullptr, f.settings);
    int opened = 0;
    dashboard.setOpenSettings([&] { ++opened; });
    dashboard.show(S::Life, std::nullopt);
    QQuickWindow *window = dashboard.window();
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dashboard.model().sectionName(), "life");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageOf(window, "life") != nullptr; }, 10000));
    auto *field = pageOf(window, "life")->findChild<QQuickItem *>(QStringLiteral("standInField"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(field->property("text").toString().count(u','), 0);
}

TEST(DashboardWindow, ClosingDropsTheWindowAndReopeningMakesANewOne)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today", "life"}), nullptr, f.settings);
    dashboard.show(S::Life, std::nullopt);
    QPointer<QQuickWindow> first = dashboard.window();
    QPointer<QQuickItem> page;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = pageOf(first, "life")) != nullptr; }, 10000));
    first->setGeometry(QRect(40, 30, 1200, 800));
    first->close();
    EXPECT_FALSE(dashboard.model().windowVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.window() == nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000));
    EXPECT_TRUE(page.isNull()); // the pages' content went with it
    // The model stays: the next window opens where the last was left, on the same page.
    dashboard.show(std::nullopt, std::nullopt);
    ASSERT_NE(dashboard.window(), nullptr);
    EXPECT_EQ(dashboard.window()->title(), "Life");
    EXPECT_EQ(dashboard.window()->size(), QSize(1200, 800));
    EXPECT_TRUE(dashboard.model().windowVisible());
}

// A page's asynchronous parts are made between turns of the event loop (the dashboard drives the
// engine's incubation), not at once while the page is made; also in a window opened again over
// the same engine.
TEST(DashboardWindow, APagesAsynchronousPartsAreMadeBetweenTurns)
{
    Fixture f;
    QList<AreaDashboardPage> pages = standIns({"today", "life"});
    pages[1].page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_TESTS "/pages/SlowPartPage.qml"));
    DashboardWindow dashboard(pages, nullptr, f.settings);
    for (const char *opening : {"first", "again"}) {
        SCOPED_TRACE(opening);
        dashboard.show(S::Life, std::nullopt);
        QPointer<QQuickWindow> window = dashboard.window();
        // (The page may be made again meanwhile: it is looked up each time.)
        const auto read = [&](const char *name) {
            QQuickItem *page = pageOf(window, "life");
            return page ? page->property(name).toInt() : -1;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return read("statusAtStart") >= 0; }, 10000));
        EXPECT_EQ(read("statusAtStart"), 2); // Loader.Loading: not made with the page
        ASSERT_TRUE(QTest::qWaitFor([&] { return read("turnsBeforeMade") >= 0; }, 10000));
        EXPECT_GT(read("turnsBeforeMade"), 0);
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    }
}

// While the pages glide no part is made (a frame of the glide waits for none); once they stand
// still, the parts go on.
TEST(DashboardWindow, NoPartIsMadeWhileThePagesGlide)
{
    Fixture f;
    QList<AreaDashboardPage> pages = standIns({"today", "life"});
    pages[1].page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_TESTS "/pages/SlowPartPage.qml"));
    DashboardWindow dashboard(pages, nullptr, f.settings);
    dashboard.show(S::Life, std::nullopt);
    QPointer<QQuickWindow> window = dashboard.window();
    const auto read = [&](const char *name) {
        QQuickItem *page = pageOf(window, "life");
        return page ? page->property(name).toInt() : -1;
    };
    SlideState &slide = dashboard.model().slide();
    QElapsedTimer gliding;
    gliding.start();
    double at = 1;
    while (gliding.elapsed() < 500) {
        slide.setPosition(at += 0.001);
        QTest::qWait(10);
    }
    EXPECT_EQ(read("statusAtStart"), 2);
    EXPECT_LT(read("turnsBeforeMade"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return read("turnsBeforeMade") >= 0; }, 10000));
}

TEST(DashboardWindow, ShowRightAfterCloseKeepsTheSameWindow)
{
    Fixture f;
    DashboardWindow dashboard(standIns({"today"}), nullptr, f.settings);
    dashboard.show(S::Today, std::nullopt);
    QQuickWindow *window = dashboard.window();
    window->close();
    dashboard.show(std::nullopt, std::nullopt); // the same turn of the event loop
    QTest::qWait(50);
    EXPECT_EQ(dashboard.window(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST(DashboardWindow, NoPagesShowTheEmptyState)
{
    Fixture f;
    DashboardWindow dashboard({}, nullptr, f.settings);
    dashboard.show(S::Life, QStringLiteral("bills"));
    ASSERT_NE(dashboard.window(), nullptr);
    EXPECT_EQ(dashboard.window()->title(), "Mivel");
    auto *empty = dashboard.window()->findChild<QQuickItem *>(QStringLiteral("dashboardEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
}

TEST(DashboardWindow, StoredFrames)
{
    struct Case {
        QVariant value;
        std::optional<QRect> frame;
    };
    auto map = [](QVariant x, QVariant y, QVariant w, QVariant h) {
        return QVariant(QVariantMap{{"x", x}, {"y", y}, {"width", w}, {"height", h}});
    };
    const QList<Case> cases{
        {map(10, 20, 1320, 900), QRect(10, 20, 1320, 900)},
        {map(-1500, 0, 1040, 660), QRect(-1500, 0, 1040, 660)},
        {map(10, 20, 1000, 900), std::nullopt}, // below the minimum
        {map(10, 20, 1320.5, 900), std::nullopt},
        {map("ten", 20, 1320, 900), std::nullopt},
        {map(10, 20, std::nan(""), 900), std::nullopt},
        {map(1e12, 20, 1320, 900), std::nullopt},
        {QVariantMap{{"x", 1}}, std::nullopt},
        {QVariant("10 20 1320 900"), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DashboardWindow::storedFrame(c.value), c.frame) << c.value.toString().toStdString();
}

TEST(DashboardWindow, AFrameOnAScreenThatIsGoneIsCentred)
{
    Fixture f;
    f.settings.setValue(QLatin1String(DashboardWindow::kFrameKey),
                        QVariantMap{{"x", 50000}, {"y", 50000}, {"width", 1100}, {"height", 700}});
    DashboardWindow dashboard(standIns({"today"}), nullptr, f.settings);
    dashboard.show();
    ASSERT_NE(dashboard.window(), nullptr);
    const QRect frame = dashboard.window()->geometry();
    EXPECT_EQ(frame.size(), QSize(1100, 700));
    EXPECT_LT(frame.x(), 10000);
}

// The window always fits the free area it goes on, its title bar on screen: a laptop screen
// smaller than the usual size, a frame stored past a screen's edge, a screen that is gone.
TEST(DashboardWindow, PlacedFramesFitTheScreenTheyGoOn)
{
    const QRect laptop(0, 0, 1440, 900);
    const QRect wide(0, 0, 2560, 1440);
    const QRect right(2560, 0, 1920, 1080);
    const QSize room(0, 40);
    struct Case {
        const char *what;
        std::optional<QRect> stored;
        QList<QRect> screens;
        QRect primary;
        QRect placed;
    };
    const Case cases[] = {
        {"usual size, centred on a big screen", std::nullopt, {wide}, wide, QRect(620, 270, 1320, 900)},
        {"usual size on a laptop: shorter, below the title bar", std::nullopt, {laptop}, laptop,
         QRect(60, 40, 1320, 860)},
        {"stored and shown stays", QRect(100, 200, 1100, 700), {wide}, wide, QRect(100, 200, 1100, 700)},
        {"stored past the bottom edge is moved up", QRect(100, 800, 1100, 700), {laptop}, laptop,
         QRect(100, 200, 1100, 700)},
        {"stored above the top: the title bar comes back", QRect(100, -30, 1100, 700), {laptop}, laptop,
         QRect(100, 40, 1100, 700)},
        {"stored on the second screen stays there", QRect(2700, 100, 1320, 900), {wide, right}, wide,
         QRect(2700, 100, 1320, 900)},
        {"stored taller than its screen is made to fit", QRect(2600, 0, 1320, 1400), {wide, right}, wide,
         QRect(2600, 40, 1320, 1040)},
        {"stored on a screen that is gone: centred on the main one", QRect(50000, 50000, 1100, 700), {laptop},
         laptop, QRect(170, 100, 1100, 700)},
        {"a screen smaller than the minimum keeps the minimum", std::nullopt, {QRect(0, 0, 800, 600)},
         QRect(0, 0, 800, 600), QRect(0, 40, 1040, 660)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DashboardWindow::placedFrame(c.stored, c.screens, c.primary, room), c.placed) << c.what;
}

} // namespace
} // namespace mivel

namespace mivel {
namespace {

QQuickItem *curtainOf(QQuickWindow *window)
{
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == QLatin1String("morningCurtain"))
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

} // namespace

// The morning curtain lies over the whole dashboard, takes no clicks, and sweeps the first time
// the dashboard opens on a day: a window opened again the same day shows none.
TEST(DashboardWindow, TheMorningCurtainSweepsOnTheDaysFirstOpeningOnly)
{
    Fixture f;
    settingsDefaults().remove(QLatin1String(MorningCurtain::kDayKey));
    DashboardWindow dashboard(standIns({"today", "life"}), nullptr, f.settings);
    const struct {
        bool plays;
    } openings[] = {{true}, {false}};
    for (const auto &opening : openings) {
        dashboard.show(S::Today, std::nullopt);
        QPointer<QQuickWindow> window = dashboard.window();
        ASSERT_NE(window, nullptr);
        QQuickItem *curtain = curtainOf(window);
        ASSERT_NE(curtain, nullptr);
        EXPECT_EQ(curtain->size(), window->contentItem()->size());
        EXPECT_FALSE(curtain->isEnabled());
        // It starts with the window's first frame, not before: a sweep begun while the window
        // was still being built would be over before anyone saw it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return curtain->property("started").toBool(); }, 5000));
        EXPECT_EQ(curtain->property("playing").toBool(), opening.plays);
        if (opening.plays) {
            EXPECT_TRUE(settingsDefaults().contains(QLatin1String(MorningCurtain::kDayKey)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !curtain->property("playing").toBool(); }, 5000));
            EXPECT_EQ(curtain->property("sweep").toDouble(), 1.0);
        }
        window->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000));
    }
    settingsDefaults().remove(QLatin1String(MorningCurtain::kDayKey));
}

} // namespace mivel
