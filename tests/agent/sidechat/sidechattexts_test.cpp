// The side chat's texts: page context, sections, suggestions and the working text.
#include "agent/sidechat/dashboardsection.h"
#include "agent/sidechat/pagecontext.h"
#include "agent/sidechat/workingtext.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

TEST(PageContext, NamesTheSectionAndItsSubtitleInOneParagraph)
{
    EXPECT_EQ(pageContext(DashboardSection::Health),
              QStringLiteral("The user is asking from the Health section of the Mivel dashboard (Body, food, training). "
                             "You can't see the page. \"This\", \"it\", \"why is it low\" or \"what should I do\" mean "
                             "what that section covers: look it up with the matching tools before answering, and never "
                             "guess a figure. The answer shows in a narrow drawer beside the page: keep it short."));
    const QString mac = pageContext(DashboardSection::Mac);
    EXPECT_TRUE(mac.startsWith(QStringLiteral("The user is asking from the Computer section of the Mivel dashboard (What's running). ")));
    // Plain ASCII quotes and apostrophes only.
    for (DashboardSection section : allDashboardSections())
        for (QChar c : pageContext(section))
            EXPECT_LT(c.unicode(), 0x80) << qPrintable(dashboardSectionTitle(section));
}

TEST(DashboardSections, TitlesSubtitlesAndNames)
{
    struct Row {
        DashboardSection section;
        const char *name, *title, *subtitle;
    };
    const Row rows[] = {
        {DashboardSection::Today, "today", "Today", "Your day"},
        {DashboardSection::Health, "health", "Health", "Body, food, training"},
        {DashboardSection::Work, "work", "Work", "Time, focus and promises"},
        {DashboardSection::Life, "life", "Life", "Money and documents"},
        {DashboardSection::Trips, "trips", "Trips", "Travel"},
        {DashboardSection::Mac, "mac", "Computer", "What's running"},
        {DashboardSection::Home, "home", "Home", "Lights, climate, the TV"},
    };
    ASSERT_EQ(allDashboardSections().size(), qsizetype(std::size(rows)));
    for (const Row &row : rows) {
        EXPECT_EQ(dashboardSectionName(row.section), QLatin1String(row.name));
        EXPECT_EQ(dashboardSectionTitle(row.section), QLatin1String(row.title));
        EXPECT_EQ(dashboardSectionSubtitle(row.section), QLatin1String(row.subtitle));
        EXPECT_EQ(dashboardSectionNamed(QLatin1String(row.name)), row.section);
    }
    EXPECT_EQ(dashboardSectionNamed(QStringLiteral("Health")), std::nullopt);
    EXPECT_EQ(dashboardSectionNamed(QString()), std::nullopt);
}

TEST(Suggestions, ThreePerSectionInOrder)
{
    EXPECT_EQ(sideChatSuggestions(DashboardSection::Trips),
              (QStringList{"What do I still need for my next trip?", "When is my next flight?", "Do I need a visa?"}));
    EXPECT_EQ(sideChatSuggestions(DashboardSection::Mac),
              (QStringList{"Why is my computer slow?", "What's draining my battery?", "Free up some space"}));
    for (DashboardSection section : allDashboardSections())
        EXPECT_EQ(sideChatSuggestions(section).size(), 3);
}

TEST(WorkingText, ChangesAtTwentyAndSixtySeconds)
{
    const QDateTime start(QDate(2025, 3, 14), QTime(9, 0));
    struct Row {
        std::optional<qint64> ms; // since start; none: no start known
        const char *text;
    };
    const Row rows[] = {
        {std::nullopt, "Thinking\u2026"},
        {0, "Thinking\u2026"},
        {19'900, "Thinking\u2026"},
        {20'000, "Still working\u2026"},
        {59'900, "Still working\u2026"},
        {60'000, "Taking a while. You can keep using the page."},
        {3'600'000, "Taking a while. You can keep using the page."},
    };
    for (const Row &row : rows) {
        const QDateTime now = start.addMSecs(row.ms.value_or(45'000));
        EXPECT_EQ(workingText(row.ms ? std::optional(start) : std::nullopt, now), QString::fromUtf8(row.text))
            << (row.ms ? *row.ms : -1);
    }
    // An invalid start counts as none.
    EXPECT_EQ(workingText(QDateTime(), start), QStringLiteral("Thinking\u2026"));
}

} // namespace
} // namespace mivel
