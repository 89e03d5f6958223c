#include "shell/statusmenu.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QStringList titles(const QList<MenuEntry> &menu)
{
    QStringList list;
    for (const MenuEntry &e : menu)
        list << (e.separator ? QStringLiteral("---") : e.title);
    return list;
}

const MenuEntry *find(const QList<MenuEntry> &menu, const QString &title)
{
    for (const MenuEntry &e : menu) {
        if (e.title == title)
            return &e;
    }
    return nullptr;
}

AreaMenuItem top(const char *title)
{
    return {QString::fromUtf8(title), [] {}};
}

AreaMenuItem own(const char *title)
{
    return {QString::fromUtf8(title), [] {}, AreaMenuItem::Group::Own};
}

} // namespace

TEST(StatusMenu, TopItemsFollowOpenAndEachAreasOwnItemsMakeAGroup)
{
    // Two areas: one with a top item and a group of its own, one with a top item only.
    const QList<MenuEntry> menu = statusMenuEntries(
        {{top("Check for Updates…"), own("Pause Memory"), own("Forget Last Hour")}, {top("Chats")}, {}}, false);
    EXPECT_EQ(titles(menu), (QStringList{"Open Mivel", "Check for Updates…", "Chats", "---", "Pause Memory",
                                         "Forget Last Hour", "---", "Let Mivel see windows (Accessibility)…",
                                         "Quit Mivel"}));
    EXPECT_EQ(find(menu, "Quit Mivel")->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(find(menu, "Open Mivel")->action, MenuAction::OpenPanel);
    EXPECT_EQ(find(menu, "Chats")->action, MenuAction::Area);
    EXPECT_TRUE(bool(find(menu, "Chats")->run));
}

TEST(StatusMenu, ShowsOnlyWhatTheAreasAnswer)
{
    // Nothing but the shell: no area item, no second separator.
    EXPECT_EQ(titles(statusMenuEntries({}, false)),
              (QStringList{"Open Mivel", "---", "Let Mivel see windows (Accessibility)…", "Quit Mivel"}));
    EXPECT_EQ(titles(statusMenuEntries({{}, {}}, true)), (QStringList{"Open Mivel", "---", "Quit Mivel"}));
}

TEST(StatusMenu, AnItemWithoutAnActionShowsDisabledAndKeepsItsMarks)
{
    AreaMenuItem snap{QStringLiteral("Snap to Talk"), {}, AreaMenuItem::Group::Top, true, true,
                      QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    const QList<MenuEntry> menu = statusMenuEntries({{snap}}, true);
    const MenuEntry *entry = find(menu, "Snap to Talk");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->enabled);
    EXPECT_EQ(entry->action, MenuAction::None);
    EXPECT_TRUE(entry->checkable);
    EXPECT_TRUE(entry->checked);
    EXPECT_EQ(entry->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
}
