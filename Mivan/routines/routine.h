#pragma once

// Automations ("routines"): what starts one (a Trigger), the routine itself, one run of it, the
// one-line text and symbol of a trigger, when a time trigger fires next, and the JSON forms of
// "routines.json" and "routine-runs.json".
//
//   Routine r = ...;
//   whenText(r.trigger, now);                        // "Weekdays at 7:05 AM"
//   nextRun(r.trigger, now, QTimeZone("Europe/Rome")); // the next 7:05 on a weekday
//
// A trigger is written as an object with exactly one key, the case name, whose value holds the
// case's values: {"daily": {"hour": 7, "minute": 5, "weekdays": [2, 3, 4, 5, 6]}}, {"atLaunch": {}}.

#include "app/desktopclock.h"
#include "app/jsoncodec.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

namespace mivel {

struct Trigger {
    // In the order the file form lists them.
    enum class Kind {
        Daily,
        Every,
        Once,
        FileAdded,
        DiskBelow,
        AppOpened,
        BeforeMeeting,
        AtLaunch,
        WifiJoined,
        WifiLeft,
        ScreenUnlocked,
        ScreenLocked,
        Wake,
        DisplayConnected,
        DisplayDisconnected,
        HeadphonesConnected,
        PowerConnected,
        OnBattery,
    };

    Kind kind = Kind::AtLaunch;
    // Daily: the time and the days (1 = Sunday ... 7 = Saturday; empty: every day).
    qint64 hour = 0;
    qint64 minute = 0;
    QList<qint64> weekdays;
    // Every (the period) and BeforeMeeting (the lead).
    qint64 minutes = 0;
    // Once.
    QDateTime date;
    // FileAdded: the folder and the extensions without the dot (empty: any file).
    QString folder;
    QStringList extensions;
    // DiskBelow: free space in GB.
    double gb = 0;
    // AppOpened: the app's desktop-file id and its name.
    QString bundleID;
    QString name;
    // WifiJoined, WifiLeft: the network's name; empty: any network.
    QString ssid;

    [[nodiscard]] static Trigger daily(qint64 hour, qint64 minute, QList<qint64> weekdays = {});
    [[nodiscard]] static Trigger every(qint64 minutes);
    [[nodiscard]] static Trigger once(QDateTime date);
    [[nodiscard]] static Trigger fileAdded(QString folder, QStringList extensions = {});
    [[nodiscard]] static Trigger diskBelow(double gb);
    [[nodiscard]] static Trigger appOpened(QString bundleID, QString name);
    [[nodiscard]] static Trigger beforeMeeting(qint64 minutes);
    [[nodiscard]] static Trigger wifiJoined(QString ssid);
    [[nodiscard]] static Trigger wifiLeft(QString ssid);
    // The cases without values.
    [[nodiscard]] static Trigger plain(Kind kind);

    bool operator==(const Trigger &) const = default;
};

// The case names of the file form ("daily" ... "onBattery"), in order.
[[nodiscard]] QString triggerKey(Trigger::Kind kind);

enum class Approval { Ask, Auto };

struct Routine {
    QUuid id;
    QString name;
    QString instruction; // what the agent is asked to do
    Trigger trigger;
    Approval approval = Approval::Ask;
    bool enabled = true;
    QDateTime created;
    std::optional<QDateTime> lastRun;
    std::optional<QUuid> modeID;
    std::optional<QString> builtIn;

    bool operator==(const Routine &) const = default;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Routine::id),
                          json::field("name", &Routine::name),
                          json::field("instruction", &Routine::instruction),
                          json::field("trigger", &Routine::trigger),
                          json::field("approval", &Routine::approval),
                          json::field("enabled", &Routine::enabled),
                          json::field("created", &Routine::created),
                          json::field("lastRun", &Routine::lastRun),
                          json::field("modeID", &Routine::modeID),
                          json::field("builtIn", &Routine::builtIn)};
    }
};

// One run of a routine.
struct RoutineRun {
    QUuid id;
    QUuid routineID;
    QString routineName;
    QDateTime started;
    std::optional<QDateTime> finished;
    QString status;  // as the runner wrote it
    QString summary; // what the agent said it did
    QList<QUuid> undoIDs;
    bool undone = false;

    bool operator==(const RoutineRun &) const = default;

    static auto jsonFields()
    {
        return std::tuple{json::field("id", &RoutineRun::id),
                          json::field("routineID", &RoutineRun::routineID),
                          json::field("routineName", &RoutineRun::routineName),
                          json::field("started", &RoutineRun::started),
                          json::field("finished", &RoutineRun::finished),
                          json::field("status", &RoutineRun::status),
                          json::field("summary", &RoutineRun::summary),
                          json::field("undoIDs", &RoutineRun::undoIDs),
                          json::field("undone", &RoutineRun::undone)};
    }
};

// What a store file holds: the entries this build reads, and, after them, those it can't (a
// trigger kind from a newer build, a damaged entry) exactly as they were, so that writing the
// file back never loses one.
template<class T>
struct StoredList {
    QList<T> entries;
    QList<QJsonValue> unknown;
    bool operator==(const StoredList &) const = default;
};

// The user's home folder.
[[nodiscard]] QString homeFolder();

// The calendar texts and times are reckoned in.
struct Calendar {
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;
    // The clock's hours; none: the desktop's clock format at each use.
    std::optional<HourCycle> hours;
};

// The one-line description of a trigger ("Every 2 hours", "Weekdays at 7:05 AM", "When the
// computer joins “Office”"). `now` gives the day whose clock shows a daily time; `home` is
// shown as "~" in folders.
[[nodiscard]] QString whenText(const Trigger &trigger, const QDateTime &now, const Calendar &calendar = {},
                               const QString &home = homeFolder());

// The name of the symbol shown beside a routine ("clock.fill", "wifi" ...).
[[nodiscard]] QString triggerSymbol(Trigger::Kind kind);

// When a time trigger fires next after `now`: a daily time in the next 15 days of the calendar
// (a time the clocks skip gives the moment they change, a time shown twice its first showing),
// `now` plus the period (at least 5 minutes), a one-off date still ahead. None for the rest.
[[nodiscard]] std::optional<QDateTime> nextRun(const Trigger &trigger, const QDateTime &now,
                                               const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel

namespace mivel::json {

template<>
struct EnumNames<mivel::Approval> {
    static constexpr std::pair<mivel::Approval, const char *> values[] = {
        {mivel::Approval::Ask, "ask"},
        {mivel::Approval::Auto, "auto"},
    };
};

// The trigger's file form; the one date ("once") in the document's date form.
template<>
struct Codec<mivel::Trigger> {
    static Result<QJsonValue> encode(const mivel::Trigger &trigger, const Options &o);
    static Result<mivel::Trigger> decode(const QJsonValue &value, const Options &o);
};

// A store file: a JSON array. Elements that don't decode are kept as they are, after the
// others; anything but an array fails (and the store sets the file aside).
template<class T>
struct Codec<mivel::StoredList<T>> {
    static Result<QJsonValue> encode(const mivel::StoredList<T> &list, const Options &o)
    {
        QJsonArray array;
        for (const T &entry : list.entries) {
            auto v = Codec<T>::encode(entry, o);
            if (!v)
                return std::unexpected(v.error());
            array.append(*v);
        }
        for (const QJsonValue &raw : list.unknown)
            array.append(raw);
        return QJsonValue(array);
    }
    static Result<mivel::StoredList<T>> decode(const QJsonValue &value, const Options &o)
    {
        if (!value.isArray())
            return std::unexpected(QStringLiteral("expected a list"));
        mivel::StoredList<T> list;
        for (const QJsonValue &item : value.toArray()) {
            if (auto entry = Codec<T>::decode(item, o))
                list.entries << std::move(*entry);
            else
                list.unknown << item;
        }
        return list;
    }
};

} // namespace mivel::json
