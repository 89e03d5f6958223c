// The home model: kinds, the JSON forms of devices and states, reading a change from a tool
// call's arguments, and the short text of a change.
#include "home/homedevice.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

using namespace mivel;

namespace {

QJsonObject args(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject encoded(const HomeDevice &device)
{
    return json::toValue(device).value().toObject();
}

} // namespace

TEST(HomeKinds, TwentyInOrderWithTheirTextsAndFiveSafetyKinds)
{
    ASSERT_EQ(allHomeKinds().size(), 20);
    QStringList raws, safety;
    for (HomeKind kind : allHomeKinds()) {
        raws << homeKindRaw(kind);
        if (homeKindIsSafety(kind))
            safety << homeKindRaw(kind);
        EXPECT_EQ(homeKindFromRaw(homeKindRaw(kind)), kind);
    }
    EXPECT_EQ(raws.join(u','), QStringLiteral("light,plug,thermostat,ac,fan,purifier,tv,speaker,camera,sensor,lock,"
                                              "alarm,garage,blinds,vacuum,fridge,washer,dishwasher,oven,other"));
    EXPECT_EQ(safety.join(u','), QStringLiteral("camera,lock,alarm,garage,oven"));
    EXPECT_EQ(homeKindTitle(HomeKind::Ac), QStringLiteral("Air conditioner"));
    EXPECT_EQ(homeKindSymbol(HomeKind::Alarm), QStringLiteral("light.beacon.max.fill"));
    EXPECT_EQ(homeKindTitle(HomeKind::Other), QStringLiteral("Device"));
    EXPECT_FALSE(homeKindFromRaw(QStringLiteral("Light"))) << "the lookup is case-sensitive";
}

TEST(HomeDeviceJson, AnUnknownKindIsCarriedThroughAndShownAsADevice)
{
    const auto device = json::decode<HomeDevice>(
        R"({"id":"x","name":"Heater","room":"","kind":"heater","backend":"local"})");
    ASSERT_TRUE(device) << device.error().toStdString();
    EXPECT_EQ(device->homeKind(), HomeKind::Other);
    EXPECT_EQ(homeKindSymbol(device->homeKind()), QStringLiteral("house.fill"));
    EXPECT_FALSE(homeKindIsSafety(device->homeKind()));
    EXPECT_EQ(encoded(*device).value(QStringLiteral("kind")).toString(), QStringLiteral("heater"));
}

TEST(HomeDeviceJson, TheFiveTextKeysAreRequiredAndStateIsWrittenOnlyWhenPresent)
{
    EXPECT_FALSE(json::decode<HomeDevice>(R"({"id":"x","name":"Lamp","kind":"light","backend":"local"})"))
        << "no room";
    const auto empty = json::decode<HomeDevice>(R"({"id":"x","name":"Lamp","room":"","kind":"light","backend":"local"})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->room.isEmpty());

    HomeDevice device{QStringLiteral("x"), QStringLiteral("Lamp"), {}, QStringLiteral("light"), QStringLiteral("local")};
    EXPECT_FALSE(encoded(device).contains(QStringLiteral("state")));
    EXPECT_FALSE(encoded(device).contains(QStringLiteral("unreachable")));
    device.state = HomeState{};
    EXPECT_EQ(encoded(device).value(QStringLiteral("state")).toObject(), QJsonObject());
    device.state->on = true;
    device.lastSeen = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const auto back = json::fromValue<HomeDevice>(encoded(device));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, device);
    EXPECT_EQ(encoded(device).value(QStringLiteral("lastSeen")).toDouble(), 1700000000.0);
}

TEST(HomeChangeArguments, TheFirstKeyGivenDecides)
{
    struct Case {
        const char *arguments;
        std::optional<HomeChange> change;
        const char *message;
    };
    const Case cases[] = {
        {R"({"power":"ON","level":50})", HomeChange::power(true), nullptr},
        {R"({"power":"off"})", HomeChange::power(false), nullptr},
        {R"({"power":"maybe"})", std::nullopt, "power is on or off."},
        {R"({"level":100})", HomeChange::level(1.0), nullptr},
        {R"({"level":0})", HomeChange::level(0.0), nullptr},
        {R"({"level":"40"})", HomeChange::level(0.4), nullptr},
        {R"({"level":100.5})", std::nullopt, "Level is 0 to 100."},
        {R"({"temperature":10})", HomeChange::targetTemp(10), nullptr},
        {R"({"temperature":32})", HomeChange::targetTemp(32), nullptr},
        {R"({"temperature":9.5})", std::nullopt, "Keep the temperature between 10° and 32°."},
        {R"({"temperature":40})", std::nullopt, "Keep the temperature between 10° and 32°."},
        {R"({"mode":"Heat"})", HomeChange::mode(QStringLiteral("heat")), nullptr},
        {R"({"mode":"turbo"})", std::nullopt, "Mode is one of auto, cool, dry, eco, fan, heat."},
        {R"({"volume":30})", HomeChange::volume(30), nullptr},
        {R"({"volume":101})", std::nullopt, "Volume is 0 to 100."},
        {R"({"volume_step":0,"input":"HDMI 2"})", HomeChange::input(QStringLiteral("HDMI 2")), nullptr},
        {R"({"volume_step":-1.7})", HomeChange::volumeStep(-1), nullptr},
        {R"({"volume_step":3})", HomeChange::volumeStep(3), nullptr},
        {R"({"volume_step":1e30})", std::nullopt, "volume_step is a whole number of steps, such as 3 or -2."},
        {R"({"lock":"LOCK"})", HomeChange::lock(), nullptr},
        {R"({"lock":"unlock"})", std::nullopt, "Mivel can lock, but never unlocks or disarms anything — that stays with you."},
        {R"({"power":"  ","device":"Lamp"})", std::nullopt, "Say what to change: power, temperature, mode, level, volume or input."},
        {R"({})", std::nullopt, "Say what to change: power, temperature, mode, level, volume or input."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto change = HomeChange::fromArguments(args(c.arguments));
        if (c.change) {
            ASSERT_TRUE(change) << change.error().message.toStdString();
            EXPECT_EQ(*change, *c.change);
        } else {
            ASSERT_FALSE(change);
            EXPECT_EQ(change.error().message, QString::fromUtf8(c.message));
        }
    }
}

TEST(HomeChangeArguments, FahrenheitIsConvertedWhenSaidAndExplainedWhenNot)
{
    // Written with its unit: converted to the nearest half degree Celsius.
    auto written = HomeChange::fromArguments(args(R"({"temperature":"72F"})"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, HomeChange::targetTemp(22));
    written = HomeChange::fromArguments(args(R"({"temperature":"68 °F"})"));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, HomeChange::targetTemp(20));
    // 100 °F is 38 °C: still out of range.
    EXPECT_EQ(HomeChange::fromArguments(args(R"({"temperature":"100F"})")).error().message,
              QStringLiteral("Keep the temperature between 10° and 32°."));
    // A bare 72 can only be Fahrenheit: the reply says so, and what it would be.
    const auto bare = HomeChange::fromArguments(args(R"({"temperature":72})"));
    ASSERT_FALSE(bare);
    EXPECT_EQ(bare.error().message, QStringLiteral("Keep the temperature between 10° and 32° Celsius: 72°F would be 22°C."));
}

TEST(HomeChangeSummary, ShortTextsOfEachChange)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(HomeChange::power(true).summary(), QStringLiteral("on"));
    EXPECT_EQ(HomeChange::power(false).summary(), QStringLiteral("off"));
    EXPECT_EQ(HomeChange::level(0.5).summary(), QStringLiteral("to 50%"));
    EXPECT_EQ(HomeChange::level(0.005).summary(), QStringLiteral("to 1%")) << "halves away from zero";
    EXPECT_EQ(HomeChange::volume(30.4).summary(), QStringLiteral("volume 30"));
    EXPECT_EQ(HomeChange::volumeStep(0).summary(), QStringLiteral("volume down"));
    EXPECT_EQ(HomeChange::volumeStep(2).summary(), QStringLiteral("volume up"));
    EXPECT_EQ(HomeChange::targetTemp(21.5).summary(), QStringLiteral("to 21.5°"));
    EXPECT_EQ(HomeChange::targetTemp(20).summary(), QStringLiteral("to 20°"));
    EXPECT_EQ(HomeChange::mode(QStringLiteral("cool")).summary(), QStringLiteral("to cool"));
    EXPECT_EQ(HomeChange::input(QStringLiteral("HDMI 1")).summary(), QStringLiteral("to HDMI 1"));
    EXPECT_EQ(HomeChange::lock().summary(), QStringLiteral("locked"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(HomeChange::targetTemp(21.5).summary(), QStringLiteral("to 21,5°"));
    QLocale::setDefault(QLocale::c());
}
