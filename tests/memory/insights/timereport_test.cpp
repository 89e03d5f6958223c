// The time report: periods of the calendar, sessions cut to them, lines by app and by project.
#include "memory/insights/timereport.h"

#include "insighttesting.h"

#include <QDir>

namespace mivel::test {
namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates); // weeks start on Sunday
const QLocale kItaly(QLocale::Italian, QLocale::Italy);     // weeks start on Monday

class TimeReportTest : public InsightTest
{
protected:
    ProjectKey keys;
    // Wednesday 18 June 2025, 10:00 in Rome.
    QDateTime now = local("2025-06-18T10:00");

    ToolReply report(const QJsonObject &arguments, const QLocale &locale = kUS)
    {
        auto tool = std::make_shared<TimeReport>(*store, fixedClock(now, locale), keys);
        return call(tool, arguments);
    }
};

TEST_F(TimeReportTest, PeriodsFollowTheCalendarAndTheRegionsWeek)
{
    const struct {
        const char *name;
        QLocale locale;
        const char *start;
        const char *end; // null: now
        const char *label;
    } cases[] = {
        {"today", kUS, "2025-06-18T00:00", nullptr, "Today"},
        {"yesterday", kUS, "2025-06-17T00:00", "2025-06-18T00:00", "Yesterday"},
        {"this_week", kUS, "2025-06-15T00:00", nullptr, "This week"},
        {"this_week", kItaly, "2025-06-16T00:00", nullptr, "This week"},
        {"last_week", kUS, "2025-06-08T00:00", "2025-06-15T00:00", "Last week"},
        {"last_week", kItaly, "2025-06-09T00:00", "2025-06-16T00:00", "Last week"},
        {"this_month", kUS, "2025-06-01T00:00", nullptr, "This month"},
        {"tomorrow", kUS, "2025-06-18T00:00", nullptr, "Today"},
    };
    for (const auto &c : cases) {
        const TimeReport::Period p = TimeReport::period(QString::fromLatin1(c.name), fixedClock(now, c.locale));
        EXPECT_EQ(p.start, local(c.start)) << c.name;
        EXPECT_EQ(p.end, c.end ? local(c.end) : now) << c.name;
        EXPECT_EQ(p.label, QString::fromLatin1(c.label)) << c.name;
    }
    EXPECT_EQ(TimeReport::period(std::nullopt, fixedClock(now)).label, QStringLiteral("Today"));
}

TEST_F(TimeReportTest, AWeekAcrossTheSpringChangeIsShorterByAnHour)
{
    // Sunday 30 March 2025: Rome's clocks go from 02:00 to 03:00.
    now = local("2025-04-02T12:00");
    const TimeReport::Period p = TimeReport::period(QStringLiteral("last_week"), fixedClock(now, kItaly));
    EXPECT_EQ(p.start, local("2025-03-24T00:00"));
    EXPECT_EQ(p.start.secsTo(p.end), 7 * 86400 - 3600);
}

TEST_F(TimeReportTest, OnlyThePartInsideThePeriodCounts)
{
    addSession(QStringLiteral("Terminal"), local("2025-06-17T23:50"), local("2025-06-18T00:20"));
    const QJsonObject today = replyObject(report({{QStringLiteral("period"), QStringLiteral("today")}}));
    EXPECT_EQ(today.value(QStringLiteral("total")).toString(), QStringLiteral("20m"));
    const QJsonObject yesterday = replyObject(report({{QStringLiteral("period"), QStringLiteral("yesterday")}}));
    EXPECT_EQ(texts(yesterday.value(QStringLiteral("breakdown"))), QStringList{QStringLiteral("Terminal: 10m")});
    EXPECT_EQ(yesterday.value(QStringLiteral("period")).toString(), QStringLiteral("Yesterday"));
}

TEST_F(TimeReportTest, TheSameSundayIsLastWeekOrThisWeekByRegion)
{
    addSession(QStringLiteral("Terminal"), local("2025-06-15T09:00"), local("2025-06-15T10:00"));
    const QJsonObject italy = replyObject(report({{QStringLiteral("period"), QStringLiteral("last_week")}}, kItaly));
    EXPECT_EQ(italy.value(QStringLiteral("total")).toString(), QStringLiteral("1h"));
    const QJsonObject us = replyObject(report({{QStringLiteral("period"), QStringLiteral("this_week")}}, kUS));
    EXPECT_EQ(us.value(QStringLiteral("total")).toString(), QStringLiteral("1h"));
    const QJsonObject usLast = replyObject(report({{QStringLiteral("period"), QStringLiteral("last_week")}}, kUS));
    EXPECT_EQ(usLast.value(QStringLiteral("total")).toString(), QStringLiteral("0s"));
}

TEST_F(TimeReportTest, SessionsUnderTwoSecondsNeverCount)
{
    addSession(QStringLiteral("Blink"), local("2025-06-18T09:00"), local("2025-06-18T09:00").addMSecs(1900));
    addSession(QStringLiteral("Quick"), local("2025-06-18T09:01"), local("2025-06-18T09:01").addSecs(2));
    for (const char *by : {"app", "project"}) {
        const QJsonObject answer = replyObject(report({{QStringLiteral("by"), QString::fromLatin1(by)}}));
        EXPECT_EQ(answer.value(QStringLiteral("total")).toString(), QStringLiteral("2s")) << by;
    }
}

TEST_F(TimeReportTest, ByProjectAddsUpToTheSameTotalAsByApp)
{
    const QString repo = QDir::homePath() + QStringLiteral("/Developer/timereport-atlas");
    QDir().mkpath(repo + QStringLiteral("/.git"));
    addSession(QStringLiteral("Code"), local("2025-06-18T08:00"), local("2025-06-18T09:00"), repo + QStringLiteral("/a.c"));
    addSession(QStringLiteral("Firefox"), local("2025-06-18T09:00"), local("2025-06-18T09:30"), std::nullopt,
               QStringLiteral("https://www.example.com/x"));
    addSession(QStringLiteral("Terminal"), local("2025-06-18T09:30"), local("2025-06-18T09:45"));

    const ToolReply byProject = report({{QStringLiteral("by"), QStringLiteral("project")}});
    const QJsonObject projects = replyObject(byProject);
    EXPECT_EQ(texts(projects.value(QStringLiteral("breakdown"))),
              (QStringList{QStringLiteral("timereport-atlas: 1h"), QStringLiteral("🌐 example.com: 30m"),
                           QStringLiteral("Other: 15m")}));
    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title, QStringLiteral("Today: 1h 45m"));
    EXPECT_EQ(card->subtitle, QStringLiteral("by project"));
    EXPECT_EQ(card->rows[0].icon, (Card::ListCard::Icon{Card::ListCard::Icon::Symbol{QStringLiteral("folder.fill"),
                                                                                     QStringLiteral("#0EA5E9")}}));
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("57%"));

    // "Project" with a capital is not "project": by app.
    const QJsonObject apps = replyObject(report({{QStringLiteral("by"), QStringLiteral("Project")}}));
    EXPECT_EQ(apps.value(QStringLiteral("total")), projects.value(QStringLiteral("total")));
    EXPECT_EQ(listCard(*context, 1)->subtitle, QStringLiteral("by app"));
    EXPECT_EQ(texts(apps.value(QStringLiteral("breakdown"))).first(), QStringLiteral("Code: 1h"));
}

TEST_F(TimeReportTest, AppsSharingANameMakeOneLineWithTheFirstIcon)
{
    addSession(QStringLiteral("Notes"), local("2025-06-18T08:00"), local("2025-06-18T08:10"), std::nullopt,
               std::nullopt, std::nullopt, QStringLiteral("org.first.Notes"));
    addSession(QStringLiteral("Notes"), local("2025-06-18T08:10"), local("2025-06-18T08:30"), std::nullopt,
               std::nullopt, std::nullopt, QStringLiteral("org.second.Notes"));
    report({});
    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->rows.size(), 1);
    EXPECT_EQ(card->rows[0].trailing, QStringLiteral("30m"));
    EXPECT_EQ(card->rows[0].icon, (Card::ListCard::Icon{Card::ListCard::Icon::App{QStringLiteral("org.first.Notes")}}));
}

TEST_F(TimeReportTest, ManyLinesAreCutForTheCardAndTheAnswerButAllCount)
{
    for (int i = 0; i < 30; ++i)
        addSession(QStringLiteral("App%1").arg(i, 2, 10, QLatin1Char('0')), local("2025-06-18T08:00").addSecs(i * 60),
                   local("2025-06-18T08:00").addSecs(i * 60 + 60));
    const QJsonObject answer = replyObject(report({}));
    EXPECT_EQ(answer.value(QStringLiteral("breakdown")).toArray().size(), 20);
    EXPECT_EQ(answer.value(QStringLiteral("total")).toString(), QStringLiteral("30m"));
    const Card::ListCard *card = listCard(*context);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->rows.size(), 12);
    EXPECT_EQ(card->rows[0].subtitle, QStringLiteral("3%")); // 3.33…% cut, not rounded
}

TEST_F(TimeReportTest, SharesAreCutTowardZero)
{
    EXPECT_EQ(TimeReport::share(1, 3), QStringLiteral("33%"));
    EXPECT_EQ(TimeReport::share(2, 3), QStringLiteral("66%"));
    EXPECT_EQ(TimeReport::share(3, 3), QStringLiteral("100%"));
    EXPECT_EQ(TimeReport::share(0, 0), QString());
}

TEST_F(TimeReportTest, AnEmptyMemoryGivesAZeroReport)
{
    const QJsonObject answer = replyObject(report({{QStringLiteral("period"), QStringLiteral("this_month")}}));
    EXPECT_EQ(answer, (QJsonObject{{QStringLiteral("period"), QStringLiteral("This month")},
                                   {QStringLiteral("total"), QStringLiteral("0s")},
                                   {QStringLiteral("breakdown"), QJsonArray()}}));
    ASSERT_NE(listCard(*context), nullptr);
    EXPECT_EQ(listCard(*context)->title, QStringLiteral("This month: 0s"));
    EXPECT_TRUE(listCard(*context)->rows.isEmpty());
}

} // namespace
} // namespace mivel::test
