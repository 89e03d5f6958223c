// The calendar the training plan card reads, checked against an independent expander: a vdir
// folder of repeating series (weekly on set days, daily with a count or an end, skipped days, moved
// occurrences, whole days, a daily time that the clocks skip in spring and pass twice in autumn)
// read over the card's nine days in Berlin across each change of the clocks, by our reader and by
// Python's recurring_ical_events over the same files. The two must list the same occurrences:
// the same UIDs starting at the same moments, each once.
#include "healthui/trainingsectionplan.h"

#include "app/vdircalendar.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace mivel;
using mivel::health::TrainingPlanCard;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// Debian's Python: its python3-icalendar and python3-recurring-ical-events, not a user's own.
const QString kPython = QStringLiteral("/usr/bin/python3");

QByteArray ics(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + body + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\nDTSTAMP:20260101T000000Z\n" + lines + "END:VEVENT\n";
}

// Berlin's rules as calendar apps write them beside their events.
const QByteArray kBerlinDefinition = "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\n"
                                     "BEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nTZNAME:CEST\n"
                                     "DTSTART:19700329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\n"
                                     "BEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nTZNAME:CET\n"
                                     "DTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\n"
                                     "END:VTIMEZONE\n";

struct SeriesFile {
    const char *name;
    QByteArray body;
};

const QList<SeriesFile> kSeries = {
    // Mondays, Wednesdays and Fridays at 07:15 Berlin time since January, with the zone's rules.
    {"weekly.ics", kBerlinDefinition
                       + event("UID:weekly-byday\nSUMMARY:Swim\nDTSTART;TZID=Europe/Berlin:20260105T071500\n"
                               "DTEND;TZID=Europe/Berlin:20260105T081500\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\n")},
    // Daily at 17:00 UTC, 27 times from 1 March: the last is on 27 March, inside the spring span.
    {"count.ics", event("UID:daily-count\nSUMMARY:Physio\nDTSTART:20260301T170000Z\nDTEND:20260301T174500Z\n"
                        "RRULE:FREQ=DAILY;COUNT=27\n")},
    // Daily at 17:00 Berlin time until 17:00 on 27 March, an UNTIL written in UTC (16:00Z).
    {"until.ics", event("UID:daily-until\nSUMMARY:Rehab\nDTSTART;TZID=Europe/Berlin:20260302T170000\n"
                        "DTEND;TZID=Europe/Berlin:20260302T173000\nRRULE:FREQ=DAILY;UNTIL=20260327T160000Z\n")},
    // Daily at noon Berlin time with days left out, one of them written in UTC.
    {"exdate.ics",
     event("UID:daily-exdate\nSUMMARY:Lunch walk\nDTSTART;TZID=Europe/Berlin:20260201T120000\n"
           "DTEND;TZID=Europe/Berlin:20260201T123000\nRRULE:FREQ=DAILY\n"
           "EXDATE;TZID=Europe/Berlin:20260326T120000,20260331T120000\nEXDATE:20260330T100000Z\n"
           "EXDATE;TZID=Europe/Berlin:20261022T120000\n")},
    // Tuesdays at 18:00: one occurrence moved later in its week, one moved out of the span, one
    // moved into it from the week after, and in autumn one moved a day earlier.
    {"moved.ics",
     event("UID:weekly-moved\nSUMMARY:Climbing\nDTSTART;TZID=Europe/Berlin:20260106T180000\n"
           "DTEND;TZID=Europe/Berlin:20260106T193000\nRRULE:FREQ=WEEKLY;BYDAY=TU\n")
         + event("UID:weekly-moved\nSUMMARY:Climbing\nRECURRENCE-ID;TZID=Europe/Berlin:20260331T180000\n"
                 "DTSTART;TZID=Europe/Berlin:20260401T190000\nDTEND;TZID=Europe/Berlin:20260401T203000\n")
         + event("UID:weekly-moved\nSUMMARY:Climbing\nRECURRENCE-ID;TZID=Europe/Berlin:20260324T180000\n"
                 "DTSTART;TZID=Europe/Berlin:20260420T180000\nDTEND;TZID=Europe/Berlin:20260420T193000\n")
         + event("UID:weekly-moved\nSUMMARY:Climbing\nRECURRENCE-ID;TZID=Europe/Berlin:20260407T180000\n"
                 "DTSTART;TZID=Europe/Berlin:20260330T080000\nDTEND;TZID=Europe/Berlin:20260330T093000\n")
         + event("UID:weekly-moved\nSUMMARY:Climbing\nRECURRENCE-ID;TZID=Europe/Berlin:20261027T180000\n"
                 "DTSTART;TZID=Europe/Berlin:20261026T090000\nDTEND;TZID=Europe/Berlin:20261026T103000\n")},
    // Whole days, Tuesdays and Saturdays.
    {"allday.ics", event("UID:allday-series\nSUMMARY:Rest day\nDTSTART;VALUE=DATE:20260102\n"
                         "DTEND;VALUE=DATE:20260103\nRRULE:FREQ=WEEKLY;BYDAY=TU,SA\n")},
    // Daily at 02:30 Berlin time, from the zone database alone: on 29 March that time doesn't
    // happen, on 25 October it happens twice.
    {"night.ics", event("UID:daily-night\nSUMMARY:Night shift check\nDTSTART;TZID=Europe/Berlin:20260301T023000\n"
                        "DTEND;TZID=Europe/Berlin:20260301T031500\nRRULE:FREQ=DAILY\n")},
};

// The other expander, over every file of `folder`: one "UID seconds-since-1970" line per
// occurrence overlapping the closed span [from, to], as our reader's are (its half-open span
// widened by the second every calendar time is counted in). Whole days start at midnight in
// `zone`; the library finds the wall-clock times of the occurrences, Python's zoneinfo places
// them in their zones.
const char *const kOracle = R"(
import datetime, os, sys
from zoneinfo import ZoneInfo
import icalendar, recurring_ical_events
folder, first, last, zone = sys.argv[1:]
tz = ZoneInfo(zone)
second = datetime.timedelta(seconds=1)
start = datetime.datetime.fromtimestamp(int(first), tz) - second
end = datetime.datetime.fromtimestamp(int(last), tz) + second
for name in sorted(os.listdir(folder)):
    if not name.endswith('.ics'):
        continue
    with open(os.path.join(folder, name), 'rb') as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for event in recurring_ical_events.of(calendar).between(start, end):
        at = event['DTSTART'].dt
        if not isinstance(at, datetime.datetime):
            at = datetime.datetime.combine(at, datetime.time(), tz)
        elif at.tzinfo is None:
            at = at.replace(tzinfo=tz)
        elif getattr(at.tzinfo, 'zone', 'UTC') != 'UTC':
            # The wall time in its zone as RFC 5545 places it (zoneinfo's fold=0: the first of a
            # repeated time, the offset before a skipped one); pytz's localize takes the second.
            at = at.replace(tzinfo=None).replace(tzinfo=ZoneInfo(at.tzinfo.zone), fold=0)
        print(str(event['UID']), int(at.timestamp()))
)";

bool haveOracle()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import recurring_ical_events")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::vector<std::string> sorted(QStringList list)
{
    list.sort();
    std::vector<std::string> lines;
    for (const QString &l : list)
        lines.push_back(l.toStdString());
    return lines;
}

QString line(const QString &uid, const QDateTime &start)
{
    return uid + QLatin1Char(' ') + QString::number(start.toSecsSinceEpoch());
}

} // namespace

TEST(PlanCalendarPeer, RepeatingSeriesExpandLikeRecurringIcalEvents)
{
    if (!haveOracle())
        GTEST_FAIL() << "python3-recurring-ical-events is not installed";
    test::TempFolder dir;
    const QString folder = dir.file(QStringLiteral("calendars/personal"));
    for (const SeriesFile &file : kSeries)
        dir.write(QStringLiteral("calendars/personal/") + QLatin1String(file.name), ics(file.body));

    // The card's span from a Monday each time: nine days with the change of the clocks inside.
    for (const QDateTime &now : {QDateTime(QDate(2026, 3, 23), QTime(12, 0), kBerlin),
                                 QDateTime(QDate(2026, 10, 19), QTime(12, 0), kBerlin)}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const auto [from, to] = TrainingPlanCard::calendarSpan(now, kBerlin);
        TrainingPlanCard::Inputs in;
        in.now = now;
        in.zone = kBerlin;
        in.calendars = QStringList{folder};
        QStringList ours;
        for (const CalendarEvent &e : TrainingPlanCard::readCalendar(in))
            ours << line(e.uid, e.start);

        QProcess python;
        python.start(kPython, {QStringLiteral("-c"), QString::fromUtf8(kOracle), folder,
                               QString::number(from.toSecsSinceEpoch()), QString::number(to.toSecsSinceEpoch()),
                               QString::fromUtf8(kBerlin.id())});
        ASSERT_TRUE(python.waitForFinished(60000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QStringList theirs =
            QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        // Both span every kind of series (not two empty lists agreeing).
        for (const char *uid : {"weekly-byday", "daily-exdate", "weekly-moved", "allday-series", "daily-night"})
            EXPECT_TRUE(std::ranges::any_of(theirs, [&](const QString &l) { return l.startsWith(QLatin1String(uid)); }))
                << uid;

        QStringList missing, extra;
        for (const QString &l : theirs)
            if (!ours.contains(l))
                missing << l + QLatin1String(" (") + QDateTime::fromSecsSinceEpoch(l.section(' ', 1).toLongLong(), kBerlin).toString(Qt::ISODate) + QLatin1Char(')');
        for (const QString &l : ours)
            if (!theirs.contains(l))
                extra << l + QLatin1String(" (") + QDateTime::fromSecsSinceEpoch(l.section(' ', 1).toLongLong(), kBerlin).toString(Qt::ISODate) + QLatin1Char(')');
        EXPECT_TRUE(missing.isEmpty()) << "only recurring_ical_events has: " << missing.join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(extra.isEmpty()) << "only we have: " << extra.join(QLatin1String(", ")).toStdString();
        EXPECT_EQ(sorted(ours), sorted(theirs)) << "each occurrence once";
    }
}
