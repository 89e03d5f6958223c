// The brief's calendar events over folders written by python3-icalendar (an independent writer):
// declined and free events are not busy, all-day ones are marked, repeating ones give their
// day's occurrence with the UID and start kept apart; without access the read is blocked. The
// meeting link takes only https links to a service's own host. The brief's day: reminders due
// today, overdue or undated, and the calendar note only when blocked.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/vdircalendar.h"
#include "brief/briefevent.h"
#include "brief/dailybrief.h"

#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::brief;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

CalendarEvent withText(const QString &url, const QString &location, const QString &notes)
{
    CalendarEvent e;
    e.url = url;
    e.location = location;
    e.notes = notes;
    return e;
}

TEST(MeetingLink, OnlyHttpsToTheServicesOwnHost)
{
    struct Case {
        const char *url, *location, *notes;
        std::optional<QString> join;
    };
    const Case cases[] = {
        {"https://us02web.zoom.us/j/123?pwd=x", "", "", QStringLiteral("https://us02web.zoom.us/j/123?pwd=x")},
        {"", "Room 4", "Join: https://meet.google.com/abc-defg-hij\nthanks",
         QStringLiteral("https://meet.google.com/abc-defg-hij")},
        {"", "", "<https://teams.microsoft.com/l/meetup-join/19>", QStringLiteral("https://teams.microsoft.com/l/meetup-join/19")},
        // the domain only in the path, as a user name, as a look-alike host, over plain http
        {"https://evil.example/zoom.us/j/1", "", "", std::nullopt},
        {"https://zoom.us@evil.example/j/1", "", "", std::nullopt},
        {"https://notzoom.us/j/1", "", "", std::nullopt},
        {"https://zoom.us.evil.example/j/1", "", "", std::nullopt},
        {"http://zoom.us/j/1", "", "", std::nullopt},
        // a bad first link doesn't hide a good one; the URL comes before the notes
        {"https://evil.example/zoom.us", "", "or https://acme.webex.com/meet/x", QStringLiteral("https://acme.webex.com/meet/x")},
        {"https://meet.google.com/u-r-l", "", "https://zoom.us/j/9", QStringLiteral("https://meet.google.com/u-r-l")},
        {"", "", "", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(meetingLink(withText(QString::fromUtf8(c.url), QString::fromUtf8(c.location), QString::fromUtf8(c.notes))),
                  c.join)
            << c.url << " " << c.notes;
}

class BriefEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/work"));
        QFile colour(m_dir.filePath(QStringLiteral("cal/work/color")));
        ASSERT_TRUE(colour.open(QIODevice::WriteOnly));
        colour.write("#3366cc\n");
        colour.close();
        settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
    }

    // Writes the events with python3-icalendar, one file each, as a vdir writer would.
    void writeWithPeer()
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        const char *script = R"PY(
import sys, datetime, zoneinfo
from icalendar import Calendar, Event, vCalAddress, vText
tz = zoneinfo.ZoneInfo("Europe/Berlin")
folder = sys.argv[1]
def write(uid, summary, start, end, extra):
    cal = Calendar(); cal.add("prodid", "-//peer//"); cal.add("version", "2.0")
    e = Event(); e.add("uid", uid); e.add("summary", summary); e.add("dtstamp", datetime.datetime(2026,1,1,tzinfo=datetime.timezone.utc))
    e.add("dtstart", start); e.add("dtend", end)
    extra(e); cal.add_component(e)
    open(f"{folder}/{uid}.ics", "wb").write(cal.to_ical())
def declined(e):
    me = vCalAddress("MAILTO:Me@Example.org"); me.params["PARTSTAT"] = vText("DECLINED"); me.params["CN"] = vText("Me")
    other = vCalAddress("mailto:ann@example.org"); other.params["PARTSTAT"] = vText("ACCEPTED")
    e.add("attendee", me); e.add("attendee", other)
def otherDeclined(e):
    ann = vCalAddress("mailto:ann@example.org"); ann.params["PARTSTAT"] = vText("DECLINED")
    e.add("attendee", ann)
def free(e): e.add("transp", "TRANSPARENT")
def call(e): e.add("url", "https://meet.google.com/abc-defg-hij"); e.add("location", "Room 1")
def daily(e): e.add("rrule", {"freq": "daily", "count": 5})
d = datetime.datetime
write("decl", "Declined sync", d(2026,3,10,9,0,tzinfo=tz), d(2026,3,10,10,0,tzinfo=tz), declined)
write("kept", "Ann declined, I go", d(2026,3,10,11,0,tzinfo=tz), d(2026,3,10,12,0,tzinfo=tz), otherDeclined)
write("free", "Lunch maybe", d(2026,3,10,12,30,tzinfo=tz), d(2026,3,10,13,0,tzinfo=tz), free)
write("call", "Standup", d(2026,3,10,8,0,tzinfo=tz), d(2026,3,10,8,15,tzinfo=tz), call)
write("hol", "Holiday", datetime.date(2026,3,10), datetime.date(2026,3,11), lambda e: None)
write("rep", "Focus", d(2026,3,8,14,0,tzinfo=tz), d(2026,3,8,15,0,tzinfo=tz), daily)
write("re", "Prefix twin", d(2026,3,10,14,0,tzinfo=tz), d(2026,3,10,14,30,tzinfo=tz), lambda e: None)
)PY";
        QProcess process;
        process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), m_dir.filePath(QStringLiteral("cal/work"))});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    std::unique_ptr<SettingsStore> settings;
    QTemporaryDir m_dir;
};

TEST_F(BriefEvents, PeerWrittenDayReadsWithBusyAllDayJoinAndOccurrences)
{
    writeWithPeer();
    settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    EventReach reach = EventReach::fromSettings(*settings, {QStringLiteral("me@example.org")});
    reach.zone = kBerlin;
    const Events day = test::await(fetchEvents(reach, berlin(2026, 3, 10, 0), berlin(2026, 3, 11, 0)));
    ASSERT_FALSE(day.blocked);
    QStringList titles;
    for (const Event &e : day.events)
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Holiday"), QStringLiteral("Standup"), QStringLiteral("Declined sync"),
                                   QStringLiteral("Ann declined, I go"), QStringLiteral("Lunch maybe"),
                                   QStringLiteral("Focus"), QStringLiteral("Prefix twin")}));
    auto named = [&](const char *title) {
        for (const Event &e : day.events)
            if (e.title == QLatin1String(title))
                return e;
        ADD_FAILURE() << title;
        return Event{};
    };
    EXPECT_FALSE(named("Declined sync").busy);
    EXPECT_TRUE(named("Ann declined, I go").busy);
    EXPECT_FALSE(named("Lunch maybe").busy);
    EXPECT_TRUE(named("Holiday").allDay);
    EXPECT_FALSE(named("Standup").allDay);
    EXPECT_EQ(named("Standup").join, QStringLiteral("https://meet.google.com/abc-defg-hij"));
    EXPECT_EQ(named("Standup").place, QStringLiteral("Room 1"));
    EXPECT_EQ(named("Standup").tint, QStringLiteral("#3366CC"));
    const Event focus = named("Focus");
    EXPECT_EQ(focus.uid, QStringLiteral("rep"));
    EXPECT_EQ(focus.start, berlin(2026, 3, 10, 14));
    EXPECT_EQ(focus.id, QStringLiteral("rep") + QString::number(berlin(2026, 3, 10, 14).toSecsSinceEpoch()));
    // "re" + the same digits would read as a prefix of "rep…": the occurrence is matched whole.
    const Event twin = named("Prefix twin");
    EXPECT_TRUE(twin.sameOccurrence(QStringLiteral("re"), berlin(2026, 3, 10, 14)));
    EXPECT_FALSE(focus.sameOccurrence(QStringLiteral("re"), berlin(2026, 3, 10, 14)));
    EXPECT_TRUE(focus.id.startsWith(twin.uid)); // the reason ids are never compared by prefix
}

TEST_F(BriefEvents, BlockedWithoutAnAnswerOrAFolderAndNeverReadsThen)
{
    writeWithPeer();
    struct Case {
        std::optional<bool> answer;
        bool folder;
        bool blocked;
    };
    for (const Case &c : {Case{std::nullopt, true, true}, Case{false, true, true}, Case{true, false, true},
                          Case{true, true, false}}) {
        if (c.answer)
            settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), *c.answer);
        else
            settings->remove(QLatin1String(calendarfolders::kCalendarAccessKey));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey),
                           QStringList{m_dir.filePath(c.folder ? QStringLiteral("cal") : QStringLiteral("none"))});
        EventReach reach = EventReach::fromSettings(*settings);
        reach.zone = kBerlin;
        const Events day = test::await(fetchEvents(reach, berlin(2026, 3, 10, 0), berlin(2026, 3, 11, 0)));
        EXPECT_EQ(day.blocked, c.blocked) << c.answer.value_or(false) << c.folder;
        EXPECT_EQ(day.events.isEmpty(), c.blocked);

        Loaders loaders;
        loaders.events = [reach](QDateTime a, QDateTime b) { return fetchEvents(reach, a, b); };
        const Brief made = test::await(build(berlin(2026, 3, 10, 7), loaders, kBerlin));
        EXPECT_EQ(made.calendarBlocked, c.blocked);
        EXPECT_EQ(made.notes.contains(QString::fromUtf8(kCalendarNote)), c.blocked);
        EXPECT_EQ(made.greeting, QStringLiteral("Good morning"));
    }
}

TEST(DayReminders, DueTodayOrOverdueSoonestFirstUndatedLast)
{
    const QDateTime now = berlin(2026, 3, 29, 20); // the day the clocks go forward
    const QList<Reminder> open = {
        {QStringLiteral("u1"), QStringLiteral("undated one"), std::nullopt, {}, {}},
        {QStringLiteral("t"), QStringLiteral("tomorrow 00:30"), berlin(2026, 3, 30, 0, 30), {}, {}},
        {QStringLiteral("l"), QStringLiteral("late tonight"), berlin(2026, 3, 29, 23, 59), {}, {}},
        {QStringLiteral("o"), QStringLiteral("overdue"), berlin(2026, 3, 20, 9), {}, {}},
        {QStringLiteral("u2"), QStringLiteral("undated two"), std::nullopt, {}, {}},
    };
    QStringList ids;
    for (const Reminder &r : dayReminders(open, now, kBerlin))
        ids << r.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("o"), QStringLiteral("l"), QStringLiteral("u1"), QStringLiteral("u2")}));
}

} // namespace
