// "Your AI today": the rings' shares and the figures beside them, from the token logs' open
// window and today's lanes (the estimate), or from Claude's own limits when Claude Code passed
// them on; the time of agents side by side adds up, and the waiting and working spans are kept
// apart.
#include "work/agenttoday.h"


#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace mivel;
using namespace mivel::work;

namespace {

const QDateTime kNow(QDate(2025, 3, 12), QTime(13, 0), Qt::LocalTime);

QString clockText(const QDateTime &at)
{
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

double secondsAt(int hour, int minute)
{
    return double(QDateTime(kNow.date(), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch());
}

AgentLane lane(qint32 pid, QList<LaneSegment> segments)
{
    AgentLane made;
    made.pid = pid;
    made.segments = std::move(segments);
    return made;
}

QStringList figures(const QVariantMap &today)
{
    QStringList out;
    for (const QVariant &row : today.value(QStringLiteral("figures")).toList())
        out << row.toMap().value(QStringLiteral("label")).toString() + QStringLiteral(": ") +
                   row.toMap().value(QStringLiteral("value")).toString() + QStringLiteral(" (") +
                   row.toMap().value(QStringLiteral("tone")).toString() + u')';
    return out;
}

TokenUsage::Summary summaryWith(QList<TokenUsage::Window> windows)
{
    TokenUsage::Summary summary;
    summary.windows = std::move(windows);
    return summary;
}

TokenUsage::Window window(TokenUsage::Tool tool, double start)
{
    TokenUsage::Window made;
    made.tool = tool;
    made.start = start;
    made.resets = start + 5 * 3600;
    return made;
}

} // namespace

TEST(AgentToday, RingSharesAreClampedAndNotANumberIsNothing)
{
    struct Case {
        double in;
        double out;
    };
    for (const Case c : {Case{-0.5, 0}, Case{0, 0}, Case{0.4, 0.4}, Case{1, 1}, Case{3.2, 1},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{std::numeric_limits<double>::infinity(), 1}})
        EXPECT_DOUBLE_EQ(ringShare(c.in), c.out) << c.in;
}

TEST(AgentToday, LaneTimeAddsUpSideBySideAndKeepsWaitingApart)
{
    // Two agents working 10:00–11:00 at once, one of them then waiting 11:00–11:20; a span whose
    // clock ran backwards counts nothing.
    const QList<AgentLane> lanes{
        lane(1, {{secondsAt(10, 0), secondsAt(11, 0), false}, {secondsAt(11, 0), secondsAt(11, 20), true}}),
        lane(2, {{secondsAt(10, 0), secondsAt(11, 0), false}, {secondsAt(12, 0), secondsAt(11, 0), true}}),
    };
    const LaneTime time = laneTime(lanes);
    EXPECT_DOUBLE_EQ(time.busy, 7200);
    EXPECT_DOUBLE_EQ(time.waited, 1200);
}

TEST(AgentToday, TheEstimateAndClaudesOwnFigures)
{
    ClaudeLimits::Snapshot both;
    both.session = ClaudeLimits::Limit{49.5, QDateTime(kNow.date(), QTime(15, 41), Qt::LocalTime)};
    both.week = ClaudeLimits::Limit{12, QDateTime(kNow.date().addDays(2), QTime(9, 0), Qt::LocalTime)};
    ClaudeLimits::Snapshot sessionOnly;
    sessionOnly.session = both.session;
    ClaudeLimits::Snapshot weekOnly;
    weekOnly.week = both.week;
    const QString weekday = QLocale().dayName(kNow.date().addDays(2).dayOfWeek(), QLocale::ShortFormat);

    // Two hours of work side by side, waited 59 seconds or 2 h 05.
    const QList<AgentLane> worked{lane(1, {{secondsAt(10, 0), secondsAt(11, 0), false}}),
                                  lane(2, {{secondsAt(10, 0), secondsAt(11, 0), false}, {secondsAt(11, 0), secondsAt(11, 0) + 59, true}})};
    const QList<AgentLane> waitedLong{lane(1, {{secondsAt(10, 0), secondsAt(10, 20), false}, {secondsAt(10, 20), secondsAt(12, 25), true}})};
    // A Claude Code window opened at 11:00 (two of its five hours gone), after a Codex one.
    const TokenUsage::Summary open =
        summaryWith({window(TokenUsage::Tool::Codex, secondsAt(9, 0)), window(TokenUsage::Tool::ClaudeCode, secondsAt(11, 0))});
    const TokenUsage::Summary codexOnly = summaryWith({window(TokenUsage::Tool::Codex, secondsAt(12, 0))});

    struct Case {
        const char *name;
        std::optional<ClaudeLimits::Snapshot> snapshot;
        std::optional<TokenUsage::Summary> tokens;
        QList<AgentLane> lanes;
        int running;
        double window, busy, waited;
        int shownRunning;
        QStringList figures;
    };
    const Case cases[] = {
        {"nothing at all", std::nullopt, std::nullopt, {}, 0, 0, 0, 0, 0,
         {"5-hour window · estimate: none open (window)", "Busy: 0 h at work (busy)", "Waited on you: not at all (waited)"}},
        {"a summary without windows", std::nullopt, summaryWith({}), {}, 0, 0, 0, 0, 0,
         {"5-hour window · estimate: none open (window)", "Busy: 0 h at work (busy)", "Waited on you: not at all (waited)"}},
        {"Claude Code's window before Codex's, two agents side by side", std::nullopt, open, worked, 2, 0.4, 0.25, 59.0 / 7200, 2,
         {"5-hour window · estimate: 3 h 00 left · new at 16:00 (window)", "Busy: 2 h at work (busy)",
          "Waited on you: not at all (waited)"}},
        {"only Codex's window", std::nullopt, codexOnly, waitedLong, 1, 0.2, 1200.0 / 28800, 1, 1,
         {"5-hour window · estimate: 4 h 00 left · new at 17:00 (window)", "Busy: 20 min at work (busy)",
          "Waited on you: 2 h 05 (waited)"}},
        {"Claude's two limits", both, open, worked, -3, 0.495, 0.12, 59.0 / 7200, 0,
         {"5-hour limit: 50% used · new at 15:41 (window)", "Weekly limit: 12% used · new " + weekday + " 09:00 (week)",
          "Waited on you: not at all (waited)"}},
        {"only the five-hour limit", sessionOnly, std::nullopt, waitedLong, 0, 0.495, 0, 1, 0,
         {"5-hour limit: 50% used · new at 15:41 (window)", "Weekly limit: — (week)", "Waited on you: 2 h 05 (waited)"}},
        {"only the weekly limit", weekOnly, open, {}, 0, 0, 0.12, 0, 0,
         {"5-hour limit: not started (window)", "Weekly limit: 12% used · new " + weekday + " 09:00 (week)",
          "Waited on you: not at all (waited)"}},
    };
    for (const Case &c : cases) {
        const QVariantMap today = agentToday(c.snapshot, c.tokens, c.lanes, c.running, kNow, clockText);
        EXPECT_NEAR(today.value("window").toDouble(), c.window, 1e-9) << c.name;
        EXPECT_NEAR(today.value("busy").toDouble(), c.busy, 1e-9) << c.name;
        EXPECT_NEAR(today.value("waited").toDouble(), c.waited, 1e-9) << c.name;
        EXPECT_EQ(today.value("running").toInt(), c.shownRunning) << c.name;
        EXPECT_EQ(figures(today), c.figures) << c.name;
    }
}

TEST(AgentToday, WaitedFromOneMinuteAndBusyRingsFullAfterEightHours)
{
    struct Case {
        double waited;
        double busy;
        QString waitedText;
        QString busyText;
        double busyShare;
    };
    for (const Case &c : {Case{60, 90 * 60, QStringLiteral("1 min"), QStringLiteral("1 h 30 at work"), 90.0 / 480},
                          Case{3 * 3600, 9 * 3600, QStringLiteral("3 h"), QStringLiteral("9 h at work"), 1}}) {
        const QList<AgentLane> lanes{lane(1, {{secondsAt(0, 0), secondsAt(0, 0) + c.busy, false},
                                              {secondsAt(0, 0) + c.busy, secondsAt(0, 0) + c.busy + c.waited, true}})};
        const QVariantMap today = agentToday(std::nullopt, std::nullopt, lanes, 1, kNow, clockText);
        const QVariantList rows = today.value("figures").toList();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1].toMap().value("value").toString(), c.busyText);
        EXPECT_EQ(rows[2].toMap().value("value").toString(), c.waitedText);
        EXPECT_NEAR(today.value("busy").toDouble(), c.busyShare, 1e-9);
        EXPECT_NEAR(today.value("waited").toDouble(), std::min(1.0, c.waited / 7200), 1e-9);
    }
}

TEST(AgentToday, TheLiveListPutsWaitingFirstThenFillsToThreeWithTodaysRuns)
{
    const double now = double(kNow.toSecsSinceEpoch());
    const auto agent = [&](std::int32_t pid, bool working, double since, QString folder = QStringLiteral("atlas")) {
        AgentProcess made;
        made.pid = pid;
        made.kind = QStringLiteral("Claude Code");
        made.folder = std::move(folder);
        made.started = now - (3 * 86400 + 5 * 3600);
        made.status.working = working;
        made.status.since = since;
        return made;
    };
    const auto run = [&](std::int32_t pid, int hour, int minute) {
        AgentRun made;
        made.pid = pid;
        made.kind = QStringLiteral("Codex\n");
        made.folder = QString();
        made.started = secondsAt(hour, minute) - 600;
        made.ended = secondsAt(hour, minute);
        return made;
    };
    const QList<AgentRun> runs{run(31, 12, 30), run(32, 11, 5), run(33, 9, 0), run(34, 8, 0)};
    const auto working = [](int pid) { return QStringLiteral("working %1 · Claude Code · atlas · Working · 3 days").arg(pid); };

    struct Case {
        const char *name;
        QList<AgentProcess> agents;
        QStringList pills;
    };
    const Case cases[] = {
        {"a working one listed before a waiting one: the waiting first, then one run",
         {agent(71, true, 0), agent(72, false, now - 12 * 60, QString())},
         {"waiting 72 · Claude Code · an unknown folder · Waiting for you · 12 min", working(71),
          "done 31-" + QString::number(qint64(secondsAt(12, 20))) + " · Codex · an unknown folder · Done at 12:30"}},
        {"waiting since after now reads a minute", {agent(72, false, now + 300)},
         {"waiting 72 · Claude Code · atlas · Waiting for you · 1 min",
          "done 31-" + QString::number(qint64(secondsAt(12, 20))) + " · Codex · an unknown folder · Done at 12:30",
          "done 32-" + QString::number(qint64(secondsAt(10, 55))) + " · Codex · an unknown folder · Done at 11:05"}},
        {"four running: four pills and no run",
         {agent(71, true, 0), agent(73, true, 0), agent(74, true, 0), agent(75, true, 0)},
         {working(71), working(73), working(74), working(75)}},
        {"none running: the three latest runs", {},
         {"done 31-" + QString::number(qint64(secondsAt(12, 20))) + " · Codex · an unknown folder · Done at 12:30",
          "done 32-" + QString::number(qint64(secondsAt(10, 55))) + " · Codex · an unknown folder · Done at 11:05",
          "done 33-" + QString::number(qint64(secondsAt(8, 50))) + " · Codex · an unknown folder · Done at 09:00"}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const QVariant &pill : livePills(c.agents, runs, kNow, clockText)) {
            const QVariantMap row = pill.toMap();
            shown << row.value("state").toString() + u' ' + row.value("id").toString() + QStringLiteral(" · ") +
                         row.value("kind").toString() + QStringLiteral(" · ") + row.value("folder").toString() +
                         QStringLiteral(" · ") + row.value("detail").toString();
        }
        EXPECT_EQ(shown, c.pills) << c.name;
    }
    EXPECT_TRUE(livePills({}, {}, kNow, clockText).isEmpty());
}

// The compact token count: a point whatever the locale (German uses a comma), exact halves to the
// even digit, thousands cut (never rounded up to the next), no unit past M.
TEST(AgentToday, TokenCountsAreShortAndTheSameInEveryLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *const previous = std::setlocale(LC_ALL, nullptr);
    const std::string kept = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const struct {
        std::int64_t count;
        const char *text;
    } cases[] = {{1'000'000, "1.0M"}, {1'234'567, "1.2M"},   {1'250'000, "1.2M"}, {1'350'000, "1.4M"},
                 {2'500'000'000, "2500.0M"}, {999'999, "999K"}, {1'999, "1K"},      {1'000, "1K"},
                 {12'345, "12K"},   {999, "999"},           {0, "0"},           {-5, "-5"},
                 {std::numeric_limits<std::int64_t>::max(), "9223372036854.8M"}};
    for (const auto &c : cases)
        EXPECT_EQ(tokenCountText(c.count), QString::fromLatin1(c.text)) << c.count;
    std::setlocale(LC_ALL, kept.c_str());
    QLocale::setDefault(before);
}

// Today's cost only when every bit of today's use has a list price; no summary, no cost.
TEST(AgentToday, TodaysCostOnlyWhenEveryModelIsPriced)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    TokenUsage::Summary summary;
    summary.today.totals.cost = 4.2749;
    EXPECT_EQ(todayCostText(summary, us), QStringLiteral("$4.27 today"));
    summary.today.totals.cost = 0;
    EXPECT_EQ(todayCostText(summary, us), QStringLiteral("$0.00 today"));
    summary.today.totals.cost = 3;
    summary.today.totals.unpriced = 1;
    EXPECT_EQ(todayCostText(summary, us), std::nullopt);
    EXPECT_EQ(todayCostText(std::nullopt, us), std::nullopt);
    // The user's own locale gives the digits and where the sign stands.
    summary.today.totals.unpriced = 0;
    summary.today.totals.cost = 1234.5;
    EXPECT_EQ(todayCostText(summary, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234,50\u00A0$ today"));
    summary.today.totals.cost = 3.76;
    EXPECT_EQ(todayCostText(summary, QLocale::c()), QStringLiteral("$3.76 today"));
}

// Dollars read "$3.76" under LANG=C (whose currency format puts the sign behind) as in English,
// and "3,76 $" in French, as the locale writes money; a cost below a cent that rounds to nothing
// has no minus.
TEST(AgentToday, DollarsAreWrittenAsTheLocaleWritesMoney)
{
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    const struct {
        double amount;
        QLocale locale;
        QString text;
    } cases[] = {
        {3.76, c, QStringLiteral("$3.76")},
        {0, c, QStringLiteral("$0.00")},
        {1234.5, c, QStringLiteral("$1234.50")},
        {-0.001, c, QStringLiteral("$0.00")},
        {-2.5, c, QStringLiteral("\u2212$2.50")},
        {3.76, us, QStringLiteral("$3.76")},
        {1234.5, us, QStringLiteral("$1,234.50")},
        {3.76, french, QStringLiteral("3,76\u00A0$")},
    };
    for (const auto &row : cases)
        EXPECT_EQ(dollarText(row.amount, row.locale), row.text) << row.amount << " " << row.locale.name().toStdString();
}

// A row per window: Claude Code's with Claude's own five-hour figure once passed on, every
// other one with the tokens of this computer's logs and the window's own reset; the top model
// of the row's tool (the earlier among equals); the gauge lively while an agent works.
TEST(AgentToday, WindowRowsUseClaudesFigureOnlyForClaudeCode)
{
    TokenUsage::Window claude = window(TokenUsage::Tool::ClaudeCode, secondsAt(12, 0));
    claude.tokens.input = 1'000'000;
    claude.tokens.cacheRead = 234'567;
    claude.tokens.cacheWriteHour = 900'000; // a part of cacheWrite, never added again
    TokenUsage::Window codex = window(TokenUsage::Tool::Codex, secondsAt(10, 0));
    codex.tokens.output = 12'345;
    TokenUsage::Summary summary = summaryWith({claude, codex});
    const auto model = [](const char *name, TokenUsage::Tool tool, std::int64_t tokens) {
        TokenUsage::ModelUsage made;
        made.model = QString::fromLatin1(name);
        made.tool = tool;
        made.totals.output = tokens;
        return made;
    };
    summary.models = {model("gpt-5-codex", TokenUsage::Tool::Codex, 50), model("claude-sonnet-4-5", TokenUsage::Tool::ClaudeCode, 70),
                      model("claude-opus-4-1", TokenUsage::Tool::ClaudeCode, 90), model("claude-haiku-4-5", TokenUsage::Tool::ClaudeCode, 90)};

    AgentProcess waiting;
    waiting.pid = 10; // waiting for the user
    const auto field = [](const QVariant &row, const char *key) { return row.toMap().value(QString::fromLatin1(key)); };

    // The estimate: no snapshot.
    QVariantList rows = windowRows(summary, std::nullopt, {waiting}, kNow, clockText);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(field(rows[0], "name").toString(), QStringLiteral("Claude Code"));
    EXPECT_EQ(field(rows[0], "brand").toString(), QStringLiteral("claude"));
    EXPECT_EQ(field(rows[0], "model").toString(), QStringLiteral("claude-opus-4-1"));
    EXPECT_EQ(field(rows[0], "usage").toString(), QStringLiteral("1.2M tokens on this computer this window"));
    EXPECT_EQ(field(rows[0], "resets").toString(), QStringLiteral("new at 17:00"));
    EXPECT_FALSE(field(rows[0], "claude").toBool());
    EXPECT_NEAR(field(rows[0], "gauge").toDouble(), 0.2, 1e-9); // an hour of five
    EXPECT_FALSE(field(rows[0], "lively").toBool());
    EXPECT_TRUE(field(rows[0], "tip").toString().startsWith(QStringLiteral("An estimate from this computer's own logs")));
    EXPECT_EQ(field(rows[1], "name").toString(), QStringLiteral("Codex"));
    EXPECT_EQ(field(rows[1], "brand").toString(), QStringLiteral("openai"));
    EXPECT_EQ(field(rows[1], "model").toString(), QStringLiteral("gpt-5-codex"));
    EXPECT_EQ(field(rows[1], "usage").toString(), QStringLiteral("12K tokens on this computer this window"));
    EXPECT_EQ(field(rows[1], "resets").toString(), QStringLiteral("new at 15:00"));

    // Claude's own five-hour limit: the Claude Code row only.
    ClaudeLimits::Snapshot snapshot;
    snapshot.session = ClaudeLimits::Limit{49.5, QDateTime(kNow.date(), QTime(16, 30), Qt::LocalTime)};
    AgentProcess working;
    working.pid = 11;
    working.status.working = true;
    rows = windowRows(summary, snapshot, {waiting, working}, kNow, clockText);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(field(rows[0], "usage").toString(), QStringLiteral("50% of your 5-hour limit used"));
    EXPECT_EQ(field(rows[0], "resets").toString(), QStringLiteral("new at 16:30"));
    EXPECT_TRUE(field(rows[0], "claude").toBool());
    EXPECT_NEAR(field(rows[0], "gauge").toDouble(), 0.495, 1e-9);
    EXPECT_EQ(field(rows[0], "tip").toString(), QStringLiteral("Claude's own figure, as Claude Code last passed it on"));
    EXPECT_TRUE(field(rows[0], "lively").toBool());
    EXPECT_EQ(field(rows[1], "usage").toString(), QStringLiteral("12K tokens on this computer this window"));
    EXPECT_FALSE(field(rows[1], "claude").toBool());

    // A snapshot without a five-hour limit: the estimate again.
    snapshot.session.reset();
    snapshot.week = ClaudeLimits::Limit{10, QDateTime(kNow.date().addDays(2), QTime(9, 0), Qt::LocalTime)};
    rows = windowRows(summary, snapshot, {}, kNow, clockText);
    EXPECT_FALSE(field(rows[0], "claude").toBool());
    EXPECT_EQ(field(rows[0], "resets").toString(), QStringLiteral("new at 17:00"));

    // No summary: no rows.
    EXPECT_TRUE(windowRows(std::nullopt, snapshot, {}, kNow, clockText).isEmpty());
}

// The muncher's place in the window: the used share decides alone when known (clamped, near
// the end from 0.85), else the time gone; the words cut the percentage, and say when there is no
// window.
TEST(AgentToday, TheMuncherStandsWhereTheWindowIs)
{
    TokenUsage::Window window;
    window.start = 1000;
    window.resets = 1000 + 18000;
    struct Case {
        std::optional<TokenUsage::Window> window;
        double now;
        std::optional<double> used;
        double eaten;
        bool nearEnd;
        const char *label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {window, 2000, 0.85, 0.85, true, "85% through the five-hour window"},
        {window, 1000 + 18000 - 600, 0.84, 0.84, false, "84% through the five-hour window"},
        {window, 2000, 1.3, 1.0, true, "100% through the five-hour window"},
        {window, 2000, 0.999, 0.999, true, "99% through the five-hour window"},
        {window, 2000, nan, 0.0, false, "0% through the five-hour window"},
        {window, 1000 + 9000, std::nullopt, 0.5, false, "50% through the five-hour window"},
        {window, 1000 + 18000 + 60, std::nullopt, 1.0, true, "100% through the five-hour window"},
        {std::nullopt, 2000, 0.5, 0.5, false, "No window open"},
        {std::nullopt, 2000, std::nullopt, 0.0, false, "No window open"},
    };
    for (const Case &c : cases) {
        const Muncher m = muncher(c.window, c.now, c.used);
        EXPECT_DOUBLE_EQ(m.eaten, c.eaten) << c.label;
        EXPECT_EQ(m.nearEnd, c.nearEnd) << c.label;
        EXPECT_EQ(m.label, QLatin1String(c.label));
    }
}

// The work loader's muncher: φ of a made-up five-hour window gone, so it eats φ of the row, and
// the ghost waits once under 40 minutes are left (after about 86.7 % of the loop).
TEST(AgentToday, TheLoadersMuncherCrossesItsWindowOnceALoop)
{
    const struct {
        double phase;
        bool nearEnd;
        const char *label;
    } cases[] = {
        {0, false, "0% through the five-hour window"},   {0.6, false, "60% through the five-hour window"},
        {0.86, false, "86% through the five-hour window"}, {0.87, true, "87% through the five-hour window"},
        {0.999, true, "99% through the five-hour window"},
    };
    for (const auto &c : cases) {
        const Muncher m = loaderMuncher(c.phase, 1.8e9);
        EXPECT_NEAR(m.eaten, c.phase, 1e-9) << c.phase;
        EXPECT_EQ(m.nearEnd, c.nearEnd) << c.phase;
        EXPECT_EQ(m.label, QLatin1String(c.label)) << c.phase;
    }
}
