// The default microphone's watch against a real PulseAudio server of the test's own: another
// default input is told once; a new device or another default output that leaves the default
// input as it was is not.
#include "../platform/desktoppeers.h"
#include "platform/pulseaudiodevices.h"
#include "voice/inputwatch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QStringList kDevices{
    "module-null-sink sink_name=wired",
    "module-null-sink sink_name=headphones",
    "module-remap-source master=wired.monitor source_name=builtin",
    "module-remap-source master=wired.monitor source_name=headset",
};

TEST(DefaultInputWatch, AnotherDefaultMicrophoneIsToldOnce)
{
    test::PulseServer server{kDevices};
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(server.pactl({"set-default-source", "builtin"}));
    DefaultInputWatch watch(std::make_unique<PulseAudioDevices>(server.server()));
    QSignalSpy changed(&watch, &DefaultInputWatch::defaultChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.current() == "builtin"; }, 10000)) << watch.current().constData();
    EXPECT_EQ(changed.size(), 0) << "the first answer is no change";

    ASSERT_TRUE(server.pactl({"set-default-source", "headset"}));
    ASSERT_TRUE(changed.wait(10000)) << "the headset became the default";
    EXPECT_EQ(watch.current(), "headset");
    EXPECT_EQ(changed.size(), 1);

    // Another output, and a new input that isn't the default: nothing.
    ASSERT_TRUE(server.pactl({"set-default-sink", "headphones"}));
    ASSERT_TRUE(server.pactl({"load-module", "module-remap-source", "master=wired.monitor", "source_name=usb"}));
    QTest::qWait(1500);
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
