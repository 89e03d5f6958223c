// The side chat rendered in a small host window with a scripted chat: the edge tab, the empty
// drawer with recent chats, a running request and a finished answer (text with a code block, a
// tool row, an error). Pictures go under the build folder (tests/agent/sidechat/render-<platform>/)
// for a person to look at; the test checks sizes and a few key pixels.
#include "sidechatdoubles.h"

#include "agent/sidechat/qml/sidechatkit.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

QString outputFolder()
{
    const QString folder = QStringLiteral(MIVEL_RENDER_OUTPUT) + QStringLiteral("-") + QGuiApplication::platformName();
    QDir().mkpath(folder);
    return folder;
}

bool near(const QColor &a, const QColor &b, int tolerance = 14)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class SideChatRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferDark);
        UiServices::instance().setAppearance(&appearance);
        f.engine->script = {
            EngineEvent::text(QStringLiteral("Your Mac is busy with two apps:\n\n- **Xcode** uses 4.1 GB\n- Chrome has 38 tabs open\n\n")),
            EngineEvent::toolStarted(QStringLiteral("t1"), QStringLiteral("mac_vitals")),
            GateStep{},
            EngineEvent::toolFinished(QStringLiteral("t1"), false),
            EngineEvent::text(QStringLiteral("To see the rest:\n```bash\n$ top -o mem  # by memory\nps aux | head -n <count>\n```\nClose what you don't need.")),
            EngineEvent::finished(std::nullopt),
        };
        f.saved = {savedChat(QStringLiteral("Why is the fan so loud?"), f.now.addSecs(-3600)),
                   savedChat(QStringLiteral("Free up some space"), f.now.addDays(-1)),
                   savedChat(QStringLiteral("What's draining my battery?"), f.now.addDays(-3))};
        side = f.makeSide();

        prepareSideChat(engine);
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setInitialProperties({{QStringLiteral("side"), QVariant::fromValue<QObject *>(side.get())}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1000, 760);
        view->setSource(QUrl::fromLocalFile(QStringLiteral(MIVEL_SIDECHAT_HOST_QML)));
        ASSERT_EQ(view->status(), QQuickView::Ready)
            << qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        UiServices::instance().setAppearance(nullptr);
    }

    QImage shoot(const QString &name)
    {
        for (int i = 0; i < 6; ++i) {
            view->update();
            QTest::qWait(30);
        }
        QImage image = view->grabWindow();
        image.save(outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *item(const QString &name) const { return find(view->rootObject(), name); }
    QColor pixel(const QImage &image, QQuickItem *of, QPointF at) const
    {
        const QPointF p = of->mapToScene(at) * image.devicePixelRatio();
        return image.pixelColor(p.toPoint());
    }

    SideChatFixture f;
    std::unique_ptr<SideChat> side;
    FakeAppearanceSettings appearance;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
};

TEST_F(SideChatRender, ClosedShowsTheSpectrumTab)
{
    const QImage image = shoot(QStringLiteral("edge"));
    ASSERT_EQ(image.size(), QSize(1000, 760) * image.devicePixelRatio());
    QQuickItem *tab = item(QStringLiteral("edgeTab"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->size(), QSizeF(6, 160));
    // The strip runs from amber at the top to green at the bottom.
    EXPECT_TRUE(near(pixel(image, tab, {2, 1}), QColor(0xF5, 0x9E, 0x0B), 30)) << qPrintable(pixel(image, tab, {2, 1}).name());
    EXPECT_TRUE(near(pixel(image, tab, {2, 158}), QColor(0x10, 0xB9, 0x81), 30)) << qPrintable(pixel(image, tab, {2, 158}).name());
    // No dimming over the page.
    EXPECT_TRUE(near(pixel(image, item(QStringLiteral("card2")), {100, 100}), QColor(0xE4, 0xE4, 0xE7), 4));

    QTest::mouseMove(view.get(), QPoint(8, 52 + 354));
    const QImage expanded = shoot(QStringLiteral("edge-expanded"));
    EXPECT_EQ(tab->size(), QSizeF(38, 210));
    // Dark inside, beside the rotated label.
    EXPECT_TRUE(near(pixel(expanded, tab, {4, 105}).darker(100), QColor(0x1A, 0x1A, 0x1E), 30));
}

TEST_F(SideChatRender, EmptyDrawerWithRecentChats)
{
    side->show();
    const QImage image = shoot(QStringLiteral("drawer-empty"));
    QQuickItem *drawer = item(QStringLiteral("sideChatDrawer"));
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->width(), 420);
    EXPECT_EQ(drawer->height(), 760 - 52 - 24);
    EXPECT_EQ(drawer->mapToScene({0, 0}), QPointF(14, 64));
    // The scrim dims the page to 70 %.
    const QColor card = pixel(image, item(QStringLiteral("card2")), {100, 100});
    EXPECT_TRUE(near(card, QColor(0xE4 * 7 / 10, 0xE4 * 7 / 10, 0xE7 * 7 / 10), 6)) << qPrintable(card.name());
    // The send key is drawn faded (nothing to send): its light fill at 35 % over the dark drawer.
    QQuickItem *send = item(QStringLiteral("sendKey"));
    ASSERT_TRUE(send);
    EXPECT_LT(pixel(image, send, {4, 15}).lightness(), 140);
    EXPECT_EQ(send->height(), 30);
    // The drawer's fill is dark.
    EXPECT_LT(pixel(image, drawer, {210, 300}).lightness(), 60);
}

TEST_F(SideChatRender, ARunningRequestAndItsAnswer)
{
    side->show();
    side->ask(DashboardSection::Mac, QStringLiteral("Why is my Mac slow?"));
    ASSERT_TRUE(runUntil([&] { return side->chat().turns().first()->items().size() == 2; }));
    const QImage running = shoot(QStringLiteral("drawer-running"));
    QQuickItem *rim = item(QStringLiteral("rim"));
    ASSERT_TRUE(rim);
    EXPECT_EQ(rim->size(), QSizeF(420, 760 - 52 - 24));
    // The rim's line shows a spectrum colour along the drawer's left edge (the most saturated
    // pixel across the line: renderers spread its 1.3 points differently).
    int saturation = 0;
    for (double x : {-1.0, 0.0, 0.6, 1.2, 2.0})
        saturation = std::max(saturation, pixel(running, rim, {x, 340}).saturation());
    EXPECT_GT(saturation, 80);
    QQuickItem *send = item(QStringLiteral("sendKey"));
    EXPECT_EQ(send->property("text").toString(), QStringLiteral("Stop"));
    EXPECT_TRUE(near(pixel(running, send, {3, 15}), QColor(0xF4, 0xF4, 0xF5), 6));

    ++f.engine->gates->opened;
    ASSERT_TRUE(runUntil([&] { return !side->running(); }));
    const QImage answered = shoot(QStringLiteral("drawer-answer"));
    EXPECT_FALSE(item(QStringLiteral("rim")));
    EXPECT_EQ(item(QStringLiteral("subtitle"))->property("text").toString(), QStringLiteral("On Computer"));

    // A failure shows as an error row in the next turn.
    f.engine->script = {EngineFailure::offline(QStringLiteral("The Mac is offline."))};
    side->ask(DashboardSection::Mac, QStringLiteral("And the battery?"));
    ASSERT_TRUE(runUntil([&] { return !side->running(); }));
    shoot(QStringLiteral("drawer-error"));
    Q_UNUSED(answered);
}

// On a light desktop the drawer's answers are still light on its dark glass, and the page's
// light cards behind it don't show through.
TEST_F(SideChatRender, OnALightDesktopTheAnswerReadsAndThePageStaysBehind)
{
    appearance.setColorScheme(AppearanceSettings::ColorScheme::PreferLight);
    side->show();
    side->ask(DashboardSection::Mac, QStringLiteral("Why is my Mac slow?"));
    ++f.engine->gates->opened;
    ASSERT_TRUE(runUntil([&] { return !side->running(); }));
    const QImage light = shoot(QStringLiteral("drawer-answer-light"));

    // The engine that shows the side chat draws with the dark look.
    QQmlComponent probe(&engine);
    probe.setData("import QtQuick\nimport Mivel.Ui\nQtObject { property bool dark: Appearance.dark; "
                  "property color primary: Theme.primary }",
                  QUrl());
    std::unique_ptr<QObject> look(probe.create());
    ASSERT_TRUE(look) << probe.errorString().toStdString();
    EXPECT_TRUE(look->property("dark").toBool());
    EXPECT_GT(look->property("primary").value<QColor>().lightness(), 180);

    QQuickItem *answer = item(QStringLiteral("answer"));
    ASSERT_TRUE(answer);
    // The brightest pixel of the answer's first lines is its text: light on the dark ground.
    int brightest = 0;
    for (int y = 4; y < 60; y += 2)
        for (int x = 4; x < int(answer->width()) - 4; x += 2)
            brightest = std::max(brightest, pixel(light, answer, {double(x), double(y)}).lightness());
    EXPECT_GT(brightest, 180) << "the answer's text is dark on the drawer";

    // Over the first card behind the drawer, where no bubble lies: the drawer's own dark.
    QQuickItem *card = item(QStringLiteral("card0"));
    QQuickItem *drawer = item(QStringLiteral("drawerFill"));
    ASSERT_TRUE(card && drawer);
    const QPointF inDrawer = drawer->mapFromItem(card, QPointF(40, card->height() - 6));
    ASSERT_TRUE(drawer->contains(inDrawer));
    const QColor behind = pixel(light, drawer, inDrawer);
    EXPECT_LT(behind.lightness(), 40) << "the page shows through the drawer";
}

} // namespace
} // namespace mivel::test
