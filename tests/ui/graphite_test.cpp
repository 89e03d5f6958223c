#include "ui/graphite.h"
#include "ui/themecolours.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

QString hexOf(const QColor &c)
{
    return c.name(QColor::HexRgb).toUpper();
}

TEST(Graphite, PaletteColours)
{
    struct Case {
        QColor colour;
        const char *hex;
        double alpha;
    } cases[] = {
        {Graphite::canvas(), "#0E0E10", 1},     {Graphite::surface(), "#161618", 1},
        {Graphite::raised(), "#1F1F23", 1},     {Graphite::control(), "#232327", 1},
        {Graphite::controlHigh(), "#26262A", 1}, {Graphite::edge(), "#FFFFFF", 0.07},
        {Graphite::hairline(), "#FFFFFF", 0.06}, {Graphite::text(), "#F4F4F5", 1},
        {Graphite::textSecondary(), "#D4D4D8", 1}, {Graphite::textTertiary(), "#A1A1AA", 1},
        {Graphite::textMuted(), "#8E8E96", 1},  {Graphite::textFaint(), "#6B6B73", 1},
        {Graphite::good(), "#4ADE80", 1},       {Graphite::bad(), "#FCA5A5", 1},
        {Graphite::warn(), "#FDBA74", 1},       {Graphite::accent(), "#8B5CF6", 1},
        {Graphite::accentSoft(), "#A78BFA", 1}, {Graphite::accentPale(), "#C4B5FD", 1},
        {Graphite::glassSecondary(), "#FFFFFF", 0.55}, {Graphite::glassTertiary(), "#FFFFFF", 0.40},
        {Graphite::amber(), "#F59E0B", 1},
        {Graphite::white(), "#FFFFFF", 1}, {Graphite::textBright(), "#E4E4E7", 1},
        {Graphite::sheet(), "#141418", 1}, {Graphite::backdrop(), "#0B0B0E", 1},
        {Graphite::badge(), "#2A2A30", 1}, {Graphite::ink(), "#111111", 1},
        {Graphite::goodDeep(), "#22C55E", 1}, {Graphite::red(), "#F87171", 1},
        {Graphite::rose(), "#FB7185", 1}, {Graphite::pink(), "#F472B6", 1},
        {Graphite::pinkPale(), "#F9A8D4", 1}, {Graphite::orange(), "#FB923C", 1},
        {Graphite::yellow(), "#FBBF24", 1}, {Graphite::yellowPale(), "#FDE68A", 1},
        {Graphite::sunPale(), "#FFF3C4", 1}, {Graphite::blue(), "#60A5FA", 1},
        {Graphite::sky(), "#38BDF8", 1}, {Graphite::mint(), "#34D399", 1},
        {Graphite::dusk(), "#2A3156", 1}, {Graphite::claude(), "#E07A52", 1},
        {Graphite::geminiBlue(), "#4C8DF6", 1}, {Graphite::geminiViolet(), "#9B72CB", 1},
        {Graphite::geminiRose(), "#D96570", 1}, {Graphite::claudeTile(), "#3A2418", 1},
        {Graphite::claudeTileDeep(), "#1F1410", 1}, {Graphite::openaiTileDeep(), "#C9C9CF", 1},
        {Graphite::geminiTile(), "#1B2140", 1}, {Graphite::geminiTileDeep(), "#121528", 1},
        {Graphite::cursorTile(), "#26262B", 1}, {Graphite::cursorTileDeep(), "#141417", 1},
        {Graphite::copilotTile(), "#24292F", 1}, {Graphite::copilotTileDeep(), "#15181C", 1},
        {Graphite::otherTile(), "#2A2733", 1}, {Graphite::otherTileDeep(), "#18161E", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hexOf(c.colour), QLatin1String(c.hex));
        EXPECT_NEAR(c.colour.alphaF(), c.alpha, 0.004) << c.hex;
    }
}

TEST(Graphite, BlendMixesInSrgbWithTheFractionClamped)
{
    const QColor red(0xEF, 0x44, 0x44);
    EXPECT_EQ(Graphite::blend(red, Qt::white, 0), red);
    EXPECT_EQ(Graphite::blend(red, Qt::white, 1), QColor(Qt::white));
    EXPECT_EQ(Graphite::blend(red, Qt::white, 2), QColor(Qt::white));
    EXPECT_EQ(Graphite::blend(red, Qt::white, -1), red);
    const QColor mixed = Graphite::blend(QColor(0, 0, 0), QColor(200, 100, 50), 0.5);
    EXPECT_NEAR(mixed.red(), 100, 1);
    EXPECT_NEAR(mixed.green(), 50, 1);
    EXPECT_NEAR(mixed.blue(), 25, 1);
    // The result is opaque even when the inputs aren't.
    EXPECT_EQ(Graphite::blend(Graphite::edge(), Graphite::hairline(), 0.5).alphaF(), 1.0f);
}

TEST(GraphiteButton, MetricsBySize)
{
    using K = GraphiteButtonStyle::Kind;
    struct Case {
        K kind;
        ControlSize size;
        double radius, font, height, padding;
    } cases[] = {
        {K::Plain, ControlSize::Mini, 8, 12, 26, 10},      {K::Prominent, ControlSize::Mini, 8, 12, 26, 10},
        {K::Plain, ControlSize::Small, 8, 12, 26, 10},     {K::Prominent, ControlSize::Small, 8, 12, 26, 10},
        {K::Plain, ControlSize::Regular, 9, 12.5, 30, 12}, {K::Prominent, ControlSize::Regular, 9, 12.5, 30, 14},
        {K::Plain, ControlSize::ExtraLarge, 9, 12.5, 30, 12}, {K::Prominent, ControlSize::ExtraLarge, 9, 12.5, 30, 14},
        {K::Plain, ControlSize::Large, 9, 13, 34, 14},     {K::Prominent, ControlSize::Large, 9, 13, 34, 16},
    };
    for (const Case &c : cases) {
        const auto s = GraphiteButtonStyle::of(c.kind, c.size, {});
        EXPECT_EQ(s.cornerRadius, c.radius);
        EXPECT_EQ(s.fontSize, c.font);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.horizontalPadding, c.padding);
    }
}

TEST(GraphiteButton, ColoursAndOpacityByState)
{
    using K = GraphiteButtonStyle::Kind;
    const auto plain = GraphiteButtonStyle::of(K::Plain, ControlSize::Regular, {});
    EXPECT_EQ(plain.fill, Graphite::control());
    EXPECT_NEAR(plain.border.alphaF(), 0.08, 0.004);
    EXPECT_EQ(hexOf(plain.foreground), QStringLiteral("#E4E4E7"));
    EXPECT_FALSE(plain.semibold);

    const auto hovered = GraphiteButtonStyle::of(K::Plain, ControlSize::Regular, {.hovered = true});
    EXPECT_EQ(hexOf(hovered.fill), QStringLiteral("#2A2A2F"));
    EXPECT_NEAR(hovered.border.alphaF(), 0.14, 0.004);

    const auto prominent = GraphiteButtonStyle::of(K::Prominent, ControlSize::Regular, {.hovered = true});
    EXPECT_EQ(hexOf(prominent.fill), QStringLiteral("#8B5CF6"));
    EXPECT_NEAR(prominent.fill.alphaF(), 0.88, 0.004);
    EXPECT_NEAR(prominent.border.alphaF(), 0.12, 0.004);
    EXPECT_TRUE(prominent.semibold);

    // Disabled wins over pressed; a pressed, hovered button keeps the hovered look at 0.75.
    EXPECT_EQ(GraphiteButtonStyle::of(K::Prominent, ControlSize::Small, {.pressed = true, .enabled = false}).opacity, 0.45);
    const auto pressed = GraphiteButtonStyle::of(K::Plain, ControlSize::Small, {.hovered = true, .pressed = true});
    EXPECT_EQ(pressed.opacity, 0.75);
    EXPECT_EQ(hexOf(pressed.fill), QStringLiteral("#2A2A2F"));
    const auto disabled = GraphiteButtonStyle::of(K::Plain, ControlSize::Small, {.enabled = false});
    EXPECT_EQ(disabled.fill, Graphite::control());
}

TEST(IconWell, TintedAndPlain)
{
    const IconWellColours plain = IconWellColours::of(nullptr);
    EXPECT_EQ(plain.symbol, Graphite::textTertiary());
    EXPECT_EQ(plain.fill, Graphite::raised());
    const QColor red(0xEF, 0x44, 0x44);
    const IconWellColours tinted = IconWellColours::of(&red);
    EXPECT_EQ(tinted.symbol, Graphite::blend(red, Qt::white, 0.35));
    EXPECT_EQ(hexOf(tinted.fill), QStringLiteral("#EF4444"));
    EXPECT_NEAR(tinted.fill.alphaF(), 0.12, 0.004);
}

TEST(MivelMark, DotsScaleFromTheGrid)
{
    const QList<QRectF> at24 = mivelMarkDots(24);
    ASSERT_EQ(at24.size(), 8);
    EXPECT_EQ(at24[0], QRectF(8 - 0.9, 9 - 0.9, 1.8, 1.8));
    EXPECT_EQ(at24[7], QRectF(17 - 0.7, 15 - 0.7, 1.4, 1.4));
    const QList<QRectF> at48 = mivelMarkDots(48);
    for (int i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(at48[i].x(), 2 * at24[i].x());
        EXPECT_DOUBLE_EQ(at48[i].width(), 2 * at24[i].width());
    }
}

TEST(ThemeColours, PrimaryAtTheThemesOpacitiesFollowsTheAppearance)
{
    EXPECT_EQ(ThemeColours::violet(), QColor(0x8B, 0x5C, 0xF6));
    for (Appearance a : {Appearance::Light, Appearance::Dark}) {
        const QColor primary = ThemeColours::primary(a);
        EXPECT_EQ(ThemeColours::ink(a).rgb(), primary.rgb());
        EXPECT_NEAR(ThemeColours::ink(a).alphaF(), 0.78, 0.004);
        EXPECT_NEAR(ThemeColours::inkSoft(a).alphaF(), 0.58, 0.004);
        EXPECT_NEAR(ThemeColours::chipFill(a).alphaF(), 0.10, 0.004);
        EXPECT_NEAR(ThemeColours::hoverFill(a).alphaF(), 0.09, 0.004);
        EXPECT_NEAR(ThemeColours::outline(a).alphaF(), 0.07, 0.004);
        EXPECT_NEAR(ThemeColours::softFill(a).alphaF(), 0.06, 0.004);
    }
    EXPECT_GT(ThemeColours::primary(Appearance::Dark).lightness(), 200);
    EXPECT_LT(ThemeColours::primary(Appearance::Light).lightness(), 60);
}

} // namespace
} // namespace mivel
