#pragma once

// The home page's model of the home: the devices grouped into rooms in a fixed order, the
// places of the room tiles on the house card's three-column grid, the light in each room, the
// air reading, the devices drawing power, what "everything off" switches off, and the short
// lines of text that describe a device, a room and the whole home. Pure functions of the
// device list they are given; the page computes them once per change of the list.

#include "home/homedevice.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace mivel::HomeNow {

struct Room {
    QString name;              // the devices' room text, or "Home" for devices in no room
    QList<HomeDevice> devices; // in deviceOrder
    bool operator==(const Room &) const = default;
};

// A room tile's place on the grid, in cells: column 0 to 2, row from 0.
struct Slot {
    int x = 0;
    int y = 0;
    int w = 1;
    int h = 1;
    bool operator==(const Slot &) const = default;
};

struct Air {
    QString room; // the sensor's room, "home" when it has none
    std::optional<double> temperature;
    std::optional<double> humidity;
    std::optional<double> co2;
    bool operator==(const Air &) const = default;

    // The air card's big word: Fresh or Stuffy by CO2, else the temperature, else the humidity.
    [[nodiscard]] static QString headline(std::optional<double> temperature, std::optional<double> humidity,
                                          std::optional<double> co2);
    [[nodiscard]] QString advice() const;
};

// The light in one room: lamps (0 to 0.7), climate devices (0 or 0.34), a TV (0 or 0.62).
struct Glow {
    double warm = 0;
    double cool = 0;
    double screen = 0;
    bool operator==(const Glow &) const = default;
    [[nodiscard]] bool any() const { return warm > 0 || cool > 0 || screen > 0; }
    [[nodiscard]] QColor tint() const;
};

// The kind a device's text names; none for a text that names no kind.
[[nodiscard]] std::optional<HomeKind> kindOf(const HomeDevice &device);
[[nodiscard]] bool reportsOn(const HomeDevice &device);
[[nodiscard]] bool reachable(const HomeDevice &device);
[[nodiscard]] int kindRank(const HomeDevice &device);

[[nodiscard]] QList<Room> rooms(const QList<HomeDevice> &devices);
[[nodiscard]] bool deviceOrder(const HomeDevice &a, const HomeDevice &b);
[[nodiscard]] bool roomOrder(const Room &a, const Room &b);
[[nodiscard]] bool isLivingRoom(const QString &name);
[[nodiscard]] QList<HomeDevice> metered(const QList<HomeDevice> &devices);
[[nodiscard]] double totalWatts(const QList<HomeDevice> &devices);
[[nodiscard]] QString summary(const QList<HomeDevice> &devices);
[[nodiscard]] QList<Slot> layoutSlots(int rooms);
[[nodiscard]] Glow glow(const QList<HomeDevice> &roomDevices);
[[nodiscard]] std::optional<double> temperature(const QList<HomeDevice> &roomDevices);
[[nodiscard]] std::optional<Air> air(const QList<HomeDevice> &devices);
// The lights, plugs, climate devices, TVs and speakers that are on and answering, except those
// whose name says they must stay on (a fridge, a router, a medical device...).
[[nodiscard]] QList<HomeDevice> leftOn(const QList<HomeDevice> &devices);
// Whether a device's name says it must never be switched off with the rest.
[[nodiscard]] bool keepsRunning(const QString &name);

[[nodiscard]] QColor tint(const HomeDevice &device);
[[nodiscard]] bool isLit(const HomeDevice &device);
[[nodiscard]] bool canSwitch(const HomeDevice &device);

// A whole number: rounded half away from zero, no grouping ("1240"); "—" for a value that is
// not finite or beyond a 64-bit integer.
[[nodiscard]] QString whole(double value);
// 21°, 21.5° in the user's locale.
[[nodiscard]] QString degrees(double value);
// 450 W, 1.2 kW.
[[nodiscard]] QString watts(double value);
// Heating, Drying, Fan, Auto, Eco, else Cooling.
[[nodiscard]] QString modeWord(const std::optional<HomeState> &state);

// One device's state line: "Heating to 21°", "On · 40%", "Not reachable".
[[nodiscard]] QString stateLine(const HomeDevice &device);
// A room's summary: "2 lights on · fan on · locked"; possibly empty.
[[nodiscard]] QString roomSummary(const QList<HomeDevice> &roomDevices);
// A room's count: "5 things · 2 on".
[[nodiscard]] QString countLine(const QList<HomeDevice> &roomDevices);

} // namespace mivel::HomeNow
