// Habits from recorded uses: the grouping (document, app and host, app), the usual time and the
// days near it, the shares of own and active days, weekends, short uses, the suggested time and
// its text across a daylight-saving change; the 600-second cache, the switch and the routines
// that hide a habit; and the tool's card and answer through the registry.
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "proactive/habits.h"
#include "proactive/habitstool.h"
#include "proactive/proactivesettings.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QTimeZone kRome("Europe/Rome");
const QString kFirefox = QStringLiteral("firefox.desktop");

// Monday 2026-03-02 is day 0.
QDateTime when(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2).addDays(day), QTime(hour, minute), kRome);
}

HabitUse page(int day, int hour, int minute, const QString &url = QStringLiteral("https://github.com/pulls"),
              int seconds = 300)
{
    return HabitUse{QStringLiteral("Firefox"), kFirefox, std::nullopt, url, when(day, hour, minute),
                    when(day, hour, minute).addSecs(seconds)};
}

HabitUse app(int day, int hour, int minute, const QString &id = QStringLiteral("org.gnome.Terminal.desktop"))
{
    return HabitUse{QStringLiteral("Terminal"), id, std::nullopt, std::nullopt, when(day, hour, minute),
                    when(day, hour, minute).addSecs(600)};
}

// A use on `day` of something else, only to make the day active.
HabitUse other(int day)
{
    return app(day, 15, 0, QStringLiteral("other-%1.desktop").arg(day));
}

QList<HabitUse> byStart(QList<HabitUse> uses)
{
    std::stable_sort(uses.begin(), uses.end(), [](const HabitUse &a, const HabitUse &b) { return a.start < b.start; });
    return uses;
}

std::optional<Habit> habitKeyed(const QList<Habit> &habits, const QString &key)
{
    for (const Habit &h : habits)
        if (h.key == key)
            return h;
    return std::nullopt;
}

TEST(Habits, UsualTimeDaysAndShares)
{
    struct Case {
        const char *name;
        QList<std::pair<int, int>> firsts; // (day, minutes after midnight) of the site's uses
        QList<int> otherDays;              // more active days
        bool found;
        int hour = 0, minute = 0, days = 0;
        bool weekdaysOnly = true;
    };
    // Weekdays of the two weeks: days 0-4 and 7-11.
    const QList<Case> cases{
        // 08:40, 08:50, 08:55, 09:10, 08:45 on five weekdays, eight active weekdays.
        {"five close of eight", {{0, 520}, {1, 530}, {2, 535}, {3, 550}, {4, 525}}, {7, 8, 9}, true, 8, 45, 5, true},
        {"four of eight is half", {{0, 520}, {1, 530}, {2, 535}, {3, 525}}, {4, 7, 8, 9}, true, 8, 45, 4, true},
        {"four of nine is less", {{0, 520}, {1, 530}, {2, 535}, {3, 525}}, {4, 7, 8, 9, 10}, false},
        // 08:20, 08:30, 10:00, 10:10: median 600, two close.
        {"spread out", {{0, 500}, {1, 510}, {2, 600}, {3, 610}}, {}, false},
        // A Saturday use: not weekdays only, and the base counts the weekend days.
        {"a saturday", {{0, 520}, {1, 530}, {5, 535}, {3, 525}}, {2, 4}, true, 8, 45, 4, false},
        // Usual 08:44 gives 08:30; usual 00:03 gives 00:00.
        {"down to the quarter", {{0, 524}, {1, 524}, {2, 524}, {3, 524}}, {}, true, 8, 30, 4, true},
        {"just after midnight", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, {}, true, 0, 0, 4, true},
        // Three days is never a habit.
        {"three days", {{0, 520}, {1, 530}, {2, 535}}, {}, false},
        // The median of an even count is the upper middle: 500, 505, 545, 551 → 545, all four
        // close (the lower middle, 505, would leave 551 out).
        {"even count upper middle", {{0, 500}, {1, 505}, {2, 545}, {3, 551}}, {}, true, 9, 0, 4, true},
    };
    for (const Case &c : cases) {
        QList<HabitUse> uses;
        for (const auto &[day, minutes] : c.firsts) {
            uses << page(day, minutes / 60, minutes % 60);
            uses << page(day, minutes / 60 + 3, 0); // later uses that day don't move the first
        }
        for (int day : c.otherDays)
            uses << other(day);
        const QList<Habit> habits = detectHabits(byStart(uses), kRome);
        const auto habit = habitKeyed(habits, kFirefox + "|github.com");
        ASSERT_EQ(habit.has_value(), c.found) << c.name;
        if (!habit)
            continue;
        EXPECT_EQ(habit->hour, c.hour) << c.name;
        EXPECT_EQ(habit->minute, c.minute) << c.name;
        EXPECT_EQ(habit->days, c.days) << c.name;
        EXPECT_EQ(habit->weekdaysOnly, c.weekdaysOnly) << c.name;
        EXPECT_EQ(habit->what, "github.com") << c.name;
    }
}

TEST(Habits, GroupingAndWhatItOpens)
{
    QList<HabitUse> uses;
    for (int day = 0; day < 4; ++day) {
        // A document opened in two apps is one group; the latest use names the app.
        HabitUse doc{day == 3 ? QStringLiteral("LibreOffice") : QStringLiteral("Text Editor"),
                     day == 3 ? QStringLiteral("libreoffice-writer.desktop") : QStringLiteral("org.gnome.TextEditor.desktop"),
                     QStringLiteral("/home/u/Documents/plan.odt"), std::nullopt, when(day, 13, 30), when(day, 13, 45)};
        uses << doc;
        // Pages of one host, capital letters as written: one group, the last address opens.
        uses << page(day, 9, 0, QStringLiteral("https://News.example.org/item?id=%1").arg(day));
        // An address without a host (a file path) groups by the app.
        uses << page(day, 20, 0, QStringLiteral("/home/u/page.html"));
        // Too short: 29 seconds add no use and no day.
        uses << page(day + 5, 9, 0, QStringLiteral("https://short.example.org/"), 29);
    }
    const QList<Habit> habits = detectHabits(byStart(uses), kRome);
    ASSERT_EQ(habits.size(), 3);
    const auto doc = habitKeyed(habits, "/home/u/Documents/plan.odt");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->what, "plan.odt");
    EXPECT_EQ(doc->app, "LibreOffice");
    EXPECT_EQ(doc->appId, "libreoffice-writer.desktop");
    EXPECT_EQ(doc->target, "/home/u/Documents/plan.odt");
    const auto news = habitKeyed(habits, kFirefox + "|News.example.org");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->what, "News.example.org");
    EXPECT_EQ(news->target, "https://News.example.org/item?id=3");
    const auto browser = habitKeyed(habits, kFirefox);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->what, "Firefox");
    EXPECT_EQ(browser->target, "/home/u/page.html");
    EXPECT_FALSE(habitKeyed(habits, kFirefox + "|short.example.org"));
}

TEST(Habits, MostDaysFirst)
{
    QList<HabitUse> uses;
    for (int day = 0; day < 5; ++day)
        uses << app(day, 9, 0, "four.desktop") << app(day, 10, 0, "five.desktop");
    uses.removeAt(0); // "four" on four days only
    const QList<Habit> habits = detectHabits(byStart(uses), kRome);
    ASSERT_EQ(habits.size(), 2);
    EXPECT_EQ(habits[0].key, "five.desktop");
    EXPECT_EQ(habits[1].key, "four.desktop");
}

TEST(Habits, TimeTextOnTheDayOfNow)
{
    Habit habit;
    habit.hour = 8;
    habit.minute = 45;
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // ICU writes a narrow no-break space before the day half.
    EXPECT_EQ(habitTimeText(habit, when(0, 12, 0), kRome, us, HourCycle::Locale).replace(QChar(0x202F), u' '), "8:45 AM");
    EXPECT_EQ(habitTimeText(habit, when(0, 12, 0), kRome, uk, HourCycle::Twelve).replace(QChar(0x202F), u' '), "8:45 am");
    EXPECT_EQ(habitTimeText(habit, when(0, 12, 0), kRome, uk, HourCycle::Locale), "08:45");
    // On the night the clocks go forward (29 March 2026 in Rome) 02:30 doesn't exist: the
    // moment they change, 03:00.
    habit.hour = 2;
    habit.minute = 30;
    const QDateTime spring(QDate(2026, 3, 29), QTime(12, 0), kRome);
    EXPECT_EQ(habitTimeText(habit, spring, kRome, uk, HourCycle::Locale), "03:00");
    habit.hour = 24;
    EXPECT_EQ(habitTimeText(habit, spring, kRome, uk, HourCycle::Locale), "");
}

// A settings store, the switch, a clock and a memory the test fills.
struct Rig {
    TempFolder folder;
    SettingsStore store{folder.path(), QStringLiteral("test")};
    ProactiveSettings settings{store};
    QDateTime now = when(13, 12, 0);
    QList<HabitUse> uses;
    int reads = 0;
    bool memory = true;
    QStringList instructions;
    Habits habits{Habits::Parts{
        settings,
        [this](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<HabitUse>>> {
            return read(this, from, to);
        },
        [this] { return instructions; },
        [this] { return now; },
        kRome}};

    static QCoro::Task<std::optional<QList<HabitUse>>> read(Rig *rig, QDateTime from, QDateTime to)
    {
        ++rig->reads;
        if (!rig->memory)
            co_return std::nullopt;
        QList<HabitUse> found;
        for (const HabitUse &u : rig->uses)
            if (u.end >= from && u.start <= to)
                found << u;
        co_return found;
    }
};

TEST(Habits, SpottedIsCachedFollowsTheSwitchAndRoutines)
{
    Rig rig;
    for (int day = 0; day < 5; ++day)
        rig.uses << page(day, 8, 50);
    QList<Habit> found = await(rig.habits.spotted());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(rig.reads, 1);

    // Within 600 seconds: no new reading, even with new uses.
    for (int day = 0; day < 5; ++day)
        rig.uses << app(day, 18, 0);
    rig.now = rig.now.addSecs(599);
    EXPECT_EQ(await(rig.habits.spotted()).size(), 1);
    EXPECT_EQ(rig.reads, 1);

    // A routine naming the host hides it at once; removing the routine offers it again.
    rig.instructions = {QStringLiteral("Open github.com pull requests")};
    EXPECT_TRUE(await(rig.habits.spotted()).isEmpty());
    rig.instructions.clear();
    EXPECT_EQ(await(rig.habits.spotted()).size(), 1);
    EXPECT_EQ(rig.reads, 1);
    // Case matters: "GitHub.com" is not "github.com".
    rig.instructions = {QStringLiteral("Open GitHub.com")};
    EXPECT_EQ(await(rig.habits.spotted()).size(), 1);

    // Past 600 seconds a new detection finds the terminal too.
    rig.now = rig.now.addSecs(2);
    EXPECT_EQ(await(rig.habits.spotted()).size(), 2);
    EXPECT_EQ(rig.reads, 2);

    // The switch off: nothing, without reading.
    rig.settings.setHabitSuggestions(false);
    rig.now = rig.now.addSecs(3600);
    EXPECT_TRUE(await(rig.habits.spotted()).isEmpty());
    EXPECT_EQ(rig.reads, 2);
    // No screen memory: nothing.
    rig.settings.setHabitSuggestions(true);
    rig.memory = false;
    EXPECT_TRUE(await(rig.habits.spotted()).isEmpty());
}

TEST(Habits, TheToolShowsEightAndAnswersAll)
{
    Rig rig;
    for (int n = 0; n < 10; ++n)
        for (int day : QList<int>{0, 1, 2, 3, 4, 7}.mid(0, 4 + n % 3))
            rig.uses << app(day, 6 + n, 30, QStringLiteral("app%1.desktop").arg(n));
    rig.uses = byStart(rig.uses);
    ToolCatalogue catalogue;
    catalogue.addTools([&] { return QList<ToolPtr>{std::make_shared<HabitsTool>(rig.habits)}; });
    const ToolRegistry registry = catalogue.build();
    ASSERT_TRUE(registry.find("habits"));
    auto context = std::make_shared<FakeToolContext>();
    const ToolReply reply = await(registry.run("habits", QJsonObject(), context));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();

    const QJsonObject answer = QJsonDocument::fromJson(reply.text.toUtf8()).object();
    EXPECT_EQ(answer.value("note").toString(),
              QStringLiteral("Offer to automate one with create_automation (e.g. open it every weekday a few "
                             "minutes before)."));
    const QJsonArray list = answer.value("habits").toArray();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list[0].toObject().value("days").toInt(), 6);
    EXPECT_EQ(list[0].toObject().value("weekdays_only").toBool(), true);
    EXPECT_EQ(list[0].toObject().value("open").toString(), "");
    EXPECT_EQ(list[0].toObject().value("what").toString(), "Terminal");
    EXPECT_FALSE(list[0].toObject().value("around").toString().isEmpty());

    ASSERT_EQ(context->shown.size(), 1);
    const auto *card = std::get_if<Card::ListCard>(&context->shown[0].value);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Your routines");
    EXPECT_EQ(card->subtitle, "last 2 weeks");
    EXPECT_EQ(card->symbol, "repeat");
    ASSERT_EQ(card->rows.size(), 8);
    EXPECT_EQ(card->rows[0].title, "Terminal in Terminal");
    EXPECT_TRUE(card->rows[0].subtitle.startsWith("around ")) << card->rows[0].subtitle.toStdString();
    EXPECT_TRUE(card->rows[0].subtitle.endsWith(" · 6 days · weekdays")) << card->rows[0].subtitle.toStdString();

    // With the switch off: the empty card and an empty list with the note.
    rig.settings.setHabitSuggestions(false);
    auto second = std::make_shared<FakeToolContext>();
    const ToolReply none = await(registry.run("habits", QJsonObject(), second));
    EXPECT_EQ(none.text, QStringLiteral(R"({"habits":[],"note":"%1"})").arg(HabitsTool::kNote));
    ASSERT_EQ(second->shown.size(), 1);
    EXPECT_EQ(std::get<Card::ListCard>(second->shown[0].value).title, "No habits spotted yet");
}

} // namespace
