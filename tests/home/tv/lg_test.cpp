#include "home/tv/lgdriver.h"

#include "support/coro.h"
#include "tvfakes.h"

#include <QJsonArray>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;

namespace {

// A webOS TV speaking the second-screen protocol over a plain web socket.
struct FakeWebOS {
    test::FakeSocketTV socket;
    QString acceptedKey = QStringLiteral("key-123");
    bool promptFirst = true;      // a client without a key is answered with the prompt response
    bool grantOnPrompt = false;   // then the user chooses Allow
    QJsonObject power{{"state", "Screen Off"}};
    QJsonObject volume{{"volumeStatus", QJsonObject{{"volume", 12}}}, {"volume", 30}};
    QJsonArray devices{QJsonObject{{"id", "HDMI_1"}, {"label", "HDMI 1"}}, QJsonObject{{"id", "HDMI_2"}, {"label", "Console"}}};
    QStringList failing; // uris answered with an error reply
    QStringList uris;

    FakeWebOS()
    {
        socket.onMessage = [this](QWebSocket *c, const QJsonObject &m) {
            const QString type = m.value("type").toString();
            if (type == "register") {
                const QString key = m.value("payload").toObject().value("client-key").toString();
                if (!key.isEmpty() && key == acceptedKey) {
                    socket.send(c, {{"type", "registered"}, {"id", "register"}, {"payload", QJsonObject{{"client-key", key}}}});
                } else if (promptFirst) {
                    socket.send(c, {{"type", "response"}, {"id", "register"}, {"payload", QJsonObject{{"pairingType", "PROMPT"}}}});
                    if (grantOnPrompt)
                        socket.send(c, {{"type", "registered"}, {"id", "register"}, {"payload", QJsonObject{{"client-key", acceptedKey}}}});
                } else {
                    socket.send(c, {{"type", "error"}, {"id", "register"}, {"error", "403 denied"}});
                }
                return;
            }
            const QString uri = m.value("uri").toString().mid(7);
            uris << uri;
            const QString id = m.value("id").toString();
            // a notification under another id comes first: it must be skipped
            socket.send(c, {{"type", "response"}, {"id", "late"}, {"payload", QJsonObject{{"state", "Suspend"}}}});
            if (failing.contains(uri)) {
                socket.send(c, {{"type", "error"}, {"id", id}, {"error", "500 Application error"},
                                {"payload", QJsonObject{{"returnValue", false}, {"errorText", "Volume is locked"}}}});
                return;
            }
            QJsonObject payload{{"returnValue", true}};
            if (uri == "com.webos.service.tvpower/power/getPowerState")
                payload = power;
            else if (uri == "audio/getVolume")
                payload = volume;
            else if (uri == "tv/getExternalInputList")
                payload = QJsonObject{{"devices", devices}};
            socket.send(c, {{"type", "response"}, {"id", id}, {"payload", payload}});
        };
    }
    TVConnection tv(std::optional<QString> key = QStringLiteral("key-123")) const
    {
        TVConnection c{QStringLiteral("lg1"), TVBrand::lg, QStringLiteral("192.168.1.40")};
        c.token = key;
        c.testPort = socket.port();
        return c;
    }
    QStringList ids() const
    {
        QStringList out;
        for (const QJsonObject &m : socket.received)
            if (m.value("type") == "request")
                out << m.value("id").toString();
        return out;
    }
};

} // namespace

TEST(LGDriver, PairingWaitsPastThePromptForTheKey)
{
    FakeWebOS tv;
    tv.grantOnPrompt = true;
    const auto paired = test::await(LGDriver::pair(tv.tv(std::nullopt), std::chrono::seconds(5), test::tvTestContext()));
    ASSERT_TRUE(paired);
    EXPECT_EQ(paired->clientKey, QStringLiteral("key-123"));
    ASSERT_EQ(tv.socket.received.size(), 1);
    const QJsonObject reg = tv.socket.received.first();
    EXPECT_FALSE(reg.value("payload").toObject().contains("client-key"));
    EXPECT_EQ(reg.value("payload").toObject().value("manifest").toObject().value("permissions").toArray().size(), 11);
}

TEST(LGDriver, ARefusedPairingSaysSo)
{
    FakeWebOS tv;
    tv.promptFirst = false;
    const auto paired = test::await(LGDriver::pair(tv.tv(std::nullopt), std::chrono::seconds(5), test::tvTestContext()));
    ASSERT_FALSE(paired);
    EXPECT_EQ(paired.error(), TVError::refused());
}

TEST(LGDriver, AKeyTheTVNoLongerTakesAsksToConnectAgainAtOnce)
{
    FakeWebOS tv;
    const auto state = test::await(LGDriver().state(tv.tv(std::nullopt), test::tvTestContext()));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error().message(), QStringLiteral("This TV needs connecting again."));
    EXPECT_TRUE(tv.uris.isEmpty());
}

TEST(LGDriver, ReadsPowerVolumeAndInputsSkippingOtherReplies)
{
    FakeWebOS tv;
    const auto state = test::await(LGDriver().state(tv.tv(), test::tvTestContext()));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->on, true); // Screen Off is on
    EXPECT_EQ(state->volume, 12.0);
    EXPECT_EQ(state->inputs, (QStringList{"HDMI 1", "Console"}));
    EXPECT_EQ(tv.ids(), (QStringList{"r0", "r1", "r2"}));
}

TEST(LGAnswers, PowerAndVolumeReadings)
{
    struct Case {
        QJsonObject power;
        QJsonObject volume;
        std::optional<bool> on;
        std::optional<double> level;
    };
    const Case cases[] = {
        {{{"state", "SCREEN SAVER"}}, {{"volume", 30}}, true, 30},
        {{{"state", "Active"}}, {{"volumeStatus", QJsonObject{{"volume", 12}}}, {"volume", 30}}, true, 12},
        {{{"state", "Suspend"}}, {{"volume", "30"}}, false, {}},
        {{}, {}, true, {}},
    };
    for (const Case &c : cases) {
        const TVState s = LGDriver::stateFrom({{c.power, false}, {c.volume, false}, {{}, false}});
        EXPECT_EQ(s.on, c.on);
        EXPECT_EQ(s.volume, c.level);
        EXPECT_FALSE(s.inputs);
    }
    // An error reply says nothing about the TV.
    const TVState unknown = LGDriver::stateFrom({{{{"state", "Suspend"}}, true}});
    EXPECT_FALSE(unknown.on);
}

TEST(LGDriver, VolumeStepsGoInOneConnectionAtMostTen)
{
    FakeWebOS tv;
    ASSERT_TRUE(test::await(LGDriver().send(TVChange::volumeStep(-15), tv.tv(), test::tvTestContext())));
    EXPECT_EQ(tv.uris, QStringList(10, QStringLiteral("audio/volumeDown")));
    EXPECT_EQ(tv.ids(), (QStringList{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"}));
    EXPECT_EQ(tv.socket.connections, 1);
    FakeWebOS quiet;
    ASSERT_TRUE(test::await(LGDriver().send(TVChange::volumeStep(0), quiet.tv(), test::tvTestContext())));
    EXPECT_TRUE(quiet.uris.isEmpty());
    EXPECT_EQ(quiet.socket.received.size(), 1); // registered, nothing asked
}

TEST(LGDriver, SwitchesToTheInputWithThatExactLabel)
{
    FakeWebOS tv;
    ASSERT_TRUE(test::await(LGDriver().send(TVChange::input(QStringLiteral("Console")), tv.tv(), test::tvTestContext())));
    EXPECT_EQ(tv.uris, (QStringList{"tv/getExternalInputList", "tv/switchInput"}));
    EXPECT_EQ(tv.socket.received.last().value("payload").toObject().value("inputId"), QJsonValue("HDMI_2"));
    FakeWebOS other;
    const auto wrongCase = test::await(LGDriver().send(TVChange::input(QStringLiteral("console")), other.tv(), test::tvTestContext()));
    ASSERT_FALSE(wrongCase);
    EXPECT_EQ(wrongCase.error().message(), QStringLiteral("This TV has no input called console."));
    EXPECT_EQ(other.uris, (QStringList{"tv/getExternalInputList"}));
    // "Change on TV" on a TV that listed no inputs: said, never an empty name switched to.
    FakeWebOS bare;
    bare.devices = {};
    const auto none = test::await(LGDriver().send(TVChange::input(QString()), bare.tv(), test::tvTestContext()));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), QStringLiteral("This TV didn't list its inputs: choose one with its remote."));
    EXPECT_EQ(bare.uris, (QStringList{"tv/getExternalInputList"}));
}

TEST(LGDriver, AChangeTheTVAnswersWithAnErrorIsNotReportedDone)
{
    FakeWebOS tv;
    tv.failing << QStringLiteral("audio/setVolume");
    const auto done = test::await(LGDriver().send(TVChange::volume(42.5), tv.tv(), test::tvTestContext()));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), QStringLiteral("The TV refused that: Volume is locked."));
    EXPECT_EQ(tv.socket.received.last().value("payload").toObject().value("volume"), QJsonValue(43));
}

TEST(LGDriver, ATVThatIsOffIsWokenWhenTheScreenRequestFails)
{
    // Nothing listens: the turn-on-screen request can't be made, so Wake-on-LAN runs, and
    // without a hardware address that fails plainly.
    FakeWebOS tv;
    TVConnection off = tv.tv();
    off.testPort = 1; // nothing there
    const auto done = test::await(LGDriver().send(TVChange::power(true), off, test::tvTestContext()));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), TVError::cantWake());
    const auto level = test::await(LGDriver().send(TVChange::level(0.3), tv.tv(), test::tvTestContext()));
    EXPECT_EQ(level.error().message(), QStringLiteral("A TV can't do that."));
}

TEST(LGDriver, APairedTVIsNeverSpokenToWithoutItsPin)
{
    // Outside a test run the socket is TLS to the TV's own port: without a recorded pin there is
    // nothing to hold the TV to, so nothing is sent at all.
    TVContext context = test::tvTestContext();
    context.testPorts = false;
    TVConnection tv{QStringLiteral("lg"), TVBrand::lg, QStringLiteral("127.0.0.1")};
    tv.token = QStringLiteral("key-123");
    const auto state = test::await(LGDriver().state(tv, context));
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error(), TVError::pairAgain());
}
