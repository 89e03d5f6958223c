// The sections' words as links and requests name them, the link reading, the aura's palettes
// and the section bar's numbers.
#include "agent/sidechat/dashboardsection.h"
#include "dashboard/aura.h"
#include "dashboard/dashboardcolours.h"
#include "dashboard/dashboardlink.h"
#include "dashboard/sectionbarmaths.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUrl>

#include <cmath>
#include <cstdint>

namespace mivel {
namespace {

using S = DashboardSection;

TEST(DashboardSection, Tints)
{
    const QStringList tints{"#F59E0B", "#EF4444", "#0EA5E9", "#10B981", "#EC4899", "#6366F1", "#F97316"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dashboardSectionTint(allDashboardSections()[i]), tints[i]);
}

TEST(DashboardSection, PageWords)
{
    struct Case {
        const char *word;
        std::optional<DashboardPageWord> page;
    };
    const QList<Case> cases{
        {"today", DashboardPageWord{S::Today, {}}},
        {"Brief", DashboardPageWord{S::Today, {}}},
        {"sleep", DashboardPageWord{S::Health, {}}},
        {"training", DashboardPageWord{S::Health, "training"}},
        {"LABS", DashboardPageWord{S::Health, "reports"}},
        {"focus", DashboardPageWord{S::Work, {}}},
        {"bills", DashboardPageWord{S::Life, "bills"}},
        {"bill", DashboardPageWord{S::Life, "bills"}},
        {"year pack", DashboardPageWord{S::Life, "yearpack"}},
        {"medical expenses", DashboardPageWord{S::Life, "yearpack"}},
        {"air conditioner", DashboardPageWord{S::Home, {}}},
        {"money", DashboardPageWord{S::Life, {}}},
        {"renewals", DashboardPageWord{S::Life, "documents"}},
        {"plans", DashboardPageWord{S::Trips, {}}},
        {"tokens", DashboardPageWord{S::Work, {}}},
        {"battery", DashboardPageWord{S::Mac, {}}},
        // "memory" is the Mac's, not screen memory's
        {"memory", DashboardPageWord{S::Mac, {}}},
        {"labs ", std::nullopt},
        {"bil", std::nullopt},
        {"", std::nullopt},
        {"settings", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dashboardPageForWord(QString::fromUtf8(c.word)), c.page) << c.word;
}

TEST(DashboardLink, Targets)
{
    struct Case {
        const char *link;
        S section;
        std::optional<QString> focus;
        std::optional<QString> unknown = {};
    };
    const QList<Case> cases{
        {"mivel://dashboard?section=life", S::Life, {}},
        {"mivel://dashboard?page=labs", S::Health, "reports"},
        {"mivel://dashboard?page=labs&focus=x", S::Health, "reports"},
        {"mivel://dashboard?section=work&focus=abc", S::Work, "abc"},
        {"mivel://dashboard?section=life&focus=bills", S::Life, "bills"},
        {"mivel://dashboard?page=nothing", S::Today, {}, "nothing"},
        // the computer's page by its own name, and by the older word
        {"mivel://dashboard?section=computer", S::Mac, {}},
        {"mivel://dashboard?section=Computer&focus=cpu", S::Mac, "cpu"},
        {"mivel://dashboard?section=mac", S::Mac, {}},
        {"mivel://dashboard?section=laptop", S::Today, {}, "laptop"},
        {"mivel://dashboard", S::Today, {}},
        {"mivel://dashboard?section=&focus=", S::Today, {}},
        // the first of "section" and "page" counts
        {"mivel://dashboard?page=trips&section=life", S::Trips, {}},
        {"mivel://dashboard?section=trips&section=life", S::Trips, {}},
        {"mivel://dashboard?section=year%20pack", S::Life, "yearpack"},
        {"mivel://dashboard?section=Life", S::Life, {}},
        {"mivel://dashboard?%%%=&&section=mac", S::Mac, {}},
    };
    for (const Case &c : cases) {
        const DashboardLinkTarget target = dashboardLinkTarget(QUrl(QString::fromUtf8(c.link)));
        EXPECT_EQ(target.section, c.section) << c.link;
        EXPECT_EQ(target.focus, c.focus) << c.link;
        EXPECT_EQ(target.unknownWord, c.unknown) << c.link;
    }
}

TEST(Aura, TodayPaletteFollowsTheHour)
{
    struct Case {
        int hour;
        const char *first;
    };
    for (const Case &c : QList<Case>{{4, "#6366F1"}, {21, "#6366F1"}, {5, "#FB7185"}, {10, "#FB7185"},
                                     {11, "#38BDF8"}, {16, "#38BDF8"}, {17, "#8B5CF6"}, {20, "#8B5CF6"}})
        EXPECT_EQ(Aura::palette(S::Today, c.hour)[0], QColor(c.first)) << c.hour;
    EXPECT_EQ(Aura::palette(S::Life, 3)[1], QColor("#F59E0B"));
}

TEST(Aura, ShownPaletteIsAPositionInThePages)
{
    const QList<S> pages{S::Today, S::Work, S::Life, S::Home};
    const int hour = 12;
    auto same = [](const Aura::Palette &a, const Aura::Palette &b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i].redF() - b[i].redF()) > 0.003 || std::abs(a[i].greenF() - b[i].greenF()) > 0.003
                || std::abs(a[i].blueF() - b[i].blueF()) > 0.003)
                return false;
        return true;
    };
    EXPECT_TRUE(same(Aura::shownPalette(pages, 2, hour), Aura::palette(S::Life, hour)));
    EXPECT_TRUE(same(Aura::shownPalette(pages, -0.7, hour), Aura::palette(S::Today, hour)));
    EXPECT_TRUE(same(Aura::shownPalette(pages, 3.4, hour), Aura::palette(S::Home, hour)));
    EXPECT_TRUE(same(Aura::shownPalette(pages, std::nan(""), hour), Aura::palette(S::Home, hour)));
    const Aura::Palette half = Aura::shownPalette(pages, 1.5, hour);
    const Aura::Palette work = Aura::palette(S::Work, hour);
    const Aura::Palette life = Aura::palette(S::Life, hour);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(half[i].redF(), (work[i].redF() + life[i].redF()) / 2, 0.003);
    EXPECT_TRUE(same(Aura::shownPalette({S::Life}, 0.8, hour), Aura::palette(S::Life, hour)));
    EXPECT_TRUE(same(Aura::shownPalette({}, 0, hour), Aura::defaultPalette()));
}

TEST(Aura, GrainIsTheGeneratorsTopBytes)
{
    const QImage &grain = Aura::grain();
    ASSERT_EQ(grain.size(), QSize(192, 192));
    // The first bytes, worked out apart from the code (Python: s = (s * a + c) % 2**64; s >> 56).
    const int expected[8] = {44, 170, 179, 188, 55, 100, 246, 16};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grain.constScanLine(0)[i], expected[i]) << i;
    EXPECT_EQ(&Aura::grain(), &grain);
}

TEST(Aura, FieldGlowsInTheCornersOfThePalette)
{
    const Aura::Palette palette = Aura::palette(S::Life, 12);
    const QImage field = Aura::field(palette, 0, 72, 48);
    ASSERT_EQ(field.size(), QSize(72, 48));
    const QColor ground = Aura::ground();
    const QColor topLeft = field.pixelColor(0, 0);
    const QColor middle = field.pixelColor(36, 24);
    // The strongest colour (c0 at 34%) in the top-left corner; the middle is near the ground.
    EXPECT_GT(topLeft.redF() - ground.redF(), 0.15);
    EXPECT_LT(std::abs(middle.redF() - ground.redF()) + std::abs(middle.blueF() - ground.blueF()), 0.2);
    // The drift moves the field.
    EXPECT_NE(Aura::field(palette, 30, 72, 48), field);
}

TEST(SectionBar, ShownPage)
{
    struct Case {
        double position;
        int count;
        int page;
    };
    for (const Case &c : QList<Case>{{2.5, 7, 3}, {2.49, 7, 2}, {-3, 7, 0}, {9, 7, 6}, {std::nan(""), 7, 6},
                                     {0.6, 1, 0}, {1.5, 2, 1}, {0, 0, -1}})
        EXPECT_EQ(shownPageAt(c.position, c.count), c.page) << c.position << " " << c.count;
}

TEST(SectionBar, PillLeadsOnTheSideItMovesTo)
{
    const PillFrame a{0, 0, 60, 30};
    const PillFrame b{62, 0, 80, 30};
    EXPECT_EQ(pillBetween(a, b, 0), a);
    const PillFrame quarter = pillBetween(a, b, 0.25);
    EXPECT_NEAR(quarter.x, 62 * std::pow(0.25, 1.8), 1e-9);
    EXPECT_NEAR(quarter.x + quarter.width, 60 + (142 - 60) * std::pow(0.25, 0.55), 1e-9);
    // Moving left, the left edge leads.
    const PillFrame back = pillBetween(b, a, 0.25);
    EXPECT_NEAR(back.x, 62 - 62 * std::pow(0.25, 0.55), 1e-9);
    // Never narrower than 0.6 of the starting tab; a NaN counts as no move.
    EXPECT_EQ(pillBetween(a, b, std::nan("")), a);
    EXPECT_GE(pillBetween(b, PillFrame{200, 0, 10, 30}, 1).width, 10.0);
}

TEST(DashboardColours, StatusColoursAndBlend)
{
    EXPECT_EQ(DashboardColours::statusGreen(), QColor("#30D158"));
    EXPECT_EQ(&DashboardColours::statusRed(), &DashboardColours::statusRed());
    EXPECT_EQ(DashboardColours::blend(QColor("#102030"), QColor("#FFFFFF"), -1), QColor("#102030"));
    EXPECT_EQ(DashboardColours::blend(QColor("#102030"), QColor(0, 0, 0, 10), 2), QColor("#000000"));
}

} // namespace
} // namespace mivel
