#include "app/colour.h"
#include "app/glass.h"
#include "app/settingsstore.h"

#include "support/testenv.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace mivel;

namespace {
struct Rgb {
    int r, g, b;
};
} // namespace

TEST(Colour, FromHexReadsTheLow24BitsOfASignedNumber)
{
    struct Case {
        const char16_t *text;
        Rgb rgb;
    };
    const Case cases[] = {
        {u"#8B5CF6", {139, 92, 246}},
        {u" #8B5CF6 ", {139, 92, 246}},
        {u"\t8b5cf6\u00A0\u2003", {139, 92, 246}}, // tab and Unicode spaces are trimmed
        {u"#FFF", {0, 15, 255}},                  // no three-digit shorthand
        {u"#FF8B5CF6", {139, 92, 246}},           // eight digits: the last six count
        {u"-1", {255, 255, 255}},                 // two's complement: every bit set
        {u"-FFFFFF", {0, 0, 1}},
        {u"+10", {0, 0, 16}},
        {u"7FFFFFFFFFFFFFFF", {255, 255, 255}},
        {u"-8000000000000000", {0, 0, 0}},        // the smallest 64-bit number still parses
        // Not a number: black.
        {u"zz", {0, 0, 0}},
        {u"", {0, 0, 0}},
        {u"#", {0, 0, 0}},
        {u"##FFFFFF", {0, 0, 0}},
        {u"\n#FFFFFF", {0, 0, 0}},                // line breaks are not trimmed
        {u"#FF FFFF", {0, 0, 0}},
        {u"0x10", {0, 0, 0}},
        {u"8000000000000000", {0, 0, 0}},         // does not fit 64 bits
        {u"-", {0, 0, 0}},
        {u"\uFF11\uFF10", {0, 0, 0}},             // full-width digits are not hex digits
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QColor colour = Color::fromHex(text);
        EXPECT_EQ(colour, QColor::fromRgb(c.rgb.r, c.rgb.g, c.rgb.b)) << text.toStdString();
        EXPECT_EQ(colour.alpha(), 255);
    }
    EXPECT_EQ(Color::fromHex(QStringLiteral(" #8B5CF6 ")), Color::accentViolet());
}

TEST(Colour, InkFollowsThePalettesTextColour)
{
    const QPalette saved = QGuiApplication::palette();
    for (const QColor text : {QColor(Qt::black), QColor(Qt::white), QColor(12, 34, 56)}) {
        QPalette palette = saved;
        palette.setColor(QPalette::WindowText, text);
        QGuiApplication::setPalette(palette);
        const QColor ink = Color::ink78();
        EXPECT_EQ(ink.rgb(), text.rgb());
        EXPECT_NEAR(ink.alphaF(), 0.78, 1e-4);
        EXPECT_NEAR(Color::ink065().alphaF(), 0.065, 1e-4);
        EXPECT_NEAR(Color::ink06().alphaF(), 0.06, 1e-4);
    }
    QGuiApplication::setPalette(saved);
}

TEST(Glass, StyleSettingPicksTheMaterial)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("glass-test"));

    const GlassMaterial dark = preferredGlass(Appearance::Dark, settings);
    EXPECT_EQ(dark.kind, GlassMaterial::Kind::Clear);
    ASSERT_TRUE(dark.tint);
    EXPECT_EQ(dark.tint->rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(dark.tint->alphaF(), 0.66, 1e-4);

    settings.setValue(QStringLiteral("glassStyle"), QStringLiteral("tinted"));
    const GlassMaterial light = preferredGlass(Appearance::Light, settings);
    EXPECT_EQ(light.kind, GlassMaterial::Kind::Clear);
    ASSERT_TRUE(light.tint);
    EXPECT_EQ(light.tint->rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(light.tint->alphaF(), 0.72, 1e-4);

    settings.setValue(QStringLiteral("glassStyle"), QStringLiteral("regular"));
    EXPECT_EQ(preferredGlass(Appearance::Dark, settings), (GlassMaterial{GlassMaterial::Kind::Regular, std::nullopt}));
}
