#include "home/homedevice.h"

#include "agent/tools/toolarguments.h"
#include "home/homestore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace mivel {
namespace {

struct KindRow {
    HomeKind kind;
    const char *raw;
    const char *title;
    const char *symbol;
    bool safety;
};

constexpr KindRow kKinds[] = {
    {HomeKind::Light, "light", "Light", "lightbulb.fill", false},
    {HomeKind::Plug, "plug", "Plug", "powerplug.fill", false},
    {HomeKind::Thermostat, "thermostat", "Thermostat", "thermometer.medium", false},
    {HomeKind::Ac, "ac", "Air conditioner", "air.conditioner.horizontal.fill", false},
    {HomeKind::Fan, "fan", "Fan", "fan.fill", false},
    {HomeKind::Purifier, "purifier", "Air purifier", "air.purifier.fill", false},
    {HomeKind::Tv, "tv", "TV", "tv.fill", false},
    {HomeKind::Speaker, "speaker", "Speaker", "hifispeaker.fill", false},
    {HomeKind::Camera, "camera", "Camera", "web.camera.fill", true},
    {HomeKind::Sensor, "sensor", "Sensor", "sensor.fill", false},
    {HomeKind::Lock, "lock", "Lock", "lock.fill", true},
    {HomeKind::Alarm, "alarm", "Alarm", "light.beacon.max.fill", true},
    {HomeKind::Garage, "garage", "Garage door", "door.garage.closed", true},
    {HomeKind::Blinds, "blinds", "Blinds", "blinds.horizontal.closed", false},
    {HomeKind::Vacuum, "vacuum", "Robot vacuum", "fan.oscillation.fill", false},
    {HomeKind::Fridge, "fridge", "Fridge", "refrigerator.fill", false},
    {HomeKind::Washer, "washer", "Washing machine", "washer.fill", false},
    {HomeKind::Dishwasher, "dishwasher", "Dishwasher", "dishwasher.fill", false},
    {HomeKind::Oven, "oven", "Oven", "oven.fill", true},
    {HomeKind::Other, "other", "Device", "house.fill", false},
};

const KindRow &rowOf(HomeKind kind)
{
    return kKinds[static_cast<int>(kind)];
}

// A whole number in plain digits, no grouping.
QString plainWhole(double value)
{
    return QString::number(static_cast<qint64>(std::round(value)));
}

const QString kTemperatureRange = QStringLiteral("Keep the temperature between 10° and 32°.");

// A temperature written with its unit ("72F", "72 °F", "21.5°C"): degrees Celsius, or none
// when the text is not such a temperature.
std::optional<double> temperatureText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?[0-9]+(?:\\.[0-9]+)?)\\s*°?\\s*([CcFf])$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> number = parseDecimal(match.capturedView(1));
    if (!number)
        return std::nullopt;
    if (match.capturedView(2).compare(u"f", Qt::CaseInsensitive) == 0)
        return std::round((*number - 32) * 5 / 9 * 2) / 2; // to the nearest half degree
    return *number;
}

std::expected<HomeChange, ToolError> temperatureChange(double celsius, std::optional<double> asGiven)
{
    if (celsius >= 10 && celsius <= 32)
        return HomeChange::targetTemp(celsius);
    // A bare number from 50 to 90 is a Fahrenheit temperature nobody means in Celsius.
    if (!asGiven && celsius >= 50 && celsius <= 90) {
        const double converted = std::round((celsius - 32) * 5 / 9 * 2) / 2;
        return std::unexpected(ToolError{kTemperatureRange.chopped(1) + QStringLiteral(" Celsius: ")
                                         + QLocale::c().toString(celsius) + QStringLiteral("°F would be ")
                                         + QLocale::c().toString(converted) + QStringLiteral("°C.")});
    }
    return std::unexpected(ToolError{kTemperatureRange});
}

} // namespace

const QList<HomeKind> &allHomeKinds()
{
    static const QList<HomeKind> all = [] {
        QList<HomeKind> list;
        for (const KindRow &row : kKinds)
            list << row.kind;
        return list;
    }();
    return all;
}

std::optional<HomeKind> homeKindFromRaw(const QString &raw)
{
    for (const KindRow &row : kKinds)
        if (raw == QLatin1String(row.raw))
            return row.kind;
    return std::nullopt;
}

HomeKind homeKindOf(const QString &raw)
{
    return homeKindFromRaw(raw).value_or(HomeKind::Other);
}

QString homeKindRaw(HomeKind kind)
{
    return QLatin1String(rowOf(kind).raw);
}

QString homeKindTitle(HomeKind kind)
{
    return QLatin1String(rowOf(kind).title);
}

QString homeKindSymbol(HomeKind kind)
{
    return QLatin1String(rowOf(kind).symbol);
}

bool homeKindIsSafety(HomeKind kind)
{
    return rowOf(kind).safety;
}

QStringList homeModes()
{
    QStringList modes{QStringLiteral("cool"), QStringLiteral("heat"), QStringLiteral("auto"),
                      QStringLiteral("dry"), QStringLiteral("fan"), QStringLiteral("eco")};
    modes.sort();
    return modes;
}

QString HomeChange::summary() const
{
    switch (kind) {
    case Kind::Power:
        return on ? QStringLiteral("on") : QStringLiteral("off");
    case Kind::Level:
        return QStringLiteral("to ") + plainWhole(number * 100) + QLatin1Char('%');
    case Kind::TargetTemp: {
        const double tenths = std::round(number * 10) / 10;
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString text = tenths == std::trunc(tenths) ? locale.toString(static_cast<qint64>(tenths))
                                                          : locale.toString(tenths, 'f', 1);
        return QStringLiteral("to ") + text + QStringLiteral("°");
    }
    case Kind::Mode:
    case Kind::Input:
        return QStringLiteral("to ") + text;
    case Kind::Volume:
        return QStringLiteral("volume ") + plainWhole(number);
    case Kind::VolumeStep:
        return steps > 0 ? QStringLiteral("volume up") : QStringLiteral("volume down");
    case Kind::Lock:
        return QStringLiteral("locked");
    }
    return {};
}

std::expected<HomeChange, ToolError> HomeChange::fromArguments(const ToolArguments &arguments)
{
    if (const std::optional<QString> power = stringArg(QStringLiteral("power"), arguments)) {
        const QString value = power->toLower();
        if (value == QLatin1String("on") || value == QLatin1String("off"))
            return HomeChange::power(value == QLatin1String("on"));
        return std::unexpected(ToolError{QStringLiteral("power is on or off.")});
    }
    if (const std::optional<double> degrees = numberArg(QStringLiteral("temperature"), arguments))
        return temperatureChange(*degrees, std::nullopt);
    if (const std::optional<QString> written = stringArg(QStringLiteral("temperature"), arguments)) {
        if (const std::optional<double> celsius = temperatureText(*written))
            return temperatureChange(*celsius, celsius);
        return std::unexpected(ToolError{kTemperatureRange});
    }
    if (const std::optional<QString> mode = stringArg(QStringLiteral("mode"), arguments)) {
        const QString value = mode->toLower();
        if (homeModes().contains(value))
            return HomeChange::mode(value);
        return std::unexpected(ToolError{QStringLiteral("Mode is one of ") + homeModes().join(QStringLiteral(", "))
                                         + QLatin1Char('.')});
    }
    if (const std::optional<double> level = numberArg(QStringLiteral("level"), arguments)) {
        if (*level >= 0 && *level <= 100)
            return HomeChange::level(*level / 100);
        return std::unexpected(ToolError{QStringLiteral("Level is 0 to 100.")});
    }
    if (const std::optional<double> volume = numberArg(QStringLiteral("volume"), arguments)) {
        if (*volume >= 0 && *volume <= 100)
            return HomeChange::volume(*volume);
        return std::unexpected(ToolError{QStringLiteral("Volume is 0 to 100.")});
    }
    if (const std::optional<double> step = numberArg(QStringLiteral("volume_step"), arguments); step && *step != 0) {
        const std::optional<qint64> whole = truncatedWhole(*step);
        if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
            return std::unexpected(ToolError{QStringLiteral("volume_step is a whole number of steps, such as 3 or -2.")});
        return HomeChange::volumeStep(*whole);
    }
    if (const std::optional<QString> input = stringArg(QStringLiteral("input"), arguments))
        return HomeChange::input(*input);
    if (const std::optional<QString> lock = stringArg(QStringLiteral("lock"), arguments)) {
        if (lock->toLower() == QLatin1String("lock"))
            return HomeChange::lock();
        return std::unexpected(
            ToolError{QStringLiteral("Mivel can lock, but never unlocks or disarms anything — that stays with you.")});
    }
    return std::unexpected(ToolError{QStringLiteral("Say what to change: power, temperature, mode, level, volume or input.")});
}

// The file form of the device store ("home-devices.json").
namespace json {

Result<QJsonValue> Codec<HomeSaved>::encode(const HomeSaved &saved, const Options &o)
{
    QJsonArray devices;
    for (const HomeDevice &device : saved.devices) {
        auto value = Codec<HomeDevice>::encode(device, o);
        if (!value)
            return std::unexpected(value.error());
        devices.append(*value);
    }
    for (const QJsonValue &kept : saved.unknown)
        devices.append(kept);
    QJsonObject object{{QStringLiteral("devices"), devices}};
    if (!saved.forgotten.isEmpty())
        object.insert(QStringLiteral("forgotten"), QJsonArray::fromStringList(saved.forgotten));
    return QJsonValue(object);
}

Result<HomeSaved> Codec<HomeSaved>::decode(const QJsonValue &value, const Options &o)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonValue devices = value.toObject().value(QStringLiteral("devices"));
    if (!devices.isArray())
        return std::unexpected(QStringLiteral("\"devices\": expected a list"));
    HomeSaved saved;
    for (const QJsonValue &record : devices.toArray()) {
        auto device = Codec<HomeDevice>::decode(record, o);
        if (device && std::none_of(saved.devices.cbegin(), saved.devices.cend(),
                                   [&](const HomeDevice &d) { return d.id == device->id; }))
            saved.devices << *device;
        else
            saved.unknown << record; // undecodable, or an id already taken
    }
    for (const QJsonValue &id : value.toObject().value(QStringLiteral("forgotten")).toArray())
        if (id.isString() && !saved.forgotten.contains(id.toString()))
            saved.forgotten << id.toString();
    return saved;
}

} // namespace json

} // namespace mivel
