#include "app/hotkeys.h"
#include "app/settingsstore.h"
#include "app/summonactions.h"
#include "platform/fakeglobalshortcuts.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "fakesummon.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct Calls {
    int pressed = 0;
    int released = 0;
};

} // namespace

TEST(HotKeys, MainKeyIsAltSpaceWhenFree)
{
    FakeGlobalShortcuts shortcuts;
    HotKeys keys(shortcuts);
    Calls calls;
    auto main = test::await(keys.registerMainHotKey([&] { ++calls.pressed; }, [&] { ++calls.released; }));
    ASSERT_TRUE(main.key);
    EXPECT_EQ(main.key->id(), HotKey::Main);
    EXPECT_TRUE(main.key->registered());
    EXPECT_EQ(main.symbols, (QStringList{"Alt", "Space"}));
    EXPECT_EQ(shortcuts.chord(HotKey::Main), HotKeys::kMainChord);

    shortcuts.press(HotKey::Main);
    // Handed over on a later turn of the event loop, not inside the desktop's callback.
    EXPECT_EQ(calls.pressed, 0);
    settle();
    EXPECT_EQ(calls.pressed, 1);
    shortcuts.release(HotKey::Main);
    settle();
    EXPECT_EQ(calls.released, 1);
}

TEST(HotKeys, FallsBackToControlAltSpace)
{
    struct Case {
        QList<KeyChord> taken;
        bool registered;
    } cases[] = {
        {{HotKeys::kMainChord}, true},
        {{HotKeys::kMainChord, HotKeys::kFallbackChord}, false},
    };
    for (const Case &c : cases) {
        FakeGlobalShortcuts shortcuts;
        shortcuts.taken = c.taken;
        HotKeys keys(shortcuts);
        Calls calls;
        auto main = test::await(keys.registerMainHotKey([&] { ++calls.pressed; }, [&] { ++calls.released; }));
        ASSERT_TRUE(main.key);
        // The fallback is the main key whether or not it could be had.
        EXPECT_EQ(main.key->id(), HotKey::MainFallback);
        EXPECT_EQ(main.key->registered(), c.registered);
        EXPECT_EQ(main.symbols, (QStringList{"Ctrl", "Alt", "Space"}));
        EXPECT_FALSE(keys.hasHandler(HotKey::Main));

        shortcuts.press(HotKey::MainFallback);
        shortcuts.release(HotKey::MainFallback);
        shortcuts.press(HotKey::Main); // the dropped key's id does nothing
        settle();
        EXPECT_EQ(calls.pressed, 1);
        EXPECT_EQ(calls.released, 1);
    }
}

TEST(HotKeys, SelectionKeyReleaseCallsNothing)
{
    FakeGlobalShortcuts shortcuts;
    HotKeys keys(shortcuts);
    int pressed = 0;
    auto key = test::await(keys.registerSelectionHotKey([&] { ++pressed; }));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->id(), HotKey::Selection);
    EXPECT_TRUE(key->registered());
    EXPECT_EQ(shortcuts.chord(HotKey::Selection), HotKeys::kSelectionChord);
    shortcuts.release(HotKey::Selection);
    settle();
    EXPECT_EQ(pressed, 0);
    shortcuts.press(HotKey::Selection);
    settle();
    EXPECT_EQ(pressed, 1);
}

TEST(HotKeys, DroppingAKeyGivesItBackAndForgetsItsHandlers)
{
    FakeGlobalShortcuts shortcuts;
    HotKeys keys(shortcuts);
    int pressed = 0;
    auto key = test::await(keys.registerSelectionHotKey([&] { ++pressed; }));
    shortcuts.press(HotKey::Selection); // queued before the key goes
    key.reset();
    settle();
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(keys.hasHandler(HotKey::Selection));
    EXPECT_EQ(shortcuts.unregistered, (QList<quint32>{HotKey::Selection}));
    EXPECT_FALSE(shortcuts.isRegistered(HotKey::Selection));
}

TEST(HotKeys, SummonActionsRegisterBothKeysAndShowTheSymbols)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("hotkeys"));
    test::FakeSummon fake;
    FakeGlobalShortcuts shortcuts;
    shortcuts.taken = {HotKeys::kMainChord};
    HotKeys keys(shortcuts);
    SummonActions actions(fake.ports(), settings);
    test::await(actions.registerHotKeys(keys));
    ASSERT_TRUE(actions.hotKey());
    EXPECT_EQ(actions.hotKey()->id(), HotKey::MainFallback);
    ASSERT_TRUE(actions.selectionHotKey());
    EXPECT_TRUE(actions.selectionHotKey()->registered());
    EXPECT_EQ(fake.panel.shortcut, (QStringList{"Ctrl", "Alt", "Space"}));

    // A tap of the fallback key reaches the actions.
    shortcuts.press(HotKey::MainFallback);
    shortcuts.release(HotKey::MainFallback);
    settle();
    EXPECT_TRUE(fake.panel.visible);
}
