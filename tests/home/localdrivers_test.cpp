// The local backend and its five drivers against loopback fakes that speak each device's
// published interface: the Hue bridge's REST API, Shelly generation 1 and the generation 2 RPC,
// WLED's JSON API, Nanoleaf's OpenAPI and Elgato's light API. Every device is addressed in test
// mode (plain HTTP to 127.0.0.1 at its test port) with its stored host still checked.
#include "home/localbackend.h"

#include "home/homestore.h"
#include "home/localanswers.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;
using test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

LocalConnection connection(LocalBrand brand, const LoopbackServer &server, const QString &id = QStringLiteral("c1"))
{
    LocalConnection c;
    c.id = id;
    c.brand = brand;
    c.host = QStringLiteral("192.168.1.20");
    c.testPort = server.port();
    return c;
}

Script answer(const char *body, int status = 200)
{
    return Script::complete(status, QByteArray(body));
}

QJsonObject bodyOf(const LoopbackServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

TEST(LocalBackend, DeviceIdsSplitIntoConnectionAndKey)
{
    EXPECT_EQ(LocalBackend::splitID(QStringLiteral("local:abc:light:3")),
              (std::pair{QStringLiteral("abc"), QStringLiteral("light:3")}));
    EXPECT_EQ(LocalBackend::splitID(QStringLiteral("local:abc:0")), (std::pair{QStringLiteral("abc"), QStringLiteral("0")}));
    EXPECT_FALSE(LocalBackend::splitID(QStringLiteral("local::0")));
    EXPECT_FALSE(LocalBackend::splitID(QStringLiteral("tv:abc:0")));
    EXPECT_FALSE(LocalBackend::splitID(QStringLiteral("local:abc")));
}

TEST(LocalConnection, UrlsGoOnlyToTheHomeNetwork)
{
    LocalConnection hue;
    hue.id = QStringLiteral("b");
    hue.host = QStringLiteral("192.168.1.2");
    EXPECT_EQ(hue.url(QStringLiteral("api/x/lights"))->toString(), QStringLiteral("https://192.168.1.2:443/api/x/lights"));
    LocalConnection leaf;
    leaf.id = QStringLiteral("n");
    leaf.brand = LocalBrand::Nanoleaf;
    leaf.host = QStringLiteral("panels.local");
    EXPECT_EQ(leaf.url(QStringLiteral("api/v1/new"))->toString(), QStringLiteral("http://panels.local:16021/api/v1/new"));
    hue.testPort = 8123;
    EXPECT_EQ(hue.url(QStringLiteral("api"))->toString(), QStringLiteral("http://127.0.0.1:8123/api"));
    for (const char *host : {"8.8.8.8", "hue.example.com", "fd.example.com", "192.168.1.300", "172.32.0.1", "", "192.168.1.2/x"}) {
        SCOPED_TRACE(host);
        hue.host = QString::fromLatin1(host);
        EXPECT_FALSE(hue.url(QStringLiteral("api"))) << "the stored host is checked in test mode too";
    }
}

TEST(LocalConnection, RequestRulesStatusesBodiesAndHeaders)
{
    LoopbackServer server;
    server.route("/forbidden", [](const LoopbackServer::Request &) { return answer("{}", 403); });
    server.route("/broken", [](const LoopbackServer::Request &) { return answer("{}", 500); });
    server.route("/empty", [](const LoopbackServer::Request &) { return Script::complete(200, QByteArray(), "text/plain"); });
    server.route("/number", [](const LoopbackServer::Request &) { return answer("42"); });
    server.route("/echo", [](const LoopbackServer::Request &) { return answer(R"({"ok":true})"); });
    const LocalConnection c = connection(LocalBrand::Wled, server);

    auto forbidden = test::await(localConnectionRequest(c, QStringLiteral("forbidden"), QByteArrayLiteral("GET")));
    EXPECT_EQ(forbidden.error(), LocalError::of(LocalError::Kind::PairAgain));
    EXPECT_EQ(test::await(localConnectionRequest(c, QStringLiteral("broken"), QByteArrayLiteral("GET"))).error(),
              LocalError::of(LocalError::Kind::NotAnswering));
    EXPECT_EQ(test::await(localConnectionRequest(c, QStringLiteral("empty"), QByteArrayLiteral("GET")))->json, QJsonValue(QJsonObject()));
    EXPECT_EQ(test::await(localConnectionRequest(c, QStringLiteral("number"), QByteArrayLiteral("GET")))->json, QJsonValue(42));

    ASSERT_TRUE(test::await(localConnectionRequest(c, QStringLiteral("echo"), QByteArrayLiteral("POST"), QJsonObject{{QStringLiteral("on"), true}})));
    ASSERT_TRUE(test::await(localConnectionRequest(c, QStringLiteral("echo"), QByteArrayLiteral("GET"))));
    const auto &requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    const auto &post = requests[requests.size() - 2];
    EXPECT_EQ(post.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(bodyOf(post), (QJsonObject{{QStringLiteral("on"), true}}));
    EXPECT_FALSE(requests.last().hasHeader("content-type"));
    EXPECT_FALSE(requests.last().hasHeader("cookie"));

    LocalConnection outside = c;
    outside.host = QStringLiteral("8.8.8.8");
    const qsizetype before = server.requests().size();
    EXPECT_EQ(test::await(localConnectionRequest(outside, QStringLiteral("echo"), QByteArrayLiteral("GET"))).error(),
              LocalError::of(LocalError::Kind::NotLocal));
    EXPECT_EQ(server.requests().size(), before) << "nothing is sent for a host off the home network";
    EXPECT_EQ(LocalError::of(LocalError::Kind::NotLocal).message(), QStringLiteral("That address isn't on your home network."));
}

TEST(HueDriver, PairsReadsLightsWithRoomsAndSetsOneLight)
{
    LoopbackServer bridge;
    int pairings = 0;
    bridge.route("/api", [&](const LoopbackServer::Request &r) {
        EXPECT_EQ(bodyOf(r), (QJsonObject{{QStringLiteral("devicetype"), QStringLiteral("mivel#mac")}}));
        return ++pairings == 1 ? answer(R"([{"error":{"type":101,"address":"","description":"link button not pressed"}}])")
                               : answer(R"([{"success":{"username":"u83kQ"}}])");
    });
    bridge.route("/api/u83kQ/lights", [](const LoopbackServer::Request &) {
        return answer(R"({"1":{"name":"Desk","state":{"on":true,"bri":127,"reachable":true}},
                        "2":{"name":"Hall","state":{"on":false,"reachable":false}},
                        "3":{"name":"Sensor without state"}})");
    });
    bridge.route("/api/u83kQ/groups", [](const LoopbackServer::Request &) {
        return answer(R"({"1":{"type":"Room","name":"Office","lights":["1"]},
                        "2":{"type":"Zone","name":"Downstairs","lights":["2"]}})");
    });
    QList<QJsonObject> states;
    bridge.route("/api/u83kQ/lights/1/state", [&](const LoopbackServer::Request &r) {
        states << bodyOf(r);
        return answer(R"([{"success":{"/lights/1/state/on":true}}])");
    });
    bridge.route("/api/u83kQ/lights/2/state", [&](const LoopbackServer::Request &r) {
        states << bodyOf(r);
        // A 200 that carries an error list: the light didn't change.
        return answer(R"([{"error":{"type":201,"address":"/lights/2/state/bri","description":"parameter, bri, is not modifiable. Device is set to off."}}])");
    });
    LocalConnection hub = connection(LocalBrand::Hue, bridge, QStringLiteral("bridge"));
    const LocalDriver &hue = localDriver(LocalBrand::Hue);

    const auto waiting = test::await(hue.pair(hub));
    ASSERT_FALSE(waiting);
    EXPECT_EQ(waiting.error().message(), QStringLiteral("The bridge is waiting for its button to be pressed."));
    const auto paired = test::await(hue.pair(hub));
    ASSERT_TRUE(paired);
    EXPECT_EQ(paired->token, QStringLiteral("u83kQ"));

    EXPECT_EQ(test::await(hue.devices(hub)).error(), LocalError::of(LocalError::Kind::PairAgain)) << "no token, no request";
    hub.token = paired->token;
    const auto devices = test::await(hue.devices(hub));
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 2);
    EXPECT_EQ((*devices)[0].id, QStringLiteral("local:bridge:1"));
    EXPECT_EQ((*devices)[0].room, QStringLiteral("Office"));
    EXPECT_NEAR(*(*devices)[0].state->level, 127.0 / 254, 1e-9);
    EXPECT_FALSE((*devices)[0].unreachable);
    EXPECT_TRUE((*devices)[1].room.isEmpty()) << "a zone is not a room";
    EXPECT_EQ((*devices)[1].unreachable, true);
    EXPECT_FALSE((*devices)[1].state->level);

    ASSERT_TRUE(test::await(hue.set(hub, QStringLiteral("1"), HomeChange::level(0.25))));
    EXPECT_EQ(states.last(), (QJsonObject{{QStringLiteral("on"), true}, {QStringLiteral("bri"), 64}}));
    ASSERT_TRUE(test::await(hue.set(hub, QStringLiteral("1"), HomeChange::power(false))));
    EXPECT_EQ(states.last(), (QJsonObject{{QStringLiteral("on"), false}}));

    const auto refused = test::await(hue.set(hub, QStringLiteral("2"), HomeChange::level(0)));
    ASSERT_FALSE(refused) << "an error list in a 200 is a failure";
    EXPECT_EQ(refused.error().message(),
              QStringLiteral("The bridge refused the change: parameter, bri, is not modifiable. Device is set to off.."));
    EXPECT_EQ(states.last(), (QJsonObject{{QStringLiteral("on"), true}, {QStringLiteral("bri"), 1}}))
        << "level 0 is the dimmest a Hue light can be: brightness 1";

    const qsizetype sent = bridge.requests().size();
    EXPECT_EQ(test::await(hue.set(hub, QStringLiteral("1"), HomeChange::targetTemp(21))).error().message(),
              QStringLiteral("A Hue light can't do that."));
    EXPECT_EQ(bridge.requests().size(), sent);
}

TEST(ShellyDriver, GenerationOneAndTwoAndAPasswordSetShelly)
{
    LoopbackServer gen1, gen2, locked;
    gen1.route("/shelly", [](const LoopbackServer::Request &) { return answer(R"({"type":"SHSW-1","name":null,"app":"Plug S","auth":false})"); });
    gen1.route("/relay/0", [](const LoopbackServer::Request &r) {
        if (r.target.contains("turn=on"))
            return answer(R"({"ison":true,"has_timer":false})");
        if (r.target.contains("turn=off"))
            return answer(R"({"ison":true,"has_timer":false})"); // stuck on
        return answer(R"({"ison":true})");
    });
    gen2.route("/shelly", [](const LoopbackServer::Request &) { return answer(R"({"name":"Kettle","gen":2,"auth_en":false})"); });
    gen2.route("/rpc/Switch.GetStatus", [](const LoopbackServer::Request &) { return answer(R"({"id":0,"output":true,"apower":12.5})"); });
    gen2.route("/rpc/Switch.Set", [](const LoopbackServer::Request &) { return answer(R"({"was_on":true})"); });
    locked.setHandler([](const LoopbackServer::Request &) { return answer(R"({"gen":2,"auth_en":true})"); });
    const LocalDriver &shelly = localDriver(LocalBrand::Shelly);

    const auto one = test::await(shelly.devices(connection(LocalBrand::Shelly, gen1)));
    ASSERT_TRUE(one);
    EXPECT_EQ((*one)[0].name, QStringLiteral("Plug S"));
    EXPECT_EQ((*one)[0].kind, QStringLiteral("plug"));
    EXPECT_EQ((*one)[0].state->on, true);
    EXPECT_FALSE((*one)[0].state->power);
    ASSERT_TRUE(test::await(shelly.set(connection(LocalBrand::Shelly, gen1), QStringLiteral("3"), HomeChange::power(true))));
    EXPECT_EQ(gen1.requests().last().target, QByteArray("/relay/0?turn=on"));
    EXPECT_EQ(gen1.requests()[gen1.requests().size() - 2].target, QByteArray("/shelly")) << "identity first";
    const auto stuck = test::await(shelly.set(connection(LocalBrand::Shelly, gen1), QStringLiteral("0"), HomeChange::power(false)));
    ASSERT_FALSE(stuck) << "the relay says it is still on";
    EXPECT_EQ(stuck.error().message(), QStringLiteral("The Shelly stayed on."));

    const auto two = test::await(shelly.devices(connection(LocalBrand::Shelly, gen2)));
    ASSERT_TRUE(two);
    EXPECT_EQ((*two)[0].name, QStringLiteral("Kettle"));
    EXPECT_EQ((*two)[0].state->power, 12.5);
    ASSERT_TRUE(test::await(shelly.set(connection(LocalBrand::Shelly, gen2), QStringLiteral("0"), HomeChange::power(false))));
    EXPECT_EQ(gen2.requests().last().target, QByteArray("/rpc/Switch.Set?id=0&on=false"));

    const QString password = QStringLiteral("This Shelly has a password set, which Mivel can't use yet.");
    EXPECT_EQ(test::await(shelly.devices(connection(LocalBrand::Shelly, locked))).error().message(), password);
    EXPECT_EQ(test::await(shelly.set(connection(LocalBrand::Shelly, locked), QStringLiteral("0"), HomeChange::power(true))).error().message(),
              password);
    EXPECT_EQ(test::await(shelly.set(connection(LocalBrand::Shelly, gen2), QStringLiteral("0"), HomeChange::level(0.5))).error().message(),
              QStringLiteral("A Shelly switch only goes on and off."));
}

TEST(WledDriver, ReadsAndDimsAndAFailedAnswerIsAFailure)
{
    LoopbackServer strip;
    bool refuse = false;
    strip.route("/json", [](const LoopbackServer::Request &) {
        return answer(R"({"state":{"on":true,"bri":128},"info":{"name":"Desk strip","ver":"0.14.0"}})");
    });
    QList<QJsonObject> posted;
    strip.route("/json/state", [&](const LoopbackServer::Request &r) {
        posted << bodyOf(r);
        return refuse ? answer(R"({"error":9})") : answer(R"({"success":true})");
    });
    const LocalConnection c = connection(LocalBrand::Wled, strip);
    const LocalDriver &wled = localDriver(LocalBrand::Wled);
    const auto devices = test::await(wled.devices(c));
    ASSERT_TRUE(devices);
    EXPECT_EQ((*devices)[0].name, QStringLiteral("Desk strip"));
    EXPECT_NEAR(*(*devices)[0].state->level, 128.0 / 255, 1e-9);
    ASSERT_TRUE(test::await(wled.set(c, QStringLiteral("0"), HomeChange::level(0.5))));
    EXPECT_EQ(posted.last(), (QJsonObject{{QStringLiteral("on"), true}, {QStringLiteral("bri"), 128}}));
    ASSERT_TRUE(test::await(wled.set(c, QStringLiteral("0"), HomeChange::power(true))));
    EXPECT_EQ(posted.last(), (QJsonObject{{QStringLiteral("on"), true}}));
    refuse = true;
    EXPECT_FALSE(test::await(wled.set(c, QStringLiteral("0"), HomeChange::power(false))));
    EXPECT_EQ(test::await(wled.set(c, QStringLiteral("0"), HomeChange::volume(3))).error().message(),
              QStringLiteral("A light strip can't do that."));
}

TEST(NanoleafDriver, PairsByHeldButtonReadsAndDimsWithoutOn)
{
    LoopbackServer panels;
    bool held = false;
    panels.route("/api/v1/new", [&](const LoopbackServer::Request &) {
        return held ? answer(R"({"auth_token":"dGhpc2lz"})") : Script::complete(403, QByteArray(), "text/plain");
    });
    panels.route("/api/v1/dGhpc2lz/", [](const LoopbackServer::Request &) {
        return answer(R"({"name":"Shapes","state":{"on":{"value":true},"brightness":{"value":40,"max":100,"min":0}}})");
    });
    QList<QJsonObject> puts;
    panels.route("/api/v1/dGhpc2lz/state", [&](const LoopbackServer::Request &r) {
        puts << bodyOf(r);
        return Script::complete(204, QByteArray(), "text/plain");
    });
    LocalConnection c = connection(LocalBrand::Nanoleaf, panels);
    const LocalDriver &leaf = localDriver(LocalBrand::Nanoleaf);
    EXPECT_EQ(test::await(leaf.pair(c)).error().message(), QStringLiteral("The Nanoleaf is waiting for its button to be held."));
    held = true;
    const auto paired = test::await(leaf.pair(c));
    ASSERT_TRUE(paired);
    EXPECT_EQ(test::await(leaf.set(c, QStringLiteral("0"), HomeChange::power(true))).error(),
              LocalError::of(LocalError::Kind::PairAgain));
    c.token = paired->token;
    const auto devices = test::await(leaf.devices(c));
    ASSERT_TRUE(devices);
    EXPECT_EQ((*devices)[0].name, QStringLiteral("Shapes"));
    EXPECT_NEAR(*(*devices)[0].state->level, 0.4, 1e-9);
    ASSERT_TRUE(test::await(leaf.set(c, QStringLiteral("0"), HomeChange::level(0.555))));
    EXPECT_EQ(puts.last(), (QJsonObject{{QStringLiteral("brightness"), QJsonObject{{QStringLiteral("value"), 56}}}}));
    ASSERT_TRUE(test::await(leaf.set(c, QStringLiteral("0"), HomeChange::power(false))));
    EXPECT_EQ(puts.last(), (QJsonObject{{QStringLiteral("on"), QJsonObject{{QStringLiteral("value"), false}}}}));
    EXPECT_EQ(test::await(leaf.set(c, QStringLiteral("0"), HomeChange::input(QStringLiteral("HDMI 1")))).error().message(),
              QStringLiteral("A Nanoleaf can't do that."));
}

TEST(ElgatoDriver, ReadsTheFirstLightAndChecksTheAnswerToAChange)
{
    LoopbackServer light;
    int reportedOn = 1;
    light.route("/elgato/lights", [&](const LoopbackServer::Request &r) {
        if (r.method == "PUT") {
            const QJsonObject asked = bodyOf(r).value(QStringLiteral("lights")).toArray().first().toObject();
            QJsonObject now = asked;
            now.insert(QStringLiteral("on"), reportedOn);
            return Script::complete(200, QJsonDocument(QJsonObject{{QStringLiteral("numberOfLights"), 1},
                                                                   {QStringLiteral("lights"), QJsonArray{now}}})
                                             .toJson(QJsonDocument::Compact));
        }
        return answer(R"({"numberOfLights":1,"lights":[{"on":1,"brightness":35,"temperature":213}]})");
    });
    light.route("/elgato/accessory-info", [](const LoopbackServer::Request &) { return answer(R"({"displayName":"","productName":"Key Light Air"})"); });
    const LocalConnection c = connection(LocalBrand::Elgato, light);
    const LocalDriver &elgato = localDriver(LocalBrand::Elgato);
    const auto devices = test::await(elgato.devices(c));
    ASSERT_TRUE(devices);
    EXPECT_EQ((*devices)[0].name, QStringLiteral("Key Light Air"));
    EXPECT_EQ((*devices)[0].state->on, true);
    EXPECT_NEAR(*(*devices)[0].state->level, 0.35, 1e-9);

    ASSERT_TRUE(test::await(elgato.set(c, QStringLiteral("0"), HomeChange::level(0.7))));
    EXPECT_EQ(bodyOf(light.requests().last()),
              (QJsonObject{{QStringLiteral("numberOfLights"), 1},
                           {QStringLiteral("lights"), QJsonArray{QJsonObject{{QStringLiteral("on"), 1}, {QStringLiteral("brightness"), 70}}}}}));
    const auto stayedOn = test::await(elgato.set(c, QStringLiteral("0"), HomeChange::power(false)));
    ASSERT_FALSE(stayedOn) << "the light reports it is still on";
    EXPECT_EQ(bodyOf(light.requests().last()).value(QStringLiteral("lights")).toArray().first().toObject(),
              (QJsonObject{{QStringLiteral("on"), 0}}));
    reportedOn = 0;
    EXPECT_TRUE(test::await(elgato.set(c, QStringLiteral("0"), HomeChange::power(false))));
}

TEST(ElgatoDriver, AnAnswerWithAnOutlandishOnValueIsReadAsNotConfirmed)
{
    // Found by fuzz_homeanswers: an "on" far beyond any integer.
    const QJsonValue answer = localanswers::decode(R"({"lights":[{"on":8.9e121,"brightness":1e300}]})");
    EXPECT_EQ(localanswers::elgatoChangeAnswer(answer, 1, 70).error().message(), QStringLiteral("The light stayed off."));
    EXPECT_EQ(localanswers::elgatoDevice(QStringLiteral("c"), answer, std::nullopt, QDateTime()).state->on, false);
}

namespace {

struct Backend {
    test::TempFolder folder;
    HomeStore home{folder.file(QStringLiteral("home-devices.json"))};
    MemorySecretStore secrets;
    LocalBackend backend{folder.file(QStringLiteral("home-local.json")), home, secrets, true};

    void store(const QList<LocalConnection> &connections)
    {
        // As the pairing keeps them: the file, and the credentials in the secret store.
        for (const LocalConnection &c : connections)
            if (c.token)
                (void)test::await(secrets.write(QString::fromLatin1(LocalBackend::kSecretService), c.id, *c.token));
        QList<LocalConnection> stored = connections;
        for (LocalConnection &c : stored)
            c.token.reset();
        QFile file(folder.file(QStringLiteral("home-local.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json::encode(stored).value());
    }
};

} // namespace

// A test port written into the file is read only by a backend made for tests: otherwise the
// file could aim the app's requests at a service on this computer.
TEST(LocalBackend, ATestPortInTheFileIsNotReadOutsideTests)
{
    LoopbackServer strip;
    strip.route("/json", [](const LoopbackServer::Request &) { return answer(R"({"state":{"on":true},"info":{"name":"Strip"}})"); });
    Backend b;
    b.store({connection(LocalBrand::Wled, strip, QStringLiteral("s"))});
    LocalBackend app(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets);
    ASSERT_EQ(app.connections().size(), 1);
    EXPECT_FALSE(app.connections().first().testPort);
    // Its requests go to the stored host, never to this computer (not sent here: the host is a
    // real private address).
    EXPECT_EQ(app.connections().first().url(QStringLiteral("json"))->host(), QStringLiteral("192.168.1.20"));
    // The same file, read by a backend for tests, reaches the stand-in device on this computer.
    LocalBackend forTests(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets, true);
    EXPECT_FALSE(test::await(forTests.devices()).isEmpty());
    EXPECT_FALSE(strip.requests().isEmpty());
}

TEST(LocalBackend, ASilentDeviceCostsOneTimeOutAndShowsItsSavedCopyAsUnreachable)
{
    LoopbackServer silentA, silentB, strip;
    silentA.setHandler([](const LoopbackServer::Request &) { return Script::raw().stayOpen(); });
    silentB.setHandler([](const LoopbackServer::Request &) { return Script::raw().stayOpen(); });
    strip.route("/json", [](const LoopbackServer::Request &) { return answer(R"({"state":{"on":false},"info":{"name":"Strip"}})"); });
    auto b = std::make_unique<Backend>();
    b->store({connection(LocalBrand::Wled, silentA, QStringLiteral("a")), connection(LocalBrand::Wled, silentB, QStringLiteral("b")),
              connection(LocalBrand::Wled, strip, QStringLiteral("s"))});
    LocalBackend backend(b->folder.file(QStringLiteral("home-local.json")), b->home, b->secrets, true);
    HomeDevice savedA{QStringLiteral("local:a:0"), QStringLiteral("Porch"), QStringLiteral("Outside"), QStringLiteral("light"), QStringLiteral("local")};
    savedA.state = HomeState{};
    savedA.state->on = true;
    b->home.merge({savedA, HomeDevice{QStringLiteral("tv:9"), QStringLiteral("TV"), {}, QStringLiteral("tv"), QStringLiteral("tv")}});

    QElapsedTimer clock;
    clock.start();
    const QList<HomeDevice> devices = test::await(backend.devices());
    const qint64 took = clock.elapsed();
    EXPECT_LT(took, 4000) << "two silent devices cost one time-out, not two";
    EXPECT_GE(took, 2000);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].id, QStringLiteral("local:a:0"));
    EXPECT_EQ(devices[0].name, QStringLiteral("Porch"));
    EXPECT_EQ(devices[0].unreachable, true);
    EXPECT_EQ(devices[0].state->on, true) << "the last good reading";
    EXPECT_EQ(devices[1].name, QStringLiteral("Strip"));
}

TEST(LocalBackend, CredentialsLiveInTheSecretStoreNeverInTheFile)
{
    LoopbackServer bridge;
    bridge.route("/api", [](const LoopbackServer::Request &) { return answer(R"([{"success":{"username":"SeCrEt"}}])"); });
    bridge.route("/api/SeCrEt/lights", [](const LoopbackServer::Request &) { return answer(R"({"7":{"name":"Lamp","state":{"on":true,"bri":254}}})"); });
    bridge.route("/api/SeCrEt/lights/7/state", [](const LoopbackServer::Request &) { return answer(R"([{"success":{}}])"); });
    Backend b;
    const auto found = test::await(b.backend.add(connection(LocalBrand::Hue, bridge, QStringLiteral("hall"))));
    ASSERT_TRUE(found) << found.error().message.toStdString();
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ((*found)[0].id, QStringLiteral("local:hall:7"));

    QFile file(b.folder.file(QStringLiteral("home-local.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("SeCrEt"));
    EXPECT_FALSE(text.contains("token"));
    EXPECT_EQ(b.secrets.items().value(QStringLiteral("Mivel home devices/hall")), QStringLiteral("SeCrEt"));

    // Reading and sending take the credential from the secret store.
    LocalBackend reopened(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets, true);
    const QList<HomeDevice> devices = test::await(reopened.devices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_FALSE(devices[0].unreachable);
    EXPECT_TRUE(test::await(reopened.send(devices[0], HomeChange::power(false))));
    EXPECT_EQ(bridge.requests().last().target, QByteArray("/api/SeCrEt/lights/7/state"));

    // Without the key the bridge can't be read: its saved copy shows as unreachable.
    b.home.merge(devices);
    (void)test::await(b.secrets.remove(QString::fromLatin1(LocalBackend::kSecretService), QStringLiteral("hall")));
    const QList<HomeDevice> locked = test::await(reopened.devices());
    ASSERT_EQ(locked.size(), 1);
    EXPECT_EQ(locked[0].unreachable, true);
    EXPECT_EQ(test::await(reopened.send(devices[0], HomeChange::power(true))).error().message,
              QStringLiteral("This device needs connecting again."));
}

TEST(LocalBackend, SendNeedsAStoredConnectionAndForgetKeepsABridgeThatStillServesALight)
{
    LoopbackServer bridge;
    Backend b;
    LocalConnection hue = connection(LocalBrand::Hue, bridge, QStringLiteral("br"));
    hue.token = QStringLiteral("user1");
    b.store({hue});
    LocalBackend backend(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets, true);
    const HomeDevice one{QStringLiteral("local:br:1"), QStringLiteral("One"), {}, QStringLiteral("light"), QStringLiteral("local")};
    const HomeDevice two{QStringLiteral("local:br:2"), QStringLiteral("Two"), {}, QStringLiteral("light"), QStringLiteral("local")};
    for (const char *id : {"local::0", "tv:abc:0", "local:other:1"}) {
        HomeDevice d = one;
        d.id = QString::fromLatin1(id);
        EXPECT_EQ(test::await(backend.send(d, HomeChange::power(true))).error().message,
                  QStringLiteral("This device needs connecting again."));
    }
    b.home.merge({one, two});
    test::await(backend.forget(one));
    EXPECT_EQ(backend.connections().size(), 1) << "the bridge still serves Two";
    b.home.remove(one.id);
    test::await(backend.forget(two));
    EXPECT_TRUE(backend.connections().isEmpty());
    EXPECT_TRUE(b.secrets.items().isEmpty()) << "its credential goes with it";
    LocalBackend reopened(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets, true);
    EXPECT_TRUE(reopened.connections().isEmpty());
    EXPECT_TRUE(test::await(reopened.devices()).isEmpty());
}

// A forget whose file can't be written is an error the user sees, and the device's credential
// stays in the keyring with the connection the file still lists.
TEST(LocalBackend, AFailedForgetSaysSoAndKeepsTheCredential)
{
    LoopbackServer bridge;
    Backend b;
    LocalConnection hue = connection(LocalBrand::Hue, bridge, QStringLiteral("br"));
    hue.token = QStringLiteral("user1");
    b.store({hue});
    LocalBackend backend(b.folder.file(QStringLiteral("home-local.json")), b.home, b.secrets, true);
    const HomeDevice one{QStringLiteral("local:br:1"), QStringLiteral("One"), {}, QStringLiteral("light"), QStringLiteral("local")};
    std::expected<void, QString> forgotten;
    {
        test::FileSizeLimit full(0);
        forgotten = test::await(backend.forget(one));
    }
    EXPECT_FALSE(forgotten);
    EXPECT_EQ(backend.connections().size(), 1);
    EXPECT_EQ(b.secrets.items().size(), 1);
    EXPECT_TRUE(test::await(backend.forget(one)));
    EXPECT_TRUE(backend.connections().isEmpty());
    EXPECT_TRUE(b.secrets.items().isEmpty());
}
