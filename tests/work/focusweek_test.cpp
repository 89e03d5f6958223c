// The work page's Focus part: the best two-hour stretch, the streak and the summary over small
// weeks (an empty week, weekend-only work, work at the day's edges, ties, long hour lists); the
// part's figures (leaks, projects and their colours, the heat map, the skyline, the span
// before); the page's states from the memory (off, being read, nothing yet, the week), the span
// kept in "work.range" and the 30 days read from the memory; "Block it" writing one event into a
// real vdir calendar and the real undoer taking it out; the projects' hours and daily bars from the
// week's screen time, merged with the token logs by key; and the view, each part picked on its bar.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "work/focusweek.h"
#include "work/workpage.h"
#include "workpageview.h"

#include "support/wait.h"

#include <QDir>
#include <QQmlListReference>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;
using day::DayStats;
using day::WorkDay;

namespace {

// 2026-03-09 is a Monday.
QDateTime midnight(int dayOfMarch)
{
    return QDateTime(QDate(2026, 3, dayOfMarch), QTime(0, 0));
}

WorkDay workDay(int dayOfMarch, std::initializer_list<std::pair<int, double>> hours, double focus = 0)
{
    DayStats stats;
    for (const auto &[hour, seconds] : hours) {
        stats.hours[std::size_t(hour)] = seconds;
        stats.active += seconds;
    }
    stats.focus = focus;
    return WorkDay{midnight(dayOfMarch), stats};
}

WorkDay focusDay(int dayOfMarch, double focus)
{
    return workDay(dayOfMarch, {{10, std::max(focus, 60.0)}}, focus);
}

WorkDay emptyDay(int dayOfMarch)
{
    return WorkDay{midnight(dayOfMarch), std::nullopt};
}

// A day with screen time in projects, by the names the memory gives them.
WorkDay projectDay(int dayOfMarch, std::initializer_list<std::pair<const char *, double>> projects)
{
    DayStats stats;
    for (const auto &[name, seconds] : projects) {
        stats.projects << day::StatItem{QString::fromUtf8(name), seconds, std::nullopt};
        stats.active += seconds;
        stats.hours[10] += seconds;
    }
    return WorkDay{midnight(dayOfMarch), stats};
}

} // namespace

TEST(FocusWeek, TheBestStretchIsTheWeekdaysStrongestTwoHours)
{
    using Stretch = std::optional<std::pair<int, int>>;
    const struct {
        const char *what;
        QList<WorkDay> week;
        Stretch stretch;
    } cases[] = {
        {"an empty week", {}, std::nullopt},
        {"days without statistics", {emptyDay(9), emptyDay(10)}, std::nullopt},
        {"work only on the weekend", {workDay(7, {{10, 3600}}), workDay(8, {{11, 3600}})}, std::nullopt},
        {"weekday work only at the day's edges gives the first window", {workDay(9, {{6, 3600}, {20, 3600}})}, std::pair{8, 10}},
        {"the last window ends at 19", {workDay(10, {{17, 1800}, {18, 1800}})}, std::pair{17, 19}},
        {"an hour at 18 alone: the window before it", {workDay(10, {{18, 3000}})}, std::pair{17, 19}},
        {"equal windows go to the earlier", {workDay(9, {{9, 900}, {10, 900}, {14, 900}, {15, 900}})}, std::pair{9, 11}},
        {"the weekend doesn't count", {workDay(8, {{15, 90000}}), workDay(9, {{9, 1800}, {10, 1800}})}, std::pair{9, 11}},
        {"summed over the days", {workDay(9, {{9, 1000}}), workDay(10, {{14, 800}, {15, 800}})}, std::pair{14, 16}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bestFocusStretch(c.week), c.stretch) << c.what;
}

TEST(FocusWeek, TheStreakCountsBackFromTheNewestDayPassingOverToday)
{
    const QDateTime now(QDate(2026, 3, 12), QTime(15, 0)); // Thursday
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const struct {
        const char *what;
        QList<WorkDay> week;
        int days;
    } cases[] = {
        {"an empty week", {}, 0},
        {"exactly two hours counts, today short is passed over", {focusDay(10, 7200), focusDay(11, 7200), focusDay(12, 600)}, 2},
        {"7,199 seconds ends it", {focusDay(10, 7200), focusDay(11, 7199), focusDay(12, 600)}, 0},
        {"today with two hours counts", {focusDay(10, 9000), focusDay(11, 10800), focusDay(12, 9000)}, 3},
        {"a day without statistics ends it", {focusDay(9, 9000), emptyDay(10), focusDay(11, 9000)}, 1},
        {"yesterday short stops it", {focusDay(9, 10800), focusDay(10, 7200), focusDay(11, 3600), focusDay(12, 1800)}, 0},
        {"days still to come are passed over", {focusDay(10, 8000), focusDay(11, 8000), emptyDay(12), emptyDay(13), emptyDay(14)}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(focusStreakDays(c.week, now, zone), c.days) << c.what;
}

TEST(FocusWeek, TheSummaryGivesTheShareAndTheBestDay)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const WorkDay tuesday = focusDay(10, 9 * 3600);
    const WorkDay quiet = workDay(11, {{10, 3600}}, 0);
    EXPECT_EQ(focusSummary(&tuesday, 20 * 3600, 9 * 3600, english), QStringLiteral("45% of 20 h at work · most on Tuesday"));
    EXPECT_EQ(focusSummary(&quiet, 3600, 0, english), QStringLiteral("0% of 1 h at work"));
    EXPECT_EQ(focusSummary(&tuesday, 0, 3600, english), QStringLiteral("Your focus shows here once memory has seen a few days of work."));
    EXPECT_EQ(focusSummary(nullptr, 0, 0, english), QStringLiteral("Your focus shows here once memory has seen a few days of work."));
}

TEST(FocusWeek, ThePartsFiguresComeFromTheDays)
{
    FocusInput input;
    input.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    input.now = QDateTime(QDate(2026, 3, 12), QTime(15, 0));
    // Eight days: the skyline and the heat map show the last seven; the figures count all.
    for (int d = 5; d <= 12; ++d) {
        WorkDay day = workDay(d, {{9, 5400}, {10, 1801}, {11, 1800}, {22, 3600}}, d == 10 ? 4 * 3600 : 3600);
        day.stats->distracted = 600;
        day.stats->distractions = {{QStringLiteral("news.example"), 300}, {QStringLiteral("chat"), 200}, {QStringLiteral("video"), 60},
                                   {QStringLiteral("games\nnow"), 40}};
        day.stats->projects = {{QStringLiteral("atlas"), 3000}, {QStringLiteral("shop"), 1000}};
        if (d == 12)
            day.stats->projects << day::StatItem{QStringLiteral("a"), 1} << day::StatItem{QStringLiteral("b"), 1}
                                << day::StatItem{QStringLiteral("c"), 1} << day::StatItem{QStringLiteral("d"), 1}
                                << day::StatItem{QStringLiteral("e"), 0.5};
        input.days << day;
    }
    Project atlas;
    atlas.name = QStringLiteral("atlas");
    atlas.colour = QStringLiteral("#123456");
    Project shop;
    shop.name = QStringLiteral("shop");
    input.projects = {atlas, shop};

    const QVariantMap map = focusMap(input);
    EXPECT_FALSE(map.value("empty").toBool());
    EXPECT_EQ(map.value("figure").toString(), QStringLiteral("11 h"));
    EXPECT_EQ(map.value("summary").toString().section(u'·', 1).trimmed(), QStringLiteral("most on Tuesday"));
    EXPECT_EQ(map.value("distracted").toString(), QStringLiteral("1 h 20")); // all of it, not the three listed

    // Three leaks, the largest first, sized against it; names on one line.
    const QVariantList leaks = map.value("leaks").toList();
    ASSERT_EQ(leaks.size(), 3);
    EXPECT_EQ(leaks[0].toMap().value("name"), QStringLiteral("news.example"));
    EXPECT_EQ(leaks[0].toMap().value("time"), QStringLiteral("40 min"));
    EXPECT_DOUBLE_EQ(leaks[0].toMap().value("size").toDouble(), 30);
    EXPECT_DOUBLE_EQ(leaks[2].toMap().value("size").toDouble(), 12 + 18 * 60.0 / 300);

    // Six project rows, the first bar full; a known project's own colour, an unknown one's
    // palette colour the same at every build.
    const QVariantList projects = map.value("projects").toList();
    ASSERT_EQ(projects.size(), 6);
    EXPECT_EQ(projects[0].toMap().value("name"), QStringLiteral("atlas"));
    EXPECT_DOUBLE_EQ(projects[0].toMap().value("share").toDouble(), 1);
    EXPECT_DOUBLE_EQ(projects[1].toMap().value("share").toDouble(), 1000.0 / 3000);
    EXPECT_EQ(projects[0].toMap().value("tint"), QStringLiteral("#123456"));
    EXPECT_EQ(projects[1].toMap().value("tint"), shop.tint());
    EXPECT_EQ(focusMap(input).value("projects").toList()[2].toMap().value("tint"), projects[2].toMap().value("tint"));

    // The heat map: seven rows of the hours 7 to 21; 5,400 s is the full colour, 60 s the empty one.
    const QVariantList rows = map.value("heat").toMap().value("rows").toList();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].toMap().value("day"), QStringLiteral("Fri"));
    const QVariantList cells = rows[0].toMap().value("cells").toList();
    ASSERT_EQ(cells.size(), 15);
    EXPECT_EQ(cells[2].toMap().value("colour"), QStringLiteral("#ff7dd3fc"));
    EXPECT_EQ(cells[2].toMap().value("tip"), QStringLiteral("Friday 9:00 · 60 min at work"));
    EXPECT_EQ(cells[0].toMap().value("colour"), QStringLiteral("#0dffffff"));
    EXPECT_EQ(map.value("heat").toMap().value("hours").toStringList().mid(0, 3), (QStringList{QString(), QString(), QStringLiteral("9")}));

    // The skyline: the busiest day 12 floors, an hour's day 3; hours over 1,800 s light two windows each.
    const QVariantList skyline = map.value("skyline").toList();
    ASSERT_EQ(skyline.size(), 7);
    const QVariantMap tuesday = skyline[4].toMap();
    EXPECT_EQ(tuesday.value("floors").toInt(), 12);
    EXPECT_EQ(tuesday.value("lit").toInt(), 6); // 9:00, 10:00 and 22:00, not 11:00's 1,800 s
    EXPECT_EQ(tuesday.value("tip"), QStringLiteral("Tuesday: 4 h of deep focus"));
    EXPECT_EQ(skyline[5].toMap().value("floors").toInt(), 3);
    EXPECT_EQ(skyline[4].toMap().value("letter"), QStringLiteral("T"));
    // Each day's letter in the user's language; the C locale, whose narrow names are numbers,
    // gets the short name's first letter.
    const struct {
        QLocale locale;
        QString tuesday;
    } letters[] = {{QLocale::c(), QStringLiteral("T")}, {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("D")},
                   {QLocale(QLocale::French, QLocale::France), QStringLiteral("M")}};
    for (const auto &l : letters) {
        FocusInput other = input;
        other.locale = l.locale;
        EXPECT_EQ(focusMap(other).value("skyline").toList()[4].toMap().value("letter"), l.tuesday) << l.locale.name().toStdString();
    }
    EXPECT_TRUE(skyline[6].toMap().value("today").toBool());
    EXPECT_FALSE(skyline[5].toMap().value("today").toBool());

    // Against the span before.
    EXPECT_EQ(map.value("compare").toString(), QString()); // nothing read before
    input.before = {focusDay(1, 3 * 3600)};
    EXPECT_EQ(focusMap(input).value("compare").toString(), QStringLiteral("8 h 00 more than the 7 days before"));
}

TEST(FocusWeek, AnEmptyWeekGivesTheWaitingTexts)
{
    FocusInput input;
    input.now = QDateTime(QDate(2026, 3, 12), QTime(15, 0));
    const QVariantMap map = focusMap(input);
    EXPECT_TRUE(map.value("empty").toBool());
    EXPECT_EQ(map.value("figure").toString(), QStringLiteral("0 h"));
    EXPECT_FALSE(map.value("stretch").toMap().value("shown").toBool());
    EXPECT_TRUE(map.value("leaks").toList().isEmpty());
    EXPECT_TRUE(map.value("projects").toList().isEmpty());
    EXPECT_TRUE(map.value("skyline").toList().isEmpty());
    EXPECT_EQ(map.value("streak").toMap().value("text"), QStringLiteral("0 days"));
    // 59 seconds is still nothing; 60 is a week.
    input.days = {workDay(10, {{10, 59}})};
    EXPECT_TRUE(focusMap(input).value("empty").toBool());
    input.days = {workDay(10, {{10, 60}})};
    EXPECT_FALSE(focusMap(input).value("empty").toBool());
}

TEST(FocusWeek, TheProjectsTimeIsSummedByNameAndByKeyADay)
{
    // Five days, statistics on the second and fourth: Web App and web-app are one key.
    const QList<WorkDay> week{emptyDay(9), projectDay(10, {{"Web App", 5400}, {"notes", 600}}), emptyDay(11),
                              projectDay(12, {{"web-app", 1800}, {"notes", 600}, {"Web App", 360}}), emptyDay(13)};
    const QHash<QString, QList<double>> days = hoursByDay(week);
    EXPECT_EQ(days.keys().size(), 2);
    EXPECT_EQ(days.value("webapp"), (QList<double>{0, 1.5, 0, 0.6, 0}));
    EXPECT_EQ(days.value("notes"), (QList<double>{0, 600.0 / 3600, 0, 600.0 / 3600, 0}));
    EXPECT_TRUE(hoursByDay({}).isEmpty());
    EXPECT_TRUE(hoursByDay({emptyDay(9)}).isEmpty());

    // The week's totals keep the names apart (the projects merge them), largest first; a
    // negative or NaN figure from a bad record adds nothing.
    const QList<WorkDay> odd{projectDay(10, {{"atlas", -50}, {"shop", std::nan("")}, {"shop", 60}})};
    const auto totals = [](const QList<WorkDay> &days) {
        QStringList out;
        for (const day::StatItem &item : weekProjectTime(days))
            out << item.name + u' ' + QString::number(item.seconds);
        return out;
    };
    EXPECT_EQ(totals(week), (QStringList{"Web App 5760", "web-app 1800", "notes 1200"}));
    EXPECT_EQ(totals(odd), (QStringList{"shop 60", "atlas 0"}));
}

TEST(FocusPage, TheWeeksScreenTimeGivesTheProjectsTheirHours)
{
    struct Row {
        QString name;
        QString path;
        QString hours;
        QList<double> bars;
        bool operator==(const Row &) const = default;
    };
    const auto usage = [](const char *path, std::int64_t tokens) {
        TokenUsage::ProjectUsage p;
        p.path = QString::fromUtf8(path);
        p.name = QFileInfo(p.path).fileName();
        p.totals.input = tokens;
        return p;
    };
    const QList<double> none(7, 0.0);
    const struct {
        const char *what;
        QList<WorkDay> week;
        QList<TokenUsage::ProjectUsage> tokens;
        bool memoryOn;
        QList<Row> rows; // in the page's order
    } cases[] = {
        {"a project with no time: no hours and a week of empty bars",
         {projectDay(10, {{"notes", 3600}})}, {usage("/nowhere/atlas", 5000)}, true,
         {{"notes", "", "1 h", {1}}, {"atlas", "/nowhere/atlas", "\u2014", none}}},
        {"time under a key no other source has: a project of its own, without a folder",
         {projectDay(10, {{"Thesis", 2 * 3600}}), projectDay(11, {{"atlas", 1800}})}, {usage("/nowhere/atlas", 5000)}, true,
         {{"Thesis", "", "2 h", {1, 0}}, {"atlas", "/nowhere/atlas", "30 min", {0, 1}}}},
        {"two days under one key: the screen time's name, the token log's folder, a bar a day",
         {projectDay(10, {{"Web App", 5400}}), emptyDay(11), projectDay(12, {{"web-app", 1800}})},
         {usage("/nowhere/web-app", 5000)}, true,
         {{"Web App", "/nowhere/web-app", "2 h", {1, 0, 1.0 / 3}}}},
        {"a few minutes: against a quarter of an hour, and under three minutes no figure",
         {projectDay(10, {{"atlas", 360}, {"shop", 120}})}, {}, true,
         {{"atlas", "", "6 min", {0.4}}, {"shop", "", "\u2014", {120.0 / 3600 / 0.25}}}},
        {"memory off: the week isn't read", {projectDay(10, {{"notes", 3600}})}, {usage("/nowhere/atlas", 5000)}, false,
         {{"atlas", "/nowhere/atlas", "\u2014", none}}},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        WorkPage::Services s;
        s.home = home.path();
        s.clock = [] { return QDateTime(QDate(2026, 3, 12), QTime(16, 0)); };
        s.memory.on = [&] { return c.memoryOn; };
        s.memory.week = [&]() -> std::optional<std::pair<QList<WorkDay>, QList<WorkDay>>> { return std::pair{c.week, QList<WorkDay>()}; };
        s.agents.tokens = [&]() -> std::optional<TokenUsage::Summary> {
            TokenUsage::Summary summary;
            summary.projects = c.tokens;
            return summary;
        };
        WorkPage page(std::move(s));
        page.reload();
        ASSERT_TRUE(test::waitUntil([&] { return !page.reloading(); })) << c.what;
        QList<Row> rows;
        for (const QVariant &v : page.projectRows()) {
            const QVariantMap row = v.toMap();
            QList<double> bars;
            for (const QVariant &bar : row.value("bars").toList())
                bars << bar.toDouble();
            rows << Row{row.value("name").toString(), row.value("path").toString(), row.value("hours").toString(), bars};
        }
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, c.rows[i].name) << c.what;
            EXPECT_EQ(rows[i].path, c.rows[i].path) << c.what;
            EXPECT_EQ(rows[i].hours, c.rows[i].hours) << c.what << " " << rows[i].name.toStdString();
            ASSERT_EQ(rows[i].bars.size(), c.rows[i].bars.size()) << c.what << " " << rows[i].name.toStdString();
            for (qsizetype b = 0; b < rows[i].bars.size(); ++b)
                EXPECT_NEAR(rows[i].bars[b], c.rows[i].bars[b], 1e-9) << c.what << " " << rows[i].name.toStdString() << " day " << b;
        }
        // The hours reach the projects themselves (the queue, the plan and the prompts read them).
        for (const Project &project : page.projectList())
            if (project.name == QLatin1String("Web App"))
                EXPECT_DOUBLE_EQ(project.hours, 2.0) << c.what;
    }
}

namespace {

struct FocusRig {
    FocusRig()
        : settings(config.path(), QStringLiteral("test"))
        , events(settings)
        , undoer(journal, Undoer::Services{nullptr, &events, nullptr, nullptr, nullptr, nullptr})
    {
        folder = home.path() + QStringLiteral("/calendars/personal");
        QDir().mkpath(folder);
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{home.path() + QStringLiteral("/calendars")});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        // A week with Tuesday's work at 14 and 15, the week before lighter.
        week = {workDay(9, {{9, 600}}, 3000), workDay(10, {{14, 3600}, {15, 3600}}, 7200), workDay(11, {{10, 1200}}, 0)};
        before = {workDay(2, {{9, 3600}}, 1800)};
    }

    WorkPage::Services services()
    {
        WorkPage::Services s;
        s.settings = &settings;
        s.home = home.path();
        s.clock = [] { return QDateTime(QDate(2026, 3, 11), QTime(16, 0)); };
        s.journal = &journal;
        s.undo = [this](QUuid entry) -> QCoro::Task<std::optional<QString>> {
            auto undoing = undoer.undo(entry);
            const auto undone = co_await std::move(undoing);
            if (!undone)
                co_return undone.error().message;
            const QString problem = undone->message();
            co_return problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
        };
        s.memory.on = [this] { return memoryOn; };
        s.memory.week = [this]() -> std::optional<std::pair<QList<WorkDay>, QList<WorkDay>>> {
            if (!weekRead)
                return std::nullopt;
            return std::pair{week, before};
        };
        s.memory.sessions = [this]() -> day::SessionReader {
            return [this](const QDateTime &from, const QDateTime &to) -> std::optional<QList<MemorySession>> {
                ++reads;
                MemorySession session;
                session.start = QDateTime(QDate(2026, 2, 20), QTime(10, 0));
                session.end = session.start.addSecs(5400);
                session.app = QStringLiteral("Editor");
                QList<MemorySession> found;
                if (session.end > from && session.start < to)
                    found << session;
                return found;
            };
        };
        return s;
    }

    [[nodiscard]] int files() const { return int(QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files).size()); }

    QTemporaryDir home;
    QTemporaryDir config;
    SettingsStore settings;
    UndoJournal journal{std::nullopt};
    SettingFolderEventStore events;
    Undoer undoer;
    QString folder;
    bool memoryOn = true;
    bool weekRead = true;
    QList<WorkDay> week;
    QList<WorkDay> before;
    std::atomic<int> reads = 0;
};

QString state(const WorkPage &page)
{
    return page.focus().value(QStringLiteral("state")).toString();
}

} // namespace

TEST(FocusPage, TheFocusPartFollowsTheMemory)
{
    const struct {
        const char *what;
        bool on;
        bool read;
        bool idle; // the week's work under a minute
        const char *state;
    } cases[] = {
        {"memory off, even with a week", false, true, false, "memoryOff"},
        {"the week not read yet", true, false, false, "loading"},
        {"under a minute of work", true, true, true, "empty"},
        {"a week of work", true, true, false, "focus"},
    };
    for (const auto &c : cases) {
        FocusRig rig;
        rig.memoryOn = c.on;
        rig.weekRead = c.read;
        if (c.idle)
            rig.week = {workDay(10, {{10, 59}})};
        WorkPage page(rig.services());
        page.reload();
        EXPECT_EQ(state(page), QString::fromLatin1(c.state)) << c.what;
        EXPECT_EQ(page.focus().value("canBlock").toBool(), QString::fromLatin1(c.state) == QLatin1String("focus")) << c.what;
    }
}

TEST(FocusPage, TheSpanIsKeptAndThirtyDaysAreReadFromTheMemory)
{
    FocusRig rig;
    rig.settings.setValue(QStringLiteral("work.range"), 90);
    {
        WorkPage page(rig.services());
        EXPECT_EQ(page.range(), 7); // 90 isn't offered: the week
    }
    rig.settings.setValue(QStringLiteral("work.range"), 30);
    WorkPage page(rig.services());
    EXPECT_EQ(page.range(), 30);
    page.setRange(7);
    EXPECT_EQ(rig.settings.doubleValue(QStringLiteral("work.range")), 7);
    page.reload();
    EXPECT_EQ(page.focus().value("title"), QStringLiteral("Focus this week"));
    EXPECT_EQ(page.focus().value("figure"), QStringLiteral("2 h 50"));
    EXPECT_EQ(page.focus().value("compare"), QStringLiteral("2 h 20 more than the 7 days before"));

    // 30 days: read from the memory (60 days, the older 30 the span before), not the week.
    page.setRange(30);
    EXPECT_EQ(rig.settings.doubleValue(QStringLiteral("work.range")), 30);
    ASSERT_TRUE(test::waitUntil([&] { return state(page) != QLatin1String("loading"); }));
    EXPECT_GT(rig.reads.load(), 0);
    EXPECT_EQ(page.focus().value("title"), QStringLiteral("Focus in the last 30 days"));
    EXPECT_EQ(page.focus().value("state"), QStringLiteral("focus"));
    EXPECT_EQ(page.focus().value("skyline").toList().size(), 7);
    EXPECT_EQ(page.focus().value("figure"), QStringLiteral("1 h 30")); // the session of 20 February
    EXPECT_EQ(page.focus().value("compare"), QString());               // nothing in the 30 before
}

TEST(FocusPage, BlockItKeepsTomorrowsBestStretchAndUndoTakesItOut)
{
    FocusRig rig;
    WorkPage page(rig.services());
    page.setOnScreen(true);
    page.reload();
    ASSERT_EQ(state(page), QStringLiteral("focus"));
    const QVariantMap stretch = page.focus().value("stretch").toMap();
    EXPECT_EQ(stretch.value("start").toInt(), 14);
    EXPECT_EQ(stretch.value("end").toInt(), 16);

    ASSERT_TRUE(page.blockStretch());
    EXPECT_TRUE(page.focus().value("kept").toBool());
    EXPECT_FALSE(page.blockStretch()); // kept: its Undo takes it out
    ASSERT_EQ(rig.files(), 1);
    const VdirCalendar calendar({rig.folder});
    const QList<CalendarEvent> kept = calendar.events(midnight(12), midnight(13));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].title, QStringLiteral("Deep work · Mivel"));
    EXPECT_EQ(kept[0].start, QDateTime(QDate(2026, 3, 12), QTime(14, 0)));
    EXPECT_EQ(kept[0].end, QDateTime(QDate(2026, 3, 12), QTime(16, 0)));

    page.undoBlock();
    ASSERT_TRUE(test::waitUntil([&] { return !page.focus().value("kept").toBool(); }));
    EXPECT_EQ(rig.files(), 0);
    EXPECT_TRUE(page.focus().value("problem").toString().isEmpty());

    // Calendars not allowed: the part says why, nothing is written, and it can be pressed again.
    rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), false);
    EXPECT_FALSE(page.blockStretch());
    EXPECT_EQ(page.focus().value("problem").toString(), QString::fromUtf8(kKeepNoAccess));
    EXPECT_FALSE(page.focus().value("kept").toBool());
    EXPECT_EQ(rig.files(), 0);
    rig.settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    EXPECT_TRUE(page.blockStretch());
    EXPECT_TRUE(page.focus().value("problem").toString().isEmpty());
    EXPECT_EQ(rig.files(), 1);
}

TEST(FocusPage, EachPartIsPickedOnTheBar)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    FocusRig rig;
    WorkPage page(rig.services());
    WorkPageView view;
    ASSERT_TRUE(view.open(page));
    QQuickItem *item = view.item;
    QQuickItem *empty = findItem(item, QStringLiteral("decisionsCard"));
    QQuickItem *agentsEmpty = findItem(item, QStringLiteral("agentColumns"));
    QQuickItem *focus = findItem(item, QStringLiteral("focusPart"));
    QQuickItem *computer = findItem(item, QStringLiteral("onThisComputerCard"));
    ASSERT_TRUE(empty && agentsEmpty && focus && computer);
    // The page opens on Today.
    EXPECT_EQ(item->property("part").toString(), QStringLiteral("today"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(focus->isVisible());

    const struct {
        const char *part;
        QQuickItem *shown;
    } parts[] = {{"agents", agentsEmpty}, {"focus", focus}, {"connectors", computer}, {"today", empty}};
    for (const auto &p : parts) {
        ASSERT_TRUE(pickPart(item, QString::fromLatin1(p.part)));
        for (const auto &other : parts)
            EXPECT_EQ(other.shown->isVisible(), other.shown == p.shown) << p.part << " picked, " << other.part;
    }

    // The Focus part: the week's figure, the stretch's Block it, and the 30 days from its tabs.
    ASSERT_TRUE(pickPart(item, QStringLiteral("focus")));
    QQuickItem *figure = findItem(item, QStringLiteral("focusFigure"));
    QQuickItem *block = findItem(item, QStringLiteral("blockItButton"));
    ASSERT_TRUE(figure && block);
    EXPECT_EQ(figure->property("text").toString(), QStringLiteral("2 h 50"));
    EXPECT_TRUE(block->isVisible());
    QMetaObject::invokeMethod(block, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return block->property("text").toString() == QStringLiteral("Kept in your calendar"); }));
    EXPECT_FALSE(block->isEnabled());
    EXPECT_EQ(rig.files(), 1);
    for (const QString name : {QStringLiteral("leakName"), QStringLiteral("projectTimeName")})
        if (QQuickItem *text = findItem(item, name))
            EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText)) << name.toStdString();
}

// The leak pool: each drop shades from the light orange at its top to the pool's orange at its
// foot, and the pool under the drops is exactly as wide as their row.
TEST(FocusPage, TheLeakPoolsDropsShadeToOrangeOverAPoolAsWideAsTheirRow)
{
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/LeakPool.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const auto leak = [](const char *name, double size) {
        return QVariantMap{{"name", QString::fromLatin1(name)}, {"time", QStringLiteral("20 min")}, {"size", size}};
    };
    for (const QVariantList &leaks : {QVariantList{leak("news.example", 30)},
                                      QVariantList{leak("news.example", 30), leak("chat", 21), leak("a much longer site name", 16.5)}}) {
        QQuickWindow window;
        window.resize(600, 120);
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("leaks"), leaks}}));
        auto *view = qobject_cast<QQuickItem *>(made.get());
        ASSERT_NE(view, nullptr);
        view->setParentItem(window.contentItem());
        view->setWidth(600);
        view->setHeight(view->implicitHeight());
        QQuickItem *pool = findItem(view, QStringLiteral("leakPool"));
        ASSERT_NE(pool, nullptr);
        QList<QQuickItem *> shades;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName() == QLatin1String("leakDropShade"))
                shades << i;
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        walk(view);
        ASSERT_EQ(shades.size(), leaks.size());
        QQuickItem *row = shades.first()->parentItem()->parentItem()->parentItem();
        EXPECT_GT(row->width(), 0);
        EXPECT_DOUBLE_EQ(pool->width(), row->width()) << leaks.size() << " leaks";
        for (QQuickItem *shade : std::as_const(shades)) {
            auto *gradient = shade->property("gradient").value<QObject *>();
            ASSERT_NE(gradient, nullptr);
            QQmlListReference stops(gradient, "stops");
            ASSERT_EQ(stops.count(), 2);
            EXPECT_EQ(stops.at(0)->property("position").toDouble(), 0);
            EXPECT_EQ(stops.at(0)->property("color").value<QColor>(), QColor(QStringLiteral("#FDBA74")));
            EXPECT_EQ(stops.at(1)->property("position").toDouble(), 1);
            EXPECT_EQ(stops.at(1)->property("color").value<QColor>(), QColor(QStringLiteral("#F97316")));
            // The drop's end point runs down its height: a vertical gradient.
            EXPECT_EQ(shade->property("end").toPointF(), QPointF(0, shade->height()));
        }
    }
}
