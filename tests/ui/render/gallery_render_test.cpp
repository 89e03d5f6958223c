// Loads the kit's gallery and saves a picture of every page under the build folder
// (tests/ui/render-<platform>/), so that a person can look at them; checks the sizes and a few
// key pixels of what must be there whatever the renderer.
#include "ui/appearanceqml.h"
#include "ui/fakeappearancesettings.h"
#include "ui/graphite.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel {
namespace {

QString outputFolder()
{
    const QString folder = QStringLiteral(MIVEL_RENDER_OUTPUT) + QStringLiteral("-") + QGuiApplication::platformName();
    QDir().mkpath(folder);
    return folder;
}

// Whether a view was made in this process (the renderer is chosen before the first).
bool viewMade = false;

class GalleryRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferDark);
        UiServices::instance().setAppearance(&appearance);
        viewMade = true;
        view = std::make_unique<QQuickView>(&engine, nullptr);
        prepareUiKit(engine);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(960, 640);
        view->setSource(QUrl::fromLocalFile(QStringLiteral(MIVEL_GALLERY_QML)));
        ASSERT_EQ(view->status(), QQuickView::Ready) << qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        UiServices::instance().setAppearance(nullptr);
    }

    // Shows a page and returns its picture, saved as <name>.png.
    QImage show(const QString &page, const QString &name)
    {
        view->rootObject()->setProperty("page", page);
        // A few frames: images, fonts and layouts settle.
        for (int i = 0; i < 6; ++i) {
            view->update();
            QTest::qWait(30);
        }
        QImage image = view->grabWindow();
        image.save(outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    // Views made by repeaters aren't QObject children of the page: search the item tree.
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *item(const QString &name) const
    {
        return find(view->rootObject(), name);
    }
    // The colour at a point of an item, in the window's picture.
    QColor pixelOf(const QImage &image, const QString &name, QPointF at) const
    {
        QQuickItem *found = item(name);
        if (!found)
            return {};
        const QPointF p = found->mapToScene(at) * image.devicePixelRatio();
        return image.pixelColor(p.toPoint());
    }

    FakeAppearanceSettings appearance;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
};

bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(GalleryRender, SmallControls)
{
    const QImage image = show(QStringLiteral("controls"), QStringLiteral("controls"));
    ASSERT_EQ(image.size(), QSize(960, 640) * image.devicePixelRatio());
    EXPECT_EQ(item(QStringLiteral("iconButtonOff"))->size(), QSizeF(26, 26));
    EXPECT_EQ(item(QStringLiteral("keycapNarrow"))->size(), QSizeF(20, 18));
}

TEST_F(GalleryRender, GraphiteKit)
{
    const QImage image = show(QStringLiteral("graphite"), QStringLiteral("graphite"));
    QQuickItem *prominent = item(QStringLiteral("prominentButton"));
    ASSERT_TRUE(prominent);
    EXPECT_EQ(prominent->height(), 26);
    // The prominent button is filled with the accent, the plain one with the control colour.
    EXPECT_TRUE(near(pixelOf(image, QStringLiteral("prominentButton"), {5, 13}), Graphite::accent()));
    EXPECT_TRUE(near(pixelOf(image, QStringLiteral("plainButton"), {5, 13}), Graphite::control()));
    // The mark's dots are white on the violet disc.
    const QRectF firstDot = mivelMarkDots(48).first();
    EXPECT_TRUE(near(pixelOf(image, QStringLiteral("mark"), firstDot.center()), Qt::white, 40));
}

TEST_F(GalleryRender, BentoKit)
{
    const QImage image = show(QStringLiteral("bento"), QStringLiteral("bento"));
    EXPECT_EQ(item(QStringLiteral("sideCell"))->width(), 300);
    EXPECT_EQ(item(QStringLiteral("wideCell"))->width(), 616);
    // The selected segment is the light one.
    QQuickItem *selected = item(QStringLiteral("segment1"));
    ASSERT_TRUE(selected);
    EXPECT_TRUE(near(pixelOf(image, QStringLiteral("segment1"), {4, 18}), QColor(0xF5, 0xF5, 0xF7)));
}

TEST_F(GalleryRender, Effects)
{
    const QImage image = show(QStringLiteral("effects"), QStringLiteral("effects"));
    // Still: the stardust figure is plain text at once.
    EXPECT_EQ(item(QStringLiteral("stardust"))->property("textVisible").toBool(), true);
    Q_UNUSED(image);
}

TEST_F(GalleryRender, CardsDarkAndLight)
{
    show(QStringLiteral("cards"), QStringLiteral("cards-dark"));
    appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    const QImage light = show(QStringLiteral("cards"), QStringLiteral("cards-light"));
    // On light the page is light and the plan card's title is dark ink.
    EXPECT_GT(light.pixelColor(4, 4).lightness(), 200);
    EXPECT_EQ(find(item(QStringLiteral("listCard")), QStringLiteral("toggle"))->property("text").toString(),
              QStringLiteral("Show 2 more"));
}

TEST_F(GalleryRender, GlassCharts)
{
    const QImage image = show(QStringLiteral("charts"), QStringLiteral("charts"));
    // The glow line's last point is a white dot; a one-value line keeps its label inside.
    QQuickItem *line = item(QStringLiteral("glowLine"));
    ASSERT_TRUE(line);
    const QVariantList points = line->property("points").toList();
    ASSERT_EQ(points.size(), 7);
    const QVariantMap last = points.last().toMap();
    EXPECT_TRUE(near(pixelOf(image, QStringLiteral("glowLine"), {last[QStringLiteral("x")].toDouble(), last[QStringLiteral("y")].toDouble()}),
                     Qt::white, 30));
    QQuickItem *single = item(QStringLiteral("glowLineSingle"));
    QQuickItem *label = find(single, QStringLiteral("label"));
    ASSERT_TRUE(label);
    EXPECT_GE(label->x(), 0);
    EXPECT_LE(label->x() + label->width(), single->width());
}

// Whether Qt's graphical effects module (and with it Qt Shader Tools, about 7 MB) was loaded
// into this process.
bool graphicalEffectsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqtgraphicaleffectsplugin");
}

// Where the renderer draws shader effects the kit's effects are loaded and drawn: the hot dial's
// glow tints the page just outside the top of its ring (the ring and the page are grey there).
TEST_F(GalleryRender, EffectsDrawnWhereTheRendererDrawsThem)
{
    const QImage image = show(QStringLiteral("charts"), QStringLiteral("charts-glow"));
    const QColor outside = pixelOf(image, QStringLiteral("dialHot"), {75, -8});
    const QColor page = pixelOf(image, QStringLiteral("dialHot"), {75, -24});
    if (view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software || !AppearanceQml::effects()) {
        EXPECT_TRUE(near(outside, page, 4)) << qPrintable(outside.name());
        EXPECT_FALSE(graphicalEffectsLoaded()) << "a renderer that draws no effect loaded them";
        return;
    }
    EXPECT_GT(outside.red() - outside.blue(), 20) << "no glow: " << qPrintable(outside.name());
    EXPECT_TRUE(graphicalEffectsLoaded());
}

// What Qt's graphical effects say when their shader builder starts (it builds the blur shaders of
// Glow and DropShadow at run time) and finds no OpenGL to ask.
QStringList shaderBuilderStarts;
QtMessageHandler previousHandler = nullptr;
void noteShaderBuilder(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("to resolve capabilities")))
        shaderBuilderStarts << message;
    previousHandler(type, context, message);
}

// Under the software renderer no view makes a shader effect: one gated on GraphicsInfo alone was
// made while its item wasn't in a window yet (the API reads Unknown then), its blur shader built
// and the effect dropped once the item was shown. Only a process that made no view before can
// see it (CTest runs it alone: UiRenderNoShaderBuilt).
TEST(SoftwareRenderer, MakesNoShaderEffect)
{
    if (viewMade)
        GTEST_SKIP() << "a view was made before in this process; run alone";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    EXPECT_FALSE(AppearanceQml::effects()) << "the software renderer draws no shader effects";
    FakeAppearanceSettings appearance;
    UiServices::instance().setAppearance(&appearance);
    shaderBuilderStarts.clear();
    previousHandler = qInstallMessageHandler(noteShaderBuilder);
    {
        QQmlEngine engine;
        prepareUiKit(engine);
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(960, 640);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(MIVEL_GALLERY_QML)));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        for (const char *page : {"controls", "graphite", "bento", "effects", "cards", "charts"}) {
            view.rootObject()->setProperty("page", QString::fromLatin1(page));
            QTest::qWait(30);
        }
    }
    qInstallMessageHandler(previousHandler);
    UiServices::instance().setAppearance(nullptr);
    EXPECT_TRUE(shaderBuilderStarts.isEmpty()) << qPrintable(shaderBuilderStarts.value(0));
    // Nor is Qt's graphical effects module imported: it loads Qt Shader Tools, whose 7 MB stay.
    EXPECT_FALSE(graphicalEffectsLoaded()) << "the views imported Qt5Compat.GraphicalEffects";
}

} // namespace
} // namespace mivel
