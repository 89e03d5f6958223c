#include "app/undocalendar.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace mivel {
namespace {

QByteArray ics(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file, unfolded, without line ends.
QStringList lines(const QString &path)
{
    QByteArray text = readAll(path);
    text.replace("\r\n ", "").replace("\r\n", "\n");
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class VdirEventStoreTest : public ::testing::Test
{
protected:
    VdirEventStoreTest()
    {
        work = dir.file(QStringLiteral("calendars/work"));
        tasks = dir.file(QStringLiteral("calendars/tasks"));
        dir.write(QStringLiteral("calendars/work/plan.ics"), ics("BEGIN:VEVENT\nUID:plan-1\nDTSTAMP:20260101T000000Z\n"
                                                                 "DTSTART:20260105T090000Z\nDTEND:20260105T100000Z\n"
                                                                 "SUMMARY:Focus block\nEND:VEVENT\n"));
        dir.write(QStringLiteral("calendars/work/standup.ics"),
                  ics("BEGIN:VEVENT\nUID:standup\nDTSTAMP:20260101T000000Z\n"
                      "DTSTART;TZID=Europe/Rome:20260302T093000\nDTEND;TZID=Europe/Rome:20260302T094500\n"
                      "RRULE:FREQ=DAILY\nSUMMARY:Stand-up\nEND:VEVENT\n"));
        dir.write(QStringLiteral("calendars/work/rome.ics"),
                  ics("BEGIN:VEVENT\nUID:rome\nDTSTAMP:20260101T000000Z\n"
                      "DTSTART;TZID=Europe/Rome:20260330T090000\nDTEND;TZID=Europe/Rome:20260330T100000\n"
                      "SUMMARY:Call\nEND:VEVENT\n"));
        dir.write(QStringLiteral("calendars/work/holiday.ics"),
                  ics("BEGIN:VEVENT\nUID:holiday\nDTSTAMP:20260101T000000Z\n"
                      "DTSTART;VALUE=DATE:20260410\nDTEND;VALUE=DATE:20260411\nSUMMARY:Off\nEND:VEVENT\n"));
        dir.write(QStringLiteral("calendars/tasks/milk.ics"),
                  ics("BEGIN:VTODO\nUID:milk\nDTSTAMP:20260101T000000Z\nSUMMARY:Buy milk\n"
                      "STATUS:COMPLETED\nCOMPLETED:20260102T080000Z\nPERCENT-COMPLETE:100\nEND:VTODO\n"));
    }

    VdirEventStore store() const { return VdirEventStore::underRoot(dir.file(QStringLiteral("calendars"))); }

    test::TempFolder dir;
    QString work;
    QString tasks;
};

TEST_F(VdirEventStoreTest, RemovesAnEventFileAndKnowsWhatIsGone)
{
    auto s = store();
    ASSERT_TRUE(s.removeEvent(QStringLiteral("plan-1")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/plan.ics")));
    auto again = s.removeEvent(QStringLiteral("plan-1"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, CalendarError::Kind::Missing);
    // A reminder is not an event, and an event is not a reminder.
    EXPECT_EQ(s.removeEvent(QStringLiteral("milk")).error().kind, CalendarError::Kind::Missing);
    EXPECT_EQ(s.reopenReminder(QStringLiteral("rome")).error().kind, CalendarError::Kind::Missing);
}

TEST_F(VdirEventStoreTest, RemovingOneOccurrenceOfARepeatingEventExcludesIt)
{
    ASSERT_TRUE(store().removeEvent(QStringLiteral("standup")));
    const QStringList l = lines(work + QStringLiteral("/standup.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("EXDATE;TZID=Europe/Rome:20260302T093000"))) << l.join('|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("RRULE:FREQ=DAILY")));
}

TEST_F(VdirEventStoreTest, ReopensACompletedReminder)
{
    ASSERT_TRUE(store().reopenReminder(QStringLiteral("milk")));
    const QStringList l = lines(tasks + QStringLiteral("/milk.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("STATUS:NEEDS-ACTION"))) << l.join('|').toStdString();
    EXPECT_TRUE(l.filter(QStringLiteral("COMPLETED:")).isEmpty());
    EXPECT_TRUE(l.filter(QStringLiteral("PERCENT-COMPLETE")).isEmpty());
    EXPECT_TRUE(l.contains(QStringLiteral("SUMMARY:Buy milk")));
}

// A reminder is deleted with its file; a file that holds other items keeps them, and an event is
// not a reminder.
TEST_F(VdirEventStoreTest, DeletesAReminderAndKeepsWhatElseItsFileHolds)
{
    auto s = store();
    ASSERT_TRUE(s.removeReminder(QStringLiteral("milk")));
    EXPECT_FALSE(QFileInfo::exists(tasks + QStringLiteral("/milk.ics")));
    EXPECT_EQ(s.removeReminder(QStringLiteral("milk")).error().kind, CalendarError::Kind::Missing);
    EXPECT_EQ(s.removeReminder(QStringLiteral("plan-1")).error().kind, CalendarError::Kind::Missing);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/plan.ics")));

    dir.write(QStringLiteral("calendars/tasks/both.ics"),
              ics("BEGIN:VTODO\nUID:bread\nDTSTAMP:20260101T000000Z\nSUMMARY:Buy bread\nEND:VTODO\n"
                  "BEGIN:VTODO\nUID:eggs\nDTSTAMP:20260101T000000Z\nSUMMARY:Buy eggs\nEND:VTODO\n"));
    ASSERT_TRUE(s.removeReminder(QStringLiteral("bread")));
    const QStringList l = lines(tasks + QStringLiteral("/both.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("SUMMARY:Buy eggs"))) << l.join('|').toStdString();
    EXPECT_FALSE(l.contains(QStringLiteral("SUMMARY:Buy bread"))) << l.join('|').toStdString();
}

TEST_F(VdirEventStoreTest, MovesEventsBackKeepingTheirTimeForm)
{
    auto s = store();
    const QDateTime utcStart(QDate(2026, 1, 6), QTime(14, 0), Qt::UTC);
    ASSERT_TRUE(s.moveEvent(QStringLiteral("plan-1"), utcStart, utcStart.addSecs(5400)));
    QStringList l = lines(work + QStringLiteral("/plan.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("DTSTART:20260106T140000Z"))) << l.join('|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("DTEND:20260106T153000Z")));

    // Rome is on summer time from 29 March 2026: 07:00 UTC on the 30th is 09:00 there; in
    // winter (the 27th) 08:00 UTC is 09:00.
    ASSERT_TRUE(s.moveEvent(QStringLiteral("rome"), QDateTime(QDate(2026, 3, 30), QTime(7, 0), Qt::UTC),
                            QDateTime(QDate(2026, 3, 30), QTime(8, 0), Qt::UTC)));
    l = lines(work + QStringLiteral("/rome.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("DTSTART;TZID=Europe/Rome:20260330T090000"))) << l.join('|').toStdString();
    ASSERT_TRUE(s.moveEvent(QStringLiteral("rome"), QDateTime(QDate(2026, 3, 27), QTime(8, 0), Qt::UTC),
                            QDateTime(QDate(2026, 3, 27), QTime(9, 0), Qt::UTC)));
    l = lines(work + QStringLiteral("/rome.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("DTSTART;TZID=Europe/Rome:20260327T090000"))) << l.join('|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("DTEND;TZID=Europe/Rome:20260327T100000")));

    const QDateTime day(QDate(2026, 4, 17), QTime(12, 0), Qt::UTC);
    ASSERT_TRUE(s.moveEvent(QStringLiteral("holiday"), day, day.addDays(1)));
    l = lines(work + QStringLiteral("/holiday.ics"));
    EXPECT_TRUE(l.contains(QStringLiteral("DTSTART;VALUE=DATE:20260417"))) << l.join('|').toStdString();
}

TEST_F(VdirEventStoreTest, MovingOneOccurrenceAddsAnOverride)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    ASSERT_TRUE(store().moveEvent(QStringLiteral("standup"), start, start.addSecs(900)));
    const QStringList l = lines(work + QStringLiteral("/standup.ics"));
    EXPECT_EQ(l.filter(QStringLiteral("BEGIN:VEVENT")).size(), 2) << l.join('|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("RECURRENCE-ID;TZID=Europe/Rome:20260302T093000")));
    EXPECT_TRUE(l.contains(QStringLiteral("DTSTART;TZID=Europe/Rome:20260302T110000")));
    EXPECT_EQ(l.filter(QStringLiteral("RRULE")).size(), 1) << "the series keeps its rule, the override has none";
}

} // namespace
} // namespace mivel
