#include "routines/routine.h"

#include "app/desktopclock.h"
#include "app/homepath.h"
#include "app/skeletondate.h"
#include "app/wallclock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace mivel {
namespace {

using Kind = Trigger::Kind;

struct KindRow {
    Kind kind;
    const char *key;
    const char *symbol;
};

constexpr KindRow kKinds[] = {
    {Kind::Daily, "daily", "clock.fill"},
    {Kind::Every, "every", "clock.fill"},
    {Kind::Once, "once", "clock.fill"},
    {Kind::FileAdded, "fileAdded", "tray.and.arrow.down.fill"},
    {Kind::DiskBelow, "diskBelow", "internaldrive.fill"},
    {Kind::AppOpened, "appOpened", "app.badge.fill"},
    {Kind::BeforeMeeting, "beforeMeeting", "calendar"},
    {Kind::AtLaunch, "atLaunch", "power"},
    {Kind::WifiJoined, "wifiJoined", "wifi"},
    {Kind::WifiLeft, "wifiLeft", "wifi"},
    {Kind::ScreenUnlocked, "screenUnlocked", "lock.open.fill"},
    {Kind::ScreenLocked, "screenLocked", "lock.fill"},
    {Kind::Wake, "wake", "sun.max.fill"},
    {Kind::DisplayConnected, "displayConnected", "display"},
    {Kind::DisplayDisconnected, "displayDisconnected", "display"},
    {Kind::HeadphonesConnected, "headphonesConnected", "headphones"},
    {Kind::PowerConnected, "powerConnected", "powerplug.fill"},
    {Kind::OnBattery, "onBattery", "battery.75percent"},
};

const KindRow &row(Kind kind)
{
    for (const KindRow &r : kKinds)
        if (r.kind == kind)
            return r;
    return kKinds[0];
}

// Qt counts Monday as 1 and Sunday as 7; routines count Sunday as 1 and Saturday as 7.
int routineWeekday(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

int qtWeekday(qint64 routineDay)
{
    return routineDay == 1 ? 7 : int(routineDay - 1);
}

// The moment the clocks of `zone` show hour:minute:00 on `date`; none when no clock shows that
// (an hour of 25, a minute of 60).
std::optional<QDateTime> clockOn(QDate date, qint64 hour, qint64 minute, const QTimeZone &zone)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return wallClockTime(date, QTime(int(hour), int(minute)), zone);
}

// A moment on the calendar's clock: its abbreviated day and time, or the time alone (no
// `daySkeleton`), the hours as the calendar's clock shows them.
QString localeText(const QDateTime &when, const char *daySkeleton, const Calendar &calendar)
{
    const QDateTime local = when.toTimeZone(calendar.zone);
    const HourCycle twentyFour = calendar.hours ? *calendar.hours : desktopHourCycle();
    if (!daySkeleton)
        return clockText(local.time(), calendar.locale, twentyFour);
    return dayClockText(local.date(), local.time(), daySkeleton, calendar.locale, twentyFour);
}

QString dayPart(const QList<qint64> &weekdays, const QLocale &locale)
{
    const std::set<qint64> days(weekdays.begin(), weekdays.end());
    if (days.empty())
        return QStringLiteral("Every day");
    if (days == std::set<qint64>{2, 3, 4, 5, 6})
        return QStringLiteral("Weekdays");
    if (days == std::set<qint64>{1, 7})
        return QStringLiteral("Weekends");
    QStringList names;
    for (qint64 day : days) // ascending
        if (day >= 1 && day <= 7)
            names << locale.dayName(qtWeekday(day), QLocale::LongFormat);
    // Numbers that name no weekday never match a day: a list of only those never runs.
    if (names.isEmpty())
        return QStringLiteral("Never");
    return QStringLiteral("Every ") + names.join(QStringLiteral(", "));
}

QString wholeGigabytes(double gb)
{
    // Truncated toward zero; a value no whole number holds is shown as it is.
    if (std::isfinite(gb) && std::fabs(gb) < 9.0e15)
        return QString::number(qint64(std::trunc(gb)));
    return QString::number(gb);
}

} // namespace

Trigger Trigger::daily(qint64 hour, qint64 minute, QList<qint64> weekdays)
{
    Trigger t;
    t.kind = Kind::Daily;
    t.hour = hour;
    t.minute = minute;
    t.weekdays = std::move(weekdays);
    return t;
}

Trigger Trigger::every(qint64 minutes)
{
    Trigger t;
    t.kind = Kind::Every;
    t.minutes = minutes;
    return t;
}

Trigger Trigger::once(QDateTime date)
{
    Trigger t;
    t.kind = Kind::Once;
    t.date = std::move(date);
    return t;
}

Trigger Trigger::fileAdded(QString folder, QStringList extensions)
{
    Trigger t;
    t.kind = Kind::FileAdded;
    t.folder = std::move(folder);
    t.extensions = std::move(extensions);
    return t;
}

Trigger Trigger::diskBelow(double gb)
{
    Trigger t;
    t.kind = Kind::DiskBelow;
    t.gb = gb;
    return t;
}

Trigger Trigger::appOpened(QString bundleID, QString name)
{
    Trigger t;
    t.kind = Kind::AppOpened;
    t.bundleID = std::move(bundleID);
    t.name = std::move(name);
    return t;
}

Trigger Trigger::beforeMeeting(qint64 minutes)
{
    Trigger t;
    t.kind = Kind::BeforeMeeting;
    t.minutes = minutes;
    return t;
}

Trigger Trigger::wifiJoined(QString ssid)
{
    Trigger t;
    t.kind = Kind::WifiJoined;
    t.ssid = std::move(ssid);
    return t;
}

Trigger Trigger::wifiLeft(QString ssid)
{
    Trigger t;
    t.kind = Kind::WifiLeft;
    t.ssid = std::move(ssid);
    return t;
}

Trigger Trigger::plain(Kind kind)
{
    Trigger t;
    t.kind = kind;
    return t;
}

QString triggerKey(Trigger::Kind kind)
{
    return QLatin1String(row(kind).key);
}

QString triggerSymbol(Trigger::Kind kind)
{
    return QLatin1String(row(kind).symbol);
}

QString homeFolder()
{
    return QDir::homePath();
}

QString whenText(const Trigger &trigger, const QDateTime &now, const Calendar &calendar, const QString &home)
{
    switch (trigger.kind) {
    case Kind::Daily: {
        const QDate today = now.toTimeZone(calendar.zone).date();
        const std::optional<QDateTime> clock = clockOn(today, trigger.hour, trigger.minute, calendar.zone);
        const QString time = clock ? localeText(*clock, nullptr, calendar)
                                   : QString::number(trigger.hour) + QLatin1Char(':') + QString::number(trigger.minute);
        const QString days = dayPart(trigger.weekdays, calendar.locale);
        return days + QStringLiteral(" at ") + time;
    }
    case Kind::Every:
        if (trigger.minutes % 60 != 0)
            return QStringLiteral("Every %1 minutes").arg(trigger.minutes);
        return QStringLiteral("Every %1 hour").arg(trigger.minutes / 60)
               + (trigger.minutes == 60 ? QString() : QStringLiteral("s"));
    case Kind::Once:
        if (!trigger.date.isValid())
            return QStringLiteral("Once");
        return QStringLiteral("Once, ") + localeText(trigger.date, "yMMMd", calendar);
    case Kind::FileAdded: {
        const QString folder = tildePath(trigger.folder, home);
        if (trigger.extensions.isEmpty())
            return QStringLiteral("When files arrive in ") + folder;
        QStringList dotted;
        for (const QString &extension : trigger.extensions)
            dotted << QLatin1Char('.') + extension;
        return QStringLiteral("When ") + dotted.join(QLatin1Char(' ')) + QStringLiteral(" files arrive in ") + folder;
    }
    case Kind::DiskBelow:
        return QStringLiteral("When free space drops below ") + wholeGigabytes(trigger.gb) + QStringLiteral(" GB");
    case Kind::AppOpened:
        return QStringLiteral("When ") + trigger.name + QStringLiteral(" opens");
    case Kind::BeforeMeeting:
        return QString::number(trigger.minutes) + QStringLiteral(" minutes before each meeting");
    case Kind::WifiJoined:
        return trigger.ssid.isEmpty() ? QStringLiteral("When the computer joins Wi-Fi")
                                      : QStringLiteral("When the computer joins \u201C") + trigger.ssid + QStringLiteral("\u201D");
    case Kind::WifiLeft:
        return trigger.ssid.isEmpty() ? QStringLiteral("When the computer leaves Wi-Fi")
                                      : QStringLiteral("When the computer leaves \u201C") + trigger.ssid + QStringLiteral("\u201D");
    case Kind::AtLaunch:
        return QStringLiteral("When Mivel starts");
    case Kind::ScreenUnlocked:
        return QStringLiteral("When you unlock the computer");
    case Kind::ScreenLocked:
        return QStringLiteral("When you lock the computer");
    case Kind::Wake:
        return QStringLiteral("When the computer wakes up");
    case Kind::DisplayConnected:
        return QStringLiteral("When a display is connected");
    case Kind::DisplayDisconnected:
        return QStringLiteral("When a display is disconnected");
    case Kind::HeadphonesConnected:
        return QStringLiteral("When headphones connect");
    case Kind::PowerConnected:
        return QStringLiteral("When the charger is plugged in");
    case Kind::OnBattery:
        return QStringLiteral("When the computer goes on battery");
    }
    return {};
}

std::optional<QDateTime> nextRun(const Trigger &trigger, const QDateTime &now, const QTimeZone &zone)
{
    if (!now.isValid())
        return std::nullopt;
    switch (trigger.kind) {
    case Kind::Once:
        if (trigger.date.isValid() && trigger.date > now)
            return trigger.date;
        return std::nullopt;
    case Kind::Every: {
        // At least five minutes apart; a period past any date there is gives none.
        const qint64 minutes = std::max<qint64>(trigger.minutes, 5);
        constexpr qint64 kLongest = qint64(400) * 365 * 24 * 60; // beyond this no date is meant
        if (minutes > kLongest)
            return std::nullopt;
        const QDateTime next = now.addSecs(minutes * 60);
        return next.isValid() ? std::optional<QDateTime>(next) : std::nullopt;
    }
    case Kind::Daily: {
        const QDate first = now.toTimeZone(zone).date();
        for (int offset = 0; offset < 15; ++offset) {
            const std::optional<QDateTime> clock = clockOn(first.addDays(offset), trigger.hour, trigger.minute, zone);
            if (!clock)
                continue;
            if (*clock <= now)
                continue;
            const int weekday = routineWeekday(clock->toTimeZone(zone).date());
            if (trigger.weekdays.isEmpty() || trigger.weekdays.contains(weekday))
                return clock;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace mivel

namespace mivel::json {
namespace {

using Kind = mivel::Trigger::Kind;

template<class M>
Result<M> required(const QJsonObject &object, const char *key, const Options &o)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::unexpected(keyError(key, QStringLiteral("missing")));
    auto decoded = Codec<M>::decode(value, o);
    if (!decoded)
        return std::unexpected(keyError(key, decoded.error()));
    return decoded;
}

template<class M>
bool put(QJsonObject &object, const char *key, const M &value, const Options &o, QString &error)
{
    auto encoded = Codec<M>::encode(value, o);
    if (!encoded) {
        error = keyError(key, encoded.error());
        return false;
    }
    object.insert(QLatin1String(key), *encoded);
    return true;
}

} // namespace

Result<QJsonValue> Codec<mivel::Trigger>::encode(const mivel::Trigger &t, const Options &o)
{
    QJsonObject values;
    QString error;
    bool ok = true;
    switch (t.kind) {
    case Kind::Daily:
        ok = put(values, "hour", t.hour, o, error) && put(values, "minute", t.minute, o, error)
             && put(values, "weekdays", t.weekdays, o, error);
        break;
    case Kind::Every:
    case Kind::BeforeMeeting:
        ok = put(values, "minutes", t.minutes, o, error);
        break;
    case Kind::Once:
        ok = put(values, "_0", t.date, o, error);
        break;
    case Kind::FileAdded:
        ok = put(values, "folder", t.folder, o, error) && put(values, "extensions", t.extensions, o, error);
        break;
    case Kind::DiskBelow:
        ok = put(values, "gb", t.gb, o, error);
        break;
    case Kind::AppOpened:
        ok = put(values, "bundleID", t.bundleID, o, error) && put(values, "name", t.name, o, error);
        break;
    case Kind::WifiJoined:
    case Kind::WifiLeft:
        ok = put(values, "ssid", t.ssid, o, error);
        break;
    default:
        break;
    }
    if (!ok)
        return std::unexpected(keyError(mivel::triggerKey(t.kind).toLatin1().constData(), error));
    QJsonObject object;
    object.insert(mivel::triggerKey(t.kind), values);
    return QJsonValue(object);
}

Result<mivel::Trigger> Codec<mivel::Trigger>::decode(const QJsonValue &value, const Options &o)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    std::optional<Kind> found;
    int known = 0;
    for (const KindRow &r : kKinds) {
        if (object.contains(QLatin1String(r.key))) {
            ++known;
            found = r.kind;
        }
    }
    if (known != 1)
        return std::unexpected(QStringLiteral("Invalid number of keys found, expected one."));
    const QString key = mivel::triggerKey(*found);
    const QJsonValue inner = object.value(key);
    if (!inner.isObject())
        return std::unexpected(keyError(key.toLatin1().constData(), QStringLiteral("expected an object")));
    const QJsonObject values = inner.toObject();

    mivel::Trigger t;
    t.kind = *found;
    QString error;
    auto take = [&]<class M>(const char *name, M &into) {
        if (!error.isEmpty())
            return;
        auto r = required<M>(values, name, o);
        if (r)
            into = std::move(*r);
        else
            error = r.error();
    };
    switch (t.kind) {
    case Kind::Daily:
        take("hour", t.hour);
        take("minute", t.minute);
        take("weekdays", t.weekdays);
        break;
    case Kind::Every:
    case Kind::BeforeMeeting:
        take("minutes", t.minutes);
        break;
    case Kind::Once:
        take("_0", t.date);
        break;
    case Kind::FileAdded:
        take("folder", t.folder);
        take("extensions", t.extensions);
        break;
    case Kind::DiskBelow:
        take("gb", t.gb);
        break;
    case Kind::AppOpened:
        take("bundleID", t.bundleID);
        take("name", t.name);
        break;
    case Kind::WifiJoined:
    case Kind::WifiLeft:
        take("ssid", t.ssid);
        break;
    default:
        break;
    }
    if (!error.isEmpty())
        return std::unexpected(keyError(key.toLatin1().constData(), error));
    return t;
}

} // namespace mivel::json
