// The home tools over the real device store and hub, with a backend the test plays: what
// home_status tells, the safety split between home_set and home_secure, the confirmations and
// the replies, and what reaches the backend.
#include "home/hometools.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"

#include "agent/tooltestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;

namespace {

class RecordingBackend final : public HomeBackend
{
public:
    QString id() const override { return QStringLiteral("local"); }
    QCoro::Task<QList<HomeDevice>> devices() override { co_return QList<HomeDevice>{}; }
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) override
    {
        sent << std::pair{device.name, change};
        co_return HomeDone{said};
    }
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice) override { co_return {}; }
    QList<std::pair<QString, HomeChange>> sent;
    QString said; // what the device says it did instead, when it couldn't do the change
};

HomeDevice device(const QString &name, const QString &room, const QString &kind)
{
    return {QStringLiteral("local:") + name + QStringLiteral(":0"), name, room, kind, QStringLiteral("local")};
}

struct Tools {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-tools-test")};
    HomeStore store{std::nullopt};
    RecordingBackend backend;
    HomeHub hub{store, settings, {&backend}, {folder.file(QStringLiteral("shortcuts"))}};
    HomeToolServices services;
    QList<ToolPtr> tools;

    explicit Tools(bool on = true)
    {
        if (on)
            settings.setValue(QStringLiteral("home.enabled"), true);
        services.store = &store;
        services.enabled = [this] { return hub.enabled(); };
        services.send = [this](HomeDevice d, HomeChange c) { return hub.set(std::move(d), std::move(c)); };
        tools = homeTools(services);
    }
    const MivanTool &tool(int i) const { return *tools[i]; }
    std::expected<ToolReply, ToolError> run(int i, const char *arguments)
    {
        test::FakeToolContext context;
        return test::await(tool(i).run(QJsonDocument::fromJson(arguments).object(), context));
    }
    QJsonObject reply(int i, const char *arguments)
    {
        const auto r = run(i, arguments);
        EXPECT_TRUE(r);
        return r ? QJsonDocument::fromJson(r->text.toUtf8()).object() : QJsonObject();
    }
};

QJsonObject args(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(HomeTools, InOrderWithTheirRisksAndFlags)
{
    Tools t;
    ASSERT_EQ(t.tools.size(), 3);
    EXPECT_EQ(t.tool(0).name(), QStringLiteral("home_status"));
    EXPECT_TRUE(t.tool(0).readOnly());
    EXPECT_EQ(t.tool(1).risk(), Risk::Change);
    EXPECT_EQ(t.tool(2).risk(), Risk::Dangerous);
    EXPECT_TRUE(t.tool(2).mustAskReason({}));
    EXPECT_EQ(t.tool(1).schema().value(QStringLiteral("properties")).toObject().value(QStringLiteral("mode")).toObject()
                  .value(QStringLiteral("enum")).toVariant().toStringList(),
              homeModes());
}

TEST(HomeTools, WithHomeOffStatusSaysSoAndChangesAreRefused)
{
    Tools t(false);
    const QJsonObject off = t.reply(0, "{}");
    EXPECT_EQ(off.value(QStringLiteral("home")).toString(), QStringLiteral("off"));
    EXPECT_EQ(off.value(QStringLiteral("note")).toString(), QStringLiteral("Home is off. The user can turn it on in Settings › Home."));
    EXPECT_EQ(t.run(1, R"({"device":"Lamp","power":"on"})").error().message,
              QStringLiteral("Home is off. The user can turn it on in Settings › Home."));
}

TEST(HomeTools, StatusListsTheRoomAskedForWithWhatItKnows)
{
    Tools t;
    HomeDevice thermostat = device(QStringLiteral("Thermostat"), QStringLiteral("Bedroom"), QStringLiteral("thermostat"));
    thermostat.state = HomeState{};
    thermostat.state->currentTemp = 21.5;
    thermostat.state->targetTemp = 22;
    HomeDevice lamp = device(QStringLiteral("Lamp"), QStringLiteral("Office"), QStringLiteral("light"));
    lamp.state = HomeState{};
    lamp.state->on = true;
    lamp.state->level = 0.4;
    lamp.unreachable = true;
    t.store.merge({thermostat, lamp});

    const QJsonObject bed = t.reply(0, R"({"room":"BED"})");
    const QJsonArray listed = bed.value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("Thermostat")},
                                                 {QStringLiteral("room"), QStringLiteral("Bedroom")},
                                                 {QStringLiteral("kind"), QStringLiteral("Thermostat")},
                                                 {QStringLiteral("temperature"), 21.5},
                                                 {QStringLiteral("set_to"), 22}}));
    EXPECT_EQ(bed.value(QStringLiteral("note")).toString(), QStringLiteral("Answer in a line or two."));
    const QJsonObject office = t.reply(0, R"({"room":"office"})");
    EXPECT_FALSE(office.value(QStringLiteral("devices")).toArray()[0].toObject().contains(QStringLiteral("level")));
    EXPECT_TRUE(office.value(QStringLiteral("devices")).toArray()[0].toObject().value(QStringLiteral("unreachable")).toBool())
        << "a device that didn't answer isn't reported as simply on or off";
    // Nor with the state it had when it last answered: a TV that stopped answering isn't "on".
    EXPECT_EQ(office.value(QStringLiteral("devices")).toArray()[0].toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Lamp")},
                           {QStringLiteral("room"), QStringLiteral("Office")},
                           {QStringLiteral("kind"), QStringLiteral("Light")},
                           {QStringLiteral("unreachable"), true}}));
    EXPECT_EQ(t.reply(0, R"({"room":"garage"})").value(QStringLiteral("note")).toString(),
              QStringLiteral("No devices yet: they're connected on the Home page."));
}

TEST(HomeTools, SetAsksWithTheChangeAndCarriesItOut)
{
    Tools t;
    t.store.merge({device(QStringLiteral("Desk lamp"), QStringLiteral("Office"), QStringLiteral("light")),
                   device(QStringLiteral("TV"), QStringLiteral("Living room"), QStringLiteral("tv"))});
    const auto asked = t.tool(1).confirmation(args(R"({"device":"Desk lamp","level":40})"));
    ASSERT_TRUE(asked && *asked);
    EXPECT_EQ((*asked)->title, QStringLiteral("Turn Desk lamp to 40%?"));
    EXPECT_EQ((*asked)->detail, QStringLiteral("Office · Light"));
    EXPECT_EQ((*asked)->confirmLabel, QStringLiteral("Do it"));

    const auto done = t.run(1, R"({"device":"Desk lamp","level":40})");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, QStringLiteral(R"({"done":"Desk lamp to 40%"})"));
    ASSERT_EQ(t.backend.sent.size(), 1);
    EXPECT_EQ(t.backend.sent[0].second, HomeChange::level(0.4));

    ASSERT_TRUE(t.run(1, R"({"device":"Living room TV","power":"off","level":10})"));
    EXPECT_EQ(t.backend.sent.last(), (std::pair{QStringLiteral("TV"), HomeChange::power(false)}));
}

// A TV that can only press its input key once: the reply says that, not that the input was chosen.
TEST(HomeTools, TheReplySaysWhatTheDeviceReallyDid)
{
    Tools t;
    t.store.merge({device(QStringLiteral("TV"), QStringLiteral("Living room"), QStringLiteral("tv"))});
    t.backend.said = QStringLiteral("Pressed the TV's input button once; choose HDMI 2 on the TV's screen.");
    const auto done = t.run(1, R"({"device":"TV","input":"HDMI 2"})");
    ASSERT_TRUE(done);
    EXPECT_EQ(QJsonDocument::fromJson(done->text.toUtf8()).object().value(QStringLiteral("done")).toString(), t.backend.said);
}

TEST(HomeTools, SafetyDevicesOnlyThroughHomeSecureAndOnlyToSecureThem)
{
    Tools t;
    t.store.merge({device(QStringLiteral("Front door"), {}, QStringLiteral("lock")),
                   device(QStringLiteral("Oven"), QStringLiteral("Kitchen"), QStringLiteral("oven")),
                   device(QStringLiteral("Lamp"), {}, QStringLiteral("light"))});
    EXPECT_EQ(t.run(1, R"({"device":"Front door","lock":"lock"})").error().message,
              QStringLiteral("Front door keeps the home safe: that's home_secure, which asks the user first, every time."));
    EXPECT_EQ(t.run(2, R"({"device":"Lamp","power":"off"})").error().message,
              QStringLiteral("Lamp isn't one of the home's safety things: use home_set."));
    EXPECT_EQ(t.run(2, R"({"device":"Oven","power":"on"})").error().message,
              QStringLiteral("Mivel only locks or switches these off — never unlocks, disarms or opens. That stays with the user."));
    EXPECT_EQ(t.run(2, R"({"device":"Front door","lock":"unlock"})").error().message,
              QStringLiteral("Mivel can lock, but never unlocks or disarms anything — that stays with you."));
    EXPECT_TRUE(t.backend.sent.isEmpty());

    const auto oven = t.tool(2).confirmation(args(R"({"device":"Oven","power":"off"})"));
    ASSERT_TRUE(oven && *oven);
    EXPECT_EQ((*oven)->title, QStringLiteral("Switch Oven off?"));
    EXPECT_EQ((*oven)->confirmLabel, QStringLiteral("Switch off"));
    EXPECT_EQ((*oven)->detail, QStringLiteral("Kitchen · Oven"));
    EXPECT_EQ(t.run(2, R"({"device":"Oven","power":"off"})")->text, QStringLiteral(R"({"done":"Oven off"})"));
    const auto door = t.tool(2).confirmation(args(R"({"device":"Front door","lock":"lock"})"));
    EXPECT_EQ((*door)->title, QStringLiteral("Lock Front door?"));
    EXPECT_EQ((*door)->confirmLabel, QStringLiteral("Lock"));
    EXPECT_EQ(t.run(2, R"({"device":"Front door","lock":"lock"})")->text, QStringLiteral(R"({"done":"Front door locked"})"));
}

TEST(HomeTools, AnUnknownNameListsTheFirstTwelveDevices)
{
    Tools t;
    EXPECT_EQ(t.run(1, R"({"device":"Garden","power":"on"})").error().message,
              QStringLiteral("There's no Garden in the home Mivel knows."));
    QList<HomeDevice> fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << device(QStringLiteral("Light %1").arg(i), {}, QStringLiteral("light"));
    t.store.merge(fifteen);
    const QString message = t.run(1, R"({"device":"Garden","power":"on"})").error().message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("There's no Garden in the home Mivel knows — it knows: Light 1, Light 2,")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("Light 12.")));
    EXPECT_FALSE(message.contains(QStringLiteral("Light 13")));
    EXPECT_EQ(t.run(1, R"({"power":"on"})").error().message, QStringLiteral("Which device?"));
}
