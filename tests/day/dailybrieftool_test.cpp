// daily_brief over a brief: the reply is JSON that python's json reads with the day's events
// (meeting link, busy), the reminders and promises, the blocked flag, and the empty-object
// schema python3-jsonschema accepts; the tool takes the catalogue's name and risk.
#include "agent/tools/toolcatalogue.h"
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
