#include "home/tv/samsungdriver.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/wait.h"
#include "tvfakes.h"

#include <QProcess>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::tv;
using Script = test::LoopbackServer::Script;

namespace {

// A Samsung TV: its remote channel, its device information and its RenderingControl.
struct FakeSamsung {
    test::FakeSocketTV channel;
    test::LoopbackServer http;
    QString connectEvent = QStringLiteral("ms.channel.connect");
    QByteArray powerState = "on";
    int volumeStatus = 200;

    FakeSamsung()
    {
        channel.onOpen = [this](QWebSocket *c, const QString &) {
            channel.send(c, {{"event", "ms.channel.clientConnect"}});
            channel.send(c, {{"data", "no event here"}});
            channel.send(c, {{"event", connectEvent}, {"data", QJsonObject{{"token", "tok9"}}}});
        };
        http.route("/api/v2/", [this](const auto &) {
            return Script::complete(200, R"({"device":{"PowerState":")" + powerState + R"("}})");
        });
        http.route("/upnp/control/RenderingControl1", [this](const test::LoopbackServer::Request &r) {
            if (volumeStatus != 200)
                return Script::complete(volumeStatus, "<fault/>", "text/xml");
            if (r.header("soapaction").contains("GetVolume"))
                return Script::complete(200, "<s:Envelope><s:Body><u:GetVolumeResponse><CurrentVolume>17</CurrentVolume>"
                                             "</u:GetVolumeResponse></s:Body></s:Envelope>", "text/xml");
            return Script::complete(200, "<ok/>", "text/xml");
        });
    }
    TVConnection tv(std::optional<QString> token = std::nullopt) const
    {
        TVConnection c{QStringLiteral("s1"), TVBrand::samsung, QStringLiteral("192.168.1.60")};
        c.token = token;
        c.testPort = channel.port();
        c.testHTTPPort = http.port();
        return c;
    }
    QStringList keys() const
    {
        QStringList out;
        for (const QJsonObject &m : channel.received)
            out << m.value("params").toObject().value("DataOfCmd").toString();
        return out;
    }
    QList<QByteArray> soap() const
    {
        QList<QByteArray> out;
        for (const auto &r : http.requests())
            if (r.path() == "/upnp/control/RenderingControl1")
                out << r.header("soapaction");
        return out;
    }
};

} // namespace

TEST(SamsungDriver, ConnectingSkipsOtherEventsAndTakesTheToken)
{
    FakeSamsung tv;
    auto connected = test::await(SamsungDriver::connect(tv.tv(), std::chrono::seconds(5), test::tvTestContext()));
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->token, QStringLiteral("tok9"));
    connected->socket->close();
    EXPECT_EQ(tv.channel.targets.last(), QStringLiteral("/api/v2/channels/samsung.remote.control?name=TWl2ZWw="));
    auto again = test::await(SamsungDriver::connect(tv.tv(QStringLiteral("tok9")), std::chrono::seconds(5), test::tvTestContext()));
    ASSERT_TRUE(again);
    again->socket->close();
    EXPECT_EQ(tv.channel.targets.last(), QStringLiteral("/api/v2/channels/samsung.remote.control?name=TWl2ZWw=&token=tok9"));
}

TEST(SamsungDriver, ARefusalOnTheTVIsRefused)
{
    FakeSamsung tv;
    tv.connectEvent = QStringLiteral("ms.channel.unauthorized");
    const auto connected = test::await(SamsungDriver::connect(tv.tv(), std::chrono::seconds(30), test::tvTestContext()));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().message(), QStringLiteral("The TV said no. Try again and choose Allow on its screen."));
    // A failing channel: refused while pairing, not answering before key presses.
    TVConnection gone = tv.tv();
    gone.testPort = 1;
    EXPECT_EQ(test::await(SamsungDriver::connect(gone, std::chrono::seconds(30), test::tvTestContext())).error(), TVError::refused());
    EXPECT_EQ(test::await(SamsungDriver::connect(gone, std::chrono::seconds(3), test::tvTestContext())).error(),
              TVError::notAnswering());
}

TEST(SamsungDriver, ReadsPowerFromDeviceInformationAndVolumeByRenderingControl)
{
    FakeSamsung tv;
    const auto on = test::await(SamsungDriver().state(tv.tv(), test::tvTestContext()));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->on, true);
    EXPECT_EQ(on->volume, 17.0);
    FakeSamsung standby;
    standby.powerState = "StandBy";
    const auto off = test::await(SamsungDriver().state(standby.tv(), test::tvTestContext()));
    ASSERT_TRUE(off);
    EXPECT_EQ(off->on, false);
    EXPECT_TRUE(standby.soap().isEmpty());
    FakeSamsung noVolume;
    noVolume.volumeStatus = 500;
    const auto quiet = test::await(SamsungDriver().state(noVolume.tv(), test::tvTestContext()));
    ASSERT_TRUE(quiet);
    EXPECT_FALSE(quiet->volume);
    EXPECT_FALSE(SamsungDriver::currentVolume("<CurrentVolume>loud</CurrentVolume>"));
    EXPECT_TRUE(SamsungDriver::powerOn("not json"));
    EXPECT_TRUE(SamsungDriver::powerOn(R"({"other":1})"));
}

TEST(SamsungDriver, PressesTheRemoteKeysOfEachChange)
{
    struct Case {
        TVChange change;
        QStringList keys;
    };
    const Case cases[] = {
        {TVChange::volumeStep(-25), QStringList(10, QStringLiteral("KEY_VOLDOWN"))},
        {TVChange::volumeStep(3), QStringList(3, QStringLiteral("KEY_VOLUP"))},
        {TVChange::volumeStep(0), {}},
        {TVChange::power(true), {}},  // already on
        {TVChange::power(false), {"KEY_POWER"}},
    };
    for (const Case &c : cases) {
        FakeSamsung tv;
        ASSERT_TRUE(test::await(SamsungDriver().send(c.change, tv.tv(QStringLiteral("tok9")), test::tvTestContext())));
        EXPECT_EQ(tv.keys(), c.keys) << c.change.steps;
        if (!c.keys.isEmpty())
            EXPECT_EQ(tv.channel.received.first(),
                      (QJsonObject{{"method", "ms.remote.control"},
                                   {"params", QJsonObject{{"Cmd", "Click"}, {"DataOfCmd", c.keys.first()}, {"Option", "false"},
                                                          {"TypeOfRemote", "SendRemoteKey"}}}}));
    }
}

TEST(SamsungDriver, AnInputChangeSaysItOnlyPressedSource)
{
    FakeSamsung tv;
    const auto done = test::await(SamsungDriver().send(TVChange::input(QStringLiteral("HDMI 2")), tv.tv(), test::tvTestContext()));
    ASSERT_TRUE(done);
    EXPECT_EQ(tv.keys(), QStringList{"KEY_SOURCE"});
    EXPECT_TRUE(done->said.contains(QStringLiteral("Source"))) << done->said.toStdString();
    EXPECT_TRUE(done->said.contains(QStringLiteral("HDMI 2")));
}

TEST(SamsungDriver, TurningOffATVThatDoesNotAnswerIsNotReportedDone)
{
    TVConnection tv{QStringLiteral("s"), TVBrand::samsung, QStringLiteral("192.168.1.61")};
    tv.testPort = 1;
    tv.testHTTPPort = 1;
    const auto done = test::await(SamsungDriver().send(TVChange::power(false), tv, test::tvTestContext()));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), TVError::notAnswering());
}

TEST(SamsungDriver, SetsTheVolumeWithAWellFormedSoapAction)
{
    FakeSamsung tv;
    ASSERT_TRUE(test::await(SamsungDriver().send(TVChange::volume(42.5), tv.tv(), test::tvTestContext())));
    ASSERT_EQ(tv.soap(), (QList<QByteArray>{"\"urn:schemas-upnp-org:service:RenderingControl:1#SetVolume\""}));
    const QByteArray body = tv.http.requests().last().body;
    EXPECT_TRUE(body.contains("<InstanceID>0</InstanceID><Channel>Master</Channel><DesiredVolume>43</DesiredVolume>"))
        << body.constData();
    EXPECT_EQ(tv.http.requests().last().header("content-type"), "text/xml; charset=utf-8");
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    ASSERT_TRUE(xmllint.waitForStarted()) << "xmllint (libxml2-utils) is needed";
    xmllint.write(body);
    xmllint.closeWriteChannel();
    ASSERT_TRUE(xmllint.waitForFinished());
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
    FakeSamsung refusing;
    refusing.volumeStatus = 500;
    const auto refused = test::await(SamsungDriver().send(TVChange::volume(42.4), refusing.tv(), test::tvTestContext()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), QStringLiteral("This TV only takes volume up and down."));
    EXPECT_TRUE(refusing.http.requests().last().body.contains("<DesiredVolume>42</DesiredVolume>"));
}

TEST(SamsungDriver, KeyPressesNeedThePinRecordedAtPairing)
{
    TVContext context = test::tvTestContext();
    context.testPorts = false;
    TVConnection tv{QStringLiteral("s"), TVBrand::samsung, QStringLiteral("127.0.0.1")};
    tv.token = QStringLiteral("tok9");
    const auto pressed = test::await(SamsungDriver::press({QStringLiteral("KEY_VOLUP")}, tv, context));
    ASSERT_FALSE(pressed);
    EXPECT_EQ(pressed.error(), TVError::pairAgain());
    // Pairing itself trusts the certificate on first use (nothing listens here, so it fails to connect).
    EXPECT_EQ(test::await(SamsungDriver::connect(tv, std::chrono::seconds(11), context)).error(), TVError::refused());
}
