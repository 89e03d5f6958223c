// The empty panel's suggestions: a habit, the front app's own, and the fixed sets.
#include "agent/chat/suggestion.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

std::optional<FrontApp> front(const QString &id)
{
    FrontApp app;
    app.name = id;
    app.desktopId = id;
    return app;
}

QStringList titles(const QList<Suggestion> &list)
{
    QStringList out;
    for (const Suggestion &s : list)
        out << s.title;
    return out;
}

HabitSuggestionInput habit()
{
    return {QStringLiteral("Evince"), QStringLiteral("report.pdf"), QStringLiteral("/home/ana/report.pdf"),
            QStringLiteral("9:00 AM"), true};
}

} // namespace

TEST(Suggestions, ListsForEachSituation)
{
    using namespace suggestions;
    struct Case {
        const char *name;
        bool habit;
        bool memory;
        bool paused;
        std::optional<FrontApp> front;
        QStringList expected;
    };
    const QString automate = habitSuggestion(habit()).title;
    const QList<Case> cases = {
        {"browser fills all three", false, true, false, front(QStringLiteral("firefox")),
         {QStringLiteral("Summarize this page"), QStringLiteral("Close duplicate tabs"), QStringLiteral("Save these tabs for later")}},
        {"habit, terminal", true, true, false, front(QStringLiteral("org.gnome.Terminal")),
         {automate, QStringLiteral("Explain this output"), whereWasI().title}},
        {"two app suggestions", false, true, false, front(QStringLiteral("slack")),
         {QStringLiteral("Summarize this conversation"), QStringLiteral("Help me reply"), whereWasI().title}},
        {"no front app", false, true, false, std::nullopt, {whereWasI().title, yesterday().title, hugeFiles().title}},
        {"file manager", false, true, false, front(QStringLiteral("org.gnome.Nautilus")),
         {hugeFiles().title, downloadsWeek().title, whereWasI().title}},
        {"paused with a habit", true, true, true, std::nullopt, {hugeFiles().title, installers().title, freeSpace().title}},
        {"no memory, file manager", true, false, false, front(QStringLiteral("org.kde.dolphin")),
         {hugeFiles().title, downloadsWeek().title, installers().title}},
    };
    for (const Case &c : cases) {
        SuggestionInputs in;
        if (c.habit)
            in.habits = {habit()};
        in.memoryAvailable = c.memory;
        in.memoryPaused = c.paused;
        in.front = c.front;
        EXPECT_EQ(titles(suggestionList(in)), c.expected) << c.name;
    }
}

TEST(Suggestions, AHabitBecomesAnAutomationOffer)
{
    const Suggestion s = habitSuggestion(habit());
    EXPECT_EQ(s.title, QStringLiteral("Automate: open report.pdf every weekday"));
    EXPECT_EQ(s.subtitle, QStringLiteral("You open it around 9:00 AM most days"));
    EXPECT_EQ(s.prompt, QStringLiteral("Create an automation that opens /home/ana/report.pdf in Evince every weekday at 9:00 AM."));
    HabitSuggestionInput site = habit();
    site.target.reset();
    site.weekdaysOnly = false;
    EXPECT_EQ(habitSuggestion(site).prompt,
              QStringLiteral("Create an automation that opens report.pdf in Evince every day at 9:00 AM."));
}
