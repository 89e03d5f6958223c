#include "home/homenow.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel::HomeNow {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QColor hex(const char *text, double opacity = 1)
{
    QColor c{QLatin1String(text)};
    c.setAlphaF(float(opacity));
    return c;
}

bool isKind(const HomeDevice &d, HomeKind kind)
{
    return kindOf(d) == kind;
}

bool isClimate(const HomeDevice &d)
{
    const auto k = kindOf(d);
    return k == HomeKind::Thermostat || k == HomeKind::Ac || k == HomeKind::Fan || k == HomeKind::Purifier;
}

bool sensitive(const HomeDevice &d)
{
    const auto k = kindOf(d);
    return k && homeKindIsSafety(*k);
}

QString titleOf(const HomeDevice &d)
{
    return homeKindTitle(kindOf(d).value_or(HomeKind::Other));
}

template<typename T>
std::optional<T> field(const HomeDevice &d, std::optional<T> HomeState::*member)
{
    return d.state ? (*d.state).*member : std::nullopt;
}

// To one fraction digit, ties to even, as a locale number format rounds.
double tenths(double value)
{
    return std::nearbyint(value * 10) / 10;
}

QString plural(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1String(n == 1 ? one : many);
}

} // namespace

std::optional<HomeKind> kindOf(const HomeDevice &device)
{
    return homeKindFromRaw(device.kind);
}

bool reportsOn(const HomeDevice &device)
{
    return device.state && device.state->on == true;
}

bool reachable(const HomeDevice &device)
{
    return device.unreachable != true;
}

int kindRank(const HomeDevice &device)
{
    const auto k = kindOf(device);
    if (!k)
        return 3;
    switch (*k) {
    case HomeKind::Light: return 0;
    case HomeKind::Thermostat:
    case HomeKind::Ac:
    case HomeKind::Fan:
    case HomeKind::Purifier: return 1;
    case HomeKind::Tv:
    case HomeKind::Speaker: return 2;
    case HomeKind::Camera:
    case HomeKind::Lock:
    case HomeKind::Alarm:
    case HomeKind::Garage: return 4;
    case HomeKind::Sensor: return 5;
    default: return 3;
    }
}

bool deviceOrder(const HomeDevice &a, const HomeDevice &b)
{
    const int ra = kindRank(a), rb = kindRank(b);
    if (ra != rb)
        return ra < rb;
    // Plain text by code points: QString compares UTF-16 units, which orders code points the
    // same way except across surrogates; compare as UCS-4 to be exact.
    return a.name.toUcs4() < b.name.toUcs4();
}

bool isLivingRoom(const QString &name)
{
    static const QStringList words{QStringLiteral("living"), QStringLiteral("lounge"), QStringLiteral("soggiorno"),
                                   QStringLiteral("salotto"), QStringLiteral("salon"), QStringLiteral("sal\u00F3n"),
                                   QStringLiteral("wohnzimmer"), QStringLiteral("sala")};
    const QString lower = name.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return lower.contains(w); });
}

bool roomOrder(const Room &a, const Room &b)
{
    if (a.devices.size() != b.devices.size())
        return a.devices.size() > b.devices.size();
    const bool la = isLivingRoom(a.name), lb = isLivingRoom(b.name);
    if (la != lb)
        return la;
    return a.name.toUcs4() < b.name.toUcs4();
}

QList<Room> rooms(const QList<HomeDevice> &devices)
{
    QList<Room> result;
    QHash<QString, qsizetype> at;
    for (const HomeDevice &d : devices) {
        const QString name = d.room.isEmpty() ? QStringLiteral("Home") : d.room;
        auto it = at.find(name);
        if (it == at.end()) {
            it = at.insert(name, result.size());
            result.append(Room{name, {}});
        }
        result[*it].devices.append(d);
    }
    for (Room &room : result)
        std::stable_sort(room.devices.begin(), room.devices.end(), deviceOrder);
    std::stable_sort(result.begin(), result.end(), roomOrder);
    return result;
}

QList<HomeDevice> metered(const QList<HomeDevice> &devices)
{
    QList<HomeDevice> listed;
    for (const Room &room : rooms(devices))
        for (const HomeDevice &d : room.devices)
            if (field(d, &HomeState::power))
                listed.append(d);
    std::stable_sort(listed.begin(), listed.end(),
                     [](const HomeDevice &a, const HomeDevice &b) { return kindRank(a) < kindRank(b); });
    return listed;
}

double totalWatts(const QList<HomeDevice> &devices)
{
    double sum = 0;
    for (const HomeDevice &d : devices)
        if (d.state && d.state->on != false && reachable(d))
            sum += d.state->power.value_or(0);
    return sum;
}

QString summary(const QList<HomeDevice> &devices)
{
    QStringList phrases;
    QList<HomeDevice> on;
    for (const HomeDevice &d : devices)
        if (!sensitive(d) && reportsOn(d) && reachable(d))
            on.append(d);
    phrases << (on.isEmpty() ? QStringLiteral("everything off") : QString::number(on.size()) + QStringLiteral(" on"));
    for (const HomeDevice &d : on) {
        if (const auto target = field(d, &HomeState::targetTemp)) {
            // A device in no room is under "Home", as its tile is.
            const QString room = d.room.isEmpty() ? QStringLiteral("home") : d.room.toLower();
            phrases << modeWord(d.state).toLower() + QStringLiteral(" the ") + room + QStringLiteral(" to ") + degrees(*target);
            break;
        }
    }
    int locks = 0, unlocked = 0;
    for (const HomeDevice &d : devices) {
        if (!isKind(d, HomeKind::Lock))
            continue;
        ++locks;
        if (field(d, &HomeState::locked) == false)
            ++unlocked;
    }
    if (locks > 0)
        phrases << (unlocked > 0 ? QString::number(unlocked) + QStringLiteral(" unlocked")
                                 : (locks == 1 ? QStringLiteral("door locked") : QStringLiteral("doors locked")));
    const double w = totalWatts(metered(devices));
    if (w > 0)
        phrases << watts(w) + QStringLiteral(" now");
    return phrases.join(kDot);
}

QList<Slot> layoutSlots(int count)
{
    switch (count) {
    case 0: return {};
    case 1: return {{0, 0, 3, 3}};
    case 2: return {{0, 0, 2, 3}, {2, 0, 1, 3}};
    case 3: return {{0, 0, 2, 2}, {2, 0, 1, 2}, {0, 2, 3, 1}};
    case 4: return {{0, 0, 2, 2}, {0, 2, 3, 1}, {2, 1, 1, 1}, {2, 0, 1, 1}};
    case 5: return {{0, 0, 2, 2}, {0, 2, 2, 1}, {2, 1, 1, 1}, {2, 0, 1, 1}, {2, 2, 1, 1}};
    case 6: return {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}};
    default: break;
    }
    QList<Slot> result;
    for (int i = 0; i < count; ++i)
        result.append({i % 3, i / 3, 1, 1});
    return result;
}

Glow glow(const QList<HomeDevice> &roomDevices)
{
    Glow g;
    for (const HomeDevice &d : roomDevices) {
        if (!reportsOn(d) || !reachable(d))
            continue;
        const auto k = kindOf(d);
        if (k == HomeKind::Light) {
            const auto level = field(d, &HomeState::level);
            g.warm = std::max(g.warm, level ? *level * 0.5 + 0.2 : 0.7);
        } else if (!k || k == HomeKind::Plug || k == HomeKind::Speaker || k == HomeKind::Other) {
            g.warm = std::max(g.warm, 0.26);
        } else if (isClimate(d)) {
            g.cool = 0.34;
        } else if (k == HomeKind::Tv) {
            g.screen = 0.62;
        }
    }
    return g;
}

QColor Glow::tint() const
{
    if (warm > 0)
        return hex("#F97316", warm * 0.62);
    if (cool > 0)
        return hex("#38BDF8", 0.22);
    if (screen > 0)
        return hex("#818CF8", 0.28);
    return QColor(0, 0, 0, 0);
}

std::optional<double> temperature(const QList<HomeDevice> &roomDevices)
{
    for (const HomeDevice &d : roomDevices)
        if (const auto t = field(d, &HomeState::currentTemp))
            return t;
    return std::nullopt;
}

std::optional<Air> air(const QList<HomeDevice> &devices)
{
    QList<const HomeDevice *> candidates;
    for (const HomeDevice &d : devices)
        if (isKind(d, HomeKind::Sensor) && d.state && (d.state->co2 || d.state->humidity || d.state->currentTemp))
            candidates.append(&d);
    if (candidates.isEmpty())
        return std::nullopt;
    const HomeDevice *pick = candidates.first();
    for (const HomeDevice *d : candidates)
        if (d->state->co2) {
            pick = d;
            break;
        }
    return Air{pick->room.isEmpty() ? QStringLiteral("home") : pick->room, pick->state->currentTemp, pick->state->humidity,
               pick->state->co2};
}

QString Air::headline(std::optional<double> temperature, std::optional<double> humidity, std::optional<double> co2)
{
    if (co2)
        return *co2 < 1000 ? QStringLiteral("Fresh") : QStringLiteral("Stuffy");
    if (temperature)
        return degrees(*temperature);
    if (humidity)
        return whole(*humidity) + QLatin1Char('%');
    return QStringLiteral("\u2014");
}

QString Air::advice() const
{
    if (co2)
        return *co2 < 1000 ? QStringLiteral("open a window above 1,000 ppm") : whole(*co2) + QStringLiteral(" ppm: open a window");
    if (humidity)
        return whole(*humidity) + QStringLiteral("% humidity");
    return QStringLiteral("from ") + room.toLower();
}

bool keepsRunning(const QString &name)
{
    // Whole words, so that "nas" is the storage box and not a part of "Ignasi lamp"; the longer
    // words also stand at the start of a word ("frigorifero", "congelatore", "routers").
    static const QStringList starts{QStringLiteral("fridge"), QStringLiteral("freezer"), QStringLiteral("frigo"),
                                    QStringLiteral("congel"), QStringLiteral("router"), QStringLiteral("modem"),
                                    QStringLiteral("server"), QStringLiteral("aquarium"), QStringLiteral("medical")};
    static const QStringList exact{QStringLiteral("nas"), QStringLiteral("cpap")};
    QString word;
    const QString lower = name.toLower() + QLatin1Char(' ');
    for (const QChar c : lower) {
        if (c.isLetterOrNumber()) {
            word += c;
            continue;
        }
        if (!word.isEmpty()) {
            for (const QString &s : starts)
                if (word.startsWith(s))
                    return true;
            for (const QString &e : exact)
                if (word == e || word == e + QLatin1Char('s'))
                    return true;
        }
        word.clear();
    }
    return false;
}

QList<HomeDevice> leftOn(const QList<HomeDevice> &devices)
{
    QList<HomeDevice> result;
    for (const HomeDevice &d : devices) {
        const auto k = kindOf(d);
        const bool switchable = k == HomeKind::Light || k == HomeKind::Plug || k == HomeKind::Tv || k == HomeKind::Speaker
                                || (k && isClimate(d));
        if (switchable && reportsOn(d) && reachable(d) && !keepsRunning(d.name))
            result.append(d);
    }
    return result;
}

QColor tint(const HomeDevice &device)
{
    switch (kindOf(device).value_or(HomeKind::Other)) {
    case HomeKind::Thermostat:
    case HomeKind::Ac:
    case HomeKind::Fan:
    case HomeKind::Purifier: return hex("#38BDF8");
    case HomeKind::Tv:
    case HomeKind::Speaker: return hex("#818CF8");
    case HomeKind::Sensor: return hex("#A1A1AA");
    case HomeKind::Lock: return field(device, &HomeState::locked) == false ? hex("#FDBA74") : hex("#4ADE80");
    case HomeKind::Camera:
    case HomeKind::Alarm:
    case HomeKind::Garage: return hex("#4ADE80");
    default: return hex("#FB923C");
    }
}

bool isLit(const HomeDevice &device)
{
    return reportsOn(device) || isKind(device, HomeKind::Lock);
}

bool canSwitch(const HomeDevice &device)
{
    return !sensitive(device) && device.state && device.state->on.has_value() && reachable(device);
}

QString whole(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    const double r = std::round(value); // halves away from zero
    // 2^63 is the first double beyond a 64-bit integer.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        return QStringLiteral("\u2014");
    return QString::number(qint64(r));
}

QString degrees(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014\u00B0");
    const QLocale locale;
    QString text = locale.toString(tenths(value), 'f', 1);
    const QString zero = locale.decimalPoint() + locale.zeroDigit();
    if (text.endsWith(zero))
        text.chop(zero.size());
    return text + QStringLiteral("\u00B0");
}

QString watts(double value)
{
    if (value >= 1000 && std::isfinite(value))
        return QLocale().toString(tenths(value / 1000), 'f', 1) + QStringLiteral(" kW");
    return whole(value) + QStringLiteral(" W");
}

QString modeWord(const std::optional<HomeState> &state)
{
    static const QMap<QString, QString> words{{QStringLiteral("heat"), QStringLiteral("Heating")},
                                              {QStringLiteral("dry"), QStringLiteral("Drying")},
                                              {QStringLiteral("fan"), QStringLiteral("Fan")},
                                              {QStringLiteral("auto"), QStringLiteral("Auto")},
                                              {QStringLiteral("eco"), QStringLiteral("Eco")}};
    if (state && state->mode)
        return words.value(*state->mode, QStringLiteral("Cooling"));
    return QStringLiteral("Cooling");
}

QString stateLine(const HomeDevice &d)
{
    if (d.unreachable == true)
        return QStringLiteral("Not reachable");
    const auto k = kindOf(d);
    if (k == HomeKind::Thermostat || k == HomeKind::Ac) {
        const auto target = field(d, &HomeState::targetTemp);
        if (!target)
            return reportsOn(d) ? QStringLiteral("On") : QStringLiteral("Off");
        if (reportsOn(d))
            return modeWord(d.state) + QStringLiteral(" to ") + degrees(*target);
        return QStringLiteral("Off") + kDot + degrees(*target) + QStringLiteral(" set");
    }
    if (k == HomeKind::Sensor) {
        QStringList parts;
        if (const auto t = field(d, &HomeState::currentTemp))
            parts << degrees(*t);
        if (const auto h = field(d, &HomeState::humidity))
            parts << whole(*h) + QLatin1Char('%');
        if (const auto c = field(d, &HomeState::co2))
            parts << whole(*c) + QStringLiteral(" ppm");
        return parts.isEmpty() ? titleOf(d) : parts.join(kDot);
    }
    if (k == HomeKind::Lock)
        return field(d, &HomeState::locked) == false ? QStringLiteral("Unlocked") : QStringLiteral("Locked");
    const auto on = field(d, &HomeState::on);
    if (!on)
        return titleOf(d);
    if (!*on)
        return QStringLiteral("Off");
    if (const auto level = field(d, &HomeState::level))
        return QStringLiteral("On") + kDot + whole(*level * 100) + QLatin1Char('%');
    if (const auto power = field(d, &HomeState::power); power && *power > 0)
        return QStringLiteral("On") + kDot + watts(*power);
    return QStringLiteral("On");
}

QString roomSummary(const QList<HomeDevice> &roomDevices)
{
    if (roomDevices.isEmpty())
        return {};
    if (std::all_of(roomDevices.begin(), roomDevices.end(), [](const HomeDevice &d) { return d.unreachable == true; }))
        return QStringLiteral("not reachable");
    QList<HomeDevice> live;
    for (const HomeDevice &d : roomDevices)
        if (reachable(d))
            live.append(d);
    QStringList phrases;
    QList<HomeDevice> lightsOn;
    for (const HomeDevice &d : live)
        if (isKind(d, HomeKind::Light) && reportsOn(d))
            lightsOn.append(d);
    if (lightsOn.size() >= 2) {
        phrases << QString::number(lightsOn.size()) + QStringLiteral(" lights on");
    } else if (lightsOn.size() == 1) {
        const auto level = field(lightsOn.first(), &HomeState::level);
        phrases << (level ? QStringLiteral("light ") + whole(*level * 100) + QLatin1Char('%') : QStringLiteral("light on"));
    }
    for (const HomeDevice &d : live) {
        if (!reportsOn(d) || isKind(d, HomeKind::Light))
            continue;
        const auto k = kindOf(d);
        if (k == HomeKind::Thermostat || k == HomeKind::Ac) {
            if (const auto target = field(d, &HomeState::targetTemp))
                phrases << modeWord(d.state).toLower() + QStringLiteral(" to ") + degrees(*target);
            else
                phrases << titleOf(d).toLower() + QStringLiteral(" on");
        } else if (k == HomeKind::Plug) {
            const QStringList words = d.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            phrases << (words.isEmpty() ? d.name : words.first()).toLower() + QStringLiteral(" on");
        } else if (k == HomeKind::Tv) {
            phrases << QStringLiteral("TV on");
        } else {
            phrases << titleOf(d).toLower() + QStringLiteral(" on");
        }
    }
    for (const HomeDevice &d : live)
        if (isKind(d, HomeKind::Lock))
            phrases << (field(d, &HomeState::locked) == false ? QStringLiteral("unlocked") : QStringLiteral("locked"));
    if (phrases.isEmpty()) {
        const bool anyOnValue = std::any_of(live.begin(), live.end(), [](const HomeDevice &d) { return d.state && d.state->on; });
        return anyOnValue ? QStringLiteral("all off") : QString();
    }
    return phrases.join(kDot);
}

QString countLine(const QList<HomeDevice> &roomDevices)
{
    QString line = plural(roomDevices.size(), " thing", " things");
    int switchable = 0, on = 0;
    for (const HomeDevice &d : roomDevices) {
        if (!canSwitch(d))
            continue;
        ++switchable;
        if (reportsOn(d))
            ++on;
    }
    if (switchable > 0)
        line += kDot + QString::number(on) + QStringLiteral(" on");
    return line;
}

} // namespace mivel::HomeNow
