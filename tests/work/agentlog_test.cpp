// Today's finished agent runs: which agents count as gone between two scans (a pid with another
// start is another process), what is kept (today's, the newest 30, new runs first), what an
// unreadable value does, the stored form read back by jq from the settings file (seconds since
// 2001), and the page's "Done today" rows.
#include "app/settingsstore.h"
#include "work/agentlog.h"
#include "work/workpage.h"

#include "support/wait.h"
#include "support/zone.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

AgentProcess agent(std::int32_t pid, double started, const QString &folder = QStringLiteral("shop"))
{
    AgentProcess a;
    a.pid = pid;
    a.kind = QStringLiteral("Claude Code");
    a.folder = folder;
    a.folderPath = QStringLiteral("/home/me/") + folder;
    a.started = started;
    return a;
}

double secondsOf(const QDateTime &at)
{
    return double(at.toMSecsSinceEpoch()) / 1000.0;
}

class AgentRuns : public test::InZone
{
protected:
    AgentRuns()
        : InZone("America/New_York")
        , settings(config.path(), QStringLiteral("test"))
    {
    }
    QTemporaryDir config;
    SettingsStore settings;
};

} // namespace

TEST_F(AgentRuns, GoneIsByPidAndStart)
{
    struct Case {
        const char *name;
        QList<AgentProcess> before, after;
        QList<std::int32_t> gone;
    };
    const QList<Case> cases = {
        {"none before", {}, {agent(1, 10)}, {}},
        {"still there", {agent(1, 10)}, {agent(1, 10)}, {}},
        {"one of two gone, the order kept", {agent(2, 10), agent(1, 10), agent(3, 10)}, {agent(1, 10)}, {2, 3}},
        {"a reused pid ends the old run", {agent(1, 10)}, {agent(1, 99)}, {1}},
    };
    for (const Case &c : cases) {
        QList<std::int32_t> pids;
        for (const AgentProcess &a : goneAgents(c.before, c.after))
            pids << a.pid;
        EXPECT_EQ(pids, c.gone) << c.name;
    }
}

TEST_F(AgentRuns, TodaysNewestThirtyNewOnesFirstAndAnUnreadableValue)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 41), Qt::LocalTime);
    EXPECT_TRUE(loadRuns(settings, now).isEmpty());

    // Unreadable: nothing loaded; nothing gone leaves it; a run replaces it.
    settings.setValue(QLatin1String(kAgentRunsKey), QStringLiteral("[{\"pid\":1}"));
    EXPECT_TRUE(loadRuns(settings, now).isEmpty());
    recordRuns(settings, {}, now);
    EXPECT_EQ(settings.stringValue(QLatin1String(kAgentRunsKey)), QStringLiteral("[{\"pid\":1}"));
    recordRuns(settings, {agent(7, secondsOf(now) - 720)}, now);
    QList<AgentRun> runs = loadRuns(settings, now);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].pid, 7);
    EXPECT_EQ(runText(runs[0], [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); }),
              QStringLiteral("Ran 12 min · ended 15:41"));

    // 29 earlier today and 3 gone: the 3 first, then the 27 latest of the 29.
    settings.remove(QLatin1String(kAgentRunsKey));
    for (int i = 0; i < 29; ++i)
        recordRuns(settings, {agent(100 + i, secondsOf(now) - 7200)}, now.addSecs(-3600 + 60 * i));
    recordRuns(settings, {agent(1, 0), agent(2, 0), agent(3, 0)}, now);
    runs = loadRuns(settings, now);
    ASSERT_EQ(runs.size(), kMostRuns);
    EXPECT_EQ(runs[0].pid, 1);
    EXPECT_EQ(runs[1].pid, 2);
    EXPECT_EQ(runs[2].pid, 3);
    EXPECT_EQ(runs[3].pid, 128);
    EXPECT_EQ(runs.last().pid, 102);
    EXPECT_EQ(runs[0].ended, secondsOf(now));

    // A run that ended yesterday (local: 23:30 yesterday is 04:30 UTC today) isn't today's.
    settings.remove(QLatin1String(kAgentRunsKey));
    const QDateTime lateYesterday(QDate(2026, 3, 9), QTime(23, 30), Qt::LocalTime);
    recordRuns(settings, {agent(5, secondsOf(lateYesterday) - 60)}, lateYesterday);
    EXPECT_TRUE(loadRuns(settings, now).isEmpty());
    recordRuns(settings, {agent(6, secondsOf(lateYesterday) - 60)}, now); // started yesterday, ended today
    ASSERT_EQ(loadRuns(settings, now).size(), 1);
    EXPECT_EQ(loadRuns(settings, now)[0].pid, 6);

    // A clock set back: the end is never before the start.
    recordRuns(settings, {agent(8, secondsOf(now) + 600)}, now);
    EXPECT_EQ(loadRuns(settings, now)[0].ended, secondsOf(now) + 600);
}

TEST_F(AgentRuns, TheStoredFormAsJqReadsIt)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/jq")))
        GTEST_FAIL() << "needs jq";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AgentProcess a = agent(812, 978307200.0 + 95.5, QStringLiteral("bob's \"app\""));
    recordRuns(settings, {a}, now);
    settings.sync();
    QProcess jq;
    jq.start(QStringLiteral("/usr/bin/jq"), {QStringLiteral("-c"),
                                             QStringLiteral(".[\"work.agentRuns\"] | fromjson | .[0] | [.pid, .kind, .folder, .started, (.ended | floor) == (%1 | floor)]")
                                                 .arg(secondsOf(now) - 978307200.0, 0, 'f', 3),
                                             settings.fileName()});
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray(R"([812,"Claude Code","bob's \"app\"",95.5,true])"))
        << jq.readAllStandardError().toStdString();
    EXPECT_EQ(loadRuns(settings, now).value(0).id(), QStringLiteral("812-978307295"));
}

TEST_F(AgentRuns, ThePageListsTodaysRuns)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    recordRuns(settings, {agent(9, secondsOf(now) - 300, QStringLiteral("<b>shop</b>"))}, now);
    WorkPage::Services services;
    services.settings = &settings;
    services.timeText = [](const QDateTime &) { return QStringLiteral("3:41 PM"); };
    WorkPage page(std::move(services));
    page.reload();
    ASSERT_EQ(page.doneRuns().size(), 1);
    const QVariantMap row = page.doneRuns()[0].toMap();
    EXPECT_EQ(row.value("folder").toString(), QStringLiteral("<b>shop</b>"));
    EXPECT_EQ(row.value("text").toString(), QStringLiteral("Ran 5 min · ended 3:41 PM"));
}
