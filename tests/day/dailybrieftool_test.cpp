// daily_brief over a brief: the reply is JSON that python's json reads with the day's events
// (meeting link, busy), the reminders and promises, the blocked flag, and the empty-object
// schema python3-jsonschema accepts; the tool takes the catalogue's name and risk.
#include "agent/tools/toolcatalogue.h"
#include "day/briefcard.h"
#include "day/dailybrieftool.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

TEST(DailyBriefTool, AnswersTheBriefAsJsonThatPythonReads)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), QTimeZone("Europe/Berlin"));
    DailyBriefTool tool(
        [](QDateTime at) -> QCoro::Task<brief::Brief> {
            brief::Brief b;
            b.date = at;
            b.greeting = QStringLiteral("Good morning");
            brief::Event call;
            call.title = QStringLiteral("Standup <b>");
            call.start = at.addSecs(3600);
            call.end = at.addSecs(4500);
            call.join = QStringLiteral("https://meet.google.com/abc");
            b.events = {call};
            b.reminders = {{QStringLiteral("r1"), QStringLiteral("Pay rent"), std::nullopt, QStringLiteral("Home"), {}}};
            brief::Promise p;
            p.text = QStringLiteral("I'll send you the slides");
            p.to = QStringLiteral("Anna");
            b.promises = {p};
            co_return b;
        },
        [now] { return now; });
    EXPECT_EQ(tool.name(), QStringLiteral("daily_brief"));
    EXPECT_EQ(tool.risk(), ToolCatalogue::entry(QStringLiteral("daily_brief"))->risk);
    test::FakeToolContext context;
    const auto reply = test::await(tool.run({}, context));
    ASSERT_TRUE(reply);
    ASSERT_FALSE(reply->isError);

    const char *script = R"PY(
import json, sys, jsonschema
reply = json.loads(sys.stdin.read())
jsonschema.validate({}, json.loads(sys.argv[1]))
e = reply["events"][0]
print(reply["greeting"], "|", e["title"], "|", e["join"], "|", e["start"], "|", e["busy"], "|",
      reply["reminders"][0]["title"], "|", reply["promises"][0]["task"], "|", reply["calendarBlocked"])
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script),
                  QString::fromUtf8(QJsonDocument(tool.schema()).toJson(QJsonDocument::Compact))});
    python.write(reply->text.toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("Good morning | Standup <b> | https://meet.google.com/abc | 2026-03-10T09:00:00+01:00 | "
                             "True | Pay rent | Send Anna the slides | False"));
}

} // namespace

namespace {

// In a chat the brief is also one "brief" card, whose payload gives back what its rows settle:
// the to-do's UID and the whole promise; an outside client (no cards) gets the JSON alone.
TEST(DailyBriefTool, ShowsTheBriefAsOneCardInAChat)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), QTimeZone("Europe/Berlin"));
    const auto build = [](QDateTime at) -> QCoro::Task<brief::Brief> {
        brief::Brief b;
        b.date = at;
        b.greeting = QStringLiteral("Good morning");
        b.reminders = {{QStringLiteral("uid-7"), QStringLiteral("Pay rent"), at.addDays(-1), QStringLiteral("Home"), {}}};
        brief::Promise p;
        p.text = QStringLiteral("I'll send you the slides");
        p.to = QStringLiteral("Anna");
        p.at = at.addDays(-2);
        p.source = QStringLiteral("Mail — Re: deck");
        b.promises = {p};
        b.weather = brief::Weather{QStringLiteral("Berlin"), 7, 9, 2, 40, QStringLiteral("cloud.drizzle.fill"), QStringLiteral("Drizzle")};
        co_return b;
    };
    DailyBriefTool tool(build, [now] { return now; });
    const struct {
        bool showsCards;
        qsizetype cards;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto &c : cases) {
        test::FakeToolContext context;
        context.cards = c.showsCards;
        const auto reply = test::await(tool.run({}, context));
        ASSERT_TRUE(reply && !reply->isError);
        ASSERT_EQ(context.shown.size(), c.cards);
        if (c.cards == 0)
            continue;
        const Card::Area *area = context.shown.first().as<Card::Area>();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->kind, QStringLiteral("brief"));
        const brief::Brief back = briefFromPayload(area->payload);
        EXPECT_EQ(back.greeting, QStringLiteral("Good morning"));
        ASSERT_EQ(back.reminders.size(), 1);
        EXPECT_EQ(back.reminders[0].id, QStringLiteral("uid-7"));
        EXPECT_EQ(back.reminders[0].due, now.addDays(-1));
        ASSERT_EQ(back.promises.size(), 1);
        EXPECT_EQ(back.promises[0].text, QStringLiteral("I'll send you the slides"));
        EXPECT_EQ(back.promises[0].to, QStringLiteral("Anna"));
        ASSERT_TRUE(back.weather.has_value());
        EXPECT_EQ(back.weather->summary, QStringLiteral("Drizzle"));
    }
}

} // namespace
