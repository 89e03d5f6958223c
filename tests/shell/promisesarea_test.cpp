// The promises area's background refresh on the scheduler's own refresh list: it puts the
// conversations on screen to the promise reader, and waits while the screen is locked.
#include "app/settingsstore.h"
#include "memory/memorystore.h"
#include "proactive/refreshes.h"
#include "shell/promisesarea.h"
#include "signals/signalmarks.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct AskedAI {
    QStringList asked;
    PromiseReader::Ask ask()
    {
        return [this](QString prompt, std::shared_ptr<RunHandle>) -> QCoro::Task<std::optional<QString>> {
            asked << prompt;
            co_return QStringLiteral("{\"promises\":[]}");
        };
    }
};

} // namespace

TEST(PromisesArea, TheRefreshAsksTheReaderAndWaitsWhileTheScreenIsLocked)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    SignalMarks marks(folder.file("signal-marks.json"), &settings);
    MemoryStore memory(folder.file("memory.sqlite"));
    memory.opened().waitForFinished();
    ASSERT_TRUE(memory.opened().result().has_value());
    const QDateTime now = QDateTime::currentDateTime();
    // A chat window an hour ago, its text unique to this run so no earlier reading answers it.
    const QString line = "I'll send you the slides tonight " + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // As the recorder writes it: the app's name, then its desktop id, which makes it a conversation.
    auto written = memory.insertScreen(std::nullopt, now.addSecs(-3600), "Telegram", "org.telegram.desktop", "Anna", line);
    written.waitForFinished();
    ASSERT_TRUE(written.result().has_value());

    AskedAI ai;
    PromisesArea area(settings, marks, ai.ask());
    area.useConsent([] { return true; });
    area.useMemory([&memory] { return &memory; });
    bool locked = true;
    area.useScreenLock([&locked] { return locked; });

    Refreshes refreshes(settings);
    refreshes.use(area.refreshes());
    ASSERT_EQ(refreshes.names(), QStringList{"promises"});
    EXPECT_TRUE(refreshes.startDue(now, 13, 13).isEmpty()) << "the refresh ran on a locked screen";
    EXPECT_TRUE(ai.asked.isEmpty());

    // Unlocked a minute later: the hold left no start behind, so it runs at once.
    locked = false;
    EXPECT_EQ(refreshes.startDue(now.addSecs(60), 13, 13), QStringList{"promises"});
    ASSERT_TRUE(waitUntil([&] { return !refreshes.running("promises"); }));
    ASSERT_FALSE(ai.asked.isEmpty());
    EXPECT_TRUE(ai.asked.first().contains(line));

    // Not again before its 1200 s are up.
    EXPECT_TRUE(refreshes.startDue(now.addSecs(60 + 1200), 13, 13).isEmpty());
    EXPECT_EQ(refreshes.startDue(now.addSecs(60 + 1201), 13, 13), QStringList{"promises"});
    ASSERT_TRUE(waitUntil([&] { return !refreshes.running("promises"); }));
}

// "Open in …" of a conversation whose app isn't installed (its desktop id is the chat window's
// class, with no desktop file for it) says so instead of doing nothing; a link that isn't one
// says why.
TEST(PromisesArea, OpeningAConversationWhoseAppIsMissingSaysSo)
{
    const auto missing = PromisesArea::openConversation("telegram-desktop");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().toStdString(),
              "The app this conversation was in isn't installed on this computer, so Mivel can't open it.");
    EXPECT_FALSE(PromisesArea::openConversation("javascript://alert(1)").has_value());
}
