#include "app/audioroutewatch.h"
#include "app/settingsstore.h"
#include "app/summonactions.h"
#include "platform/fakeaudiodevices.h"
#include "support/testenv.h"
#include "fakesummon.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;

namespace {

const QString kQuietLine = QStringLiteral("snap: headphones connected or went — no snaps for 8 s");

class RouteWatch : public ::testing::Test
{
protected:
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("route")};
    test::FakeSummon fake;
    FakeAudioDevices devices;
    std::unique_ptr<SummonActions> actions = std::make_unique<SummonActions>(fake.ports(), settings);
    std::unique_ptr<AudioRouteWatch> watch;
    QDateTime snapAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
    QDateTime now = snapAt;

    void SetUp() override
    {
        actions->clock = [this] { return snapAt; };
        makeWatch();
    }
    void makeWatch()
    {
        watch = std::make_unique<AudioRouteWatch>(devices, actions.get(), fake.ports());
        watch->clock = [this] { return now; };
        watch->start();
    }
    // A snap-started listening in which nothing has been said yet.
    void snapThenListen(bool greeting)
    {
        settings.setValue(QStringLiteral("snap.greeting"), greeting);
        actions->snapHeard();
        fake.voice.isListening = true;
        fake.log.calls.clear();
    }
};

} // namespace

TEST_F(RouteWatch, HeadphonesWithoutASnapOnlyQuietTheListener)
{
    EXPECT_TRUE(devices.watching());
    now = snapAt.addSecs(3600);
    devices.route(false, true);
    EXPECT_EQ(fake.voice.quietUntil, now.addSecs(8));
    EXPECT_EQ(fake.voice.logLines, (QStringList{kQuietLine}));
    EXPECT_TRUE(fake.log.calls.isEmpty());
    EXPECT_TRUE(watch->bluetoothWas());
}

TEST_F(RouteWatch, HeadphonesJustAfterASnapStopTheSessionQuietly)
{
    struct Case {
        bool greeting;    // greeting on: the snap showed the hidden panel
        bool turns;
        bool panelHidden; // expected
    } cases[] = {
        {true, false, true},
        {true, true, false}, // a conversation with turns keeps the panel
        {false, false, false},
    };
    for (const Case &c : cases) {
        fake.panel.visible = false;
        fake.chat.turns = c.turns;
        snapThenListen(c.greeting);
        const bool panelWasVisible = fake.panel.visible;
        fake.voice.logLines.clear();
        now = snapAt.addSecs(2);
        devices.route(!watch->bluetoothWas(), false);
        const QString went = watch->bluetoothWas() ? QStringLiteral("connected") : QStringLiteral("went");
        EXPECT_EQ(fake.voice.logLines,
                  (QStringList{kQuietLine, QStringLiteral("headphones %1 just after a snap, nothing said — their case, "
                                                          "not a snap: stopping quietly")
                                               .arg(went)}));
        QStringList expected{"dictation.stop", "speech.stop", "cue.hide"};
        if (c.panelHidden)
            expected << "panel.hide";
        EXPECT_EQ(fake.log.calls, expected);
        EXPECT_FALSE(fake.voice.firstWords);
        EXPECT_EQ(fake.panel.visible, panelWasVisible && !c.panelHidden);
    }
}

TEST_F(RouteWatch, LateOrSpokenSessionsOnlyGetTheQuiet)
{
    struct Case {
        int secondsAfterSnap;
        QString words;
    } cases[] = {{5, {}}, {4, {}}, {2, QStringLiteral("what's the")}};
    for (const Case &c : cases) {
        snapThenListen(false);
        fake.voice.words = c.words;
        now = snapAt.addSecs(c.secondsAfterSnap);
        devices.route(!watch->bluetoothWas(), false);
        EXPECT_EQ(fake.voice.quietUntil, now.addSecs(8));
        EXPECT_TRUE(fake.log.calls.isEmpty()) << c.secondsAfterSnap;
        EXPECT_TRUE(fake.voice.isListening);
    }
}

TEST_F(RouteWatch, OnlyAChangeOfTheBluetoothStateCounts)
{
    // Wired to built-in output: nothing Bluetooth before or after.
    devices.route(false, false);
    EXPECT_FALSE(fake.voice.quietUntil.isValid());
    // A Bluetooth microphone with wired output counts as Bluetooth.
    devices.route(true, false);
    EXPECT_TRUE(fake.voice.quietUntil.isValid());
    fake.voice.quietUntil = {};
    // Input to output Bluetooth: still Bluetooth, no change.
    devices.route(false, true);
    EXPECT_FALSE(fake.voice.quietUntil.isValid());
}

TEST_F(RouteWatch, TheFirstAnswerOfTheDevicesIsTheStartingState)
{
    devices.setSnapshot(false);
    makeWatch();
    devices.route(false, true); // Bluetooth already at launch
    EXPECT_FALSE(fake.voice.quietUntil.isValid());
    EXPECT_TRUE(watch->bluetoothWas());
    devices.route(false, false);
    EXPECT_TRUE(fake.voice.quietUntil.isValid());
}

TEST_F(RouteWatch, DoesNothingOnceTheActionsAreGone)
{
    actions.reset();
    devices.route(true, true);
    EXPECT_FALSE(fake.voice.quietUntil.isValid());
    EXPECT_TRUE(fake.voice.logLines.isEmpty());
}
