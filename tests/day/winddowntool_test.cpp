// wind_down over the desktop's fake settings, with each Night-mode step run by the real
// system_settings tool: the volume is lowered to 25% but never raised (a table of start levels),
// a step that fails is listed as failed and not as done, and the reply is the JSON object
// python3-jsonschema accepts with its times in UTC.
#include "agent/tools/toolcatalogue.h"
#include "computer/systemsettings.h"
#include "day/winddowntool.h"
#include "platform/fakedesktopsettings.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

// The Night mode's steps as the mode runner runs them: system_settings through the real tool
// over the fake desktop, music through a player that pauses or fails.
struct Night {
    FakeDesktopSettings desktop;
    SystemSettingsTool settingsTool{desktop};
    QString musicError; // set: pausing the music fails with it
    int musicPauses = 0;
    QDateTime now{QDate(2026, 3, 10), QTime(22, 0), QTimeZone("Europe/Berlin")};

    WindDownTool tool()
    {
        return WindDownTool(
            desktop,
            [this](Mode mode, ToolContext &context) -> QCoro::Task<ModeOutcome> {
                ModeOutcome outcome{mode, {}, {}, std::nullopt};
                for (const ModeStep &step : mode.steps) {
                    const QString text = stepText(step.tool, step.argsJSON);
                    QString error;
                    if (step.tool == QLatin1String("system_settings")) {
                        const auto reply = co_await settingsTool.run(
                            QJsonDocument::fromJson(step.argsJSON.toUtf8()).object(), context);
                        if (!reply)
                            error = reply.error().message;
                        else if (reply->isError)
                            error = reply->text;
                    } else if (!musicError.isEmpty()) {
                        error = musicError;
                    } else {
                        ++musicPauses;
                    }
                    if (error.isEmpty())
                        outcome.done << text;
                    else
                        outcome.failed << text + QStringLiteral(" (") + error.left(120) + QLatin1Char(')');
                }
                co_return outcome;
            },
            [](QDateTime at) -> QCoro::Task<brief::Evening> {
                co_return brief::Evening{at.addSecs(3600), at.addSecs(3600 + 8 * 3600), 8.0,
                                         QStringLiteral("your 9:00 standup"), std::nullopt};
            },
            [this] { return now; });
    }

    QJsonObject run()
    {
        test::FakeToolContext context;
        const auto reply = test::await(tool().run({}, context));
        EXPECT_TRUE(reply && !reply->isError);
        return reply ? QJsonDocument::fromJson(reply->text.toUtf8()).object() : QJsonObject{};
    }
};

QStringList texts(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

TEST(WindDownTool, LowersTheVolumeToTheNightLevelButNeverRaisesIt)
{
    const struct {
        int start;
        int expected;
        const char *done;
    } cases[] = {
        {0, 0, "Volume left at 0%"},     {10, 10, "Volume left at 10%"}, {25, 25, "Volume left at 25%"},
        {26, 25, "Volume 25%"},          {80, 25, "Volume 25%"},         {100, 25, "Volume 25%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        Night night;
        night.desktop.soundNow.level = c.start;
        const QJsonObject reply = night.run();
        EXPECT_EQ(night.desktop.soundNow.level, c.expected);
        EXPECT_LE(night.desktop.soundNow.level, c.start);
        // In the steps' order, a volume left as it was too.
        EXPECT_EQ(texts(reply[QStringLiteral("done")]),
                  (QStringList{QStringLiteral("Dark mode on"), QString::fromUtf8(c.done), QStringLiteral("Pause music")}));
        EXPECT_TRUE(night.desktop.dark);
        EXPECT_EQ(night.musicPauses, 1);
    }
}

TEST(WindDownTool, ReportsAFailingStepAsFailedAndNotAsDone)
{
    {
        Night night;
        night.desktop.soundNow.level = 60;
        night.desktop.failing = {QStringLiteral("dark_mode")};
        const QJsonObject reply = night.run();
        const QStringList done = texts(reply[QStringLiteral("done")]);
        const QStringList failed = texts(reply[QStringLiteral("failed")]);
        EXPECT_FALSE(done.contains(QStringLiteral("Dark mode on")));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed[0].startsWith(QStringLiteral("Dark mode on ("))) << failed[0].toStdString();
        EXPECT_EQ(done, (QStringList{QStringLiteral("Volume 25%"), QStringLiteral("Pause music")}));
    }
    {
        // The volume can't be read: it isn't touched, and the reply says so.
        Night night;
        night.desktop.soundNow.level = 10;
        night.desktop.failing = {QStringLiteral("read")};
        night.musicError = QStringLiteral("No media player is running");
        const QJsonObject reply = night.run();
        EXPECT_EQ(night.desktop.soundNow.level, 10);
        const QStringList failed = texts(reply[QStringLiteral("failed")]);
        // The volume is told in its step's place, before the music.
        const qsizetype music = failed.indexOf(QStringLiteral("Pause music (No media player is running)"));
        const auto volume = std::ranges::find_if(failed, [](const QString &f) { return f.startsWith(QStringLiteral("Volume down (")); });
        ASSERT_GE(music, 0) << failed.join(QStringLiteral(", ")).toStdString();
        ASSERT_NE(volume, failed.end()) << failed.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(volume - failed.begin(), music - 1) << failed.join(QStringLiteral(", ")).toStdString();
        for (const QString &d : texts(reply[QStringLiteral("done")]))
            EXPECT_FALSE(d.contains(QStringLiteral("Volume"))) << d.toStdString();
    }
}

TEST(WindDownTool, RepliesWithTheBedtimeAsJsonThatJsonschemaAccepts)
{
    Night night;
    night.desktop.soundNow.level = 70;
    WindDownTool tool = night.tool();
    EXPECT_EQ(tool.name(), QStringLiteral("wind_down"));
    EXPECT_EQ(tool.risk(), Risk::Change);
    EXPECT_EQ(ToolCatalogue::entry(QStringLiteral("wind_down"))->risk, Risk::Change);
    const auto ask = tool.confirmation({});
    ASSERT_TRUE(ask && *ask);
    EXPECT_EQ((*ask)->title, QStringLiteral("Wind down for the night?"));
    EXPECT_EQ((*ask)->confirmLabel, QStringLiteral("Wind down"));

    test::FakeToolContext context;
    const auto reply = test::await(tool.run({}, context));
    ASSERT_TRUE(reply && !reply->isError);

    const char *script = R"PY(
import json, sys, jsonschema
text = sys.stdin.read()
reply = json.loads(text)
jsonschema.validate({}, json.loads(sys.argv[1]))
jsonschema.validate(reply, {
  "type": "object", "additionalProperties": False,
  "required": ["bedtime", "done", "failed", "wake", "why"],
  "properties": {
    "bedtime": {"type": "string", "pattern": "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"},
    "wake": {"type": "string", "pattern": "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"},
    "done": {"type": "array", "items": {"type": "string"}},
    "failed": {"type": "array", "items": {"type": "string"}},
    "why": {"type": "string"}}})
assert list(reply) == sorted(reply), list(reply)
print(reply["bedtime"], "|", reply["wake"], "|", ", ".join(reply["done"]), "|", len(reply["failed"]), "|", reply["why"])
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script),
                  QString::fromUtf8(QJsonDocument(tool.schema()).toJson(QJsonDocument::Compact))});
    python.write(reply->text.toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // 22:00 in Berlin (UTC+1) is 21:00 UTC; bed an hour later, up eight hours after that.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("2026-03-10T22:00:00Z | 2026-03-11T06:00:00Z | Dark mode on, Volume 25%, Pause music | 0 | "
                             "your 9:00 standup"));
}

} // namespace
