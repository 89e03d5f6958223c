#include "home/localanswers.h"

#include "app/jsoncodec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace mivel::localanswers {
namespace {

QString deviceId(const QString &connection, const QString &key)
{
    return QStringLiteral("local:") + connection + QLatin1Char(':') + key;
}

HomeDevice oneDevice(const QString &connection, const QString &name, const QString &kind, HomeState state,
                     const QDateTime &now)
{
    HomeDevice device;
    device.id = deviceId(connection, QStringLiteral("0"));
    device.name = name;
    device.kind = kind;
    device.backend = QStringLiteral("local");
    device.state = std::move(state);
    device.lastSeen = now;
    return device;
}

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<bool> flag(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> text(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A device's own words for a failure, kept short and printable.
QString theirWords(const QString &words)
{
    QString clean;
    for (const QChar c : words.left(200))
        clean += c.isPrint() ? c : QLatin1Char(' ');
    return clean.simplified();
}

// A credential that goes into every later path: letters, digits and "-_.~" only.
std::optional<QString> pathSafe(std::optional<QString> credential)
{
    if (!credential || credential->isEmpty() || credential->size() > 200 || *credential == QLatin1String(".")
        || *credential == QLatin1String(".."))
        return std::nullopt;
    for (const QChar c : *credential)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u'~')))
            return std::nullopt;
    return credential;
}

} // namespace

QJsonValue decode(const QByteArray &body)
{
    auto value = json::parse(body);
    if (!value)
        return QJsonObject();
    return *value;
}

int scaled(double fraction, int most)
{
    if (!std::isfinite(fraction))
        return 0;
    const double value = std::round(fraction * most);
    return int(std::clamp(value, 0.0, double(most)));
}

std::optional<QString> hueUserName(const QJsonValue &answer)
{
    if (!answer.isArray() || answer.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue success = answer.toArray().first().toObject().value(QStringLiteral("success"));
    return pathSafe(text(success.toObject().value(QStringLiteral("username"))));
}

QHash<QString, QString> hueRooms(const QJsonValue &groups)
{
    QHash<QString, QString> rooms;
    const QJsonObject all = groups.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject group = it.value().toObject();
        if (group.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("Room")))
            continue;
        const std::optional<QString> name = text(group.value(QStringLiteral("name")));
        for (const QJsonValue &light : group.value(QStringLiteral("lights")).toArray()) {
            if (!light.isString())
                continue;
            if (name)
                rooms.insert(light.toString(), *name);
            else
                rooms.remove(light.toString());
        }
    }
    return rooms;
}

QList<HomeDevice> hueLights(const QString &connection, const QJsonValue &lights, const QJsonValue &groups,
                            const QDateTime &now)
{
    const QHash<QString, QString> rooms = hueRooms(groups);
    QList<HomeDevice> devices;
    const QJsonObject all = lights.toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject light = it.value().toObject();
        if (!light.value(QStringLiteral("state")).isObject())
            continue;
        const QJsonObject state = light.value(QStringLiteral("state")).toObject();
        HomeDevice device;
        device.id = deviceId(connection, it.key());
        device.name = text(light.value(QStringLiteral("name"))).value_or(QStringLiteral("Hue light"));
        device.room = rooms.value(it.key());
        device.kind = QStringLiteral("light");
        device.backend = QStringLiteral("local");
        HomeState read;
        read.on = flag(state.value(QStringLiteral("on"))).value_or(false);
        if (const std::optional<double> bri = number(state.value(QStringLiteral("bri"))))
            read.level = *bri / 254;
        device.state = read;
        device.lastSeen = now;
        if (flag(state.value(QStringLiteral("reachable"))) == false)
            device.unreachable = true;
        devices << device;
    }
    return devices;
}

std::expected<void, LocalError> hueChangeAnswer(const QJsonValue &answer)
{
    if (!answer.isArray() || answer.toArray().isEmpty())
        return std::unexpected(LocalError::cant(QStringLiteral("The bridge didn't confirm the change.")));
    for (const QJsonValue &item : answer.toArray()) {
        const QJsonObject object = item.toObject();
        if (object.value(QStringLiteral("error")).isObject()) {
            const QJsonObject error = object.value(QStringLiteral("error")).toObject();
            if (number(error.value(QStringLiteral("type"))) == 1.0)
                return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
            const QString words = theirWords(text(error.value(QStringLiteral("description"))).value_or(QString()));
            return std::unexpected(LocalError::cant(
                words.isEmpty() ? QStringLiteral("The bridge refused the change.")
                                : QStringLiteral("The bridge refused the change: %1.").arg(words)));
        }
        if (!object.value(QStringLiteral("success")).isObject())
            return std::unexpected(LocalError::cant(QStringLiteral("The bridge didn't confirm the change.")));
    }
    return {};
}

std::expected<ShellyInfo, LocalError> shellyInfo(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    if (flag(object.value(QStringLiteral("auth_en"))) == true || flag(object.value(QStringLiteral("auth"))) == true)
        return std::unexpected(LocalError::cant(QStringLiteral("This Shelly has a password set, which Mivel can't use yet.")));
    ShellyInfo info;
    if (const std::optional<double> gen = number(object.value(QStringLiteral("gen"))))
        info.generation = int(std::clamp(*gen, -1000.0, 1000.0));
    info.name = text(object.value(QStringLiteral("name")))
                    .value_or(text(object.value(QStringLiteral("app"))).value_or(QStringLiteral("Shelly")));
    return info;
}

HomeState shellyState(int generation, const QJsonValue &status)
{
    const QJsonObject object = status.toObject();
    HomeState state;
    if (generation >= 2) {
        state.on = flag(object.value(QStringLiteral("output"))).value_or(false);
        state.power = number(object.value(QStringLiteral("apower")));
    } else {
        state.on = flag(object.value(QStringLiteral("ison"))).value_or(false);
    }
    return state;
}

std::expected<void, LocalError> shellyChangeAnswer(int generation, bool wanted, const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    if (generation >= 2) {
        if (object.contains(QStringLiteral("code")) || object.contains(QStringLiteral("message"))) {
            const QString words = theirWords(text(object.value(QStringLiteral("message"))).value_or(QString()));
            return std::unexpected(LocalError::cant(words.isEmpty()
                                                        ? QStringLiteral("The Shelly refused to switch.")
                                                        : QStringLiteral("The Shelly refused to switch: %1.").arg(words)));
        }
        if (!flag(object.value(QStringLiteral("was_on"))))
            return std::unexpected(LocalError::cant(QStringLiteral("The Shelly didn't confirm the switch.")));
        return {};
    }
    const std::optional<bool> ison = flag(object.value(QStringLiteral("ison")));
    if (!ison)
        return std::unexpected(LocalError::cant(QStringLiteral("The Shelly didn't confirm the switch.")));
    if (*ison != wanted)
        return std::unexpected(LocalError::cant(wanted ? QStringLiteral("The Shelly stayed off.")
                                                       : QStringLiteral("The Shelly stayed on.")));
    return {};
}

HomeDevice wledDevice(const QString &connection, const QJsonValue &answer, const QDateTime &now)
{
    const QJsonObject object = answer.toObject();
    const QJsonObject state = object.value(QStringLiteral("state")).toObject();
    const QJsonObject info = object.value(QStringLiteral("info")).toObject();
    HomeState read;
    read.on = flag(state.value(QStringLiteral("on"))).value_or(false);
    if (const std::optional<double> bri = number(state.value(QStringLiteral("bri"))))
        read.level = *bri / 255;
    return oneDevice(connection, text(info.value(QStringLiteral("name"))).value_or(QStringLiteral("WLED")),
                     QStringLiteral("light"), read, now);
}

std::expected<void, LocalError> wledChangeAnswer(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    if (object.contains(QStringLiteral("error")) || flag(object.value(QStringLiteral("success"))) == false)
        return std::unexpected(LocalError::cant(QStringLiteral("The light strip refused the change.")));
    if (flag(object.value(QStringLiteral("success"))) != true)
        return std::unexpected(LocalError::cant(QStringLiteral("The light strip didn't confirm the change.")));
    return {};
}

std::optional<QString> nanoleafToken(const QJsonValue &answer)
{
    return pathSafe(text(answer.toObject().value(QStringLiteral("auth_token"))));
}

HomeDevice nanoleafDevice(const QString &connection, const QJsonValue &answer, const QDateTime &now)
{
    const QJsonObject object = answer.toObject();
    const QJsonObject state = object.value(QStringLiteral("state")).toObject();
    HomeState read;
    read.on = flag(state.value(QStringLiteral("on")).toObject().value(QStringLiteral("value"))).value_or(false);
    if (const std::optional<double> value = number(state.value(QStringLiteral("brightness")).toObject().value(QStringLiteral("value"))))
        read.level = *value / 100;
    return oneDevice(connection, text(object.value(QStringLiteral("name"))).value_or(QStringLiteral("Nanoleaf")),
                     QStringLiteral("light"), read, now);
}

std::expected<void, LocalError> nanoleafChangeAnswer(const QJsonValue &answer)
{
    if (answer.isObject() && answer.toObject().contains(QStringLiteral("error")))
        return std::unexpected(LocalError::cant(QStringLiteral("The Nanoleaf refused the change.")));
    return {};
}

HomeDevice elgatoDevice(const QString &connection, const QJsonValue &lights, const std::optional<QJsonValue> &info,
                        const QDateTime &now)
{
    QJsonObject light;
    const QJsonArray all = lights.toObject().value(QStringLiteral("lights")).toArray();
    if (!all.isEmpty() && all.first().isObject())
        light = all.first().toObject();
    HomeState read;
    const std::optional<double> on = number(light.value(QStringLiteral("on")));
    read.on = on && std::trunc(*on) == 1;
    if (const std::optional<double> brightness = number(light.value(QStringLiteral("brightness"))))
        read.level = *brightness / 100;
    QString name = QStringLiteral("Elgato light");
    if (info && info->isObject()) {
        const QJsonObject object = info->toObject();
        const std::optional<QString> display = text(object.value(QStringLiteral("displayName")));
        if (display && !display->isEmpty())
            name = *display;
        else if (const std::optional<QString> product = text(object.value(QStringLiteral("productName"))))
            name = *product;
    }
    return oneDevice(connection, name, QStringLiteral("light"), read, now);
}

std::expected<void, LocalError> elgatoChangeAnswer(const QJsonValue &answer, int on, std::optional<int> brightness)
{
    const QJsonObject object = answer.toObject();
    if (!object.contains(QStringLiteral("lights")))
        return {}; // an answer without the light says nothing against the change
    const QJsonArray all = object.value(QStringLiteral("lights")).toArray();
    if (all.isEmpty() || !all.first().isObject())
        return std::unexpected(LocalError::cant(QStringLiteral("The light didn't confirm the change.")));
    const QJsonObject light = all.first().toObject();
    const std::optional<double> nowOn = number(light.value(QStringLiteral("on")));
    if (!nowOn || std::trunc(*nowOn) != double(on))
        return std::unexpected(LocalError::cant(on ? QStringLiteral("The light stayed off.") : QStringLiteral("The light stayed on.")));
    if (brightness) {
        const std::optional<double> nowBrightness = number(light.value(QStringLiteral("brightness")));
        if (nowBrightness && std::round(*nowBrightness) != double(*brightness))
            return std::unexpected(LocalError::cant(QStringLiteral("The light didn't take the brightness.")));
    }
    return {};
}

} // namespace mivel::localanswers
