// The hub over backends the test plays: refreshes behind the switch, the expected state shown at
// once and taken back on failure (only that device's, and not over a refresh that ran
// meanwhile), switching several devices, keeping and forgetting, finding by name, and the
// user's shortcuts run as real programs.
#include "home/homehub.h"

#include "app/settingsstore.h"
#include "home/homestore.h"
#include "platform/wifiinfo.h"
#include "platform/signalwait.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

using namespace mivel;

namespace {

HomeDevice light(const QString &id, const QString &name, bool on, const QString &backend = QStringLiteral("local"))
{
    HomeDevice d{id, name, {}, QStringLiteral("light"), backend};
    d.state = HomeState{};
    d.state->on = on;
    return d;
}

// A backend whose answers the test sets; a send can be held until the test lets it go.
class FakeBackend : public QObject, public HomeBackend
{
    Q_OBJECT
public:
    explicit FakeBackend(QString id) : m_id(std::move(id)) {}
    QString id() const override { return m_id; }
    QCoro::Task<QList<HomeDevice>> devices() override
    {
        ++listings;
        QList<HomeDevice> copy = reports;
        co_return copy;
    }
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) override
    {
        sent << std::pair{device.id, change};
        if (hold) {
            held = true;
            SignalWait wait;
            wait.on(this, &FakeBackend::released);
            co_await wait;
        }
        if (failFor.contains(device.id))
            co_return std::unexpected(ToolError{QStringLiteral("The device isn't answering.")});
        co_return std::expected<HomeDone, ToolError>{};
    }
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice device) override
    {
        if (forgetFails)
            co_return std::unexpected(*forgetFails);
        forgotten << device.id;
        co_return {};
    }
    void release() { Q_EMIT released(); }

    QList<HomeDevice> reports;
    QStringList failFor;
    QList<std::pair<QString, HomeChange>> sent;
    QStringList forgotten;
    std::optional<QString> forgetFails;
    int listings = 0;
    bool hold = false;
    bool held = false;
Q_SIGNALS:
    void released();

private:
    QString m_id;
};

// The Wi-Fi this computer is on, as often as it is asked (a copy each time: QCoro's co_return
// moves from what it is handed).
class Wifi : public WifiInfo
{
public:
    std::optional<QString> ssid;
    int asked = 0;
    QCoro::Task<std::optional<QString>> currentSsid() override
    {
        ++asked;
        std::optional<QString> now = ssid;
        co_return now;
    }
};

struct Home {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("home-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    FakeBackend tv{QStringLiteral("tv")};
    FakeBackend local{QStringLiteral("local")};
    std::unique_ptr<HomeHub> hub;

    explicit Home(bool enabled = true)
    {
        if (enabled)
            settings.setValue(QStringLiteral("home.enabled"), true);
        hub = std::make_unique<HomeHub>(store, settings, std::vector<HomeBackend *>{&tv, &local},
                                        HomeHub::Shortcuts{folder.file(QStringLiteral("shortcuts")), std::chrono::seconds(5)});
    }
};

} // namespace

TEST(HomeHub, WithHomeUnsetNothingIsReadOrSent)
{
    Home home(false);
    home.store.merge({light(QStringLiteral("local:a:0"), QStringLiteral("Lamp"), false)});
    test::await(home.hub->refresh());
    EXPECT_EQ(home.local.listings, 0);
    EXPECT_FALSE(home.hub->updated().isValid());
    const auto set = test::await(home.hub->set(home.store.devices()[0], HomeChange::power(true)));
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().message, QStringLiteral("Home is off — turn it on in Settings › Home."));
    EXPECT_TRUE(home.local.sent.isEmpty());
}

TEST(HomeHub, RefreshAsksEachBackendAndKeepsDevicesNobodyReports)
{
    Home home;
    home.store.merge({light(QStringLiteral("local:gone:0"), QStringLiteral("Old lamp"), true)});
    home.tv.reports = {light(QStringLiteral("tv:1"), QStringLiteral("TV"), false, QStringLiteral("tv"))};
    home.local.reports = {light(QStringLiteral("local:a:0"), QStringLiteral("Strip"), true)};
    QSignalSpy updated(home.hub.get(), &HomeHub::updatedChanged);
    test::await(home.hub->refresh());
    ASSERT_EQ(home.hub->devices().size(), 3);
    EXPECT_EQ(home.hub->devices()[0].name, QStringLiteral("Old lamp"));
    EXPECT_EQ(home.hub->devices()[1].id, QStringLiteral("tv:1")) << "the TVs are asked first";
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(home.hub->deviceList().size(), 3);
}

TEST(HomeHub, AFailedChangeTakesBackOnlyThatDevicesExpectedState)
{
    Home home;
    home.local.reports = {light(QStringLiteral("local:a:0"), QStringLiteral("Lamp"), false),
                          light(QStringLiteral("local:b:0"), QStringLiteral("Strip"), false)};
    test::await(home.hub->refresh());
    const QList<HomeDevice> before = home.hub->devices();

    home.local.failFor = {QStringLiteral("local:a:0")};
    home.local.hold = true;
    std::optional<std::expected<HomeDone, ToolError>> result;
    auto task = [](HomeHub *hub, HomeDevice d, std::optional<std::expected<HomeDone, ToolError>> *out) -> QCoro::Task<void> {
        *out = co_await hub->set(d, HomeChange::power(true));
    }(home.hub.get(), before[0], &result);
    ASSERT_TRUE(test::waitUntil([&] { return home.local.held; }));
    EXPECT_EQ(home.hub->devices()[0].state->on, true) << "the expected state shows at once";

    // A refresh runs while the send waits: the strip came on meanwhile.
    home.local.hold = false;
    home.local.reports[1].state->on = true;
    test::await(home.hub->refresh());
    home.local.release();
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().message, QStringLiteral("The device isn't answering."));
    EXPECT_EQ(home.hub->devices()[0].state->on, false) << "the lamp's state is taken back";
    EXPECT_EQ(home.hub->devices()[1].state->on, true) << "the refresh that ran meanwhile is kept";
}

TEST(HomeHub, AFailedChangeWithNothingElseGoingOnLeavesTheListAsItWas)
{
    Home home;
    home.local.reports = {light(QStringLiteral("local:a:0"), QStringLiteral("Lamp"), false)};
    test::await(home.hub->refresh());
    const QList<HomeDevice> before = home.hub->devices();
    home.local.failFor = {QStringLiteral("local:a:0")};
    EXPECT_FALSE(test::await(home.hub->set(before[0], HomeChange::level(0.4))));
    EXPECT_EQ(home.hub->devices(), before);
}

TEST(HomeHub, ChangesGoToTheDevicesBackendAndRefreshAfter)
{
    Home home;
    HomeDevice stranger = light(QStringLiteral("local:x:0"), QStringLiteral("Unlisted"), false);
    const int listings = home.local.listings;
    ASSERT_TRUE(test::await(home.hub->set(stranger, HomeChange::volumeStep(1))));
    EXPECT_EQ(home.local.sent.size(), 1);
    EXPECT_EQ(home.local.listings, listings + 1) << "a change that went through is followed by a refresh";

    HomeDevice orphan = light(QStringLiteral("hk:1"), QStringLiteral("Bulb"), false, QStringLiteral("homekit"));
    const auto none = test::await(home.hub->set(orphan, HomeChange::power(true)));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, QStringLiteral("Mivel can't reach Bulb right now."));
}

TEST(HomeHub, SetPowerGoesOnPastAFailureAndNamesIt)
{
    Home home;
    const QList<HomeDevice> three{light(QStringLiteral("local:a:0"), QStringLiteral("One"), false),
                                  light(QStringLiteral("local:b:0"), QStringLiteral("Two"), false),
                                  light(QStringLiteral("local:c:0"), QStringLiteral("Three"), false)};
    home.local.failFor = {QStringLiteral("local:b:0")};
    EXPECT_EQ(test::await(home.hub->setPower(three, true)), QStringList{QStringLiteral("Two")});
    ASSERT_EQ(home.local.sent.size(), 3);
    EXPECT_EQ(home.local.sent[2].first, QStringLiteral("local:c:0"));
    EXPECT_TRUE(test::await(home.hub->setPower({}, false)).isEmpty());
}

TEST(HomeHub, ForgetRemovesTheDeviceEvenWithoutItsBackend)
{
    Home home;
    home.store.merge({light(QStringLiteral("local:a:0"), QStringLiteral("Lamp"), false),
                      light(QStringLiteral("hk:1"), QStringLiteral("Bulb"), false, QStringLiteral("homekit"))});
    test::await(home.hub->forget(home.store.devices()[1]));
    test::await(home.hub->forget(home.store.devices()[0]));
    EXPECT_EQ(home.local.forgotten, QStringList{QStringLiteral("local:a:0")});
    EXPECT_TRUE(home.store.devices().isEmpty());
    EXPECT_TRUE(home.hub->devices().isEmpty());
}

TEST(HomeHub, FindPrefersAnExactNameAndReadsRoomAndName)
{
    HomeDevice lampshade = light(QStringLiteral("1"), QStringLiteral("Lampshade"), false);
    HomeDevice lamp = light(QStringLiteral("2"), QStringLiteral("LAMP"), false);
    HomeDevice tv = light(QStringLiteral("3"), QStringLiteral("TV"), false);
    tv.room = QStringLiteral("Living room");
    const QList<HomeDevice> devices{lampshade, lamp, tv};
    EXPECT_EQ(HomeHub::find(QStringLiteral("lamp"), devices)->id, QStringLiteral("2"));
    EXPECT_EQ(HomeHub::find(QStringLiteral("shade"), devices)->id, QStringLiteral("1"));
    EXPECT_EQ(HomeHub::find(QStringLiteral("living room tv"), devices)->id, QStringLiteral("3"));
    EXPECT_FALSE(HomeHub::find(QStringLiteral("oven"), devices));
}

TEST(HomeHub, ShortcutsAreTheFolderssProgramsRunByNameWithoutAShell)
{
    Home home;
    const QString folder = home.folder.file(QStringLiteral("shortcuts"));
    const auto program = [&](const QString &name, const QByteArray &script) {
        const QString path = home.folder.write(QStringLiteral("shortcuts/") + name, script);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QString marker = home.folder.file(QStringLiteral("ran"));
    program(QStringLiteral("movie night"), "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n");
    program(QStringLiteral("Away"), "#!/bin/sh\nexit 3\n");
    program(QStringLiteral("bedtime"), "#!/bin/sh\nexit 0\n");
    home.folder.write(QStringLiteral("shortcuts/notes.txt"), "not a program");

    EXPECT_EQ(test::await(home.hub->shortcutNames()),
              (QStringList{QStringLiteral("Away"), QStringLiteral("bedtime"), QStringLiteral("movie night")}));
    EXPECT_EQ(test::await(home.hub->runShortcut(QStringLiteral("movie night"))), std::nullopt);
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), QByteArray("0")) << "run with no arguments";
    EXPECT_EQ(test::await(home.hub->runShortcut(QStringLiteral("Away"))), QStringLiteral("“Away” didn't run."));
    EXPECT_EQ(test::await(home.hub->runShortcut(QStringLiteral("missing"))), QStringLiteral("“missing” didn't run."));

    // Names that could leave the folder are refused before anything runs.
    home.folder.write(QStringLiteral("outside"), "#!/bin/sh\ntouch '" + marker.toUtf8() + ".outside'\n");
    QFile::setPermissions(home.folder.file(QStringLiteral("outside")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const QString &name : {QStringLiteral("../outside"), QStringLiteral("/bin/true"), QStringLiteral(".."),
                                QStringLiteral("-h")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::await(home.hub->runShortcut(name)),
                  QStringLiteral("“%1” isn't the name of one of your shortcuts.").arg(name));
    }
    EXPECT_FALSE(QFile::exists(marker + QStringLiteral(".outside")));
    (void)folder;
}

#include "homehub_test.moc"

// Away from home nothing is asked of any device: not the refresh, not a change. Home is the
// Wi-Fi the user typed, else the network the first device was connected on; a computer on no
// Wi-Fi (a cable) is at home.
TEST(HomeHub, AwayFromHomeNoDeviceIsAskedAnything)
{
    struct Case {
        const char *what;
        QString typed;      // "home.wifi"
        QString keptOn;     // the network the device was kept on, with "home.wifi" unset
        std::optional<QString> now;
        bool asked;
    };
    const std::vector<Case> cases{
        {"on the typed home Wi-Fi", "Casa", {}, QStringLiteral("Casa"), true},
        {"on another Wi-Fi than the typed one", "Casa", {}, QStringLiteral("Cafe"), false},
        {"on a cable", "Casa", {}, std::nullopt, true},
        {"on the network the device was connected on", {}, "Flat", QStringLiteral("Flat"), true},
        {"elsewhere than where it was connected", {}, "Flat", QStringLiteral("Airport"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        Wifi wifi;
        home.hub->setWifi(&wifi);
        if (!c.typed.isEmpty())
            home.settings.setValue(QStringLiteral("home.wifi"), c.typed);
        wifi.ssid = c.keptOn.isEmpty() ? c.now : std::optional(c.keptOn);
        const HomeDevice lamp = light(QStringLiteral("local:a:0"), QStringLiteral("Lamp"), false);
        ASSERT_TRUE(home.hub->save(lamp));
        ASSERT_TRUE(test::waitUntil([&] { return wifi.asked > 0 || !c.typed.isEmpty(); }));
        wifi.ssid = c.now;
        home.local.reports = {lamp};
        test::await(home.hub->refresh());
        EXPECT_EQ(home.local.listings > 0, c.asked);
        const auto set = test::await(home.hub->set(home.store.devices()[0], HomeChange::power(true)));
        EXPECT_EQ(set.has_value(), c.asked) << (set ? std::string() : set.error().message.toStdString());
        EXPECT_EQ(home.local.sent.isEmpty(), !c.asked);
        if (!c.asked)
            EXPECT_EQ(set.error().message, QStringLiteral("This computer isn't on your home Wi-Fi, so Mivel can't reach Lamp."));
    }
}

// One light of a bridge forgotten stays forgotten though the bridge reports it at every
// refresh (and after a restart); a forget the backend can't carry out keeps the device and
// says why; connecting the light again brings it back.
TEST(HomeHub, AForgottenLightOfABridgeDoesntComeBack)
{
    Home home;
    const HomeDevice one = light(QStringLiteral("local:br:1"), QStringLiteral("One"), false);
    const HomeDevice two = light(QStringLiteral("local:br:2"), QStringLiteral("Two"), false);
    home.local.reports = {one, two};
    test::await(home.hub->refresh());
    ASSERT_EQ(home.store.devices().size(), 2);
    ASSERT_TRUE(test::await(home.hub->forget(one)));
    test::await(home.hub->refresh());
    ASSERT_EQ(home.hub->devices().size(), 1);
    EXPECT_EQ(home.hub->devices()[0].id, two.id);
    HomeStore reread(home.folder.file(QStringLiteral("home-devices.json")));
    reread.merge({one, two});
    EXPECT_EQ(reread.devices().size(), 1);

    home.local.forgetFails = QStringLiteral("the disk is full");
    const auto failed = test::await(home.hub->forget(two));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), QStringLiteral("Couldn't forget Two: the disk is full"));
    EXPECT_EQ(home.hub->devices().size(), 1);

    ASSERT_TRUE(home.hub->save(one));
    test::await(home.hub->refresh());
    EXPECT_EQ(home.hub->devices().size(), 2);
}
