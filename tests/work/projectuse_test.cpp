// "AI use by project" and "Your AI's day": the week's figure in dollars only when every message
// of the week is priced, the six projects with the most tokens in their order, a cost and a coin
// stack per column against the largest known cost, the columns' tints, and both cards drawn on
// the Agents part with the legend of the three states.
#include "app/settingsstore.h"
#include "work/agenttoday.h"
#include "work/projectuse.h"
#include "work/qml/workviews.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/testenv.h"
#include "support/wait.h"

#include <QQuickItem>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

TokenTotals totals(std::int64_t input, double cost, std::int64_t unpriced = 0)
{
    TokenTotals t;
    t.input = input;
    t.cost = cost;
    t.unpriced = unpriced;
    t.messages = 1;
    return t;
}

TokenUsage::ProjectUsage usage(const QString &name, TokenTotals t)
{
    return {name, QStringLiteral("/home/me/") + name, t, {}};
}

TokenUsage::Summary summary(QList<TokenUsage::ProjectUsage> projects, QList<TokenTotals> days)
{
    TokenUsage::Summary s;
    for (const TokenTotals &day : days)
        s.week << TokenUsage::UsageDay{0, day, {}};
    s.projects = std::move(projects);
    return s;
}

QVariantList columnsOf(const QVariantMap &map)
{
    return map.value(QStringLiteral("columns")).toList();
}

QStringList field(const QVariantMap &map, const char *name)
{
    QStringList out;
    for (const QVariant &column : columnsOf(map))
        out << column.toMap().value(QString::fromLatin1(name)).toString();
    return out;
}

} // namespace

// Nine projects: six columns, the most tokens first, equal ones in the summary's order; the
// second line counts the columns, the figure and the third line the whole week.
TEST(ProjectUse, SixColumnsByTokensTheWeekWhole)
{
    QList<TokenUsage::ProjectUsage> projects;
    const std::int64_t sizes[] = {10, 900, 50, 700, 700, 20, 300, 5, 400};
    for (int i = 0; i < 9; ++i)
        projects << usage(QStringLiteral("p%1").arg(i), totals(sizes[i], 1.0));
    const QVariantMap map = projectUse(summary(projects, {totals(1'500'000, 18.4), totals(900'000, 0)}), {}, kUS);
    EXPECT_EQ(field(map, "name"), (QStringList{"p1", "p3", "p4", "p8", "p6", "p2"}));
    EXPECT_EQ(map.value("across").toString(), QStringLiteral("AI across 6 projects this week"));
    EXPECT_EQ(map.value("figure").toString(), QStringLiteral("$18.40"));
    EXPECT_EQ(map.value("tokens").toString(), QStringLiteral("2.4M tokens"));
    EXPECT_EQ(field(map, "tokens").first(), QStringLiteral("900 tokens"));

    const QVariantMap one = projectUse(summary({usage("shop", totals(1200, 0.5))}, {}), {}, kUS);
    EXPECT_EQ(one.value("across").toString(), QStringLiteral("AI across 1 project this week"));
    // An empty week: nothing unpriced, so the dollar form of nothing.
    EXPECT_EQ(one.value("figure").toString(), QStringLiteral("$0.00"));
    EXPECT_EQ(one.value("tokens").toString(), QStringLiteral("0 tokens"));
    // No summary, or no project in it: no card.
    EXPECT_TRUE(projectUse(std::nullopt, {}, kUS).isEmpty());
    EXPECT_TRUE(projectUse(summary({}, {totals(5, 1)}), {}, kUS).isEmpty());
}

// A cost only where every message is priced: "—" and no coins' worth in a column, the week in
// tokens once any of it is unpriced; the stacks against the largest known cost.
TEST(ProjectUse, KnownCostsAndCoinStacks)
{
    const struct {
        const char *what;
        QList<TokenTotals> columns;
        TokenTotals week;
        QStringList figures;
        QList<int> coins;
        double most;
        const char *weekFigure;
    } cases[] = {
        {"two priced, one not", {totals(300, 4.0), totals(200, 1.0), totals(100, 9.0, 3)}, totals(2'400'000, 14.0, 3),
         {"$4.00", "$1.00", "—"}, {9, 2, 1}, 4.0, "2.4M"},
        {"none priced", {totals(300, 4.0, 1), totals(200, 1.0, 2)}, totals(500, 5.0, 3), {"—", "—"}, {1, 1}, 1.0, "500"},
        {"all priced", {totals(300, 2.0), totals(200, 0.5)}, totals(500, 2.5), {"$2.00", "$0.50"}, {9, 2}, 2.0, "$2.50"},
    };
    for (const auto &c : cases) {
        QList<TokenUsage::ProjectUsage> projects;
        for (qsizetype i = 0; i < c.columns.size(); ++i)
            projects << usage(QStringLiteral("p%1").arg(i), c.columns[i]);
        const QVariantMap map = projectUse(summary(projects, {c.week}), {}, kUS);
        EXPECT_EQ(field(map, "figure"), c.figures) << c.what;
        QList<int> coins;
        for (const QVariant &column : columnsOf(map)) {
            coins << column.toMap().value("coins").toInt();
            EXPECT_DOUBLE_EQ(column.toMap().value("most").toDouble(), c.most) << c.what;
        }
        EXPECT_EQ(coins, c.coins) << c.what;
        EXPECT_EQ(map.value("figure").toString(), QString::fromLatin1(c.weekFigure)) << c.what;
    }
    // Halves away from zero, at least one coin, never more than nine.
    EXPECT_EQ(coinCount(0.5, 1.8), 3); // 2.5
    EXPECT_EQ(coinCount(0, 4), 1);
    EXPECT_EQ(coinCount(1e9, 0), 9);
    EXPECT_EQ(coinCount(std::nan(""), 1), 1);
}

// A column is tinted as the work project of its path: its own colour, else its name's (case and
// punctuation aside, whatever the column's place); a usage of no project by its place.
TEST(ProjectUse, ColumnTints)
{
    Project own{QStringLiteral("Own"), QStringLiteral("/home/me/own")};
    own.colour = QStringLiteral("#10B981");
    const Project named{QStringLiteral("My-App"), QStringLiteral("/home/me/myapp")};
    const Project same{QStringLiteral("myapp"), QStringLiteral("/elsewhere")};
    const QVariantMap map = projectUse(summary({usage("a", totals(900, 1)), usage("own", totals(800, 1)), usage("myapp", totals(700, 1)),
                                                usage("d", totals(600, 1)), usage("e", totals(500, 1)), usage("f", totals(400, 1))},
                                               {}),
                                       {own, named}, kUS);
    EXPECT_EQ(field(map, "tint"), (QStringList{"#A78BFA", "#10B981", same.tint(), "#F59E0B", "#F472B6", "#818CF8"}));
    EXPECT_EQ(field(map, "id")[1], QStringLiteral("/home/me/own"));
}

// The token count leaves the one-hour cache writes out (they are part of the cache writes).
TEST(ProjectUse, TokensLeaveOutTheHourCacheWrites)
{
    TokenTotals t;
    t.input = 10;
    t.output = 5;
    t.cacheWrite = 100;
    t.cacheWriteHour = 100;
    t.cacheRead = 1000;
    const QVariantMap map = projectUse(summary({usage("x", t)}, {t}), {}, kUS);
    EXPECT_EQ(field(map, "tokens"), QStringList{"1K tokens"});
    EXPECT_EQ(map.value("tokens").toString(), QStringLiteral("1K tokens"));
}

// Both cards on the Agents part: "Your AI's day" over today's lanes with the three states in its
// legend, and "AI use by project" with its columns, figures and coin stacks.
TEST(ProjectUse, TheAgentsPartDrawsBothCards)
{
    test::TempFolder home;
    SettingsStore settings(home.path() + "/config", "work.test");
    const QDateTime now = QDateTime::currentDateTime();
    WorkPage::Services s;
    s.settings = &settings;
    s.home = home.path();
    s.clock = [now] { return now; };
    s.agents.list = [] { return QList<AgentProcess>{}; };
    s.agents.tokens = [] {
        return std::optional(summary({usage("shop", totals(2'000'000, 4.0)), usage("blog", totals(10'000, 1.0, 2))}, {totals(2'010'000, 5.0, 2)}));
    };
    s.lanes = [now](const QDateTime &) {
        AgentLane lane;
        lane.pid = 42;
        lane.kind = QStringLiteral("Claude Code");
        lane.folder = QStringLiteral("shop");
        lane.started = double(now.addSecs(-3600).toSecsSinceEpoch());
        lane.segments << LaneSegment{lane.started, double(now.addSecs(-600).toSecsSinceEpoch()), false};
        return QList<AgentLane>{lane};
    };
    WorkPage page(std::move(s));
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    ASSERT_TRUE(pickPart(view.item, QStringLiteral("agents")));
    QQuickItem *use = findItem(view.item, QStringLiteral("projectUseCard"));
    QQuickItem *day = findItem(view.item, QStringLiteral("agentLanesCard"));
    ASSERT_NE(use, nullptr);
    ASSERT_NE(day, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return use->isVisible() && day->isVisible(); }));
    const auto texts = [&](QQuickItem *root, const char *name) {
        QStringList out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String(name))
                out << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return out;
    };
    EXPECT_EQ(texts(day, "legendLabel"), (QStringList{"Working", "Waiting for you", "Done"}));
    EXPECT_EQ(texts(use, "useFigure"), QStringList{QStringLiteral("2.0M")}); // some of the week unpriced
    EXPECT_EQ(texts(use, "useAcross"), QStringList{QStringLiteral("AI across 2 projects this week")});
    EXPECT_EQ(texts(use, "columnName"), (QStringList{"shop", "blog"}));
    EXPECT_EQ(texts(use, "columnFigure"), (QStringList{dollarText(4.0, QLocale()), QStringLiteral("—")}));
    QQuickItem *stack = findItem(use, QStringLiteral("columnCoins"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->property("coins").toInt(), 9);
}
