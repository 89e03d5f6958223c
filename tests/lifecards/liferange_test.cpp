// The bento's periods: raw values, windows against python3-dateutil's relativedelta (which clamps
// month ends as the calendar does), and the name of the period before against babel's CLDR.

#include "lifecardstestsupport.h"

#include "life/cards/liferange.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {
const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);
}

TEST(LifeRanges, OnlyTheFourRawValuesMakeARange)
{
    const struct {
        const char *text;
        std::optional<LifeRange> range;
    } cases[] = {{"week", LifeRange::Week},   {"month", LifeRange::Month}, {"quarter", LifeRange::Quarter},
                 {"year", LifeRange::Year},   {"Week", std::nullopt},      {"MONTH", std::nullopt},
                 {"", std::nullopt},          {" month", std::nullopt},    {"months", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(lifeRangeFromRaw(QString::fromUtf8(c.text)), c.range) << c.text;
    for (LifeRange r : allLifeRanges())
        EXPECT_EQ(lifeRangeFromRaw(lifeRangeRaw(r)), r);
    EXPECT_EQ(lifeRangeHeading(LifeRange::Month), "Spent this month");
}

TEST(LifeRanges, WindowsFollowTheCalendarAsRelativedeltaDoes)
{
    const QStringList days{"2024-01-31", "2024-02-29", "2025-02-28", "2026-05-15", "2026-03-29", "2026-10-25",
                           "2026-12-31", "2027-01-01", "2026-11-30", "2024-03-31", "2026-07-01", "2026-09-30"};
    // The oracle: month starts moved by relativedelta, weeks by ISO weekdays.
    const QString script = QStringLiteral(R"(
import sys, datetime
from dateutil.relativedelta import relativedelta
for line in sys.stdin.read().split():
    d = datetime.date.fromisoformat(line)
    m = d.replace(day=1)
    q = m - relativedelta(months=(d.month - 1) % 3)
    y = d.replace(month=1, day=1)
    out = [line]
    for first in (1, 7):
        s = d - datetime.timedelta(days=(d.isoweekday() - first) % 7)
        out += [s, s + datetime.timedelta(days=7), s - datetime.timedelta(days=7)]
    for s, k in ((m, 1), (q, 3), (y, 12)):
        out += [s, s + relativedelta(months=k), s - relativedelta(months=k)]
    print(" ".join(str(x) for x in out))
)");
    const QStringList lines = python(script, days.join('\n').toUtf8()).split('\n');
    ASSERT_EQ(lines.size(), days.size());
    for (const QString &line : lines) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 16);
        const QDate today = QDate::fromString(f[0], Qt::ISODate);
        auto expect = [&](LifeRange range, Qt::DayOfWeek first, int at) {
            const LifeWindow w = lifeWindow(range, today, first);
            EXPECT_EQ(w.start.toString(Qt::ISODate), f[at]) << f[0].toStdString() << " " << lifeRangeRaw(range).toStdString();
            EXPECT_EQ(w.end.toString(Qt::ISODate), f[at + 1]) << f[0].toStdString() << " " << lifeRangeRaw(range).toStdString();
            EXPECT_EQ(w.previousStart.toString(Qt::ISODate), f[at + 2]) << f[0].toStdString() << " " << lifeRangeRaw(range).toStdString();
        };
        expect(LifeRange::Week, Qt::Monday, 1);
        expect(LifeRange::Week, Qt::Sunday, 4);
        expect(LifeRange::Month, Qt::Monday, 7);
        expect(LifeRange::Quarter, Qt::Monday, 10);
        expect(LifeRange::Year, Qt::Monday, 13);
    }
}

TEST(LifeRanges, ThePeriodBeforeIsNamedInTheUsersLanguage)
{
    const QString babel = python(QStringLiteral(R"(
from babel.dates import get_month_names
for loc in ("en_US", "it_IT", "de_DE", "fr_FR"):
    print(loc, get_month_names("wide", "format", loc)[2], get_month_names("wide", "format", loc)[12])
)"));
    for (const QString &line : babel.split('\n')) {
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 3);
        const QLocale locale(f[0]);
        // March names February; January names December of the year before.
        EXPECT_EQ(lifeRangePreviousLabel(LifeRange::Month, QDate(2026, 3, 10), locale), f[1]) << f[0].toStdString();
        EXPECT_EQ(lifeRangePreviousLabel(LifeRange::Month, QDate(2026, 1, 31), locale), f[2]) << f[0].toStdString();
    }
    EXPECT_EQ(lifeRangePreviousLabel(LifeRange::Year, QDate(2026, 3, 10)), "last year");
    EXPECT_EQ(lifeRangePreviousLabel(LifeRange::Week, QDate(2026, 3, 10)), "last week");
    EXPECT_EQ(lifeRangePreviousLabel(LifeRange::Quarter, QDate(2026, 3, 10)), "last quarter");
}
