// The day's rhythm from screen sessions: the usual start (a middle of first morning starts, five
// days at least, today and short or out-of-hours sessions left out, days on the wall clock of a
// clock change), each evening's last use (after midnight it is still the evening before), the
// late-screen sentence and its thresholds, and the short texts (sleep hours; UTC times against
// python's zoneinfo).
#include "day/rhythm.h"
#include "healthcoach/estimates.h" // sleepHoursText

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

MemorySession session(QDate date, QTime start, qint64 seconds, const QTimeZone &zone = kBerlin)
{
    MemorySession s;
    s.app = QStringLiteral("Editor");
    s.start = QDateTime(date, start, zone);
    s.end = s.start.addSecs(seconds);
    return s;
}

TEST(UsualStart, IsTheMiddleOfTheFirstMorningStartsOfFiveDaysOrMore)
{
    // Monday 30 March 2026, the day after the clocks went forward.
    const QDateTime now(QDate(2026, 3, 30), QTime(21, 0), kBerlin);
    const QDate today = now.date();
    const struct {
        const char *name;
        QList<QTime> firsts; // one a day, counting back from yesterday
        std::optional<int> expected;
    } cases[] = {
        {"four days are too few", {QTime(7, 55), QTime(8, 10), QTime(8, 30), QTime(9, 0)}, std::nullopt},
        {"five days: the middle", {QTime(7, 55), QTime(8, 10), QTime(8, 30), QTime(9, 0), QTime(9, 40)}, 510},
        {"six days: the upper middle", {QTime(7, 0), QTime(7, 10), QTime(7, 20), QTime(7, 30), QTime(7, 40), QTime(7, 50)}, 450},
        {"4:00 and 12:59 count", {QTime(4, 0), QTime(12, 59), QTime(12, 59), QTime(4, 0), QTime(12, 59)}, 779},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<MemorySession> sessions;
        for (qsizetype i = 0; i < c.firsts.size(); ++i)
            sessions << session(today.addDays(-1 - i), c.firsts[i], 600);
        EXPECT_EQ(usualStartMinutes(sessions, now, kBerlin), c.expected);
    }
}

TEST(UsualStart, LeavesOutTodayShortSessionsAndOtherHours)
{
    const QDateTime now(QDate(2026, 3, 30), QTime(21, 0), kBerlin);
    const QDate today = now.date();
    // Four days that count (the Sunday of the clock change first) ...
    QList<MemorySession> sessions{session(today.addDays(-1), QTime(7, 0), 3600), session(today.addDays(-2), QTime(7, 10), 3600),
                                  session(today.addDays(-3), QTime(9, 0), 3600), session(today.addDays(-4), QTime(9, 10), 3600)};
    // ... and days with only sessions that don't: 03:59, 13:00, 59 seconds, today, 15 days ago.
    sessions << session(today.addDays(-5), QTime(3, 59), 3600) << session(today.addDays(-6), QTime(13, 0), 3600)
             << session(today.addDays(-7), QTime(5, 0), 59) << session(today, QTime(5, 0), 3600)
             << session(today.addDays(-15), QTime(5, 0), 3600);
    EXPECT_EQ(usualStartMinutes(sessions, now, kBerlin), std::nullopt);
    // A fifth day, whose earliest start counts: 420, 430, 475, 540, 550.
    sessions << session(today.addDays(-8), QTime(8, 10), 600) << session(today.addDays(-8), QTime(7, 55), 600);
    EXPECT_EQ(usualStartMinutes(sessions, now, kBerlin), 475);
    // Read through a reader: the span asked for is the 14 days before today's midnight.
    QDateTime asked[2];
    const SessionReader reader = [&](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
        asked[0] = from;
        asked[1] = to;
        return sessions;
    };
    EXPECT_EQ(usualStartMinutes(reader, now, kBerlin), 475);
    EXPECT_EQ(asked[0], QDateTime(today.addDays(-14), QTime(0, 0), kBerlin));
    EXPECT_EQ(asked[1], QDateTime(today, QTime(0, 0), kBerlin));
    EXPECT_EQ(usualStartMinutes(SessionReader([](const QDateTime &, const QDateTime &) { return std::nullopt; }), now, kBerlin),
              std::nullopt);
}

TEST(LastUse, CountsEndsFromSixInTheEveningToFourInTheMorningForThatEvening)
{
    const QDate tuesday(2026, 3, 10);
    const struct {
        QDate endDate;
        QTime end;
        std::optional<QDate> evening;
    } cases[] = {
        {tuesday, QTime(17, 59), std::nullopt},
        {tuesday, QTime(18, 0), tuesday},
        {tuesday, QTime(23, 59), tuesday},
        {tuesday.addDays(1), QTime(1, 30), tuesday},
        {tuesday.addDays(1), QTime(3, 59), tuesday},
        {tuesday.addDays(1), QTime(4, 0), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QTime(c.end).toString().toStdString());
        MemorySession s;
        s.end = QDateTime(c.endDate, c.end, kBerlin);
        s.start = s.end.addSecs(-600);
        const QMap<QDate, QDateTime> nights = lastUseByNight({s}, kBerlin);
        if (c.evening) {
            ASSERT_EQ(nights.size(), 1);
            EXPECT_EQ(nights.firstKey(), *c.evening);
            EXPECT_EQ(nights.first(), s.end);
        } else {
            EXPECT_TRUE(nights.isEmpty());
        }
    }
    // The latest end of the evening stays; a 29-second session is not one.
    MemorySession late = session(tuesday.addDays(1), QTime(0, 30), 600);
    MemorySession short_ = session(tuesday.addDays(1), QTime(2, 0), 29);
    MemorySession early = session(tuesday, QTime(21, 0), 600);
    EXPECT_EQ(lastUseByNight({early, late, short_}, kBerlin).value(tuesday), late.end);
}

TEST(LateScreen, SaysHowRecoveryDiffersWhenTheEarlierHalfIsSixPointsBetter)
{
    TripClock clock;
    clock.zone = kBerlin;
    clock.locale = QLocale::c();
    const QDateTime now(QDate(2026, 3, 30), QTime(21, 0), kBerlin);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        QList<LateNight> nights;
        std::optional<QString> expected;
    } cases[] = {
        {"eight nights, 8 points apart",
         {{1380, 60}, {1320, 80}, {1410, 62}, {1350, 78}, {1500, 60}, {1290, 76}, {1300, 74}, {1530, 58}},
         QStringLiteral("On nights you're off the computer by 22:30, your recovery averages 77% — 60% when you stay on later.")},
        {"seven nights are too few", {{1380, 60}, {1320, 80}, {1410, 62}, {1350, 78}, {1500, 60}, {1290, 76}, {1300, 74}},
         std::nullopt},
        {"under six points apart", {{1, 70}, {2, 70}, {3, 70}, {4, 70}, {5, 64.5}, {6, 64}, {7, 64}, {8, 64}}, std::nullopt},
        {"a score that isn't a number", {{1, nan}, {2, 70}, {3, 70}, {4, 70}, {5, 50}, {6, 50}, {7, 50}, {8, 50}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lateScreenSentence(c.nights, now, clock), c.expected);
    }
    // Each evening pairs with the next day's recovery; 01:30 gives 1530 minutes.
    QList<MemorySession> sessions;
    QMap<QDate, double> recovery;
    for (int i = 1; i <= 8; ++i) {
        const QDate evening = now.date().addDays(-i - 1);
        const bool late = i % 2;
        sessions << (late ? session(evening.addDays(1), QTime(1, 20), 600) : session(evening, QTime(21, 50), 600));
        recovery.insert(evening.addDays(1), late ? 55 : 75);
    }
    EXPECT_EQ(lateScreenInsight(sessions, recovery, now, clock),
              QStringLiteral("On nights you're off the computer by 22:00, your recovery averages 75% — 55% when you stay on later."));
}

TEST(DayTexts, WriteSleepHoursAndUtcTimes)
{
    const struct {
        double hours;
        const char *text;
    } cases[] = {{0.75, "45 min"}, {7.5, "7 h 30"}, {425.0 / 60, "7 h 5"}, {8, "8 h"}, {59.5 / 60, "1 h"},
                 {59.4 / 60, "59 min"}, {-0.1, "-6 min"}, {0, "0 min"}};
    for (const auto &c : cases)
        EXPECT_EQ(sleepHoursText(c.hours), QString::fromUtf8(c.text)) << c.hours;

    // Wall-clock times that exist once, converted by python's zoneinfo.
    const char *zones[] = {"Europe/London", "Europe/Berlin", "America/Sao_Paulo"};
    const QDateTime local[] = {QDateTime(QDate(2026, 3, 29), QTime(3, 30)), QDateTime(QDate(2026, 10, 25), QTime(12, 0)),
                               QDateTime(QDate(2026, 3, 4), QTime(21, 45))};
    for (const char *zone : zones)
        for (const QDateTime &at : local) {
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import datetime,sys,zoneinfo\n"
                                         "t=datetime.datetime.fromisoformat(sys.argv[1]).replace(tzinfo=zoneinfo.ZoneInfo(sys.argv[2]))\n"
                                         "print(t.astimezone(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ'))"),
                          at.toString(Qt::ISODate), QString::fromLatin1(zone)});
            ASSERT_TRUE(python.waitForFinished(10000));
            EXPECT_EQ(isoUtcText(QDateTime(at.date(), at.time(), QTimeZone(zone))),
                      QString::fromUtf8(python.readAllStandardOutput()).trimmed())
                << zone << " " << at.toString(Qt::ISODate).toStdString();
        }
}

} // namespace
