// The stat cards on the today page as the dashboard draws them: one card per summary of the
// overview model, its title, headline and comparison as the stat card model says (outside words
// as plain text), the tooltip naming the section, and a click opening the section.

#include "../support/finditem.h"
#include "../support/wait.h"

#include "day/qml/dayviews.h"
#include "overview/overviewmodel.h"
#include "overview/qml/overviewviews.h"
#include "overview/statcards.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace mivel;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 0), kBerlin);

TripClock clock24()
{
    TripClock c;
    c.zone = kBerlin;
    c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    c.hours = HourCycle::TwentyFour;
    return c;
}

// Two earlier days of an hour's focus and today's 80 minutes.
QList<day::WorkDay> week()
{
    QList<day::WorkDay> days;
    for (int i = 2; i >= 0; --i) {
        day::WorkDay d;
        d.day = kNow.addDays(-i);
        day::DayStats stats;
        stats.active = 7200;
        stats.focus = i == 0 ? 4800 : 3600;
        d.stats = stats;
        days << d;
    }
    return days;
}

// The visible texts drawn under `item`, in the order of the item tree, each followed by "|".
QString textsUnder(QQuickItem *item)
{
    QString out;
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->metaObject()->indexOfProperty("textFormat") >= 0)
            out += child->property("text").toString() + u'|';
        out += textsUnder(child);
    }
    return out;
}

TEST(StatCardView, TheTodayPageDrawsACardPerSummaryAndACardOpensItsSection)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    overview::Feed feed;
    feed.now = [] { return kNow; };
    feed.clock = clock24;
    feed.day = [](overview::Inputs &in) {
        in.brief = brief::Brief{};
        in.trips = QList<Trip>{};
        in.promises = QList<brief::Promise>{};
        in.week = week();
        in.memoryOn = true;
    };
    feed.stores = [](QDateTime now, QList<Trip>) {
        overview::Inputs in;
        in.now = now;
        in.readiness.tier = health::Readiness::Tier::Steady;
        in.readiness.recovery = 58;
        return in;
    };
    QUrl opened;
    feed.openUrl = [&](const QUrl &url) { opened = url; };
    overview::OverviewModel model(feed);

    day::StatFeed stats;
    stats.overview = &model;
    stats.now = [] { return kNow; };
    stats.clock = clock24;
    stats.day = [](overview::Inputs &in) { in.week = week(); };
    stats.stores = [](QDateTime, QList<Trip>) {
        overview::Inputs in;
        in.recoveryWeek = {60, 61, 62, 63, 58};
        return in;
    };
    day::StatCards cards(stats);

    QQmlEngine engine;
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&warnings](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            if (e.url().toString().contains(QLatin1String("StatCard.qml")))
                warnings << e.toString();
    });
    day::prepareTodayPage(engine);
    overview::prepareOverviewViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1300, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("overview"), QVariant::fromValue<QObject *>(&model)},
         {QStringLiteral("stats"), QVariant::fromValue<QObject *>(&cards)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(made.get());
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1300, 900));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The health card: today's recovery against the median of the days before.
    QQuickItem *health = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        health = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("overviewCard_health")));
        return health && textsUnder(health).contains(QStringLiteral("58%|\u22124|vs|your|usual|"));
    })) << (health ? qPrintable(textsUnder(health)) : "no health card") << " "
        << qPrintable(QJsonDocument(QJsonObject::fromVariantMap(cards.cards().value(0).toMap())).toJson());
    EXPECT_TRUE(textsUnder(health).startsWith(QStringLiteral("Recovery|"))) << qPrintable(textsUnder(health));
    EXPECT_EQ(health->property("tint").value<QColor>(), QColor(QStringLiteral("#F43F5E")));
    std::function<void(QQuickItem *)> plain = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->metaObject()->indexOfProperty("textFormat") >= 0)
                EXPECT_EQ(child->property("textFormat").toInt(), int(Qt::PlainText)) << qPrintable(child->property("text").toString());
            plain(child);
        }
    };
    plain(health);

    // The work card: today's focus as hours and minutes, and the difference from the usual.
    auto *work = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("overviewCard_work")));
    ASSERT_NE(work, nullptr);
    const QString workTexts = textsUnder(work);
    EXPECT_TRUE(workTexts.contains(QStringLiteral("Focus today|"))) << qPrintable(workTexts);
    EXPECT_TRUE(workTexts.contains(QStringLiteral("1| h |20|"))) << qPrintable(workTexts);
    EXPECT_TRUE(workTexts.contains(QStringLiteral("+20|min|vs|your|usual|"))) << qPrintable(workTexts);
    EXPECT_EQ(work->property("tint").value<QColor>(), QColor(QStringLiteral("#38BDF8")));
    for (const char *section : {"life", "trips"})
        EXPECT_NE(test::findIn(page, QStringLiteral("overviewCard_") + QLatin1String(section)), nullptr) << section;

    // The trips card's tooltip names its section and leaves the orb's caption above the cards
    // uncovered: it opens below the card.
    auto *trips = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("overviewCard_trips")));
    ASSERT_NE(trips, nullptr);
    QQuickItem *caption = nullptr;
    std::function<void(QQuickItem *)> findCaption = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->metaObject()->indexOfProperty("text") >= 0 && child->property("text").toString() == QStringLiteral("Ask Mivel"))
                caption = child;
            findCaption(child);
        }
    };
    findCaption(page);
    ASSERT_NE(caption, nullptr);
    QTest::mouseMove(&window, trips->mapToScene(QPointF(trips->width() / 2, trips->height() / 2)).toPoint());
    QQuickItem *help = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QStringLiteral("plainToolTipText") && child->isVisible()
                    && child->property("text").toString() == QStringLiteral("Open Trips"))
                    help = child;
                find(child);
            }
        };
        find(window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem());
        return help != nullptr && help->opacity() > 0;
    }));
    const QRectF helpRect = help->parentItem()->mapRectToScene(QRectF(0, 0, help->parentItem()->width(), help->parentItem()->height()));
    const QRectF captionRect = caption->mapRectToScene(QRectF(0, 0, caption->width(), caption->height()));
    EXPECT_FALSE(helpRect.intersects(captionRect)) << helpRect.y() << " " << captionRect.y();
    EXPECT_GE(helpRect.top(), trips->mapToScene(QPointF(0, trips->height())).y());

    // The whole card is the button: a click near its bottom corner opens the section.
    const QPointF corner = health->mapToScene(QPointF(health->width() - 10, health->height() - 10));
    QTest::mouseClick(&window, Qt::LeftButton, {}, corner.toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return opened.isValid(); }));
    EXPECT_EQ(opened, QUrl(QStringLiteral("mivel://dashboard?section=health")));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(u'\n'));
    cards.shutDown();
}

} // namespace
