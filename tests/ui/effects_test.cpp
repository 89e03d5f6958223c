#include "app/settingsstore.h"
#include "support/testenv.h"
#include "ui/morningcurtain.h"
#include "ui/sectionart.h"
#include "ui/stardust.h"
#include "ui/weatherlook.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace mivel {
namespace {

// --- weather glass ---

TEST(WeatherLook, ChoosesTheLookFirstMatchWins)
{
    struct Case {
        const char *why;
        std::optional<WeatherNow> weather;
        GlassWeather look;
    } cases[] = {
        {"no weather", std::nullopt, GlassWeather::Clear},
        {"showers whatever the temperature", WeatherNow{-5, 0, QStringLiteral("cloud.sun"), QStringLiteral("Light showers")}, GlassWeather::Rain},
        {"a thunderstorm names a storm", WeatherNow{35, 0, QStringLiteral("cloud.bolt"), QStringLiteral("Thunderstorms")}, GlassWeather::Rain},
        {"the symbol alone", WeatherNow{20, 0, QStringLiteral("cloud.drizzle.fill"), QStringLiteral("Cloudy")}, GlassWeather::Rain},
        {"dry, 59 %", WeatherNow{20, 59, QStringLiteral("cloud"), QStringLiteral("Cloudy")}, GlassWeather::Clear},
        {"dry, 60 %", WeatherNow{20, 60, QStringLiteral("cloud"), QStringLiteral("Cloudy")}, GlassWeather::Rain},
        {"-3 degrees", WeatherNow{-3, 0, QStringLiteral("sun.max"), QStringLiteral("Sunny")}, GlassWeather::Frost},
        {"4 degrees", WeatherNow{4, 0, QStringLiteral("sun.max"), QStringLiteral("Sunny")}, GlassWeather::Clear},
        {"29 degrees", WeatherNow{29, 0, QStringLiteral("sun.max"), QStringLiteral("Sunny")}, GlassWeather::Clear},
        {"30 degrees", WeatherNow{30, 0, QStringLiteral("sun.max"), QStringLiteral("Sunny")}, GlassWeather::Haze},
        {"case does not matter", WeatherNow{10, 0, QString(), QStringLiteral("RAIN")}, GlassWeather::Rain},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WeatherLook::from(c.weather), c.look) << c.why;
}

TEST(WeatherLook, RainDropIsALitOval)
{
    const QImage drop = WeatherLook::rainDrop();
    ASSERT_EQ(drop.size(), QSize(14, 20));
    // Clear outside the oval, brighter toward its upper left than its lower right.
    EXPECT_EQ(drop.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(drop.pixelColor(13, 19).alpha(), 0);
    EXPECT_GT(drop.pixelColor(5, 7).alpha(), drop.pixelColor(9, 15).alpha());
    EXPECT_TRUE(WeatherLook::rainDropUrl().startsWith(QLatin1String("data:image/png;base64,")));
    const QImage fade = WeatherLook::rainFade();
    EXPECT_NEAR(fade.pixelColor(0, 0).alphaF(), 1.0, 0.01);
    EXPECT_NEAR(fade.pixelColor(fade.width() - 1, 0).alphaF(), 0.44, 0.01);
}

TEST(WeatherLook, StillDropsAre30InsideTheFrame)
{
    QRandomGenerator random(42);
    const QList<QRectF> drops = WeatherLook::stillDrops(QSizeF(300, 120), random);
    ASSERT_EQ(drops.size(), 30);
    for (const QRectF &d : drops) {
        EXPECT_GE(d.x(), 0);
        EXPECT_LE(d.x(), 300);
        EXPECT_GE(d.y(), 0);
        EXPECT_LE(d.y(), 120);
        const double s = d.width() / 6;
        EXPECT_GE(s, 0.5 - 1e-9);
        EXPECT_LE(s, 1.2 + 1e-9);
        EXPECT_NEAR(d.height(), 9 * s, 1e-9);
    }
    // Placed anew each time.
    EXPECT_NE(WeatherLook::stillDrops(QSizeF(300, 120), random), drops);
}

// --- section art ---

TEST(SectionArt, PicturesAndTintsBySection)
{
    EXPECT_EQ(SectionArt::imageName(QStringLiteral("health")), QStringLiteral("SectionHealth"));
    EXPECT_EQ(SectionArt::tintHex(QStringLiteral("trips")), QStringLiteral("#EC4899"));
    EXPECT_EQ(SectionArt::tintHex(QStringLiteral("home")), QStringLiteral("#F97316"));
    EXPECT_FALSE(SectionArt::imageName(QStringLiteral("Health")));
    for (const char *section : SectionArt::kSections) {
        EXPECT_TRUE(SectionArt::imageName(QString::fromLatin1(section))) << section;
        EXPECT_TRUE(SectionArt::tintHex(QString::fromLatin1(section))) << section;
    }
}

TEST(SectionArt, TiltIsMeasuredInPictureHeights)
{
    // The centre of a square picture: no tilt, no sheen.
    EXPECT_EQ(SectionArt::tilt(QPointF(80, 80), 160), QPointF(0, 0));
    EXPECT_FALSE(SectionArt::sheenVisible(SectionArt::tilt(QPointF(80, 80), 160)));
    // A picture twice as wide as high: near its right edge the tilt passes 0.5, over 12 degrees.
    const QPointF wide = SectionArt::tilt(QPointF(310, 80), 160);
    EXPECT_GT(wide.x(), 0.5);
    EXPECT_GT(SectionArt::angles(wide, false).x(), 12);
    // Heights below 1 divide by 1.
    EXPECT_EQ(SectionArt::tilt(QPointF(2, 3), 0.25), QPointF(1.5, 2.5));
    // Reduced motion: no turn, yet the sheen still follows the pointer.
    EXPECT_EQ(SectionArt::angles(QPointF(0.3, -0.2), true), QPointF(0, 0));
    EXPECT_EQ(SectionArt::angles(QPointF(0.3, -0.2), false), QPointF(0.3 * 24, 0.2 * 24));
    const SectionArt::SheenStops s = SectionArt::sheen(QPointF(0.25, 0));
    EXPECT_DOUBLE_EQ(s.start, 0.40);
    EXPECT_DOUBLE_EQ(s.peak, 0.55);
    EXPECT_DOUBLE_EQ(s.end, 0.70);
}

// --- stardust ---

TEST(Stardust, SamplesEveryThirdPixelAboveTheAlphaLimit)
{
    QImage image(10, 7, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(3, 3, QColor(255, 255, 255, 121)); // on the grid, opaque enough
    image.setPixelColor(6, 0, QColor(255, 255, 255, 120)); // on the grid, not opaque enough
    image.setPixelColor(4, 3, QColor(255, 255, 255, 255)); // off the grid
    image.setPixelColor(9, 6, QColor(255, 255, 255, 255)); // on the grid
    EXPECT_EQ(Stardust::sample(image), (QList<QPointF>{QPointF(3, 3), QPointF(9, 6)}));
    EXPECT_TRUE(Stardust::sample(QImage()).isEmpty());
}

TEST(Stardust, RendersTheFigureAndNothingForEmptyText)
{
    const QImage figure = Stardust::render(QStringLiteral("1,284"), Stardust::font(46));
    ASSERT_FALSE(figure.isNull());
    const QList<QPointF> dots = Stardust::sample(figure);
    // Roughly a ninth of the opaque pixels, and plenty of them for a 46-point figure.
    EXPECT_GT(dots.size(), 50);
    EXPECT_TRUE(Stardust::render(QString(), Stardust::font(46)).isNull());
}

TEST(Stardust, DotsFlyInToTheirTargets)
{
    const QPointF target(40, 20);
    const Stardust::Dot atEnd = Stardust::dot(5, target, 1, 200);
    EXPECT_EQ(atEnd.centre, target);
    EXPECT_NEAR(atEnd.radius, 1.6, 1e-9);
    EXPECT_NEAR(atEnd.colour.alphaF(), 1.0, 0.01);
    const Stardust::Dot atStart = Stardust::dot(5, target, 0, 200);
    EXPECT_NEAR(atStart.radius, 2.08, 1e-9);
    EXPECT_NEAR(atStart.colour.alphaF(), 0.4, 0.01);
    // Dot 0 starts 90 points right of its target (phase 0).
    EXPECT_EQ(Stardust::dot(0, target, 0, 200).centre, QPointF(130, 20));
    // Indices 97 apart start from the same offset.
    const QPointF a = Stardust::dot(3, target, 0, 200).centre - target;
    const QPointF b = Stardust::dot(100, target, 0, 200).centre - target;
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
    // A canvas of width 0 counts as 1 wide for the hue.
    EXPECT_EQ(Stardust::dot(0, QPointF(0, 0), 1, 0).colour, Stardust::dot(0, QPointF(0, 0), 1, 1).colour);
    EXPECT_DOUBLE_EQ(Stardust::ease(0.5), 0.875);
}

// --- morning curtain ---

class MorningCurtainTest : public ::testing::Test
{
protected:
    test::TempFolder folder;
    QDateTime at(int day, int hour) const
    {
        return QDateTime(QDate(2025, 3, day), QTime(hour, 0)); // local time: the user's calendar day
    }
};

TEST_F(MorningCurtainTest, PlaysOncePerDayAcrossLaunches)
{
    {
        SettingsStore settings(folder.path(), QStringLiteral("curtain"));
        EXPECT_TRUE(MorningCurtain::claim(settings, at(10, 8), MorningCurtain::Motion::Full, MorningCurtain::Run::Normal));
        EXPECT_FALSE(MorningCurtain::claim(settings, at(10, 18), MorningCurtain::Motion::Full, MorningCurtain::Run::Normal));
        settings.sync();
    }
    // A relaunch the same day: the stored day holds.
    SettingsStore again(folder.path(), QStringLiteral("curtain"));
    EXPECT_FALSE(MorningCurtain::claim(again, at(10, 22), MorningCurtain::Motion::Full, MorningCurtain::Run::Normal));
    EXPECT_TRUE(MorningCurtain::claim(again, at(11, 0), MorningCurtain::Motion::Full, MorningCurtain::Run::Normal));
}

TEST_F(MorningCurtainTest, ReducedMotionAndTestRunsStoreNothing)
{
    SettingsStore settings(folder.path(), QStringLiteral("curtain"));
    EXPECT_FALSE(MorningCurtain::claim(settings, at(12, 8), MorningCurtain::Motion::Reduced, MorningCurtain::Run::Normal));
    EXPECT_FALSE(MorningCurtain::claim(settings, at(12, 8), MorningCurtain::Motion::Full, MorningCurtain::Run::Test));
    EXPECT_FALSE(settings.contains(QLatin1String(MorningCurtain::kDayKey)));
    // Reduce motion turned off later that day: it still plays once.
    EXPECT_TRUE(MorningCurtain::claim(settings, at(12, 9), MorningCurtain::Motion::Full, MorningCurtain::Run::Normal));
}

TEST_F(MorningCurtainTest, TheDayIsTheLocalCalendarDay)
{
    qputenv("TZ", "Europe/Rome");
    tzset();
    // The day clocks go forward is 23 hours long; its start is still local midnight.
    const QDateTime spring(QDate(2025, 3, 30), QTime(12, 0), QTimeZone(QByteArrayLiteral("Europe/Rome")));
    const double start = MorningCurtain::dayStart(spring);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(start)).toLocalTime().time(), QTime(0, 0));
    EXPECT_EQ(MorningCurtain::dayStart(spring.addSecs(11 * 3600 + 59 * 60)), start);
    qunsetenv("TZ");
    tzset();
}

} // namespace
} // namespace mivel
