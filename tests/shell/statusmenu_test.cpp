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

StatusMenuFacts everything()
{
    StatusMenuFacts f;
    f.today = f.chats = f.dashboard = f.health = f.money = f.pairPhone = true;
    f.voice = f.voiceEnabled = true;
    f.updater = f.updaterRunning = true;
    f.memory = f.memorySettings = true;
    return f;
}

} // namespace

TEST(StatusMenu, ListsEveryItemInOrderWhenEverythingIsThere)
{
    const QList<MenuEntry> menu = statusMenuEntries(everything());
    EXPECT_EQ(titles(menu), (QStringList{"Open Mivel", "Your Day", "Chats", "Dashboard", "Health", "Money & Documents",
                                         "Pair iPhone…", "Talk by Voice", "Snap to Talk", "Check for Updates…", "---",
                                         "Pause Memory", "Forget Last Hour", "Settings…", "---",
                                         "Let Mivel see windows (Accessibility)…", "Quit Mivel"}));
    EXPECT_EQ(find(menu, "Quit Mivel")->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(find(menu, "Settings…")->shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(find(menu, "Open Mivel")->action, MenuAction::OpenPanel);
}

TEST(StatusMenu, LeavesOutWhatThisBuildLacks)
{
    // Nothing but the shell: no window, voice, updater or memory database.
    StatusMenuFacts bare;
    EXPECT_EQ(titles(statusMenuEntries(bare)), (QStringList{"Open Mivel", "---", "Let Mivel see windows (Accessibility)…", "Quit Mivel"}));
    bare.accessibilityEnabled = true;
    EXPECT_EQ(titles(statusMenuEntries(bare)), (QStringList{"Open Mivel", "---", "Quit Mivel"}));

    // No memory database: no pause, forget or settings item and no second separator.
    StatusMenuFacts noMemory = everything();
    noMemory.memory = false;
    const QStringList t = titles(statusMenuEntries(noMemory));
    EXPECT_FALSE(t.contains("Pause Memory"));
    EXPECT_FALSE(t.contains("Forget Last Hour"));
    EXPECT_FALSE(t.contains("Settings…"));
    EXPECT_EQ(t.count("---"), 1);
}

TEST(StatusMenu, SnapFollowsVoice)
{
    StatusMenuFacts f = everything();
    f.voiceEnabled = false;
    f.snapEnabled = true;
    QList<MenuEntry> menu = statusMenuEntries(f);
    EXPECT_FALSE(find(menu, "Talk by Voice")->checked);
    const MenuEntry *snap = find(menu, "Snap to Talk");
    EXPECT_FALSE(snap->enabled);
    EXPECT_EQ(snap->action, MenuAction::None);
    EXPECT_TRUE(snap->checked);

    f.voiceEnabled = true;
    menu = statusMenuEntries(f);
    EXPECT_TRUE(find(menu, "Talk by Voice")->checked);
    EXPECT_TRUE(find(menu, "Snap to Talk")->enabled);
    EXPECT_EQ(find(menu, "Snap to Talk")->action, MenuAction::ToggleSnap);
}

TEST(StatusMenu, UpdateItemFollowsTheUpdater)
{
    struct Case {
        std::optional<QString> ready;
        std::optional<QString> available;
        bool running;
        const char *title; // none: no item
        MenuAction action;
    } cases[] = {
        {QString("1.5 (60)"), QString("1.6"), true, "Restart to Update to 1.5 (60)", MenuAction::InstallUpdate},
        {std::nullopt, QString("1.6"), true, "Mivel 1.6 Is Available…", MenuAction::CheckForUpdates},
        {std::nullopt, std::nullopt, true, "Check for Updates…", MenuAction::CheckForUpdates},
        {std::nullopt, std::nullopt, false, nullptr, MenuAction::None}, // never started (a test run)
    };
    for (const Case &c : cases) {
        StatusMenuFacts f = everything();
        f.updateReady = c.ready;
        f.updateAvailable = c.available;
        f.updaterRunning = c.running;
        const QList<MenuEntry> menu = statusMenuEntries(f);
        // the update item sits just before the first separator
        const qsizetype sep = titles(menu).indexOf("---");
        if (!c.title) {
            EXPECT_EQ(menu[sep - 1].title, "Snap to Talk");
            continue;
        }
        EXPECT_EQ(menu[sep - 1].title, QString::fromUtf8(c.title));
        EXPECT_EQ(menu[sep - 1].action, c.action);
    }
}

TEST(StatusMenu, PauseItemNamesTheNextStep)
{
    StatusMenuFacts f = everything();
    f.memoryPaused = true;
    EXPECT_NE(find(statusMenuEntries(f), "Resume Memory"), nullptr);
    EXPECT_EQ(find(statusMenuEntries(f), "Pause Memory"), nullptr);
}
