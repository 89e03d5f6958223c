// The Home page's model over the real hub and local backend, with stand-in WLED strips on
// loopback: what a change, everything-off and put-back leave on the page when a device does it,
// refuses it or doesn't answer; the lock that fails; Home off and turned on from the page; the
// refresh while on screen and not while away from the home Wi-Fi; the scan on first sight; and
// which controls each device's state calls for.
#include "home/homesection.h"

#include "app/jsoncodec.h"
#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"
#include "home/localbackend.h"
#include "platform/fakewifiinfo.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mivel;
using test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

// A WLED strip that keeps its state; it can refuse changes or stop answering.
struct Strip {
    LoopbackServer server;
    QString name;
    bool lit = true;
    bool refuse = false;
    bool silent = false;
    int changes = 0;

    explicit Strip(QString stripName) : name(std::move(stripName))
    {
        server.route("/json", [this](const LoopbackServer::Request &) {
            if (silent)
                return Script::raw().stayOpen();
            const QJsonObject state{{QStringLiteral("on"), lit}, {QStringLiteral("bri"), 128}};
            const QJsonObject info{{QStringLiteral("name"), name}};
            return Script::complete(200, QJsonDocument(QJsonObject{{QStringLiteral("state"), state}, {QStringLiteral("info"), info}}).toJson());
        });
        server.route("/json/state", [this](const LoopbackServer::Request &r) {
            if (silent)
                return Script::raw().stayOpen();
            if (refuse)
                return Script::complete(200, QByteArray(R"({"error":9})"));
            ++changes;
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.contains(QStringLiteral("on")))
                lit = body.value(QStringLiteral("on")).toBool();
            return Script::complete(200, QByteArray(R"({"success":true})"));
        });
    }
    [[nodiscard]] QString id(int i) const { return QStringLiteral("local:s%1:0").arg(i); }
};

struct Page {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-page-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    MemorySecretStore secrets;
    std::unique_ptr<LocalBackend> local;
    std::unique_ptr<HomeHub> hub;
    FakeWifiInfo wifi;
    int scans = 0;
    QList<HomeScan::Found> scanFinds;
    std::unique_ptr<HomeSection> section;
    // What running a mode does (the mode runner's place).
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> mode;

    explicit Page(const std::vector<Strip *> &strips, bool enabled = true)
    {
        if (enabled)
            settings.setValue(QStringLiteral("home.enabled"), true);
        // The stored connections, as pairing keeps them.
        QList<LocalConnection> connections;
        for (size_t i = 0; i < strips.size(); ++i) {
            LocalConnection c;
            c.id = QStringLiteral("s%1").arg(i);
            c.brand = LocalBrand::Wled;
            c.host = QStringLiteral("192.168.1.%1").arg(20 + i);
            c.testPort = strips[i]->server.port();
            connections << c;
        }
        QFile file(folder.file(QStringLiteral("home-local.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json::encode(connections).value());
        file.close();
        local = std::make_unique<LocalBackend>(folder.file(QStringLiteral("home-local.json")), store, secrets, true);
        hub = std::make_unique<HomeHub>(store, settings, std::vector<HomeBackend *>{local.get()},
                                        HomeHub::Shortcuts{folder.file(QStringLiteral("shortcuts"))});
        HomeSection::Services services;
        services.hub = hub.get();
        services.settings = &settings;
        services.wifi = &wifi;
        services.scan = [this](double) -> QCoro::Task<QList<HomeScan::Found>> {
            ++scans;
            co_return scanFinds;
        };
        services.refreshEvery = std::chrono::milliseconds(200);
        services.runMode = [this](QUuid id) { return mode(id); };
        section = std::make_unique<HomeSection>(std::move(services));
    }

    void refresh() { test::await(hub->refresh()); }
    [[nodiscard]] HomeDevice device(const QString &id) const
    {
        for (const HomeDevice &d : hub->devices())
            if (d.id == id)
                return d;
        ADD_FAILURE() << "no device " << id.toStdString();
        return {};
    }
};

HomeDevice withState(QString id, QString name, const char *kind, std::function<void(HomeState &)> change = {})
{
    HomeDevice d{std::move(id), std::move(name), {}, QString::fromLatin1(kind), QStringLiteral("local")};
    if (change) {
        d.state = HomeState{};
        change(*d.state);
    }
    return d;
}

} // namespace

TEST(HomeSection, AChangeTheDeviceMakesClearsTheProblemAndShowsItsNewState)
{
    Strip desk(QStringLiteral("Desk strip"));
    Page page({&desk});
    page.refresh();
    ASSERT_EQ(page.hub->devices().size(), 1);
    test::await(page.section->change(page.device(desk.id(0)), HomeChange::power(false)));
    EXPECT_EQ(desk.changes, 1);
    EXPECT_TRUE(page.section->problem().isEmpty());
    EXPECT_EQ(page.device(desk.id(0)).state->on, false);
    const QVariantMap room = page.section->pickedRoom();
    EXPECT_EQ(room.value("devices").toList().value(0).toMap().value("stateLine").toString(), "Off");
}

TEST(HomeSection, ADeviceThatRefusesOrDoesNotAnswerIsSaidAndItsStateComesBack)
{
    Strip refusing(QStringLiteral("Refusing")), silent(QStringLiteral("Silent"));
    Page page({&refusing, &silent});
    page.refresh();
    ASSERT_EQ(page.hub->devices().size(), 2);
    refusing.refuse = true;
    test::await(page.section->change(page.device(refusing.id(0)), HomeChange::power(false)));
    EXPECT_FALSE(page.section->problem().isEmpty());
    EXPECT_EQ(page.device(refusing.id(0)).state->on, true) << "the strip is still on, and shows so";

    silent.silent = true;
    test::await(page.section->change(page.device(silent.id(1)), HomeChange::power(false)));
    const QString silentProblem = page.section->problem();
    EXPECT_FALSE(silentProblem.isEmpty());
    EXPECT_EQ(page.device(silent.id(1)).state->on, true);
    // A change that works afterwards clears the line.
    test::await(page.section->change(page.device(refusing.id(0)), HomeChange::power(true)));
    EXPECT_FALSE(page.section->problem().isEmpty()) << "still refusing";
    refusing.refuse = false;
    test::await(page.section->change(page.device(refusing.id(0)), HomeChange::power(false)));
    EXPECT_TRUE(page.section->problem().isEmpty());
}

TEST(HomeSection, EverythingOffNamesWhatItCouldNotReachAndPutBackRestoresOnlyTheRest)
{
    Strip a(QStringLiteral("Desk lamp")), b(QStringLiteral("Shelf")), c(QStringLiteral("Porch")), fridge(QStringLiteral("Fridge light"));
    Page page({&a, &b, &c, &fridge});
    page.refresh();
    ASSERT_EQ(page.hub->devices().size(), 4);
    c.refuse = true;
    test::await(page.section->switchAllOff());
    EXPECT_EQ(page.section->problem(), "Couldn't reach Porch.");
    EXPECT_EQ(page.section->active(), "off");
    QStringList off;
    for (const HomeDevice &d : page.section->switchedOff())
        off << d.name;
    EXPECT_EQ(off, (QStringList{"Desk lamp", "Shelf"}));
    EXPECT_TRUE(fridge.lit) << "a fridge stays on";
    EXPECT_FALSE(a.lit);
    test::await(page.section->switchBackOn());
    EXPECT_TRUE(a.lit);
    EXPECT_TRUE(b.lit);
    EXPECT_TRUE(page.section->problem().isEmpty());
    EXPECT_FALSE(page.section->canPutBack());
    EXPECT_TRUE(page.section->active().isEmpty());
    // A change by hand after everything-off ends what it offered to put back, even if it fails.
    test::await(page.section->switchAllOff());
    ASSERT_TRUE(page.section->canPutBack());
    test::await(page.section->change(page.device(c.id(2)), HomeChange::power(false)));
    EXPECT_FALSE(page.section->canPutBack());
    EXPECT_TRUE(page.section->active().isEmpty());
    EXPECT_FALSE(page.section->problem().isEmpty());
}

TEST(HomeSection, ReachProblemUsesTheLocaleListAndNamesOne)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(HomeSection::reachProblem({"Desk lamp"}), "Couldn't reach Desk lamp.");
    EXPECT_EQ(HomeSection::reachProblem({"A", "B", "C"}), "Couldn't reach A, B, and C.");
    QLocale::setDefault(before);
}

namespace {

// A lock whose locking the test decides.
class LockBackend : public HomeBackend
{
public:
    QString id() const override { return QStringLiteral("tv"); }
    QCoro::Task<QList<HomeDevice>> devices() override { co_return QList<HomeDevice>{}; }
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice, HomeChange change) override
    {
        sent << change;
        co_return std::unexpected(ToolError{QStringLiteral("The lock didn't answer.")});
    }
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice) override { co_return {}; }
    QList<HomeChange> sent;
};

} // namespace

TEST(HomeSection, LockingAsksFirstAndALockThatFailsIsSaid)
{
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-lock-test")};
    settings.setValue(QStringLiteral("home.enabled"), true);
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    LockBackend locks;
    HomeHub hub(store, settings, {&locks}, HomeHub::Shortcuts{folder.file(QStringLiteral("s"))});
    HomeDevice door = withState(QStringLiteral("tv:door"), QStringLiteral("Front door"), "lock", [](HomeState &s) { s.locked = false; });
    door.backend = QStringLiteral("tv");
    store.merge({door});
    test::await(hub.refresh());
    HomeSection::Services services;
    services.hub = &hub;
    services.settings = &settings;
    HomeSection section(std::move(services));
    const QVariantMap row = section.pickedRoom().value("devices").toList().value(0).toMap();
    EXPECT_TRUE(row.value("canLock").toBool());
    EXPECT_FALSE(row.value("canSwitch").toBool());
    section.askToLock(QStringLiteral("tv:door"));
    EXPECT_EQ(section.locking().value("name").toString(), "Front door");
    section.cancelLock();
    EXPECT_TRUE(section.locking().isEmpty());
    EXPECT_TRUE(locks.sent.isEmpty()) << "Cancel leaves the door alone";
    section.askToLock(QStringLiteral("tv:door"));
    test::await(section.lockConfirmed());
    ASSERT_EQ(locks.sent.size(), 1);
    EXPECT_EQ(locks.sent[0], HomeChange::lock());
    EXPECT_TRUE(section.locking().isEmpty());
    EXPECT_EQ(section.problem(), "The lock didn't answer.") << "a door that didn't lock must not look locked";
    EXPECT_EQ(hub.devices()[0].state->locked, false);
}

TEST(HomeSection, HomeOffRefusesChangesAndTurningItOnLooksAndKeepsFresh)
{
    Strip desk(QStringLiteral("Desk strip"));
    Page page({&desk}, false);
    EXPECT_FALSE(page.section->enabled());
    EXPECT_EQ(page.section->subtitle(), QStringLiteral("Off \u2014 on this computer only, once you turn it on"));
    page.section->setOnScreen(true);
    EXPECT_EQ(page.scans, 0) << "no scan while Home is off";
    page.store.merge({withState(desk.id(0), QStringLiteral("Desk strip"), "light", [](HomeState &s) { s.on = true; })});
    test::await(page.section->change(page.store.devices()[0], HomeChange::power(false)));
    EXPECT_EQ(page.section->problem(), QStringLiteral("Home is off \u2014 turn it on in Settings \u203A Home."));
    EXPECT_FALSE(page.hub->updated().isValid());

    page.section->turnOn();
    EXPECT_TRUE(page.settings.boolValue(QStringLiteral("home.enabled")));
    EXPECT_TRUE(page.section->enabled());
    EXPECT_EQ(page.scans, 1);
    // The page on screen keeps the devices fresh from the moment Home is on.
    ASSERT_TRUE(test::waitUntil([&] { return page.hub->updated().isValid(); }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(page.section->subtitle().startsWith("1 on"));
}

TEST(HomeSection, RefreshesWhileOnScreenAndNotWhileAwayFromTheHomeWifi)
{
    Strip desk(QStringLiteral("Desk strip"));
    Page page({&desk});
    page.settings.setValue(QStringLiteral("home.wifi"), QStringLiteral("Casa"));
    page.wifi.ssid = QStringLiteral("Cafe");
    page.section->setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return page.section->isOut(); }, std::chrono::milliseconds(5000)));
    ASSERT_TRUE(test::waitUntil([&] { return page.wifi.asked >= 3; }, std::chrono::milliseconds(5000)));
    EXPECT_FALSE(page.hub->updated().isValid()) << "nothing is asked away from home";
    page.wifi.ssid = QStringLiteral("Casa");
    ASSERT_TRUE(test::waitUntil([&] { return page.hub->updated().isValid(); }, std::chrono::milliseconds(5000)));
    EXPECT_FALSE(page.section->isOut());
    page.section->setOnScreen(false);
    const int asked = page.wifi.asked;
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_LE(page.wifi.asked, asked + 1) << "off screen the page stops";
}

TEST(HomeSection, AwayOnlyWhenBothNamesAreKnownAndDiffer)
{
    EXPECT_FALSE(HomeSection::awayFrom(QString(), QStringLiteral("Cafe")));
    EXPECT_FALSE(HomeSection::awayFrom(QStringLiteral("Casa"), std::nullopt));
    EXPECT_FALSE(HomeSection::awayFrom(QStringLiteral("Casa"), QStringLiteral("Casa")));
    EXPECT_TRUE(HomeSection::awayFrom(QStringLiteral("Casa"), QStringLiteral("casa")));
}

TEST(HomeSection, ComingOnScreenWithNothingConnectedLooksOnce)
{
    Page page({});
    page.section->setFlat(true);
    page.section->setOnScreen(true);
    EXPECT_EQ(page.scans, 0) << "a flat picture doesn't scan";
    page.section->setOnScreen(false);
    page.section->setFlat(false);
    page.section->setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return page.section->scanned(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(page.scans, 1);
    page.section->setOnScreen(false);
    page.section->setOnScreen(true);
    EXPECT_EQ(page.scans, 1) << "a result is kept; the page doesn't look again by itself";
    EXPECT_EQ(page.section->subtitle(), "Nothing connected yet");
}

TEST(HomeSection, EachDeviceGetsTheControlsItsStateCallsFor)
{
    const struct {
        HomeDevice device;
        bool canSwitch, level, dial, tv;
        const char *levelName;
    } cases[] = {
        {withState("a", "Lamp", "light", [](HomeState &s) { s.on = false; s.level = 0.4; }), true, false, false, false, "Bright"},
        {withState("b", "Lamp", "light", [](HomeState &s) { s.level = 0.4; }), false, true, false, false, "Bright"},
        {withState("c", "Blinds", "blinds", [](HomeState &s) { s.level = 0.4; }), false, true, false, false, "Open"},
        {withState("d", "Fan", "fan", [](HomeState &s) { s.on = true; s.level = 0.4; }), true, true, false, false, "Level"},
        {withState("e", "Odd", "toaster", [](HomeState &s) { s.level = 0.4; }), false, true, false, false, "Level"},
        {withState("f", "Heat", "thermostat", [](HomeState &s) { s.targetTemp = 21; }), false, false, false, false, "Level"},
        {withState("g", "Heat", "thermostat", [](HomeState &s) { s.on = true; s.targetTemp = 21; }), true, false, true, false, "Level"},
        {withState("h", "TV", "tv", [](HomeState &s) { s.on = false; }), true, false, false, false, "Level"},
        {withState("i", "TV", "tv", [](HomeState &) {}), false, false, false, false, "Level"},
        {withState("j", "TV", "tv", [](HomeState &s) { s.on = true; }), true, false, false, true, "Level"},
        {withState("k", "Door", "lock", [](HomeState &s) { s.on = true; s.locked = true; }), false, false, false, false, "Level"},
        {withState("l", "Bare", "light"), false, false, false, false, "Bright"},
    };
    for (const auto &c : cases) {
        const QVariantMap v = HomeSection::deviceView(c.device);
        EXPECT_EQ(v.value("canSwitch").toBool(), c.canSwitch) << c.device.id.toStdString();
        EXPECT_EQ(v.value("showLevel").toBool(), c.level) << c.device.id.toStdString();
        EXPECT_EQ(v.value("showDial").toBool(), c.dial) << c.device.id.toStdString();
        EXPECT_EQ(v.value("showTV").toBool(), c.tv) << c.device.id.toStdString();
        EXPECT_EQ(v.value("levelName").toString(), QLatin1String(c.levelName)) << c.device.id.toStdString();
        EXPECT_FALSE(v.value("canLock").toBool()) << c.device.id.toStdString();
    }
    // An unreachable lamp has no switch but still shows its level.
    HomeDevice far = withState("m", "Lamp", "light", [](HomeState &s) { s.on = true; s.level = 0.3; });
    far.unreachable = true;
    const QVariantMap v = HomeSection::deviceView(far);
    EXPECT_FALSE(v.value("canSwitch").toBool());
    EXPECT_TRUE(v.value("showLevel").toBool());
    EXPECT_EQ(v.value("stateLine").toString(), "Not reachable");
    // A TV last seen on that stopped answering offers no remote.
    HomeDevice gone = withState("n", "TV", "tv", [](HomeState &s) { s.on = true; });
    gone.unreachable = true;
    EXPECT_FALSE(HomeSection::deviceView(gone).value("showTV").toBool());
}

TEST(HomeSection, ControlsSendTheirChangesWithinBounds)
{
    Strip desk(QStringLiteral("Desk strip"));
    Page page({&desk});
    page.refresh();
    // The level slider commits at least 5 %; the page never sends less.
    page.section->setLevel(desk.id(0), 0.0);
    ASSERT_TRUE(test::waitUntil([&] { return desk.changes == 1; }, std::chrono::milliseconds(5000)));
    ASSERT_TRUE(test::waitUntil([&] { return page.device(desk.id(0)).state->level.has_value(); }, std::chrono::milliseconds(5000)));
    const QList<LoopbackServer::Request> requests = desk.server.requests();
    QJsonObject last;
    for (const auto &r : requests)
        if (r.path() == "/json/state")
            last = QJsonDocument::fromJson(r.body).object();
    EXPECT_EQ(last.value(QStringLiteral("bri")).toInt(), 13) << "5 % of 255";
}

// A refresh that only moves the devices' last-seen times leaves the views alone (a slider
// being dragged is not made afresh under the pointer); a new state reaches them.
TEST(HomeSection, OnlyWhatTheViewsShowRebuildsThem)
{
    Strip desk(QStringLiteral("Desk strip"));
    Page page({&desk});
    page.refresh();
    int rebuilt = 0;
    QObject::connect(page.section.get(), &HomeSection::roomsChanged, [&] { ++rebuilt; });
    const QDateTime seen = *page.device(desk.id(0)).lastSeen;
    (void)test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
    page.refresh();
    ASSERT_NE(*page.device(desk.id(0)).lastSeen, seen) << "the refresh did tell the hub something new";
    EXPECT_EQ(rebuilt, 0);
    desk.lit = false;
    page.refresh();
    EXPECT_EQ(rebuilt, 1);
}

TEST(HomeSection, TheModesRowOffersWhatThePageCanDoAndLightsOnlyWhatFinished)
{
    Strip a(QStringLiteral("Desk lamp")), b(QStringLiteral("Shelf"));
    Page page({&a, &b});
    page.settings.setValue(QStringLiteral("home.shortcuts"), QStringList{QStringLiteral("Movie night")});
    page.refresh();
    const auto kinds = [&] {
        QList<ModePill::Kind> list;
        for (const ModePill &p : page.section->modesRow()->shown())
            list << p.kind;
        return list;
    };
    using K = ModePill::Kind;
    ASSERT_EQ(kinds(), (QList<K>{K::AllOff, K::Shortcut}));
    EXPECT_FALSE(page.section->modesRow()->shown()[0].lit);
    page.section->modesRow()->press(0);
    ASSERT_TRUE(test::waitUntil([&] { return !a.lit && !b.lit; }));
    ASSERT_TRUE(test::waitUntil([&] { return kinds() == QList<K>{K::AllOff, K::Shortcut, K::PutBack}; }));
    EXPECT_TRUE(page.section->modesRow()->shown()[0].lit) << "lit once everything is off";
    page.section->modesRow()->press(2);
    ASSERT_TRUE(test::waitUntil([&] { return a.lit && b.lit; }));
    ASSERT_TRUE(test::waitUntil([&] { return kinds() == QList<K>{K::AllOff, K::Shortcut}; }));
    // A shortcut that isn't in the folder is said, and its pill stays unlit.
    page.section->modesRow()->press(1);
    ASSERT_TRUE(test::waitUntil([&] { return !page.section->problem().isEmpty(); }));
    EXPECT_FALSE(page.section->modesRow()->shown()[1].lit);
}

// A mode lights its pill whether or not every step went through, and the page reads the
// devices again after it, so what the mode changed shows.
TEST(HomeSection, AModeLightsItsPillAndTheDevicesAreReadAgain)
{
    struct Row {
        const char *what;
        std::optional<QString> problem;
    } rows[] = {
        {"every step done", std::nullopt},
        {"one step failed", QStringLiteral("1 of 2 steps didn't work: Shelf couldn't be reached.")},
    };
    for (const Row &row : rows) {
        Strip a(QStringLiteral("Desk lamp"));
        Page page({&a});
        page.refresh();
        ASSERT_EQ(page.device(a.id(0)).state->on, std::optional<bool>(true));
        page.mode = [&a, problem = row.problem](QUuid) -> QCoro::Task<std::optional<QString>> {
            a.lit = false; // the mode's step reached the strip on its own way
            co_return problem;
        };
        const QUuid id = QUuid::createUuid();
        page.section->runMode(id.toString());
        const QString lit = id.toString(QUuid::WithoutBraces).toUpper();
        ASSERT_TRUE(test::waitUntil([&] { return page.section->active() == lit; })) << row.what;
        EXPECT_EQ(page.section->problem(), row.problem.value_or(QString())) << row.what;
        EXPECT_EQ(page.device(a.id(0)).state->on, std::optional<bool>(false)) << row.what;
    }
}
