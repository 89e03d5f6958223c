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

// The areas come in the root's order, which isn't the menu's: each item stands where its place
// says, the memory's block and "Settings…" after the first separator, and two items of one place
// keep the areas' order.
TEST(StatusMenu, ItemsStandByTheirPlaceWhateverTheAreasOrder)
{
    using Place = AreaMenuItem::Place;
    const auto placed = [](const char *title, Place place) {
        AreaMenuItem i = top(title);
        i.place = place;
        return i;
    };
    const QList<QList<AreaMenuItem>> areas{
        {placed("Settings…", Place::Settings)},
        {placed("Talk by Voice", Place::Voice), placed("Snap to Talk", Place::Snap),
         placed("Take Meeting Notes", Place::MeetingNotes)},
        {own("Set Up Mivel…")},
        {placed("Pause Memory", Place::Memory), placed("Forget Last Hour", Place::Memory)},
        {placed("Check for Updates…", Place::Update)},
        {placed("Money & Documents", Place::Money)},
        {placed("Pair Phone…", Place::Phone)},
        {placed("Health", Place::Health)},
        {placed("Dashboard", Place::Dashboard)},
        {placed("Chats", Place::Chats)},
        {placed("Your Day", Place::Day)},
    };
    EXPECT_EQ(titles(statusMenuEntries(areas, true)),
              (QStringList{"Open Mivel", "Your Day", "Chats", "Dashboard", "Health", "Money & Documents",
                           "Pair Phone…", "Talk by Voice", "Snap to Talk", "Take Meeting Notes",
                           "Check for Updates…", "---", "Pause Memory", "Forget Last Hour", "Settings…", "---",
                           "Set Up Mivel…", "---", "Quit Mivel"}));
    // Without the memory's block there is no empty group, and "Settings…" goes with the block.
    EXPECT_EQ(titles(statusMenuEntries({{placed("Chats", Place::Chats)}}, true)),
              (QStringList{"Open Mivel", "Chats", "---", "Quit Mivel"}));
    EXPECT_EQ(titles(statusMenuEntries({{placed("Settings…", Place::Settings)}, {placed("Chats", Place::Chats)}}, true)),
              (QStringList{"Open Mivel", "Chats", "---", "Quit Mivel"}));
}
