// The window's Wind down through a real registry holding the real wind_down over the fake
// desktop: the press answers the tool's question, the reply's done and failed lists come back
// with the undo entry the run made (a failed step stays failed), a registry without the tool
// says so, and a request that must be asked is declined without running.
#include "agent/tools/toolregistry.h"
#include "app/undojournal.h"
#include "day/winddowntool.h"
#include "morning/winddownrun.h"
#include "platform/fakedesktopsettings.h"

#include "../agent/tooltestsupport.h"
#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::morning;

namespace {

struct Night {
    FakeDesktopSettings desktop;
    QUuid entry = QUuid::createUuid();
    bool musicFails = false;
    int runs = 0;

    ToolPtr tool()
    {
        return std::make_shared<day::WindDownTool>(
            desktop,
            [this](Mode mode, ToolContext &) -> QCoro::Task<ModeOutcome> {
                ++runs;
                ModeOutcome outcome{mode, {}, {}, entry};
                for (const ModeStep &step : mode.steps) {
                    const QString text = stepText(step.tool, step.argsJSON);
                    if (step.tool == QLatin1String("music") && musicFails)
                        outcome.failed << text + QStringLiteral(" (no player)");
                    else
                        outcome.done << text;
                }
                co_return outcome;
            },
            [](QDateTime at) -> QCoro::Task<brief::Evening> {
                co_return brief::Evening{at.addSecs(3600), at.addSecs(9 * 3600), 8.0, {}, std::nullopt};
            });
    }
};

} // namespace

TEST(MorningWindDown, ThePressRunsTheRegistrysWindDownAndBringsItsUndo)
{
    for (const bool musicFails : {false, true}) {
        SCOPED_TRACE(musicFails ? "the music step fails" : "every step");
        Night night;
        night.musicFails = musicFails;
        UndoJournal journal{std::nullopt};
        const ToolRegistry registry(QList<ToolPtr>{night.tool()}, ToolRegistry::Connection::Local);
        const MorningServices::WindDownResult result = test::await(windDownThrough(registry, journal));
        EXPECT_EQ(night.runs, 1);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.undo, std::optional<QUuid>(night.entry));
        EXPECT_FALSE(result.done.isEmpty());
        EXPECT_EQ(result.failed.size(), musicFails ? 1 : 0);
        for (const QString &failed : result.failed)
            EXPECT_FALSE(result.done.contains(failed));
    }
}

TEST(MorningWindDown, NoToolOrAQuestionThatMustBeAskedRunsNothing)
{
    UndoJournal journal{std::nullopt};
    const MorningServices::WindDownResult missing =
        test::await(windDownThrough(ToolRegistry(QList<ToolPtr>{}, ToolRegistry::Connection::Local), journal));
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(missing.undo);

    auto asking = std::make_shared<test::ScriptedTool>(QStringLiteral("wind_down"), Risk::Change);
    asking->asks = test::askWithTitle(QStringLiteral("Wind down?"));
    asking->mustAsk = [](const ToolArguments &) { return std::optional<QString>(QStringLiteral("it reads mail")); };
    const MorningServices::WindDownResult declined =
        test::await(windDownThrough(ToolRegistry(QList<ToolPtr>{asking}, ToolRegistry::Connection::Local), journal));
    EXPECT_EQ(asking->runs, 0) << "nobody was asked";
    EXPECT_FALSE(declined.error.isEmpty());
    EXPECT_TRUE(declined.done.isEmpty());
}
