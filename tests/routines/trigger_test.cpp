// Triggers: the line that describes each one, its symbol, when a time trigger fires next (across
// both daylight-saving changes of Europe/Rome, month ends and leap days) and its file form.
#include "routines/routine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mivel;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QDateTime &when, std::ostream *os) { *os << when.toString(Qt::ISODateWithMs).toStdString(); }

namespace {

using Kind = Trigger::Kind;

const QTimeZone rome("Europe/Rome");

QDateTime inRome(int y, int m, int d, int h, int min)
{
    // Only for times that exist once: the resolved moments are what the tests check.
    return QDateTime(QDate(y, m, d), QTime(h, min), rome);
}

QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The locales' own hours, whatever the clock format of the desktop running the tests.
const Calendar german{rome, QLocale(QLocale::German, QLocale::Germany), HourCycle::Locale};
const Calendar american{rome, QLocale(QLocale::English, QLocale::UnitedStates), HourCycle::Locale};
const QDateTime aThursday = inRome(2026, 3, 5, 9, 41);

struct TextCase {
    const char *what;
    Trigger trigger;
    QString text;
};

TEST(TriggerText, EachCaseReadsAsOneLine)
{
    const QString home = QStringLiteral("/home/ada");
    const TextCase cases[] = {
        {"every 90", Trigger::every(90), "Every 90 minutes"},
        {"every 60", Trigger::every(60), "Every 1 hour"},
        {"every 120", Trigger::every(120), "Every 2 hours"},
        {"every 45", Trigger::every(45), "Every 45 minutes"},
        {"files with extensions", Trigger::fileAdded("/home/ada/Downloads", {"pdf", "png"}),
         "When .pdf .png files arrive in ~/Downloads"},
        {"any file", Trigger::fileAdded("/home/ada/Downloads"), "When files arrive in ~/Downloads"},
        {"home itself", Trigger::fileAdded("/home/ada"), "When files arrive in ~"},
        {"a neighbour of home", Trigger::fileAdded("/home/adam/In"), "When files arrive in /home/adam/In"},
        {"disk 9.9", Trigger::diskBelow(9.9), "When free space drops below 9 GB"},
        {"disk 20", Trigger::diskBelow(20), "When free space drops below 20 GB"},
        {"disk huge", Trigger::diskBelow(1e300), "When free space drops below 1e+300 GB"},
        {"app", Trigger::appOpened("org.gnome.Calendar.desktop", "Calendar"), "When Calendar opens"},
        {"meeting", Trigger::beforeMeeting(10), "10 minutes before each meeting"},
        {"joins any", Trigger::wifiJoined(""), "When the computer joins Wi-Fi"},
        {"joins named", Trigger::wifiJoined("Office"), "When the computer joins \u201COffice\u201D"},
        {"leaves any", Trigger::wifiLeft(""), "When the computer leaves Wi-Fi"},
        {"leaves named", Trigger::wifiLeft("Home 5G"), "When the computer leaves \u201CHome 5G\u201D"},
        {"launch", Trigger::plain(Kind::AtLaunch), "When Mivel starts"},
        {"unlock", Trigger::plain(Kind::ScreenUnlocked), "When you unlock the computer"},
        {"lock", Trigger::plain(Kind::ScreenLocked), "When you lock the computer"},
        {"wake", Trigger::plain(Kind::Wake), "When the computer wakes up"},
        {"display on", Trigger::plain(Kind::DisplayConnected), "When a display is connected"},
        {"display off", Trigger::plain(Kind::DisplayDisconnected), "When a display is disconnected"},
        {"headphones", Trigger::plain(Kind::HeadphonesConnected), "When headphones connect"},
        {"charger", Trigger::plain(Kind::PowerConnected), "When the charger is plugged in"},
        {"battery", Trigger::plain(Kind::OnBattery), "When the computer goes on battery"},
        // Daily, in German (the short time has no AM/PM to compare around).
        {"weekdays", Trigger::daily(7, 5, {2, 3, 4, 5, 6}), "Weekdays at 07:05"},
        {"weekdays listed twice", Trigger::daily(7, 5, {6, 5, 4, 3, 2, 2}), "Weekdays at 07:05"},
        {"weekends", Trigger::daily(7, 5, {7, 1}), "Weekends at 07:05"},
        {"every day", Trigger::daily(7, 5), "Every day at 07:05"},
        {"two days sorted", Trigger::daily(7, 5, {3, 1}), "Every Sonntag, Dienstag at 07:05"},
        {"all seven named",
         Trigger::daily(18, 0, {1, 2, 3, 4, 5, 6, 7}),
         "Every Sonntag, Montag, Dienstag, Mittwoch, Donnerstag, Freitag, Samstag at 18:00"},
        {"no weekday there is", Trigger::daily(7, 5, {9, 0}), "Never at 07:05"},
        {"hour 25", Trigger::daily(25, 0), "Every day at 25:0"},
        {"minute 75", Trigger::daily(7, 75, {2, 3, 4, 5, 6}), "Weekdays at 7:75"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(whenText(c.trigger, aThursday, german, home), c.text) << c.what;
}

TEST(TriggerText, DailyTimeAndOnceDateAreTheLocalesOwn)
{
    // ICU writes "7:05 AM" with a narrow no-break space before AM in newer locale data.
    const QRegularExpression weekdays(QStringLiteral("^Weekdays at 7:05[\\s\\x{202F}]?AM$"));
    const QString daily = whenText(Trigger::daily(7, 5, {2, 3, 4, 5, 6}), aThursday, american);
    EXPECT_TRUE(weekdays.match(daily).hasMatch()) << daily.toStdString();

    const QString twoDays = whenText(Trigger::daily(7, 5, {3, 1}), aThursday, american);
    EXPECT_TRUE(twoDays.startsWith(QStringLiteral("Every Sunday, Tuesday at 7:05"))) << twoDays.toStdString();

    // 08:41 UTC is 09:41 in Rome: the date is shown in the calendar's zone.
    const QString once = whenText(Trigger::once(utc(2026, 3, 5, 8, 41)), aThursday, american);
    const QRegularExpression abbreviated(QStringLiteral("^Once, Mar 5, 2026,? (at )?9:41[\\s\\x{202F}]?AM$"));
    EXPECT_TRUE(abbreviated.match(once).hasMatch()) << once.toStdString();
}

TEST(TriggerText, DailyTimeTheClocksSkipShowsWhenTheyChange)
{
    // On 29 March 2026 Rome's clocks go from 02:00 to 03:00: 02:30 doesn't exist that day.
    const QDateTime springMorning = inRome(2026, 3, 29, 10, 0);
    EXPECT_EQ(whenText(Trigger::daily(2, 30), springMorning, german), "Every day at 03:00");
    EXPECT_EQ(whenText(Trigger::daily(2, 30), aThursday, german), "Every day at 02:30");
}

TEST(TriggerSymbol, EachCaseHasItsSymbol)
{
    const std::pair<Kind, const char *> table[] = {
        {Kind::Daily, "clock.fill"},
        {Kind::Every, "clock.fill"},
        {Kind::Once, "clock.fill"},
        {Kind::FileAdded, "tray.and.arrow.down.fill"},
        {Kind::DiskBelow, "internaldrive.fill"},
        {Kind::AppOpened, "app.badge.fill"},
        {Kind::BeforeMeeting, "calendar"},
        {Kind::WifiJoined, "wifi"},
        {Kind::WifiLeft, "wifi"},
        {Kind::AtLaunch, "power"},
        {Kind::ScreenUnlocked, "lock.open.fill"},
        {Kind::ScreenLocked, "lock.fill"},
        {Kind::Wake, "sun.max.fill"},
        {Kind::DisplayConnected, "display"},
        {Kind::DisplayDisconnected, "display"},
        {Kind::HeadphonesConnected, "headphones"},
        {Kind::PowerConnected, "powerplug.fill"},
        {Kind::OnBattery, "battery.75percent"},
    };
    for (const auto &[kind, symbol] : table)
        EXPECT_EQ(triggerSymbol(kind), QLatin1String(symbol)) << triggerKey(kind).toStdString();
}

struct NextCase {
    const char *what;
    Trigger trigger;
    QDateTime now;
    std::optional<QDateTime> next;
};

TEST(TriggerNextRun, TimeTriggers)
{
    const QDateTime now = aThursday;
    const NextCase cases[] = {
        {"every 2 waits five minutes", Trigger::every(2), now, now.addSecs(5 * 60)},
        {"every 0 waits five minutes", Trigger::every(0), now, now.addSecs(5 * 60)},
        {"every -30 waits five minutes", Trigger::every(-30), now, now.addSecs(5 * 60)},
        {"every 90", Trigger::every(90), now, now.addSecs(90 * 60)},
        {"every beyond any date", Trigger::every(std::numeric_limits<qint64>::max()), now, std::nullopt},
        {"once ahead", Trigger::once(now.addSecs(1)), now, now.addSecs(1)},
        {"once now", Trigger::once(now), now, std::nullopt},
        {"once past", Trigger::once(now.addDays(-1)), now, std::nullopt},
        {"daily later today", Trigger::daily(18, 30), now, inRome(2026, 3, 5, 18, 30)},
        {"daily earlier today: tomorrow", Trigger::daily(7, 5), now, inRome(2026, 3, 6, 7, 5)},
        {"daily this very minute: tomorrow", Trigger::daily(9, 41), now, inRome(2026, 3, 6, 9, 41)},
        {"weekdays from a Friday evening: Monday", Trigger::daily(7, 5, {2, 3, 4, 5, 6}),
         inRome(2026, 3, 6, 20, 0), inRome(2026, 3, 9, 7, 5)},
        {"Sunday is 1", Trigger::daily(10, 0, {1}), now, inRome(2026, 3, 8, 10, 0)},
        {"Saturday is 7", Trigger::daily(10, 0, {7}), now, inRome(2026, 3, 7, 10, 0)},
        {"one weekday, just gone: a week on", Trigger::daily(9, 0, {5}), now, inRome(2026, 3, 12, 9, 0)},
        {"no such weekday", Trigger::daily(9, 0, {0, 8}), now, std::nullopt},
        {"hour 25", Trigger::daily(25, 0), now, std::nullopt},
        {"minute 60", Trigger::daily(7, 60), now, std::nullopt},
        {"negative hour", Trigger::daily(-1, 0), now, std::nullopt},
        {"across a month end", Trigger::daily(23, 30), inRome(2026, 1, 31, 23, 45), inRome(2026, 2, 1, 23, 30)},
        {"across a year end", Trigger::daily(0, 0), inRome(2026, 12, 31, 0, 1), inRome(2027, 1, 1, 0, 0)},
        {"a leap day is a day", Trigger::daily(0, 0, {3}), inRome(2028, 2, 27, 12, 0), inRome(2028, 2, 29, 0, 0)},
        {"no leap day in 2027", Trigger::daily(0, 0, {3}), inRome(2027, 2, 27, 12, 0), inRome(2027, 3, 2, 0, 0)},
        {"event triggers have none", Trigger::plain(Kind::Wake), now, std::nullopt},
        {"meetings have none here", Trigger::beforeMeeting(10), now, std::nullopt},
    };
    for (const NextCase &c : cases) {
        const std::optional<QDateTime> next = nextRun(c.trigger, c.now, rome);
        EXPECT_EQ(next.has_value(), c.next.has_value()) << c.what;
        if (next && c.next) {
            EXPECT_EQ(next->toMSecsSinceEpoch(), c.next->toMSecsSinceEpoch())
                << c.what << ": " << next->toUTC().toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(TriggerNextRun, AcrossBothDaylightSavingChangesOfRome)
{
    // 29 March 2026: 02:00 CET becomes 03:00 CEST (01:00 UTC). 02:30 doesn't exist: the run is
    // at the change itself, not an hour late and not skipped.
    EXPECT_EQ(nextRun(Trigger::daily(2, 30), inRome(2026, 3, 29, 0, 0), rome), utc(2026, 3, 29, 1, 0));
    // The next day 02:30 is there again, in summer time.
    EXPECT_EQ(nextRun(Trigger::daily(2, 30), utc(2026, 3, 29, 1, 0), rome), utc(2026, 3, 30, 0, 30));
    // 07:05 the morning after the change is 05:05 UTC, not 06:05.
    EXPECT_EQ(nextRun(Trigger::daily(7, 5), inRome(2026, 3, 28, 8, 0), rome), utc(2026, 3, 29, 5, 5));

    // 25 October 2026: 03:00 CEST becomes 02:00 CET; 02:30 shows twice. The first showing
    // (00:30 UTC) is the run, and once it has passed the second (01:30 UTC) is not another.
    EXPECT_EQ(nextRun(Trigger::daily(2, 30), inRome(2026, 10, 25, 0, 0), rome), utc(2026, 10, 25, 0, 30));
    EXPECT_EQ(nextRun(Trigger::daily(2, 30), utc(2026, 10, 25, 0, 30), rome), utc(2026, 10, 26, 1, 30));
    EXPECT_EQ(nextRun(Trigger::daily(2, 30), utc(2026, 10, 25, 1, 0), rome), utc(2026, 10, 26, 1, 30));
    // 07:05 the morning after is 06:05 UTC, in winter time.
    EXPECT_EQ(nextRun(Trigger::daily(7, 5), inRome(2026, 10, 24, 8, 0), rome), utc(2026, 10, 25, 6, 5));
}

TEST(TriggerNextRun, DaysAreTheCalendarsNotTheComputers)
{
    // 23:30 UTC on a Sunday is already Monday in Rome: a Monday-only 07:00 is that morning.
    const QDateTime lateSundayUtc = utc(2026, 3, 8, 23, 30);
    EXPECT_EQ(nextRun(Trigger::daily(7, 0, {2}), lateSundayUtc, rome), utc(2026, 3, 9, 6, 0));
    const QTimeZone auckland("Pacific/Auckland");
    EXPECT_EQ(nextRun(Trigger::daily(7, 0, {2}), lateSundayUtc, auckland), utc(2026, 3, 15, 18, 0));
}

QByteArray compact(const Trigger &trigger)
{
    auto v = json::toValue(trigger);
    EXPECT_TRUE(v.has_value());
    return QJsonDocument(v->toObject()).toJson(QJsonDocument::Compact);
}

TEST(TriggerFileForm, EachCaseIsOneKeyHoldingItsValues)
{
    const std::pair<Trigger, const char *> table[] = {
        {Trigger::daily(7, 5, {2, 6}), R"({"daily":{"hour":7,"minute":5,"weekdays":[2,6]}})"},
        {Trigger::every(90), R"({"every":{"minutes":90}})"},
        {Trigger::once(QDateTime::fromSecsSinceEpoch(1772700000, Qt::UTC)), R"({"once":{"_0":1772700000}})"},
        {Trigger::fileAdded("/home/ada/Downloads", {"pdf"}), R"({"fileAdded":{"extensions":["pdf"],"folder":"/home/ada/Downloads"}})"},
        {Trigger::diskBelow(9.5), R"({"diskBelow":{"gb":9.5}})"},
        {Trigger::appOpened("org.gnome.Calendar.desktop", "Calendar"), R"({"appOpened":{"bundleID":"org.gnome.Calendar.desktop","name":"Calendar"}})"},
        {Trigger::beforeMeeting(10), R"({"beforeMeeting":{"minutes":10}})"},
        {Trigger::plain(Kind::AtLaunch), R"({"atLaunch":{}})"},
        {Trigger::wifiJoined(""), R"({"wifiJoined":{"ssid":""}})"},
        {Trigger::wifiLeft("Office"), R"({"wifiLeft":{"ssid":"Office"}})"},
        {Trigger::plain(Kind::ScreenUnlocked), R"({"screenUnlocked":{}})"},
        {Trigger::plain(Kind::ScreenLocked), R"({"screenLocked":{}})"},
        {Trigger::plain(Kind::Wake), R"({"wake":{}})"},
        {Trigger::plain(Kind::DisplayConnected), R"({"displayConnected":{}})"},
        {Trigger::plain(Kind::DisplayDisconnected), R"({"displayDisconnected":{}})"},
        {Trigger::plain(Kind::HeadphonesConnected), R"({"headphonesConnected":{}})"},
        {Trigger::plain(Kind::PowerConnected), R"({"powerConnected":{}})"},
        {Trigger::plain(Kind::OnBattery), R"({"onBattery":{}})"},
    };
    for (const auto &[trigger, text] : table) {
        EXPECT_EQ(compact(trigger), QByteArray(text));
        auto back = json::decode<Trigger>(QByteArray(text));
        ASSERT_TRUE(back.has_value()) << text << ": " << back.error().toStdString();
        EXPECT_EQ(*back, trigger) << text;
    }
}

TEST(TriggerFileForm, WhatDoesNotDecode)
{
    const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
    const std::pair<const char *, std::optional<QString>> table[] = {
        {R"({})", keys},
        {R"({"teleported":{}})", keys},
        {R"({"wake":{},"atLaunch":{}})", keys},
        {R"({"every":{}})", std::nullopt},
        {R"({"every":{"minutes":"5"}})", std::nullopt},
        {R"({"every":{"minutes":5.5}})", std::nullopt},
        {R"({"daily":{"hour":7,"minute":5}})", std::nullopt},
        {R"({"daily":{"hour":7,"minute":5,"weekdays":[2,"x"]}})", std::nullopt},
        {R"({"once":{"_0":"yesterday"}})", std::nullopt},
        {R"({"wifiJoined":{"ssid":null}})", std::nullopt},
        {R"({"wake":3})", std::nullopt},
        {R"([{"wake":{}}])", std::nullopt},
        {R"("wake")", std::nullopt},
    };
    for (const auto &[text, message] : table) {
        auto decoded = json::decode<Trigger>(QByteArray(text));
        EXPECT_FALSE(decoded.has_value()) << text;
        if (!decoded && message) {
            EXPECT_EQ(decoded.error(), *message) << text;
        }
    }
    // Keys it doesn't know are not counted.
    auto wake = json::decode<Trigger>(QByteArray(R"({"wake":{},"teleported":{"x":1}})"));
    ASSERT_TRUE(wake.has_value());
    EXPECT_EQ(wake->kind, Kind::Wake);
}

} // namespace
