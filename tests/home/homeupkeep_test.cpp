// The due text of an upkeep job on the home page, in Rome's calendar.
#include "home/homeupkeep.h"

#include <gtest/gtest.h>

using namespace mivel;

TEST(HomeUpkeep, DueTextsAndTheirColours)
{
    const QTimeZone rome("Europe/Rome");
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0), rome);
    auto job = [](std::optional<QDateTime> due, std::optional<QDateTime> lastDone, std::optional<int> months) {
        UpkeepItem item;
        item.area = QStringLiteral("home");
        item.templateId = QStringLiteral("boiler");
        item.title = QStringLiteral("Boiler service");
        item.due = due;
        item.lastDone = lastDone;
        item.everyMonths = months;
        return item;
    };
    const struct {
        UpkeepItem item;
        const char *text;
        const char *colour;
    } cases[] = {
        // Late at night yesterday is still one day overdue: days count from the start of each day.
        {job(QDateTime(QDate(2026, 3, 9), QTime(23, 30), rome), {}, {}), "overdue \u00B7 1 day", "#fca5a5"},
        {job(QDateTime(QDate(2026, 2, 26), QTime(12, 0), rome), {}, {}), "overdue \u00B7 12 days", "#fca5a5"},
        {job(QDateTime(QDate(2026, 3, 10), QTime(23, 0), rome), {}, {}), "due today", "#fdba74"},
        {job(QDateTime(QDate(2026, 3, 11), QTime(0, 30), rome), {}, {}), "due in 1 day", "#fdba74"},
        {job(QDateTime(QDate(2026, 4, 9), QTime(8, 0), rome), {}, {}), "due in 30 days", "#fdba74"},
        {job(QDateTime(QDate(2026, 4, 10), QTime(8, 0), rome), now.addDays(-20), {}), "done recently", "#a1a1aa"},
        {job({}, {}, 6), "every 6 months", "#a1a1aa"},
        {job({}, {}, {}), "no date yet", "#a1a1aa"},
        {job({}, QDateTime(QDate(2025, 1, 10), QTime(10, 0), rome), {}), "last done 13 months ago", "#a1a1aa"},
        {job({}, QDateTime(QDate(2026, 2, 10), QTime(8, 0), rome), {}), "last done 1 month ago", "#a1a1aa"},
    };
    for (const auto &c : cases) {
        const HomeNow::DueText due = HomeNow::upkeepDue(c.item, now, QStringLiteral("IT"), rome);
        EXPECT_EQ(due.text, QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(due.colour.name(), QLatin1String(c.colour)) << c.text;
    }
}
