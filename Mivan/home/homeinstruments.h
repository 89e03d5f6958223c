#pragma once

// The row of instrument cards under the house card: the power in use now, the air in one room
// and the doors. Worked out afresh from the home's devices each time the page redraws them; the
// views only draw what they are handed. Nothing here changes a device: the doors card's button
// hands its door to the page's lock, which asks first. Nothing ever unlocks.

#include "home/homedevice.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace mivel::HomeInstruments {

// One device's bar on the power card.
struct Bar {
    QString id;
    QString top;     // its watts, or "off"
    QString label;   // the first word of its name
    QString tooltip; // "Kitchen kettle: 1.2 kW"
    double height = 6; // points: 6 for none, 14 to 120 by its share of the scale
    double watts = 0;  // drawn watts: none when off or unreachable
    QColor tint;       // its tint when it draws, grey when not
    bool operator==(const Bar &) const = default;
};

struct UsingNow {
    QString figure; // the total of every metered device that is on and reachable
    QString note;   // "from the 3 things that report power"
    QList<Bar> bars; // at most 4
    bool operator==(const UsingNow &) const = default;
};

struct Tube {
    double fill = 0; // points of the 132-point tube: a sliver below the range, full above it
    QColor color;
    QString value;
    QString name;
    bool operator==(const Tube &) const = default;
};

struct AirView {
    QString title;  // "Air in the living room"
    QString figure; // the headline
    QString note;   // the advice
    bool stuffy = false; // CO2 of 1000 ppm or more: the note in orange
    QList<Tube> tubes;   // temperature, humidity, CO2 as read
    bool operator==(const AirView &) const = default;
};

struct Doors {
    bool unlocked = false;
    QString figure; // "Unlocked" or "Locked"
    QString detail; // "front door · checked 5 minutes ago"
    QString button; // "Lock front door"; empty when every door is locked
    QString lockId; // the door the button locks
    bool operator==(const Doors &) const = default;
};

struct View {
    std::optional<UsingNow> usingNow;
    std::optional<AirView> air;
    std::optional<Doors> doors;
    [[nodiscard]] bool empty() const { return !usingNow && !air && !doors; }
    bool operator==(const View &) const = default;
};

static constexpr double kBarScale = 1250;
static constexpr double kTubeHeight = 132;

[[nodiscard]] View view(const QList<HomeDevice> &devices, const std::optional<QDateTime> &updated, const QDateTime &now);
[[nodiscard]] UsingNow usingNow(const QList<HomeDevice> &metered);
[[nodiscard]] AirView airView(const QString &room, std::optional<double> temperature, std::optional<double> humidity,
                              std::optional<double> co2);
[[nodiscard]] Doors doors(const QList<HomeDevice> &locks, const std::optional<QDateTime> &updated, const QDateTime &now);
// "checked just now" under 90 seconds (a date ahead included), else "checked " and the relative date.
[[nodiscard]] QString lastCheck(const QDateTime &date, const QDateTime &now);
// The tube's fill height for a fraction of its range.
[[nodiscard]] double tubeFill(double fraction);

// The view as the QML cards read it: "usingNow", "air" and "doors", each absent when not shown.
[[nodiscard]] QVariantMap toVariant(const View &view);

} // namespace mivel::HomeInstruments
