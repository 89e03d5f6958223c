// The side chat lies over the dashboard's page: opening the drawer leaves the page where it was,
// as wide as it was, with its rightmost control and its scroll bar inside the window. Drawn in a
// real window with a real side chat (its engine and stores played by the side chat's doubles).
#include "agent/sidechat/sidechatdoubles.h"
#include "app/settingsstore.h"
#include "dashboard/dashboardwindow.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

// Rectangles read in a failure: "x,y w×h".
void PrintTo(const QRectF &r, std::ostream *out)
{
    *out << r.x() << ',' << r.y() << ' ' << r.width() << "x" << r.height();
}

namespace mivel {
namespace {

QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    // Delegates and loaded pages hang in the item tree: walk the items.
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (item->objectName() == name && item->isVisible())
            return item;
        pending << item->childItems();
    }
    return nullptr;
}

QRectF inWindow(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

struct Placed {
    QRectF pager, page, control, scrollBar;
};

Placed placed(QQuickWindow *window)
{
    Placed p;
    for (auto [name, rect] : {std::pair{"dashboardPager", &p.pager}, std::pair{"dashboardPage_life", &p.page},
                              std::pair{"rightmostControl", &p.control}, std::pair{"pageScrollBar", &p.scrollBar}}) {
        QQuickItem *item = findItem(window, QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        if (item)
            *rect = inWindow(item);
    }
    return p;
}

TEST(SideChatOverThePage, OpeningTheDrawerLeavesThePageInPlaceAndWhole)
{
    test::SideChatFixture chat;
    std::unique_ptr<SideChat> side = chat.makeSide();
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    AreaDashboardPage life;
    life.section = QStringLiteral("life");
    life.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_TESTS "/pages/RightEdgePage.qml"));
    life.properties = [](QObject *) { return QVariantMap{{QStringLiteral("name"), QStringLiteral("life")}}; };
    DashboardWindow dashboard({life}, side.get(), settings);
    dashboard.show(DashboardSection::Life, std::nullopt);
    QQuickWindow *window = dashboard.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, "rightmostControl") != nullptr; }, 10000));
    QTest::qWait(200);
    const Placed closed = placed(window);
    const qreal right = window->width();
    EXPECT_LE(closed.control.right(), right);
    EXPECT_LE(closed.scrollBar.right(), right);
    EXPECT_GT(closed.scrollBar.width(), 0);
    EXPECT_GT(closed.control.right(), right - 80) << "the control stands at the page's right edge";

    side->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, "sideChatDrawer") != nullptr; }, 10000));
    // The drawer's spring has settled.
    QTest::qWait(1500);
    QQuickItem *drawer = findItem(window, "sideChatDrawer");
    ASSERT_NE(drawer, nullptr);
    EXPECT_GT(inWindow(drawer).width(), 300);
    const Placed open = placed(window);
    EXPECT_EQ(open.pager, closed.pager);
    EXPECT_EQ(open.page, closed.page);
    EXPECT_EQ(open.control, closed.control);
    EXPECT_EQ(open.scrollBar, closed.scrollBar);

    side->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, "sideChatDrawer") == nullptr; }, 10000));
    EXPECT_EQ(placed(window).page, closed.page);
}

} // namespace
} // namespace mivel
