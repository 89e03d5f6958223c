#include "ui/popmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace mivel {
namespace {

TEST(PopMenu, ItemsSeparatorsChecksAndDisabledItems)
{
    int a = 0, b = 0, c = 0;
    const PopMenu::Items items{
        std::nullopt,
        PopMenu::Item{QStringLiteral("Copy & paste"), false, true, [&] { ++a; }},
        std::nullopt,
        std::nullopt,
        PopMenu::Item{QStringLiteral("Deep"), true, true, [&] { ++b; }},
        PopMenu::Item{QStringLiteral("Fast"), false, false, [&] { ++c; }},
        std::nullopt,
    };
    const std::unique_ptr<QMenu> menu = PopMenu::build(items);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 7);
    // No separator is merged or trimmed.
    for (int i : {0, 2, 3, 6})
        EXPECT_TRUE(actions[i]->isSeparator()) << i;
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Copy && paste")); // shown verbatim, no mnemonic
    EXPECT_TRUE(actions[4]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_FALSE(actions[5]->isEnabled());

    actions[4]->trigger();
    actions[5]->trigger(); // disabled: can't be chosen
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(PopMenu::build({})->actions().isEmpty());
}

TEST(PopMenu, ShowReturnsWhenTheMenuClosesAfterRunningTheChoice)
{
    int chosen = 0, other = 0;
    QTimer::singleShot(100, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        const QList<QAction *> actions = menu->actions();
        menu->setActiveAction(actions[0]);
        actions[0]->trigger();
        menu->close();
    });
    PopMenu::show({PopMenu::Item{QStringLiteral("One"), false, true, [&] { ++chosen; }},
                   PopMenu::Item{QStringLiteral("Two"), false, true, [&] { ++other; }}});
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(other, 0);
}

} // namespace
} // namespace mivel
