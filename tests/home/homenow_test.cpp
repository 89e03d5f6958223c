// The home page's model of the home as tables: rooms and their order, tiles, light, air, what
// everything-off switches off, and the wording of a device, a room and the whole home.
#include "home/homenow.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace mivel;

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

struct EnglishLocale {
    QLocale before;
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(before); }
};

HomeDevice dev(const QString &name, const char *kind, const QString &room = {})
{
    return HomeDevice{name, name, room, QString::fromLatin1(kind), QStringLiteral("local")};
}

HomeDevice on(HomeDevice d, std::optional<bool> value = true)
{
    if (!d.state)
        d.state = HomeState{};
    d.state->on = value;
    return d;
}

template<typename F>
HomeDevice with(HomeDevice d, F change)
{
    if (!d.state)
        d.state = HomeState{};
    change(*d.state);
    return d;
}

HomeDevice unreachable(HomeDevice d)
{
    d.unreachable = true;
    return d;
}

QStringList names(const QList<HomeDevice> &devices)
{
    QStringList list;
    for (const HomeDevice &d : devices)
        list << d.name;
    return list;
}

} // namespace

TEST(HomeNow, NumbersDegreesAndWatts)
{
    EnglishLocale english;
    EXPECT_EQ(HomeNow::whole(2.5), "3");
    EXPECT_EQ(HomeNow::whole(-2.5), "-3");
    EXPECT_EQ(HomeNow::whole(1240), "1240");
    // A reading no device sends is no number to show, never undefined behaviour.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e19})
        EXPECT_EQ(HomeNow::whole(odd), QStringLiteral("\u2014")) << odd;
    EXPECT_EQ(HomeNow::degrees(21), QStringLiteral("21\u00B0"));
    EXPECT_EQ(HomeNow::degrees(21.44), QStringLiteral("21.4\u00B0"));
    EXPECT_EQ(HomeNow::degrees(21.46), QStringLiteral("21.5\u00B0"));
    EXPECT_EQ(HomeNow::degrees(1000), QStringLiteral("1,000\u00B0"));
    EXPECT_EQ(HomeNow::watts(999.4), "999 W");
    EXPECT_EQ(HomeNow::watts(999.5), "1000 W");
    EXPECT_EQ(HomeNow::watts(1000), "1.0 kW");
    EXPECT_EQ(HomeNow::watts(1049), "1.0 kW");
    EXPECT_EQ(HomeNow::watts(1250), "1.2 kW") << "the locale format's rounding is half to even";
    EXPECT_EQ(HomeNow::watts(15500), "15.5 kW");
    EXPECT_EQ(HomeNow::watts(0), "0 W");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(HomeNow::degrees(21.5), QStringLiteral("21,5\u00B0"));
    EXPECT_EQ(HomeNow::watts(1234), QStringLiteral("1,2 kW"));
}

TEST(HomeNow, ModeWords)
{
    const struct {
        std::optional<QString> mode;
        const char *word;
    } cases[] = {{QStringLiteral("heat"), "Heating"}, {QStringLiteral("dry"), "Drying"}, {QStringLiteral("fan"), "Fan"},
                 {QStringLiteral("auto"), "Auto"},    {QStringLiteral("eco"), "Eco"},    {QStringLiteral("Heat"), "Cooling"},
                 {QStringLiteral("cool"), "Cooling"}, {std::nullopt, "Cooling"}};
    for (const auto &c : cases) {
        HomeState s;
        s.mode = c.mode;
        EXPECT_EQ(HomeNow::modeWord(s), QLatin1String(c.word)) << c.mode.value_or("none").toStdString();
    }
    EXPECT_EQ(HomeNow::modeWord(std::nullopt), "Cooling");
}

TEST(HomeNow, RoomsGroupAndSortAsTheHouseCardShowsThem)
{
    // Kitchen, no room, Kitchen: Kitchen with two first, then "Home".
    auto rooms = HomeNow::rooms({dev("A", "light", "Kitchen"), dev("B", "light"), dev("C", "plug", "Kitchen")});
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].name, "Kitchen");
    EXPECT_EQ(rooms[0].devices.size(), 2);
    EXPECT_EQ(rooms[1].name, "Home");
    // Equal counts: a living-room word first, then plain text order; case makes two rooms.
    rooms = HomeNow::rooms({dev("1", "light", "Bedroom"), dev("2", "light", "Wohnzimmer"), dev("3", "light", "Office"),
                            dev("4", "light", "kitchen")});
    EXPECT_EQ(rooms[0].name, "Wohnzimmer");
    EXPECT_EQ(rooms[1].name, "Bedroom");
    EXPECT_EQ(rooms[2].name, "Office");
    EXPECT_EQ(rooms[3].name, "kitchen");
    // Within a room: kind rank, then name; an unknown kind ranks with plugs.
    rooms = HomeNow::rooms({dev("Beta", "sensor", "R"), dev("Alpha", "plug", "R"), dev("Zed", "light", "R"),
                            dev("Toast", "toaster", "R"), dev("Door", "lock", "R"), dev("Air", "ac", "R")});
    EXPECT_EQ(names(rooms[0].devices), (QStringList{"Zed", "Air", "Alpha", "Toast", "Door", "Beta"}));
    EXPECT_TRUE(HomeNow::isLivingRoom(QStringLiteral("Salotto grande")));
    EXPECT_TRUE(HomeNow::isLivingRoom(QStringLiteral("Sala")));
    EXPECT_FALSE(HomeNow::isLivingRoom(QStringLiteral("Bedroom")));
}

TEST(HomeNow, SlotsFillTheGridAndSevenRoomsGoOneCellEach)
{
    EXPECT_TRUE(HomeNow::layoutSlots(0).isEmpty());
    EXPECT_EQ(HomeNow::layoutSlots(1), (QList<HomeNow::Slot>{{0, 0, 3, 3}}));
    EXPECT_EQ(HomeNow::layoutSlots(4), (QList<HomeNow::Slot>{{0, 0, 2, 2}, {0, 2, 3, 1}, {2, 1, 1, 1}, {2, 0, 1, 1}}));
    EXPECT_EQ(HomeNow::layoutSlots(7), (QList<HomeNow::Slot>{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 1},
                                                        {1, 1, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}}));
    // Every plan up to six rooms covers each cell of the 3 × 3 grid exactly once.
    for (int n = 1; n <= 6; ++n) {
        int cells[3][3] = {};
        for (const HomeNow::Slot &s : HomeNow::layoutSlots(n))
            for (int x = s.x; x < s.x + s.w; ++x)
                for (int y = s.y; y < s.y + s.h; ++y)
                    ++cells[x][y];
        for (auto &column : cells)
            for (int c : column)
                EXPECT_EQ(c, 1) << n << " rooms";
    }
}

TEST(HomeNow, GlowAndItsTint)
{
    const HomeNow::Glow lamp = HomeNow::glow({with(on(dev("L", "light")), [](HomeState &s) { s.level = 0.5; })});
    EXPECT_DOUBLE_EQ(lamp.warm, 0.45);
    EXPECT_NEAR(lamp.tint().alphaF(), 0.279, 0.002);
    EXPECT_EQ(lamp.tint().name(), "#f97316");
    const HomeNow::Glow ac = HomeNow::glow({on(dev("A", "ac"))});
    EXPECT_EQ(ac, (HomeNow::Glow{0, 0.34, 0}));
    EXPECT_EQ(ac.tint().name(), "#38bdf8");
    EXPECT_EQ(HomeNow::glow({on(dev("T", "toaster"))}).warm, 0.26);
    EXPECT_EQ(HomeNow::glow({on(dev("TV", "tv"))}).screen, 0.62);
    EXPECT_EQ(HomeNow::glow({unreachable(on(dev("L", "light")))}), HomeNow::Glow{});
    EXPECT_EQ(HomeNow::glow({}).tint().alpha(), 0);
}

TEST(HomeNow, EverythingOffSparesWhatMustStayOnByWholeWords)
{
    const QList<HomeDevice> devices{
        on(dev("Desk lamp", "plug")),       on(dev("Kitchen Fridge", "plug")), on(dev("NAS", "plug")),
        on(dev("Ignasi lamp", "light")),    on(dev("Frigorifero", "plug")),    on(dev("Home server", "plug")),
        on(dev("CPAP", "plug")),            on(dev("Front door", "lock")),     on(dev("Toaster", "toaster")),
        unreachable(on(dev("Porch", "light"))), on(dev("Hall", "light"), false), on(dev("TV", "tv")),
        on(dev("Camera", "camera")),
    };
    EXPECT_EQ(names(HomeNow::leftOn(devices)), (QStringList{"Desk lamp", "Ignasi lamp", "TV"}));
}

TEST(HomeNow, SummaryOfTheHome)
{
    EnglishLocale english;
    EXPECT_EQ(HomeNow::summary({}), "everything off");
    const QList<HomeDevice> home{
        with(on(dev("Lamp", "light", "Living")), [](HomeState &s) { s.power = 450; }),
        with(on(dev("Heat", "thermostat", "Living Room")), [](HomeState &s) { s.targetTemp = 21; s.mode = QStringLiteral("heat"); }),
        with(dev("Door", "lock"), [](HomeState &s) { s.locked = true; }),
        with(on(dev("Heater", "plug")), [](HomeState &s) { s.power = 800; }),
        unreachable(with(on(dev("Gone", "plug")), [](HomeState &s) { s.power = 5000; })),
    };
    EXPECT_EQ(HomeNow::summary(home), QStringLiteral("3 on") + dot + "heating the living room to 21\u00B0" + dot + "door locked" + dot
                                          + "1.2 kW now");
    EXPECT_EQ(HomeNow::summary({dev("A", "lock"), with(dev("B", "lock"), [](HomeState &s) { s.locked = true; })}),
              QStringLiteral("everything off") + dot + "doors locked");
    EXPECT_EQ(HomeNow::summary({dev("A", "lock"), with(dev("B", "lock"), [](HomeState &s) { s.locked = false; })}),
              QStringLiteral("everything off") + dot + "1 unlocked");
    // A climate device in no room is in the home, as its tile says.
    EXPECT_EQ(HomeNow::summary({with(on(dev("AC", "ac")), [](HomeState &s) { s.targetTemp = 22; })}),
              QStringLiteral("1 on") + dot + "cooling the home to 22\u00B0");
}

TEST(HomeNow, StateLineOfOneDevice)
{
    EnglishLocale english;
    const struct {
        HomeDevice device;
        QString line;
    } cases[] = {
        {unreachable(on(dev("x", "light"))), "Not reachable"},
        {dev("x", "thermostat"), "Off"},
        {with(dev("x", "thermostat"), [](HomeState &s) { s.targetTemp = 21; }), QStringLiteral("Off") + dot + "21\u00B0 set"},
        {with(on(dev("x", "thermostat")), [](HomeState &s) { s.targetTemp = 21; s.mode = QStringLiteral("Heat"); }),
         QStringLiteral("Cooling to 21\u00B0")},
        {with(on(dev("x", "ac")), [](HomeState &s) { s.targetTemp = 19.5; s.mode = QStringLiteral("heat"); }),
         QStringLiteral("Heating to 19.5\u00B0")},
        {with(dev("x", "sensor"), [](HomeState &s) { s.co2 = 512.5; }), "513 ppm"},
        {with(dev("x", "sensor"), [](HomeState &s) { s.currentTemp = 21.5; s.humidity = 48; s.co2 = 820; }),
         QStringLiteral("21.5\u00B0") + dot + "48%" + dot + "820 ppm"},
        {dev("x", "sensor"), "Sensor"},
        {dev("x", "lock"), "Locked"},
        {with(dev("x", "lock"), [](HomeState &s) { s.locked = false; }), "Unlocked"},
        {with(on(dev("x", "plug")), [](HomeState &s) { s.power = 0; }), "On"},
        {with(on(dev("x", "plug")), [](HomeState &s) { s.power = 1200; }), QStringLiteral("On") + dot + "1.2 kW"},
        {with(on(dev("x", "light")), [](HomeState &s) { s.level = 0.4; }), QStringLiteral("On") + dot + "40%"},
        {on(dev("x", "light"), false), "Off"},
        {on(dev("x", "light"), std::nullopt), "Light"},
        {dev("x", "toaster"), "Device"},
        {on(dev("x", "oven")), "On"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HomeNow::stateLine(c.device), c.line) << c.device.kind.toStdString() << " " << c.line.toStdString();
}

TEST(HomeNow, SummaryAndCountOfARoom)
{
    EnglishLocale english;
    const struct {
        QList<HomeDevice> devices;
        QString summary;
    } cases[] = {
        {{}, ""},
        {{dev("x", "light")}, ""},
        {{with(on(dev("x", "light")), [](HomeState &s) { s.level = 0.999; })}, "light 100%"},
        {{on(dev("a", "light")), on(dev("b", "light")), unreachable(on(dev("c", "light")))}, "2 lights on"},
        {{unreachable(on(dev("a", "light"))), unreachable(on(dev("b", "plug")))}, "not reachable"},
        {{unreachable(on(dev("a", "light"))), dev("b", "plug")}, ""},
        {{on(dev("", "plug"))}, " on"},
        {{on(dev("a", "light"), false)}, "all off"},
        {{on(dev("a", "light")), on(dev("b", "light")),
          with(on(dev("c", "ac")), [](HomeState &s) { s.targetTemp = 21; }), on(dev("Kettle plug", "plug")), on(dev("d", "tv")),
          on(dev("e", "washer")), with(dev("f", "lock"), [](HomeState &s) { s.locked = false; })},
         QStringLiteral("2 lights on") + dot + "cooling to 21\u00B0" + dot + "kettle on" + dot + "TV on" + dot + "washing machine on"
             + dot + "unlocked"},
        {{on(dev("a", "thermostat"))}, "thermostat on"},
        {{on(dev("a", "lock"))}, QStringLiteral("lock on") + dot + "locked"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HomeNow::roomSummary(c.devices), c.summary) << c.summary.toStdString();

    EXPECT_EQ(HomeNow::countLine({}), "0 things");
    EXPECT_EQ(HomeNow::countLine({on(dev("c", "camera"))}), "1 thing");
    EXPECT_EQ(HomeNow::countLine({on(dev("a", "light")), on(dev("b", "light"), std::nullopt)}), QStringLiteral("2 things") + dot + "1 on");
    EXPECT_EQ(HomeNow::countLine({on(dev("a", "light"), false), unreachable(on(dev("b", "light"))), dev("c", "sensor")}),
              QStringLiteral("3 things") + dot + "0 on");
}

TEST(HomeNow, AirReadingHeadlineAndAdvice)
{
    EnglishLocale english;
    EXPECT_EQ(HomeNow::Air::headline(21, 40, 999.9), "Fresh");
    EXPECT_EQ(HomeNow::Air::headline(21, 40, 1000), "Stuffy");
    EXPECT_EQ(HomeNow::Air::headline(21.5, 40, std::nullopt), QStringLiteral("21.5\u00B0"));
    EXPECT_EQ(HomeNow::Air::headline(std::nullopt, 0, std::nullopt), "0%");
    EXPECT_EQ(HomeNow::Air::headline(std::nullopt, 48.5, std::nullopt), "49%");
    EXPECT_EQ(HomeNow::Air::headline(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("\u2014"));
    // The first sensor with CO2 wins over an earlier one without.
    const auto air = HomeNow::air({with(dev("t", "thermostat"), [](HomeState &s) { s.currentTemp = 20; }),
                                   with(dev("s1", "sensor", "Bedroom"), [](HomeState &s) { s.humidity = 40; }),
                                   with(dev("s2", "sensor"), [](HomeState &s) { s.co2 = 1240; })});
    ASSERT_TRUE(air);
    EXPECT_EQ(air->room, "home");
    EXPECT_EQ(air->advice(), "1240 ppm: open a window");
    EXPECT_EQ((HomeNow::Air{"x", {}, {}, 999.6}).advice(), "open a window above 1,000 ppm");
    EXPECT_EQ((HomeNow::Air{"x", {}, 48, {}}).advice(), "48% humidity");
    EXPECT_EQ((HomeNow::Air{"Bedroom", 20, {}, {}}).advice(), "from bedroom");
    EXPECT_FALSE(HomeNow::air({}));
}

TEST(HomeNow, PerDeviceTintLitAndSwitchable)
{
    EXPECT_EQ(HomeNow::tint(dev("l", "lock")).name(), "#4ade80");
    EXPECT_EQ(HomeNow::tint(with(dev("l", "lock"), [](HomeState &s) { s.locked = false; })).name(), "#fdba74");
    EXPECT_EQ(HomeNow::tint(dev("t", "toaster")).name(), "#fb923c");
    EXPECT_TRUE(HomeNow::isLit(dev("l", "lock")));
    EXPECT_FALSE(HomeNow::isLit(on(dev("l", "light"), false)));
    EXPECT_TRUE(HomeNow::canSwitch(on(dev("l", "light"), false)));
    EXPECT_FALSE(HomeNow::canSwitch(on(dev("c", "camera"))));
    EXPECT_FALSE(HomeNow::canSwitch(unreachable(on(dev("l", "light")))));
    EXPECT_FALSE(HomeNow::canSwitch(dev("l", "light")));
    EXPECT_TRUE(HomeNow::canSwitch(on(dev("t", "toaster"))));
}

TEST(HomeNow, PowerListsAndTotals)
{
    const QList<HomeDevice> devices{
        with(on(dev("Kettle", "plug", "Kitchen")), [](HomeState &s) { s.power = 2000; }),
        with(on(dev("Lamp", "light", "Kitchen")), [](HomeState &s) { s.power = 0; }),
        with(on(dev("Off plug", "plug", "Hall"), false), [](HomeState &s) { s.power = 30; }),
        with(dev("Fridge", "fridge", "Kitchen"), [](HomeState &s) { s.power = 90; }),
        unreachable(with(on(dev("Gone", "plug", "Hall")), [](HomeState &s) { s.power = 70; })),
        on(dev("No meter", "plug")),
    };
    EXPECT_EQ(names(HomeNow::metered(devices)), (QStringList{"Lamp", "Fridge", "Kettle", "Gone", "Off plug"}));
    EXPECT_DOUBLE_EQ(HomeNow::totalWatts(devices), 2090);
    EXPECT_DOUBLE_EQ(HomeNow::totalWatts({}), 0);
}
