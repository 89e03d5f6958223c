#include "app/shell/panelcontroller.h"
#include "app/shell/panelplacement.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

TEST(PanelPlacement, OpensUnderTheIconInsideTheScreen)
{
    const QRect screen(0, 30, 1280, 770); // a 30-pixel panel at the top
    const QSize size(380, 200);
    struct Case {
        std::optional<QRect> anchor;
        QRect expected;
    } cases[] = {
        // centred under the icon, below the desktop's own panel
        {QRect(600, 4, 24, 24), QRect(421, 38, 380, 200)},
        // an icon inside the free area: just under it
        {QRect(600, 40, 24, 24), QRect(421, 70, 380, 200)},
        // near the right edge: kept 8 pixels inside
        {QRect(1250, 4, 24, 24), QRect(892, 38, 380, 200)},
        // near the left edge
        {QRect(2, 4, 24, 24), QRect(8, 38, 380, 200)},
        // an icon at the bottom of the screen: the panel opens above it
        {QRect(600, 776, 24, 24), QRect(421, 570, 380, 200)},
        // no icon position: the top right corner
        {std::nullopt, QRect(892, 38, 380, 200)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(panelFrame(c.anchor, size, screen), c.expected) << (c.anchor ? c.anchor->x() : -1);
    // a screen smaller than the panel still gets a panel on it
    const QRect tiny = panelFrame(std::nullopt, size, QRect(0, 0, 300, 150));
    EXPECT_TRUE(QRect(0, 0, 300, 150).contains(tiny));
}

TEST(PanelController, ShowsHidesAndSaysWhereTheIconWent)
{
    PanelController panel;
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.window(), nullptr); // nothing made before the first show
    panel.anchor = [] { return std::optional<QRect>(QRect(600, 4, 24, 24)); };
    QSignalSpy shown(&panel, &PanelController::shown);
    panel.show();
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(panel.window()->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel.window()->flags() & Qt::WindowType_Mask, Qt::Tool);

    auto *hint = panel.window()->findChild<QQuickItem *>("iconHiddenHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());
    panel.state().setIconHidden(true);
    EXPECT_TRUE(hint->isVisible());

    // Escape orders the panel out without closing it
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.window()));
    QTest::keyClick(panel.window(), Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    panel.show();
    EXPECT_TRUE(panel.isVisible());
    panel.hide();
    EXPECT_FALSE(panel.isVisible());

    panel.setPresentation(PanelController::Presentation::Standalone);
    EXPECT_EQ(panel.window()->flags() & Qt::WindowType_Mask, Qt::Window);
}

TEST(PanelState, AnnouncesOnlyChanges)
{
    PanelState state;
    QSignalSpy hidden(&state, &PanelState::iconHiddenChanged);
    QSignalSpy shortcut(&state, &PanelState::shortcutChanged);
    state.setIconHidden(false);
    state.setIconHidden(true);
    state.setIconHidden(true);
    state.setShortcut({"⌥", "Space"});
    state.setShortcut({"⌥", "Space"});
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(shortcut.count(), 1);
    EXPECT_EQ(state.shortcutText(), "⌥Space");
}
