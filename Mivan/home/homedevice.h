#pragma once

// The values every home feature exchanges: a device in the home, its kind with its title and
// symbol, its last known state, and one change sent to it. All are plain values, copied freely
// between threads.

#include "agent/tools/tooltypes.h"
#include "app/jsoncodec.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <tuple>

namespace mivel {

// The twenty kinds, in this order.
enum class HomeKind {
    Light, Plug, Thermostat, Ac, Fan, Purifier, Tv, Speaker, Camera, Sensor,
    Lock, Alarm, Garage, Blinds, Vacuum, Fridge, Washer, Dishwasher, Oven, Other,
};

// Every kind in order.
[[nodiscard]] const QList<HomeKind> &allHomeKinds();
// The kind whose raw text is exactly `raw` (case counts); none for any other text.
[[nodiscard]] std::optional<HomeKind> homeKindFromRaw(const QString &raw);
// The kind a stored text stands for: an unknown text is Other.
[[nodiscard]] HomeKind homeKindOf(const QString &raw);
[[nodiscard]] QString homeKindRaw(HomeKind kind);    // "light"
[[nodiscard]] QString homeKindTitle(HomeKind kind);  // "Light"
[[nodiscard]] QString homeKindSymbol(HomeKind kind); // "lightbulb.fill"
// Cameras, locks, alarms, garage doors and ovens: only the securing tool acts on them.
[[nodiscard]] bool homeKindIsSafety(HomeKind kind);

struct HomeState {
    std::optional<bool> on;
    std::optional<double> level; // 0 to 1
    std::optional<double> targetTemp;
    std::optional<double> currentTemp;
    std::optional<QString> mode;
    std::optional<double> humidity;
    std::optional<double> co2;
    std::optional<double> pm25;
    std::optional<double> power; // watts
    std::optional<double> energy;
    std::optional<double> volume; // 0 to 100
    std::optional<QString> input;
    std::optional<QStringList> inputs;
    std::optional<bool> locked;
    std::optional<QDateTime> motionAt;
    std::optional<bool> doorOpen;
    std::optional<double> battery;

    bool operator==(const HomeState &) const = default;

    static auto jsonFields()
    {
        using S = HomeState;
        return std::tuple{json::field("on", &S::on), json::field("level", &S::level),
                          json::field("targetTemp", &S::targetTemp), json::field("currentTemp", &S::currentTemp),
                          json::field("mode", &S::mode), json::field("humidity", &S::humidity),
                          json::field("co2", &S::co2), json::field("pm25", &S::pm25),
                          json::field("power", &S::power), json::field("energy", &S::energy),
                          json::field("volume", &S::volume), json::field("input", &S::input),
                          json::field("inputs", &S::inputs), json::field("locked", &S::locked),
                          json::field("motionAt", &S::motionAt), json::field("doorOpen", &S::doorOpen),
                          json::field("battery", &S::battery)};
    }
};

struct HomeDevice {
    QString id;      // unique among stored devices; set by the backend that found it
    QString name;    // the user may rename it
    QString room;    // empty: in no room
    QString kind;    // a HomeKind's raw text, or any other text carried through unchanged
    QString backend; // "local" or "tv"
    std::optional<HomeState> state = std::nullopt;
    std::optional<QDateTime> lastSeen = std::nullopt;
    std::optional<bool> unreachable = std::nullopt;

    [[nodiscard]] HomeKind homeKind() const { return homeKindOf(kind); }

    bool operator==(const HomeDevice &) const = default;

    static auto jsonFields()
    {
        using D = HomeDevice;
        return std::tuple{json::field("id", &D::id), json::field("name", &D::name), json::field("room", &D::room),
                          json::field("kind", &D::kind), json::field("backend", &D::backend),
                          json::field("state", &D::state), json::field("lastSeen", &D::lastSeen),
                          json::field("unreachable", &D::unreachable)};
    }
};

// One change sent to a device. There is no change that unlocks, disarms or opens anything.
struct HomeChange {
    enum class Kind { Power, Level, TargetTemp, Mode, Volume, VolumeStep, Input, Lock };

    Kind kind = Kind::Power;
    bool on = false;   // Power
    double number = 0; // Level (0 to 1), TargetTemp (°C), Volume (0 to 100)
    qint64 steps = 0;  // VolumeStep: above 0 up, else down
    QString text;      // Mode (lower case), Input

    static HomeChange power(bool on) { return {Kind::Power, on, 0, 0, {}}; }
    static HomeChange level(double fraction) { return {Kind::Level, false, fraction, 0, {}}; }
    static HomeChange targetTemp(double degrees) { return {Kind::TargetTemp, false, degrees, 0, {}}; }
    static HomeChange mode(const QString &mode) { return {Kind::Mode, false, 0, 0, mode}; }
    static HomeChange volume(double volume) { return {Kind::Volume, false, volume, 0, {}}; }
    static HomeChange volumeStep(qint64 steps) { return {Kind::VolumeStep, false, 0, steps, {}}; }
    static HomeChange input(const QString &input) { return {Kind::Input, false, 0, 0, input}; }
    static HomeChange lock() { return {Kind::Lock, false, 0, 0, {}}; }

    bool operator==(const HomeChange &) const = default;

    // "on", "to 40%", "to 21.5°", "volume up", "locked"...
    [[nodiscard]] QString summary() const;

    // The change a tool call's arguments ask for: the first of "power", "temperature", "mode",
    // "level", "volume", "volume_step", "input" and "lock" that is given decides. A temperature
    // is in degrees Celsius; one written with an F ("72F", "72 °F") is converted, and a bare
    // number that can only be Fahrenheit is refused with a sentence that says so.
    [[nodiscard]] static std::expected<HomeChange, ToolError> fromArguments(const ToolArguments &arguments);
};

// The climate modes a change takes, sorted.
[[nodiscard]] QStringList homeModes();

} // namespace mivel
