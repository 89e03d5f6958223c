// The paired TVs as the hub's "tv" backend: a Roku on loopback that answers and one that
// doesn't, through the real TV store and driver, read and switched through the hub.
#include "app/settingsstore.h"
#include "home/homehub.h"
#include "home/homestore.h"
#include "home/tvhome.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "tv/tvfakes.h"

#include <gtest/gtest.h>

using namespace mivel;
using Script = test::LoopbackServer::Script;

namespace {

struct TVHome {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("tv-home-test")};
    HomeStore store{folder.file(QStringLiteral("home-devices.json"))};
    tv::TVBackend tvs{folder.file(QStringLiteral("home-tvs.json")), test::tvTestContext(), savedInHome(store),
                      folder.file(QStringLiteral("no-arp"))};
    TVHomeBackend backend{tvs};
    HomeHub hub{store, settings, {&backend}, {folder.file(QStringLiteral("shortcuts"))}};
    test::LoopbackServer roku;
    QList<QByteArray> keys;

    TVHome()
    {
        settings.setValue(QStringLiteral("home.enabled"), true);
        roku.setHandler([this](const test::LoopbackServer::Request &r) {
            if (r.method == "POST")
                keys << r.target;
            if (r.path() == "/query/device-info")
                return Script::complete(200, "<device-info><power-mode>PowerOn</power-mode></device-info>", "text/xml");
            return Script::complete(200, "", "text/plain");
        });
        tv::TVConnection on{QStringLiteral("living"), tv::TVBrand::roku, QStringLiteral("192.168.1.98")};
        on.testHTTPPort = roku.port();
        tv::TVConnection silent{QStringLiteral("den"), tv::TVBrand::roku, QStringLiteral("192.168.1.99")};
        silent.testHTTPPort = 1; // nothing listens there
        EXPECT_TRUE(tvs.add(on));
        EXPECT_TRUE(tvs.add(silent));
    }
    HomeDevice shown(const QString &id) const
    {
        for (const HomeDevice &d : hub.devices())
            if (d.id == id)
                return d;
        ADD_FAILURE() << "not shown: " << id.toStdString();
        return {};
    }
};

} // namespace

TEST(TVHome, ATVThatDidNotAnswerIsShownUnknownNotOffAndTheOtherOn)
{
    TVHome home;
    test::await(home.hub.refresh());
    ASSERT_EQ(home.hub.devices().size(), 2);
    const HomeDevice living = home.shown(QStringLiteral("living"));
    EXPECT_EQ(living.backend, QStringLiteral("tv"));
    EXPECT_EQ(living.homeKind(), HomeKind::Tv);
    ASSERT_TRUE(living.state);
    EXPECT_EQ(living.state->on, true);
    EXPECT_NE(living.unreachable, true);
    const HomeDevice den = home.shown(QStringLiteral("den"));
    EXPECT_EQ(den.unreachable, true);
    EXPECT_FALSE(den.state && den.state->on.has_value()) << "a TV that didn't answer must not read as off";
}

TEST(TVHome, TheNameAndRoomTheUserGaveSurviveTheNextReadOnBothSides)
{
    TVHome home;
    test::await(home.hub.refresh());
    HomeDevice living = home.shown(QStringLiteral("living"));
    living.name = QStringLiteral("Living room TV");
    living.room = QStringLiteral("Living room");
    home.hub.save(living);
    test::await(home.hub.refresh());
    EXPECT_EQ(home.shown(QStringLiteral("living")).name, QStringLiteral("Living room TV"));
    // The TV side reads the same name from the home store.
    const QList<tv::TVDevice> tvs = test::await(home.tvs.devices());
    const auto it = std::find_if(tvs.begin(), tvs.end(), [](const tv::TVDevice &d) { return d.id == QLatin1String("living"); });
    ASSERT_NE(it, tvs.end());
    EXPECT_EQ(it->name, QStringLiteral("Living room TV"));
    EXPECT_EQ(it->room, QStringLiteral("Living room"));
}

TEST(TVHome, AChangeReachesTheTVAndAFailureComesBackInTheTVsWords)
{
    TVHome home;
    test::await(home.hub.refresh());
    const auto off = test::await(home.hub.set(home.shown(QStringLiteral("living")), HomeChange::power(false)));
    ASSERT_TRUE(off) << off.error().message.toStdString();
    EXPECT_TRUE(off->said.isEmpty());
    EXPECT_TRUE(home.keys.contains("/keypress/PowerOff"));

    const auto silent = test::await(home.hub.set(home.shown(QStringLiteral("den")), HomeChange::power(false)));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().message, tv::TVError::notAnswering().message());
}

TEST(TVHome, EveryChangeKindKeepsItsValue)
{
    const struct {
        HomeChange home;
        tv::TVChange::Kind kind;
    } cases[] = {
        {HomeChange::power(true), tv::TVChange::Kind::power},
        {HomeChange::level(0.5), tv::TVChange::Kind::level},
        {HomeChange::targetTemp(21), tv::TVChange::Kind::targetTemp},
        {HomeChange::mode(QStringLiteral("cool")), tv::TVChange::Kind::mode},
        {HomeChange::volume(30), tv::TVChange::Kind::volume},
        {HomeChange::volumeStep(-2), tv::TVChange::Kind::volumeStep},
        {HomeChange::input(QStringLiteral("HDMI 2")), tv::TVChange::Kind::input},
        {HomeChange::lock(), tv::TVChange::Kind::lock},
    };
    for (const auto &c : cases) {
        const tv::TVChange change = TVHomeBackend::tvChange(c.home);
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.on, c.home.on);
        EXPECT_EQ(change.number, c.home.number);
        EXPECT_EQ(change.steps, c.home.steps);
        EXPECT_EQ(change.text, c.home.text);
    }
}
