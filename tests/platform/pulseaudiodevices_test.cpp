#include "desktoppeers.h"
#include "platform/pulseaudiodevices.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// A real PulseAudio server with a wired and a Bluetooth output, a built-in and a Bluetooth
// microphone: null devices carrying the properties real drivers set.
const QStringList kDevices{
    "module-null-sink sink_name=wired sink_properties=device.bus=pci",
    "module-null-sink sink_name=headphones sink_properties=device.bus=bluetooth",
    "module-null-sink sink_name=pipewire_bt sink_properties=device.api=bluez5",
    // microphones: sources of their own (not monitors), as a driver's would be
    "module-remap-source master=wired.monitor source_name=builtin source_properties=device.bus=pci",
    "module-remap-source master=wired.monitor source_name=headset source_properties=device.bus=bluetooth",
};

class Pulse : public ::testing::Test
{
protected:
    test::PulseServer server{kDevices};

    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << "pulseaudio did not start";
        ASSERT_TRUE(server.pactl({"set-default-sink", "wired"}));
        ASSERT_TRUE(server.pactl({"set-default-source", "builtin"}));
    }

    // Waits until the watcher's answer is (input, output).
    static bool reaches(PulseAudioDevices &devices, bool input, bool output)
    {
        return QTest::qWaitFor(
            [&] {
                return devices.hasSnapshot() && devices.defaultInputIsBluetooth() == input
                    && devices.defaultOutputIsBluetooth() == output;
            },
            5000);
    }
};

} // namespace

TEST_F(Pulse, FollowsTheDefaultDevices)
{
    PulseAudioDevices devices(server.server());
    QSignalSpy changed(&devices, &AudioDevices::defaultDevicesChanged);
    EXPECT_FALSE(devices.hasSnapshot());
    devices.start();
    ASSERT_TRUE(reaches(devices, false, false));
    EXPECT_GE(changed.count(), 1); // the first snapshot is announced

    struct Step {
        QStringList command;
        bool input;
        bool output;
    } steps[] = {
        {{"set-default-sink", "headphones"}, false, true},
        {{"set-default-source", "headset"}, true, true},
        {{"set-default-sink", "wired"}, true, false},
        {{"set-default-source", "builtin"}, false, false},
        {{"set-default-sink", "pipewire_bt"}, false, true},
        // a monitor of a Bluetooth sink is not a Bluetooth microphone
        {{"set-default-source", "pipewire_bt.monitor"}, false, true},
    };
    for (const Step &step : steps) {
        ASSERT_TRUE(server.pactl(step.command));
        EXPECT_TRUE(reaches(devices, step.input, step.output)) << step.command.join(' ').toStdString();
    }
}

TEST_F(Pulse, UnloadingTheDefaultDeviceCountsAsItsChange)
{
    ASSERT_TRUE(server.pactl({"set-default-sink", "headphones"}));
    PulseAudioDevices devices(server.server());
    devices.start();
    ASSERT_TRUE(reaches(devices, false, true));
    // The Bluetooth sinks go away; the server falls back to the wired one.
    ASSERT_TRUE(server.pactl({"unload-module", "2"}));
    ASSERT_TRUE(server.pactl({"unload-module", "3"}));
    EXPECT_TRUE(reaches(devices, false, false));
}

TEST_F(Pulse, ALostServerClearsTheAnswersAndIsFoundAgain)
{
    ASSERT_TRUE(server.pactl({"set-default-sink", "headphones"}));
    PulseAudioDevices devices(server.server());
    devices.start();
    ASSERT_TRUE(reaches(devices, false, true));
    server.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !devices.hasSnapshot(); }, 5000));
    EXPECT_FALSE(devices.defaultOutputIsBluetooth());
    ASSERT_TRUE(server.restart());
    ASSERT_TRUE(server.pactl({"set-default-sink", "headphones"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return devices.hasSnapshot() && devices.defaultOutputIsBluetooth(); }, 10000));
}

TEST(PulseAudio, NoServerMeansNoBluetooth)
{
    test::TempFolder folder;
    PulseAudioDevices devices("unix:" + QFile::encodeName(folder.file("none")));
    devices.start();
    QTest::qWait(300);
    EXPECT_FALSE(devices.hasSnapshot());
    EXPECT_FALSE(devices.defaultInputIsBluetooth());
    EXPECT_FALSE(devices.defaultOutputIsBluetooth());
    devices.stop();
}

TEST(PulseAudio, BluetoothIsTheBusOrTheBluezApi)
{
    EXPECT_TRUE(PulseAudioDevices::isBluetooth("bluetooth", ""));
    EXPECT_TRUE(PulseAudioDevices::isBluetooth("", "bluez5"));
    EXPECT_FALSE(PulseAudioDevices::isBluetooth("usb", "alsa"));
    EXPECT_FALSE(PulseAudioDevices::isBluetooth("", ""));
}
