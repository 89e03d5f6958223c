#include "home/tv/rokudriver.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "tvfakes.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;
using Script = test::LoopbackServer::Script;

namespace {

const QByteArray kApps = R"(<?xml version="1.0" encoding="UTF-8" ?>
<apps>
	<app id="tvinput.hdmi1" type="tvin" version="1.0.0">HDMI 1</app>
	<app id="12" type="appl" version="5.2.0">Netflix</app>
	<app id="tvinput.dtv" type="tvin" version="1.0.0">Live TV &amp; more</app>
	<app id="2285" subtype="rsga" type="appl" version="6.5.1">Hulu</app>
</apps>
)";

// A Roku on loopback: its device-info, its apps and every key press recorded.
struct FakeRoku {
    test::LoopbackServer server;
    QByteArray powerMode = "PowerOn";
    int status = 200;
    FakeRoku()
    {
        server.setHandler([this](const test::LoopbackServer::Request &r) {
            if (status != 200)
                return Script::complete(status, "", "text/plain");
            if (r.path() == "/query/device-info")
                return Script::complete(200,
                                        "<device-info><user-device-name>Den</user-device-name>"
                                        "<friendly-device-name>Roku Ultra</friendly-device-name>"
                                        "<power-mode>" + powerMode + "</power-mode></device-info>",
                                        "text/xml");
            if (r.path() == "/query/apps")
                return Script::complete(200, kApps, "text/xml");
            return Script::complete(200, "", "text/plain");
        });
    }
    TVConnection tv() const
    {
        TVConnection c{QStringLiteral("roku1"), TVBrand::roku, QStringLiteral("192.168.1.50")};
        c.testHTTPPort = server.port();
        return c;
    }
    QList<QByteArray> posts() const
    {
        QList<QByteArray> out;
        for (const auto &r : server.requests())
            if (r.method == "POST")
                out << r.target;
        return out;
    }
};

} // namespace

TEST(RokuAnswers, ReadsInputsAndPowerFromTheText)
{
    const QList<RokuDriver::App> apps = RokuDriver::apps(QString::fromUtf8(kApps));
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0], (RokuDriver::App{"tvinput.hdmi1", "HDMI 1"}));
    EXPECT_EQ(apps[1], (RokuDriver::App{"tvinput.dtv", "Live TV &amp; more"})); // taken raw
    EXPECT_TRUE(RokuDriver::apps(QStringLiteral("<apps></apps>")).isEmpty());
    // A piece without a name doesn't stop the reading of the next.
    EXPECT_EQ(RokuDriver::apps(QStringLiteral("<app id=\"tvinput.a\"</app><app id=\"tvinput.b\">B</app>")).size(), 1);
    EXPECT_TRUE(RokuDriver::powerOn(QStringLiteral("<device-info></device-info>")));
    EXPECT_TRUE(RokuDriver::powerOn(QStringLiteral("<power-mode>PowerOn</power-mode>")));
    EXPECT_FALSE(RokuDriver::powerOn(QStringLiteral("<power-mode>DisplayOff</power-mode>")));
    EXPECT_TRUE(RokuDriver::powerOn(QStringLiteral("</power-mode>Ready<power-mode>")));
}

TEST(RokuDriver, ReadsTheStateOfADevice)
{
    FakeRoku roku;
    const auto state = test::await(RokuDriver().state(roku.tv(), test::tvTestContext()));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->on, true);
    EXPECT_EQ(state->inputs, (QStringList{"HDMI 1", "Live TV &amp; more"}));
    EXPECT_FALSE(state->volume);
    roku.powerMode = "Standby";
    EXPECT_EQ(test::await(RokuDriver().state(roku.tv(), test::tvTestContext()))->on, false);
    const auto name = test::await(RokuDriver::deviceName(roku.tv(), test::tvTestContext()));
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, std::optional<QString>(QStringLiteral("Den")));
}

TEST(RokuDriver, ControlByAppsSwitchedOffIsNamed)
{
    FakeRoku roku;
    roku.status = 403;
    const auto state = test::await(RokuDriver().state(roku.tv(), test::tvTestContext()));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().message(), QStringLiteral("Turn on Control by mobile apps in the Roku's settings "
                                                      "(Settings \u203a System \u203a Advanced system settings)."));
    roku.status = 500;
    EXPECT_EQ(test::await(RokuDriver().state(roku.tv(), test::tvTestContext())).error(), TVError::notAnswering());
}

TEST(RokuDriver, PressesKeysForEachChange)
{
    struct Case {
        TVChange change;
        QList<QByteArray> posts;
        std::optional<QString> error;
    };
    const QList<QByteArray> tenUp(10, "/keypress/VolumeUp");
    const Case cases[] = {
        {TVChange::power(true), {"/keypress/PowerOn"}, {}}, // test mode: no port check, no wake
        {TVChange::power(false), {"/keypress/PowerOff"}, {}},
        {TVChange::volumeStep(25), tenUp, {}},
        {TVChange::volumeStep(-3), {"/keypress/VolumeDown", "/keypress/VolumeDown", "/keypress/VolumeDown"}, {}},
        {TVChange::volumeStep(0), {}, {}},
        {TVChange::input(QStringLiteral("HDMI 1")), {"/launch/tvinput.hdmi1"}, {}},
        {TVChange::input(QStringLiteral("hdmi 1")), {}, QStringLiteral("This TV has no input called hdmi 1.")},
        {TVChange::volume(40), {}, QStringLiteral("A Roku only takes volume up and down.")},
        {TVChange::level(0.5), {}, QStringLiteral("A TV can't do that.")},
    };
    for (const Case &c : cases) {
        FakeRoku roku;
        const auto done = test::await(RokuDriver().send(c.change, roku.tv(), test::tvTestContext()));
        EXPECT_EQ(roku.posts(), c.posts) << int(c.change.kind) << " " << c.change.steps;
        if (c.error) {
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error().message(), *c.error);
        } else {
            EXPECT_TRUE(done);
        }
    }
}

TEST(RokuDriver, AnOutsideHostIsRefusedBeforeAnyRequest)
{
    TVConnection tv{QStringLiteral("r"), TVBrand::roku, QStringLiteral("8.8.4.4")};
    const auto state = test::await(RokuDriver().state(tv, test::tvTestContext()));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error(), TVError::notLocal());
}
