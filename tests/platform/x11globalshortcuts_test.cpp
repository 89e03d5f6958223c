#include "app/hotkeys.h"
#include "app/settingsstore.h"
#include "app/summonactions.h"
#include "desktoppeers.h"
#include "platform/x11globalshortcuts.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "app/fakesummon.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

const KeyChord kAltSpace{KeyChord::Key::Space, KeyChord::Alt};
const KeyChord kCtrlAltSpace{KeyChord::Key::Space, KeyChord::Control | KeyChord::Alt};

class X11Keys : public ::testing::Test
{
protected:
    test::PrivateXServer x;

    void SetUp() override { ASSERT_TRUE(x.isRunning()) << "Xvfb did not start"; }

    std::unique_ptr<X11GlobalShortcuts> open()
    {
        auto keys = X11GlobalShortcuts::open(x.display());
        EXPECT_TRUE(keys);
        return keys;
    }
};

} // namespace

TEST_F(X11Keys, ATapReportsThePressAndTheRelease)
{
    auto keys = open();
    ASSERT_TRUE(keys);
    EXPECT_TRUE(test::await(keys->registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
    QSignalSpy pressed(keys.get(), &GlobalShortcuts::pressed);
    QSignalSpy released(keys.get(), &GlobalShortcuts::released);

    ASSERT_TRUE(x.xdotool({"key", "alt+space"}));
    ASSERT_TRUE(released.count() > 0 || released.wait(3000));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.first().first().toUInt(), 1u);
    EXPECT_EQ(released.count(), 1);

    // Space alone, or with other modifiers, is not ours.
    ASSERT_TRUE(x.xdotool({"key", "space", "ctrl+space", "shift+alt+space"}));
    QTest::qWait(200);
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(X11Keys, AHeldKeyReportsOneReleaseWhenItComesUp)
{
    auto keys = open();
    ASSERT_TRUE(keys);
    ASSERT_TRUE(test::await(keys->registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
    QSignalSpy pressed(keys.get(), &GlobalShortcuts::pressed);
    QSignalSpy released(keys.get(), &GlobalShortcuts::released);
    // Past the server's auto-repeat delay: repeated presses may come, releases must not.
    ASSERT_TRUE(x.xdotool({"keydown", "alt+space"}));
    ASSERT_TRUE(pressed.count() > 0 || pressed.wait(3000));
    QTest::qWait(900);
    EXPECT_EQ(released.count(), 0);
    ASSERT_TRUE(x.xdotool({"keyup", "alt+space"}));
    ASSERT_TRUE(released.wait(3000));
    QTest::qWait(100);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(X11Keys, WorksWithNumLockOn)
{
    auto keys = open();
    ASSERT_TRUE(keys);
    ASSERT_TRUE(test::await(keys->registerShortcut(3, kAltSpace, QStringLiteral("x"))));
    QSignalSpy pressed(keys.get(), &GlobalShortcuts::pressed);
    ASSERT_TRUE(x.xdotool({"key", "Num_Lock"}));
    ASSERT_TRUE(x.xdotool({"key", "alt+space"}));
    ASSERT_TRUE(pressed.wait(3000));
    ASSERT_TRUE(x.xdotool({"key", "Num_Lock"}));
}

TEST_F(X11Keys, AChordAnotherProgramHoldsIsRefusedUntilItLetsGo)
{
    auto other = open(); // another program on the same display
    auto keys = open();
    ASSERT_TRUE(other && keys);
    ASSERT_TRUE(test::await(other->registerShortcut(9, kAltSpace, QStringLiteral("theirs"))));
    EXPECT_FALSE(test::await(keys->registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
    EXPECT_TRUE(test::await(keys->registerShortcut(2, kCtrlAltSpace, QStringLiteral("panel"))));

    QSignalSpy ours(keys.get(), &GlobalShortcuts::pressed);
    QSignalSpy theirs(other.get(), &GlobalShortcuts::pressed);
    ASSERT_TRUE(x.xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(ours.wait(3000));
    EXPECT_EQ(ours.first().first().toUInt(), 2u);
    ASSERT_TRUE(x.xdotool({"key", "alt+space"}));
    ASSERT_TRUE(theirs.wait(3000));
    EXPECT_EQ(ours.count(), 1);

    other->unregisterShortcut(9);
    EXPECT_TRUE(test::await(keys->registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
}

TEST_F(X11Keys, AnUnregisteredChordIsFreeAndSilent)
{
    auto keys = open();
    ASSERT_TRUE(keys);
    ASSERT_TRUE(test::await(keys->registerShortcut(1, kAltSpace, QStringLiteral("panel"))));
    keys->unregisterShortcut(1);
    QSignalSpy pressed(keys.get(), &GlobalShortcuts::pressed);
    ASSERT_TRUE(x.xdotool({"key", "alt+space"}));
    QTest::qWait(300);
    EXPECT_EQ(pressed.count(), 0);
    auto other = open();
    EXPECT_TRUE(test::await(other->registerShortcut(1, kAltSpace, QStringLiteral("theirs"))));
}

// The whole road: keys pressed on the display, the hot keys, the tap-or-hold decision.
TEST_F(X11Keys, TapTogglesThePanelAndHoldTalks)
{
    auto keys = open();
    ASSERT_TRUE(keys);
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("x11"));
    test::FakeSummon fake;
    HotKeys hotKeys(*keys);
    SummonActions actions(fake.ports(), settings); // the real 0.35 s hold
    test::await(actions.registerHotKeys(hotKeys));
    ASSERT_TRUE(actions.hotKey() && actions.hotKey()->registered());
    EXPECT_EQ(fake.panel.shortcut, (QStringList{"Alt", "Space"}));

    ASSERT_TRUE(x.xdotool({"key", "alt+space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.panel.visible; }, 3000));
    EXPECT_EQ(fake.log.count("dictation.start.held"), 0);

    ASSERT_TRUE(x.xdotool({"keydown", "alt+space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.talking(); }, 3000));
    EXPECT_TRUE(fake.voice.isListening);
    ASSERT_TRUE(x.xdotool({"keyup", "alt+space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.voice.isListening; }, 3000));
    EXPECT_EQ(fake.log.calls.last(), "dictation.finish");
    EXPECT_TRUE(fake.panel.visible);

    // Shift+Alt+Space: the selection flow.
    ASSERT_TRUE(x.xdotool({"key", "shift+alt+space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.log.count("chat.reset") == 1; }, 3000));
}
