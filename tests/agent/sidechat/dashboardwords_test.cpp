// The dashboard's vocabulary: which section and focus key a word leads to, for the agent's
// open_dashboard and the dashboard's links alike.
#include "agent/sidechat/dashboardsection.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

using S = DashboardSection;

TEST(DashboardWords, EveryWordLeadsToItsSectionAndFocus)
{
    struct Row {
        std::initializer_list<const char *> words;
        S section;
        const char *focus;
    };
    const Row rows[] = {
        {{"today", "overview", "day", "brief"}, S::Today, nullptr},
        // Body, recovery and sleep open the health page whole.
        {{"health", "body", "recovery", "sleep"}, S::Health, nullptr},
        {{"training", "workouts"}, S::Health, "training"},
        {{"food", "meals", "nutrition"}, S::Health, "food"},
        // Blood work is the "reports" part of the health page.
        {{"blood", "reports", "labs"}, S::Health, "reports"},
        {{"work", "focus", "promises", "agents", "tokens", "projects"}, S::Work, nullptr},
        {{"subscriptions", "subscription"}, S::Life, "subscriptions"},
        {{"bills", "bill"}, S::Life, "bills"},
        {{"orders", "deliveries", "parcels", "returns"}, S::Life, "orders"},
        {{"receipts", "vault", "warranties", "invoices"}, S::Life, "vault"},
        {{"year pack", "yearpack", "tax", "taxes", "medical expenses"}, S::Life, "yearpack"},
        {{"car", "upkeep", "maintenance"}, S::Life, "upkeep"},
        {{"home", "house", "devices", "lights", "rooms", "ac", "air conditioner", "tv", "smart home"}, S::Home, nullptr},
        {{"life", "money", "spending"}, S::Life, nullptr},
        {{"documents", "renewals"}, S::Life, "documents"},
        {{"trips", "travel", "plans"}, S::Trips, nullptr},
        {{"mac", "vitals", "system", "apps", "cpu", "memory", "battery"}, S::Mac, nullptr},
    };
    for (const Row &row : rows)
        for (const char *word : row.words) {
            const auto target = dashboardPageForWord(QString::fromLatin1(word));
            ASSERT_TRUE(target.has_value()) << word;
            EXPECT_EQ(target->section, row.section) << word;
            EXPECT_EQ(target->focus, row.focus ? std::optional<QString>(QString::fromLatin1(row.focus)) : std::nullopt)
                << word;
        }
    // Every section's own id is a word of it.
    for (S section : allDashboardSections())
        EXPECT_EQ(dashboardPageForWord(dashboardSectionName(section)), (DashboardPageWord{section, std::nullopt}))
            << qPrintable(dashboardSectionName(section));
}

TEST(DashboardWords, LetterCaseIsIgnoredButNothingElseIsForgiven)
{
    struct Case {
        const char16_t *word;
        std::optional<DashboardPageWord> target;
    };
    const DashboardPageWord yearPack{S::Life, QStringLiteral("yearpack")};
    const Case cases[] = {
        {u"Health", DashboardPageWord{S::Health, std::nullopt}},
        {u"BILLS", DashboardPageWord{S::Life, QStringLiteral("bills")}},
        {u"Year Pack", yearPack},
        {u"MEDICAL EXPENSES", yearPack},
        // Not trimmed, no spaces collapsed, no hyphens read as spaces.
        {u" training", std::nullopt},
        {u"training\n", std::nullopt},
        {u"year-pack", std::nullopt},
        {u"medical  expenses", std::nullopt},
        // No prefixes, plurals beyond the table, or accents folded.
        {u"bil", std::nullopt},
        {u"trip", std::nullopt},
        {u"h\u00e9alth", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboardPageForWord(QString::fromUtf16(c.word)), c.target) << QString::fromUtf16(c.word).toStdString();
}

} // namespace
} // namespace mivel
