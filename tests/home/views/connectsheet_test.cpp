// The connect sheet's steps through the real local backend and its drivers against loopback
// fakes of a Hue bridge, a Nanoleaf, a Shelly and a bridge that never answers (each device is
// reached at its test port, its stored host still checked); the TV road with a loopback Roku
// through the real TV store, and the Android TV code step with a pairing the test plays.
#include "home/views/connectroads.h"
#include "home/views/connectsheet.h"

#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"
#include "home/localbackend.h"
#include "home/tv/tvbackend.h"
#include "home/tvhome.h"
#include "platform/memorysecretstore.h"

#include "../tv/tvfakes.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebSocket>

using namespace mivel;
using HomeScan::Found;
using HomeScan::What;
using test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

Script answer(const char *body, int status = 200)
{
    return Script::complete(status, QByteArray(body));
}

Found thing(What what, const char *name, std::optional<QString> host = QStringLiteral("192.168.1.20"),
            std::optional<tv::TVBrand> brand = std::nullopt)
{
    Found f;
    f.what = what;
    f.name = QString::fromUtf8(name);
    f.host = std::move(host);
    f.brand = brand;
    return f;
}

struct Home {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    MemorySecretStore secrets;
    LocalBackend local{folder.file(QStringLiteral("home-local.json")), store, secrets, true};
    tv::TVBackend tvs{folder.file(QStringLiteral("home-tvs.json")), test::tvTestContext(), savedInHome(store),
                      folder.file(QStringLiteral("no-arp"))};
    TVHomeBackend tvHome{tvs};
    HomeHub hub{store, settings, {&tvHome, &local}, {folder.file(QStringLiteral("shortcuts"))}};
    int testPort = 0;     // the loopback device every local connection is sent to
    int testHTTPPort = 0; // the loopback TV
    int testSocketPort = 0; // the loopback web-socket TV (LG, Samsung)

    Home() { settings.setValue(QStringLiteral("home.enabled"), true); }

    HomeConnectSheet::Services services()
    {
        HomeConnectSheet::Services s = connectRoads(hub, local, tvs);
        auto pair = s.pairLocal;
        s.pairLocal = [this, pair](LocalConnection c) {
            c.testPort = testPort;
            return pair(std::move(c));
        };
        auto pairTV = s.pairTV;
        s.pairTV = [this, pairTV](tv::TVConnection c, std::shared_ptr<tv::PairingStop> stop) {
            c.testHTTPPort = testHTTPPort;
            if (testSocketPort)
                c.testPort = testSocketPort;
            return pairTV(std::move(c), std::move(stop));
        };
        s.probe = [](QString) -> QCoro::Task<std::optional<tv::TVBrand>> { co_return std::nullopt; };
        return s;
    }
    bool fileExists(const char *name) const { return QFile::exists(folder.file(QString::fromLatin1(name))); }
};

// Waits until the sheet stands at `step` and no work runs.
bool reaches(HomeConnectSheet &sheet, const char *step)
{
    return test::waitUntil([&] { return sheet.step() == QLatin1String(step) && !sheet.working(); }, std::chrono::seconds(10));
}

} // namespace

TEST(HomeConnectSheet, AHueBridgeWaitsForItsButtonThenConnectsItsLightsOnDone)
{
    Home home;
    LoopbackServer bridge;
    int pairings = 0;
    bridge.route("/api", [&](const LoopbackServer::Request &) {
        return ++pairings == 1 ? answer(R"([{"error":{"type":101,"address":"","description":"link button not pressed"}}])")
                               : answer(R"([{"success":{"username":"u83kQ"}}])");
    });
    bridge.route("/api/u83kQ/lights", [](const LoopbackServer::Request &) {
        return answer(R"({"1":{"name":"Sofa","state":{"on":true,"bri":254}},"2":{"name":"Desk","state":{"on":false,"bri":1}},)"
                      R"("3":{"name":"Hall","state":{"on":false,"bri":1}}})");
    });
    bridge.route("/api/u83kQ/groups", [](const LoopbackServer::Request &) {
        return answer(R"({"1":{"name":"Living room","type":"Room","lights":["1"]}})");
    });
    home.testPort = bridge.port();
    HomeConnectSheet sheet(thing(What::hue, "Hue Bridge · 192.168.1.20"), {}, home.services());
    EXPECT_EQ(sheet.title(), QStringLiteral("Connect Hue Bridge"));
    sheet.look();
    ASSERT_EQ(sheet.step(), QStringLiteral("firstStep"));
    EXPECT_EQ(sheet.message(), QStringLiteral("Press the round button on the Hue bridge, then choose Connect within 30 seconds."));
    EXPECT_EQ(pairings, 0) << "nothing is asked before the user has pressed the button";

    // Refused: the bridge's words, then the instruction again, and Connect can be chosen again.
    sheet.act();
    sheet.act(); // a second Connect while one runs does nothing
    ASSERT_TRUE(reaches(sheet, "firstStep"));
    EXPECT_EQ(pairings, 1);
    EXPECT_EQ(sheet.message(), QStringLiteral("The bridge is waiting for its button to be pressed. Press the round button on the "
                                              "Hue bridge, then choose Connect within 30 seconds."));
    EXPECT_TRUE(sheet.canAct());
    EXPECT_FALSE(home.fileExists("home-local.json"));

    sheet.act();
    ASSERT_TRUE(reaches(sheet, "naming"));
    EXPECT_EQ(sheet.deviceCount(), 3);
    EXPECT_TRUE(sheet.canAct()) << "several lights need no name";
    EXPECT_FALSE(home.fileExists("home-local.json")) << "nothing is kept before Done";
    EXPECT_TRUE(home.store.devices().isEmpty());

    QSignalSpy closed(&sheet, &HomeConnectSheet::closed);
    sheet.act();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 1; }));
    ASSERT_EQ(home.local.connections().size(), 1);
    EXPECT_EQ(home.local.connections()[0].host, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(home.local.connections()[0].brand, LocalBrand::Hue);
    const QList<HomeDevice> kept = home.store.devices();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].name, QStringLiteral("Sofa"));
    EXPECT_EQ(kept[0].room, QStringLiteral("Living room")) << "each light keeps the room its bridge gave it";
    EXPECT_EQ(home.hub.devices().size(), 3);
}

TEST(HomeConnectSheet, LocalRoadOutcomesInTheSheetsWords)
{
    struct Case {
        const char *what;
        Found found;
        std::function<void(LoopbackServer &)> device;
        bool pressFirst; // the brand waits for the user's Connect
        const char *step;
        const char *message;
    } cases[] = {
        {"a Nanoleaf whose button wasn't held", thing(What::nanoleaf, "Shapes"),
         [](LoopbackServer &s) { s.route("/api/v1/new", [](const LoopbackServer::Request &) { return answer("", 403); }); }, true,
         "firstStep",
         "The Nanoleaf is waiting for its button to be held. Hold the power button on the Nanoleaf for about 6 seconds until its "
         "light flashes, then choose Connect."},
        {"a Hue bridge with no lights", thing(What::hue, "Bridge"),
         [](LoopbackServer &s) {
             s.route("/api", [](const LoopbackServer::Request &) { return answer(R"([{"success":{"username":"k"}}])"); });
             s.route("/api/k/lights", [](const LoopbackServer::Request &) { return answer("{}"); });
             s.route("/api/k/groups", [](const LoopbackServer::Request &) { return answer("{}"); });
         },
         true, "firstStep",
         "Nothing to control was found behind it. Press the round button on the Hue bridge, then choose Connect within 30 seconds."},
        {"a bridge that never answers the press", thing(What::hue, "Silent bridge"),
         [](LoopbackServer &s) { s.setHandler([](const LoopbackServer::Request &) { return Script::raw().stayOpen(); }); }, true,
         "failed", nullptr},
        {"a Shelly that answers as something else", thing(What::shelly, "Plug"),
         [](LoopbackServer &s) { s.setHandler([](const LoopbackServer::Request &) { return answer("not here", 404); }); }, false,
         "failed", nullptr},
        {"a thing without an address", thing(What::wled, "Strip", std::nullopt), [](LoopbackServer &) {}, false, "failed",
         "Mivel can't find this device's address on the network."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        LoopbackServer device;
        c.device(device);
        home.testPort = device.port();
        HomeConnectSheet sheet(c.found, {}, home.services());
        sheet.look();
        if (c.pressFirst) {
            ASSERT_EQ(sheet.step(), QStringLiteral("firstStep"));
            sheet.act();
        }
        ASSERT_TRUE(reaches(sheet, c.step)) << sheet.step().toStdString() << ": " << sheet.message().toStdString();
        if (c.message)
            EXPECT_EQ(sheet.message(), QString::fromUtf8(c.message));
        else
            EXPECT_FALSE(sheet.message().isEmpty());
        if (QLatin1String(c.step) == QLatin1String("failed")) {
            EXPECT_EQ(sheet.actionTitle(), QStringLiteral("Try again"));
            EXPECT_TRUE(sheet.canAct());
        }
        EXPECT_FALSE(home.fileExists("home-local.json"));
    }
}

TEST(HomeConnectSheet, OneShellyIsNamedFromItselfAndNotNowKeepsNothing)
{
    Home home;
    LoopbackServer plug;
    plug.route("/shelly", [](const LoopbackServer::Request &) { return answer(R"({"name":"Kettle","gen":2,"auth_en":false})"); });
    plug.route("/rpc/Switch.GetStatus", [](const LoopbackServer::Request &) { return answer(R"({"id":0,"output":true,"apower":12.5})"); });
    home.testPort = plug.port();
    const QStringList rooms{"Kitchen", "Hall", "Study", "Bedroom", "Bath", "Attic", "Garage"};
    {
        HomeConnectSheet sheet(thing(What::shelly, "shellyplus1pm-abc"), rooms, home.services());
        sheet.look();
        EXPECT_NE(sheet.step(), QStringLiteral("firstStep")) << "a Shelly asks nothing of the user";
        ASSERT_TRUE(reaches(sheet, "naming"));
        EXPECT_EQ(sheet.name(), QStringLiteral("Kettle"));
        EXPECT_EQ(sheet.closeTitle(), QStringLiteral("Not now"));
        EXPECT_EQ(sheet.offeredRooms(), rooms.mid(0, 5));
        sheet.setName(QString());
        EXPECT_FALSE(sheet.canAct()) << "one device needs a name";
        QSignalSpy closed(&sheet, &HomeConnectSheet::closed);
        sheet.cancel();
        EXPECT_EQ(closed.size(), 1);
    }
    EXPECT_FALSE(home.fileExists("home-local.json"));
    EXPECT_TRUE(home.store.devices().isEmpty());

    HomeConnectSheet again(thing(What::shelly, "shellyplus1pm-abc"), rooms, home.services());
    again.look();
    ASSERT_TRUE(reaches(again, "naming"));
    again.setName(QStringLiteral("  Kettle plug "));
    again.setRoom(QStringLiteral("Kitchen"));
    QSignalSpy closed(&again, &HomeConnectSheet::closed);
    again.act();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 1; }));
    ASSERT_EQ(home.store.devices().size(), 1);
    EXPECT_EQ(home.store.devices()[0].name, QStringLiteral("Kettle plug"));
    EXPECT_EQ(home.store.devices()[0].room, QStringLiteral("Kitchen"));
}

TEST(HomeConnectSheet, ATVWithoutAnAddressOrAWayInFailsInWords)
{
    Home home;
    HomeConnectSheet noHost(thing(What::tv, "Den", std::nullopt, tv::TVBrand::lg), {}, home.services());
    noHost.look();
    ASSERT_TRUE(reaches(noHost, "failed"));
    EXPECT_EQ(noHost.message(), QStringLiteral("Mivel can't find this TV's address on the network."));
    HomeConnectSheet noBrand(thing(What::tv, "Den"), {}, home.services());
    noBrand.look();
    ASSERT_TRUE(reaches(noBrand, "failed"));
    EXPECT_EQ(noBrand.message(), QStringLiteral("Mivel can't control this one yet. No way in from this computer answered."));
}

// A Roku answers and tells its name; Done keeps the TV, and a TV kept before at the same address
// goes with its device, so no dead tile stays.
TEST(HomeConnectSheet, ARokuIsNamedFromItselfAndReplacesTheTVKeptAtItsAddress)
{
    Home home;
    LoopbackServer roku;
    roku.setHandler([](const LoopbackServer::Request &r) {
        if (r.path() == "/query/device-info")
            return Script::complete(200, "<device-info><power-mode>PowerOn</power-mode><user-device-name>Den Roku</user-device-name>"
                                         "</device-info>", "text/xml");
        return Script::complete(200, "", "text/plain");
    });
    home.testHTTPPort = roku.port();
    tv::TVConnection old;
    old.id = QStringLiteral("tv:OLD");
    old.brand = tv::TVBrand::roku;
    old.host = QStringLiteral("192.168.1.98");
    ASSERT_TRUE(home.tvs.add(old));
    ASSERT_TRUE(home.store.keep(HomeDevice{QStringLiteral("tv:OLD"), QStringLiteral("Old TV"), {}, QStringLiteral("tv"), QStringLiteral("tv")}));
    HomeConnectSheet sheet(thing(What::tv, "Roku Ultra", QStringLiteral("192.168.1.98"), tv::TVBrand::roku), {}, home.services());
    sheet.look();
    ASSERT_TRUE(reaches(sheet, "naming")) << sheet.message().toStdString();
    EXPECT_EQ(sheet.name(), QStringLiteral("Den Roku"));
    QSignalSpy closed(&sheet, &HomeConnectSheet::closed);
    sheet.act();
    ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 1; }));
    const QList<tv::TVConnection> tvs = home.tvs.store().value();
    ASSERT_EQ(tvs.size(), 1);
    EXPECT_TRUE(tvs[0].id.startsWith(QStringLiteral("tv:")));
    EXPECT_NE(tvs[0].id, QStringLiteral("tv:OLD"));
    const QList<HomeDevice> devices = home.store.devices();
    ASSERT_EQ(devices.size(), 1) << "the old TV's tile is gone";
    EXPECT_EQ(devices[0].id, tvs[0].id);
    EXPECT_EQ(devices[0].name, QStringLiteral("Den Roku"));
}

namespace {

class PlayedPairing final : public TVCodePairing
{
public:
    QCoro::Task<std::expected<HomeConnectTV, QString>> finish(QString code) override
    {
        codes << code;
        tv::TVConnection tv = connection;
        if (code != QLatin1String("A1B2C3"))
            co_return std::unexpected(tv::TVError{tv::TVError::Kind::badCode, {}}.message());
        tv.pin = QStringLiteral("ab12");
        co_return HomeConnectTV{tv, QStringLiteral("secret"), {}};
    }
    void cancel() override { ++cancels; }
    tv::TVConnection connection;
    QStringList codes;
    int cancels = 0;
};

} // namespace

TEST(HomeConnectSheet, TheAndroidTVCodeStepWaitsForSixCharactersAndAWrongCodeStartsOver)
{
    Home home;
    HomeConnectSheet::Services services = home.services();
    QList<std::shared_ptr<PlayedPairing>> started;
    services.startCode = [&](tv::TVConnection tv) -> QCoro::Task<std::expected<TVCodeStarted, QString>> {
        auto pairing = std::make_shared<PlayedPairing>();
        pairing->connection = tv;
        started << pairing;
        co_return TVCodeStarted{pairing};
    };
    HomeConnectSheet sheet(thing(What::tv, "Bedroom", QStringLiteral("192.168.1.30"), tv::TVBrand::androidTV), {}, services);
    sheet.look();
    ASSERT_TRUE(reaches(sheet, "code"));
    for (const char *typed : {"A1B2C", "A1B2C3D"}) {
        sheet.setCode(QString::fromLatin1(typed));
        EXPECT_FALSE(sheet.canAct()) << typed;
    }
    sheet.setCode(QStringLiteral("ZZZZZ"));
    sheet.submitCode(); // Return submits whatever is typed: the TV judges it
    ASSERT_TRUE(reaches(sheet, "failed"));
    EXPECT_EQ(sheet.message(), QStringLiteral("That isn't the code on the TV."));
    sheet.act(); // Try again asks the TV for a new code, with an empty field
    ASSERT_TRUE(reaches(sheet, "code"));
    EXPECT_TRUE(sheet.code().isEmpty());
    ASSERT_EQ(started.size(), 2);
    sheet.setCode(QStringLiteral("A1B2C3"));
    EXPECT_TRUE(sheet.canAct());
    sheet.act();
    ASSERT_TRUE(reaches(sheet, "naming"));
    EXPECT_EQ(sheet.name(), QStringLiteral("Bedroom"));

    // Cancel in the code step closes the pairing's connection.
    HomeConnectSheet other(thing(What::tv, "Study", QStringLiteral("192.168.1.31"), tv::TVBrand::androidTV), {}, services);
    other.look();
    ASSERT_TRUE(reaches(other, "code"));
    other.cancel();
    EXPECT_EQ(started.last()->cancels, 1);
}

// Cancel while an LG TV shows its Allow prompt ends the pairing at once: the TV's connection
// closes (the prompt goes), and no key arrives later.
TEST(HomeConnectSheet, CancelEndsAnLGPairingAtOnce)
{
    Home home;
    test::FakeSocketTV lg;
    lg.onMessage = [&lg](QWebSocket *c, const QJsonObject &m) {
        if (m.value("type") == "register")
            lg.send(c, {{"type", "response"}, {"id", "register"}, {"payload", QJsonObject{{"pairingType", "PROMPT"}}}});
    };
    home.testSocketPort = lg.port();
    auto services = home.services();
    services.probe = [](QString) -> QCoro::Task<std::optional<tv::TVBrand>> { co_return tv::TVBrand::lg; };
    HomeConnectSheet sheet(thing(What::tv, "Living room TV", QStringLiteral("192.168.1.30"), tv::TVBrand::lg), {}, services);
    sheet.look();
    ASSERT_TRUE(test::waitUntil([&] { return lg.received.size() == 1; }));
    EXPECT_EQ(sheet.message(), QStringLiteral("Look at your TV and choose Allow."));
    QElapsedTimer clock;
    clock.start();
    sheet.cancel();
    ASSERT_TRUE(test::waitUntil([&] { return lg.closes == 1; }, std::chrono::seconds(5)));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(home.tvs.store().value().isEmpty());
}

// A device connected again (after "needs connecting again") keeps its devices: the same ids, its
// name and room, no second copy; at its address, or at a new one the router gave it, found
// under the same service name. Another device at another address is another connection.
TEST(HomeConnectSheet, ConnectingAgainKeepsTheSameDevices)
{
    struct Case {
        const char *what;
        const char *secondName;
        const char *secondHost;
        qsizetype connections;
    };
    for (const Case c : {Case{"at the same address", "shellyplus1pm-abc", "192.168.1.20", 1},
                         Case{"at a new address", "shellyplus1pm-abc", "192.168.1.47", 1},
                         Case{"another plug elsewhere", "shellyplus1pm-def", "192.168.1.47", 2}}) {
        SCOPED_TRACE(c.what);
        Home home;
        LoopbackServer plug;
        plug.route("/shelly", [](const LoopbackServer::Request &) { return answer(R"({"name":"Kettle","gen":2,"auth_en":false})"); });
        plug.route("/rpc/Switch.GetStatus", [](const LoopbackServer::Request &) { return answer(R"({"id":0,"output":true,"apower":12.5})"); });
        home.testPort = plug.port();
        for (int round = 0; round < 2; ++round) {
            const Found found = round == 0 ? thing(What::shelly, "shellyplus1pm-abc")
                                           : thing(What::shelly, c.secondName, QString::fromLatin1(c.secondHost));
            HomeConnectSheet sheet(found, {}, home.services());
            sheet.look();
            ASSERT_TRUE(reaches(sheet, "naming"));
            sheet.setName(QStringLiteral("Kettle plug"));
            sheet.setRoom(QStringLiteral("Kitchen"));
            QSignalSpy closed(&sheet, &HomeConnectSheet::closed);
            sheet.act();
            ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 1; }));
        }
        const QList<LocalConnection> connections = home.local.connections();
        ASSERT_EQ(connections.size(), c.connections);
        EXPECT_EQ(home.store.devices().size(), c.connections);
        if (c.connections == 1) {
            EXPECT_EQ(connections[0].host, QString::fromLatin1(c.secondHost)) << "requests go to where the device is now";
            EXPECT_EQ(home.store.devices()[0].name, QStringLiteral("Kettle plug"));
        }
    }
}
