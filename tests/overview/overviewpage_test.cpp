// The overview on the today page as the dashboard shows it: the page's holder loads the cards
// for the model it is given, the summary line and each section's figure are drawn as the model
// says (outside words as plain text), and a click on a card opens its section at the tile's focus.

#include "../support/finditem.h"
#include "../support/wait.h"

#include "day/qml/dayviews.h"
#include "overview/overviewmodel.h"
#include "overview/qml/overviewviews.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::overview;

TEST(OverviewPage, TheTodayPageDrawsTheCardsAndACardOpensItsSection)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QTimeZone zone("Europe/Berlin");
    Feed feed;
    feed.now = [zone] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0), zone); };
    feed.clock = [zone] {
        TripClock c;
        c.zone = zone;
        c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        c.hours = HourCycle::TwentyFour;
        return c;
    };
    feed.day = [zone](Inputs &in) {
        brief::Brief b;
        brief::Event e;
        e.uid = e.title = QStringLiteral("<b>Review</b>");
        e.start = QDateTime(QDate(2026, 3, 10), QTime(10, 0), zone);
        e.end = e.start.addSecs(1800);
        e.id = brief::eventId(e.uid, e.start);
        b.events = {e};
        in.brief = b;
        in.trips = QList<Trip>{};
        in.promises = QList<brief::Promise>{};
        in.memoryOn = false;
    };
    feed.stores = [](QDateTime now, QList<Trip>) {
        Inputs in;
        in.now = now;
        in.readiness.tier = health::Readiness::Tier::Steady;
        in.readiness.recovery = 64;
        in.training.weeks = QList<TrainingWeek>(8, TrainingWeek{0, 0});
        in.training.weeks.last() = {90, 2};
        in.training.thisWeek = 2;
        return in;
    };
    QUrl opened;
    feed.openUrl = [&](const QUrl &url) { opened = url; };
    OverviewModel model(feed);

    QQmlEngine engine;
    day::prepareTodayPage(engine);
    prepareOverviewViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1300, 900);
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{QStringLiteral("overview"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(made.get());
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1300, 900));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_TRUE(test::waitUntil([&] { return model.summaryLine().contains(QLatin1String("recovery")); }));
    QObject *line = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        line = test::findIn(page, QStringLiteral("overviewLine"));
        return line && line->property("text").toString() == model.summaryLine();
    }));
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("1 event left · recovery 64% · nothing due"));
    auto *health = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("overviewCard_health")));
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(health->isVisible());
    EXPECT_GT(health->width(), 100);
    // The figure gathers from stardust, at 46, drawn as plain text.
    QObject *figure = test::findIn(health, QStringLiteral("overviewFigure"));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->property("size").toReal(), 46);
    EXPECT_EQ(test::findIn(figure, QStringLiteral("label"))->property("text").toString(), QStringLiteral("64%"));
    EXPECT_EQ(test::findIn(figure, QStringLiteral("label"))->property("textFormat").toInt(), int(Qt::PlainText));
    for (const char *section : {"work", "life", "trips"})
        EXPECT_NE(test::findIn(page, QStringLiteral("overviewCard_") + QLatin1String(section)), nullptr) << section;

    const QPointF centre = health->mapToScene(QPointF(health->width() / 2, health->height() - 8));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return opened.isValid(); }));
    EXPECT_EQ(opened, QUrl(QStringLiteral("mivel://dashboard?section=health")));
}

TEST(OverviewPage, WithoutAnOverviewThePageLoadsNoCards)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    day::prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(test::findIn(made.get(), QStringLiteral("overviewCards")), nullptr);
    EXPECT_FALSE(test::findIn(made.get(), QStringLiteral("overviewHolder"))->property("active").toBool());
}
