// The computer page's model over made-up snapshots (the hand-over text, sorting, the watch it
// holds) and the real page loaded in a Qt Quick window over it, drawn in its colours; the servers
// card over a real `python3 -m http.server` in a git repository (shown, offered when idle for two
// hours by an injected clock, stopped) and a fake docker, and over a systemd-kept server.
#include "dashboard/dashboardcolours.h"
#include "monitor/devservers.h"
#include "monitor/macmonitor.h"
#include "monitor/monitorpage.h"
#include "monitor/monitortexts.h"
#include "platform/procfs.h"
#include "monitor/qml/monitorlook.h"
#include "monitor/qml/monitorviews.h"

#include "proctree.h"
#include "support/dashboardpage.h"
#include "support/devserver.h"
#include "support/logcapture.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <QFont>
#include <QFontMetricsF>

#include <unistd.h>

#include "support/finditem.h"

using namespace mivel;

namespace {

AppUsage app(const QString &id, double cpu, std::uint64_t memory)
{
    AppUsage a;
    a.id = a.name = id;
    a.cpu = cpu;
    a.memory = memory;
    a.pids = {100};
    return a;
}

MacMonitor::Services monitorServices(MacHistory &history)
{
    MacMonitor::Services services;
    services.history = &history;
    return services;
}

MonitorPage::Services pageServices(MacMonitor &monitor, std::function<void(const QString &)> ask = {})
{
    MonitorPage::Services services;
    services.monitor = &monitor;
    services.ask = std::move(ask);
    services.hostName = QStringLiteral("studio");
    return services;
}

struct Rig {
    MacHistory history{std::nullopt};
    MacMonitor monitor{monitorServices(history)};
    QString asked;
    MonitorPage page{pageServices(monitor, [this](const QString &q) { asked = q; })};
};

MacSnapshot snap(QList<AppUsage> apps)
{
    MacSnapshot s;
    s.at = QDateTime::currentDateTime();
    s.cpu = 0.237;
    s.cores = {0.2, 0.3};
    s.memoryUsed = 1ULL << 30;
    s.memoryTotal = 16ULL << 30;
    s.apps = std::move(apps);
    return s;
}

// The first item under `root`, by the scene's item tree (a repeater's items are no QObject
// children), with the name.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}


// How many pixels of the item's area in the picture are the colour (within a little, for the
// line's smoothed edges).
int pixelsOf(const QImage &picture, const QQuickItem *item, const QColor &colour)
{
    const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() & picture.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) + std::abs(p.blue() - colour.blue()) <= 12)
                ++count;
        }
    return count;
}

} // namespace

TEST(MonitorPage, HandOverText)
{
    Rig rig;
    EXPECT_EQ(rig.page.askText(), QString());
    rig.page.askAI();
    EXPECT_TRUE(rig.asked.isEmpty()); // nothing before the first sample
    rig.monitor.take(snap({}));
    EXPECT_EQ(rig.page.askText(),
              QStringLiteral("Here's what my computer is doing right now (from Mivel's Computer page):\nCPU 23% across 2 cores · "
                             "memory 1 GB of 16 GB, swap 0 bytes, pressure normal · GPU ? · thermal 0\nHeaviest apps:\n\nWhat's "
                             "slowing it down, and what should I do? Use mac_vitals for more; don't quit anything without asking me."));
    QList<AppUsage> apps;
    for (int i = 0; i < 14; ++i)
        apps.append(app(QStringLiteral("App%1").arg(i), 14 - i, 1'288'490'189ULL));
    apps[0].name = QStringLiteral("Bad\nname\x01 that goes on and on and on and on and on and on and on and on and on");
    rig.monitor.take(snap(apps));
    rig.page.askAI();
    EXPECT_EQ(rig.asked, rig.page.askText());
    EXPECT_EQ(rig.asked.count(QStringLiteral(": CPU ")), 10);
    EXPECT_TRUE(rig.asked.contains(QStringLiteral("App1: CPU 7%, memory 1.2 GB, energy 0")));
    const QString first = rig.asked.section(QLatin1Char('\n'), 3, 3);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Badname that goes on")));
    EXPECT_LE(first.indexOf(QStringLiteral(": CPU")), 60);
}

TEST(MonitorPage, SortsAndHoldsOneWatchWhileOnScreen)
{
    Rig rig;
    QList<AppUsage> apps{app(QStringLiteral("Busy"), 90, 10), app(QStringLiteral("Big"), 1, 9'000'000'000)};
    for (int i = 0; i < 20; ++i)
        apps.append(app(QStringLiteral("small%1").arg(i), 0, 1));
    rig.monitor.take(snap(apps));
    EXPECT_EQ(rig.page.apps().size(), 10);
    EXPECT_EQ(rig.page.apps().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Busy"));
    rig.page.setSortKey(QStringLiteral("memory"));
    EXPECT_EQ(rig.page.apps().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Big"));
    rig.page.setShowAll(true);
    EXPECT_EQ(rig.page.apps().size(), 22);
    EXPECT_EQ(rig.page.subtitle(), QStringLiteral("studio · 2 cores · 16 GB memory · up —"));

    rig.page.setOnScreen(true);
    rig.page.setOnScreen(true);
    EXPECT_EQ(rig.monitor.watchers(), 1);
    rig.page.setOnScreen(false);
    rig.page.setOnScreen(false);
    EXPECT_EQ(rig.monitor.watchers(), 0);
    {
        MonitorPage other{pageServices(rig.monitor)};
        other.setOnScreen(true);
        EXPECT_EQ(rig.monitor.watchers(), 1);
    }
    EXPECT_EQ(rig.monitor.watchers(), 0); // a page that goes leaves no watch behind
}

TEST(MonitorPage, ThePageShowsTheDiagnosis)
{
    Rig rig;
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 900));
    window.show();
    MacSnapshot hot = snap({app(QStringLiteral("Editor"), 187, 1)});
    hot.thermal = Thermal::Critical;
    rig.monitor.take(hot);
    QObject *headline = item->findChild<QObject *>(QStringLiteral("headline"));
    ASSERT_TRUE(headline);
    ASSERT_TRUE(test::waitUntil([&] { return headline->property("text").toString() == QStringLiteral("Your computer is running hot"); }));
    QObject *rows = item->findChild<QObject *>(QStringLiteral("appRows"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->property("count").toInt(), 1);
}

// In a narrow window the hero's suggestions stay inside its card: the second goes under the
// first, and a label longer than the card is cut rather than drawn past its edge.
TEST(StatusHero, SuggestionsStayInsideTheCardWhenNarrow)
{
    Rig rig;
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(640, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(640, 900));
    window.show();
    const auto idleApp = [](const QString &name) {
        AppUsage a = app(name, 0.2, 2'000'000'000);
        a.bundlePath = name + QStringLiteral(".desktop");
        return a;
    };
    const QString first = QStringLiteral("A photo editor whose name runs on and on and on");
    const QString second = QStringLiteral("A music player whose name runs on and on and on and on and on and on and on");
    MacSnapshot before = snap({idleApp(first), idleApp(second)});
    before.at = QDateTime::currentDateTime().addSecs(-120);
    rig.monitor.take(before);
    rig.monitor.take(snap({idleApp(first), idleApp(second)}));
    QQuickItem *hero = findItem(item, QStringLiteral("statusHero"));
    ASSERT_TRUE(hero);
    QList<QQuickItem *> buttons;
    ASSERT_TRUE(test::waitUntil([&] {
        buttons = test::itemsNamed(item, QStringLiteral("suggestion_quit"));
        return buttons.size() == 2 && buttons[0]->width() > 0;
    }));
    const auto sceneRect = [](QQuickItem *at) { return at->mapRectToScene(QRectF(0, 0, at->width(), at->height())); };
    test::waitUntil([&] { return !sceneRect(buttons[0]).intersects(sceneRect(buttons[1])); });
    const QRectF card = sceneRect(hero);
    for (QQuickItem *button : buttons) {
        EXPECT_TRUE(card.contains(sceneRect(button))) << "a button past the card's edge";
        for (const char *part : {"suggestionTitle", "suggestionDetail"}) {
            QQuickItem *label = findItem(button, QLatin1String(part));
            ASSERT_TRUE(label) << part;
            EXPECT_LE(sceneRect(label).right(), sceneRect(button).right() + 0.5) << part;
        }
    }
    EXPECT_FALSE(sceneRect(buttons[0]).intersects(sceneRect(buttons[1])));
    EXPECT_TRUE(findItem(buttons[1], QStringLiteral("suggestionTitle"))->property("truncated").toBool());
}

// Each suggestion of the hero is one button with its title over a smaller detail.
TEST(StatusHero, TwoSuggestionsAreTwoButtonsOfTitleAndDetail)
{
    Rig rig;
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 900));
    window.show();
    // Two big apps idle in the background for two minutes.
    const auto idleApp = [](const char *id) {
        AppUsage a = app(QString::fromLatin1(id), 0.2, 2'000'000'000);
        a.bundlePath = QString::fromLatin1(id) + QStringLiteral(".desktop");
        return a;
    };
    MacSnapshot before = snap({idleApp("Editor"), idleApp("Player")});
    before.at = QDateTime::currentDateTime().addSecs(-120);
    rig.monitor.take(before);
    rig.monitor.take(snap({idleApp("Editor"), idleApp("Player")}));
    ASSERT_EQ(rig.page.diagnosis().value(QStringLiteral("suggestions")).toList().size(), 2);
    QList<QQuickItem *> buttons;
    ASSERT_TRUE(test::waitUntil([&] {
        buttons = test::itemsNamed(item, QStringLiteral("suggestion_quit"));
        return buttons.size() == 2;
    }));
    for (QQuickItem *button : buttons) {
        QQuickItem *title = findItem(button, QStringLiteral("suggestionTitle"));
        QQuickItem *detail = findItem(button, QStringLiteral("suggestionDetail"));
        ASSERT_TRUE(title && detail);
        EXPECT_TRUE(title->property("text").toString().startsWith(QStringLiteral("Quit ")));
        EXPECT_EQ(detail->property("text").toString(), QStringLiteral("1.9 GB, idle in the background"));
        EXPECT_GT(detail->mapToScene(QPointF(0, 0)).y(), title->mapToScene(QPointF(0, 0)).y()) << "the detail sits under the title";
        EXPECT_LT(detail->property("font").value<QFont>().pixelSize(), title->property("font").value<QFont>().pixelSize());
        // The title is drawn 12.5 high: wider on screen than at 12, narrower than at 13.
        const QString titleText = title->property("text").toString();
        QFont at12 = title->property("font").value<QFont>();
        at12.setPixelSize(12);
        QFont at13 = at12;
        at13.setPixelSize(13);
        const qreal drawn = title->mapRectToScene(QRectF(0, 0, title->implicitWidth(), title->implicitHeight())).width();
        EXPECT_GT(drawn, QFontMetricsF(at12).horizontalAdvance(titleText) + 0.5) << titleText.toStdString();
        EXPECT_LT(drawn, QFontMetricsF(at13).horizontalAdvance(titleText) - 0.5) << titleText.toStdString();
        EXPECT_GE(title->parentItem()->width() + 0.01, drawn) << "the label holds it whole";
        auto *border = button->property("background").value<QQuickItem *>();
        ASSERT_TRUE(border);
        EXPECT_EQ(border->property("radius").toReal(), 10.0);
    }

    // The card's content settles in with each new headline, not with new figures alone.
    QQuickItem *hero = findItem(item, QStringLiteral("statusHero"));
    ASSERT_TRUE(hero);
    ASSERT_TRUE(test::waitUntil([&] { return hero->property("settle").toReal() == 1.0; }));
    const QString headline = rig.page.diagnosis().value(QStringLiteral("headline")).toString();
    MacSnapshot figures = snap({idleApp("Editor"), idleApp("Player")});
    figures.cpu = 0.31;
    rig.monitor.take(figures);
    ASSERT_EQ(rig.page.diagnosis().value(QStringLiteral("headline")).toString(), headline);
    QTest::qWait(50);
    EXPECT_EQ(hero->property("settle").toReal(), 1.0);
    MacSnapshot hot = snap({});
    hot.thermal = Thermal::Critical;
    rig.monitor.take(hot);
    ASSERT_NE(rig.page.diagnosis().value(QStringLiteral("headline")).toString(), headline);
    ASSERT_TRUE(test::waitUntil([&] { return hero->property("headline").toString() != headline; }));
    EXPECT_LT(hero->property("settle").toReal(), 1.0);
    EXPECT_TRUE(test::waitUntil([&] { return hero->property("settle").toReal() == 1.0; })) << "and comes to rest";
}

// Each app's row names what it is on hovering (its desktop id, its one process, or how many) and
// draws a bar against the top app's figure for the chosen key.
TEST(AppsCard, ANameTellsWhatItIsAndItsBarComparesItWithTheTopApp)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    AppUsage top = app(QStringLiteral("Editor"), 80, 10);
    top.bundlePath = QStringLiteral("org.example.Editor.desktop");
    AppUsage half = app(QStringLiteral("helper"), 40, 10);
    half.pids = {412};
    AppUsage three = app(QStringLiteral("builder"), 8, 10);
    three.pids = {500, 501, 502};
    rig.monitor.take(snap({half, three, top}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 3000);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 3000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QQuickItem *> names;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == QLatin1String("appName"))
                names << child;
            walk(child);
        }
    };
    walk(item);
    ASSERT_EQ(names.size(), 3);
    std::ranges::sort(names, {}, [](QQuickItem *n) { return n->mapToScene(QPointF(0, 0)).y(); });
    const QStringList helps{names[0]->property("help").toString(), names[1]->property("help").toString(),
                            names[2]->property("help").toString()};
    EXPECT_EQ(helps, (QStringList{"org.example.Editor.desktop", "Process 412", "3 processes"}));
    QQuickItem *topBar = findItem(names[0], QStringLiteral("shareBar"));
    QQuickItem *halfBar = findItem(names[1], QStringLiteral("shareBar"));
    QQuickItem *track = findItem(names[0], QStringLiteral("shareTrack"));
    ASSERT_TRUE(topBar && halfBar && track);
    EXPECT_DOUBLE_EQ(topBar->width(), track->width());
    EXPECT_DOUBLE_EQ(halfBar->width(), track->width() / 2);
    EXPECT_DOUBLE_EQ(findItem(names[2], QStringLiteral("shareBar"))->width(), track->width() / 10);
}

TEST(MonitorPage, EachMeasureAndTheStatusAreDrawnInTheirColours)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 900));
    window.show();
    for (double cpu : {0.1, 0.9, 0.3, 0.8}) {
        MacSnapshot hot = snap({app(QStringLiteral("Editor"), 187, 1)});
        hot.thermal = Thermal::Critical;
        hot.cpu = cpu;
        hot.cores = {1.0, 0.96}; // bars at full strength, in the tile's colour
        hot.memoryUsed = std::uint64_t(cpu * double(hot.memoryTotal));
        rig.monitor.take(hot);
    }
    QObject *headline = item->findChild<QObject *>(QStringLiteral("headline"));
    ASSERT_TRUE(headline);
    ASSERT_TRUE(test::waitUntil([&] { return headline->property("text").toString() == QStringLiteral("Your computer is running hot"); }));

    // A computer running hot shows its flame in the status red.
    QObject *tone = item->findChild<QObject *>(QStringLiteral("toneSymbol"));
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->property("color").value<QColor>().name(), DashboardColours::statusRed().name());

    // Each sparkline is drawn in its measure's colour, and in no other measure's.
    struct Gauge {
        const char *name;
        QColor colour;
        QColor other;
    };
    const Gauge gauges[] = {{"gauge_cpu", MonitorLook::cpu(), MonitorLook::memory()},
                            {"gauge_memory", MonitorLook::memory(), MonitorLook::cpu()},
                            {"gauge_cpu", MonitorLook::cpu(), MonitorLook::memory()}};
    QList<QQuickItem *> sparks;
    for (const Gauge &g : gauges) {
        QQuickItem *gauge = findItem(item, QLatin1String(g.name));
        ASSERT_TRUE(gauge) << g.name;
        // The CPU tile's core bars, then each tile's sparkline.
        sparks.append(findItem(gauge, &g == &gauges[2] ? QStringLiteral("coreBars") : QStringLiteral("spark")));
        ASSERT_TRUE(sparks.back()) << g.name;
    }
    QImage picture;
    ASSERT_TRUE(test::waitUntil([&] {
        picture = window.grabWindow();
        for (qsizetype i = 0; i < sparks.size(); ++i)
            if (pixelsOf(picture, sparks[i], gauges[i].colour) < 20)
                return false;
        return true;
    })) << "a sparkline is not drawn in its measure's colour";
    for (qsizetype i = 0; i < sparks.size(); ++i)
        EXPECT_EQ(pixelsOf(picture, sparks[i], gauges[i].other), 0) << gauges[i].name;

    // The hero's red glow lies behind the card within its rounded corners: the corner's pixel
    // outside the curve shows the page, not the glow.
    QQuickItem *glow = findItem(item, QStringLiteral("heroGlow"));
    ASSERT_TRUE(glow);
    const QColor atCorner = picture.pixelColor(glow->mapToScene(QPointF(2, 2)).toPoint());
    EXPECT_LT(atCorner.red() - atCorner.blue(), 8) << atCorner.name().toStdString();
    const QColor atInside = picture.pixelColor(glow->mapToScene(QPointF(60, glow->height() / 2)).toPoint());
    EXPECT_GT(atInside.red() - atInside.blue(), 8) << "the glow is drawn: " << atInside.name().toStdString();
}

// The apps card's headings, App, CPU, Memory, Energy and Disk, stand each over its column of the
// rows (the same left edge and width as the row's cell) with the sorted one marked; a click on a
// heading sorts the rows by its column and moves the mark.
TEST(MonitorPage, TheAppsKeyPickerRanksTheRowsAndTheHeadingsStandOverTheirColumns)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    AppUsage busy = app(QStringLiteral("Busy"), 90, 10);
    busy.energy = 12;
    busy.diskRead = 999; // under a kilobyte a second: a dash
    AppUsage big = app(QStringLiteral("Big"), 1, 9'000'000'000);
    big.diskRead = 1000;
    big.processes = {ProcessUsage{4242, QStringLiteral("big-worker"), 0.8, 2'000'000'000, 1}};
    AppUsage kernel = app(QStringLiteral("kernel_task"), 0.5, 1);
    kernel.name = QStringLiteral("Kernel threads");
    kernel.pids = {0};
    rig.monitor.take(snap({busy, big, kernel}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    // Tall enough for the apps card to be on screen without scrolling.
    window.resize(1200, 3000);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 3000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList names{QStringLiteral("heading_app"), QStringLiteral("heading_cpu"), QStringLiteral("heading_memory"),
                            QStringLiteral("heading_energy"), QStringLiteral("heading_network"), QStringLiteral("heading_disk")};
    QList<QQuickItem *> heads;
    for (const QString &name : names)
        heads << findItem(item, name);
    QStringList headTexts;
    for (QQuickItem *h : heads)
        headTexts << (h ? h->property("text").toString() : QString());
    EXPECT_EQ(headTexts, (QStringList{"App", "CPU", "Memory", "Energy", "Network", "Disk"}));
    // Only the chosen key's heading is in the primary colour, the others as the App heading.
    const auto chosenHeadings = [&] {
        QStringList found;
        for (qsizetype i = 1; i < heads.size(); ++i)
            if (heads[i] && heads[i]->property("color").value<QColor>() != heads[0]->property("color").value<QColor>())
                found << heads[i]->property("text").toString();
        return found;
    };
    EXPECT_EQ(chosenHeadings(), QStringList{QStringLiteral("CPU")});

    // A row's items: the name column, the value cells, the trailing control.
    const auto rowOf = [&](const QString &appName) -> QQuickItem * {
        std::function<QQuickItem *(QQuickItem *)> named = [&](QQuickItem *at) -> QQuickItem * {
            for (QQuickItem *child : at->childItems()) {
                if (child->property("text").toString() == appName)
                    return child;
                if (QQuickItem *found = named(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *name = named(findItem(item, QStringLiteral("appsCard")));
        while (name && name->objectName() != QLatin1String("appRow"))
            name = name->parentItem();
        return name;
    };
    QQuickItem *busyRow = rowOf(QStringLiteral("Busy"));
    ASSERT_TRUE(busyRow);
    for (qsizetype i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(heads[i]) << names[i].toStdString();
        QQuickItem *cell = findItem(busyRow, i == 0 ? QStringLiteral("appName") : QStringLiteral("cell_") + names[i].mid(8));
        ASSERT_TRUE(cell) << names[i].toStdString();
        const QRectF head = heads[i]->mapRectToScene(QRectF(0, 0, heads[i]->width(), heads[i]->height()));
        const QRectF at = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
        EXPECT_NEAR(head.left(), at.left(), 0.5) << names[i].toStdString();
        EXPECT_NEAR(head.width(), at.width(), 0.5) << names[i].toStdString();
        EXPECT_LT(head.bottom(), at.top()) << names[i].toStdString() << " stands above its column";
    }
    EXPECT_EQ(findItem(busyRow, QStringLiteral("cell_disk"))->property("text").toString(), QStringLiteral("—"));
    EXPECT_NE(findItem(rowOf(QStringLiteral("Big")), QStringLiteral("cell_disk"))->property("text").toString(), QStringLiteral("—"));
    EXPECT_EQ(findItem(busyRow, QStringLiteral("cell_cpu"))->property("font").value<QFont>().weight(), QFont::Bold);
    EXPECT_EQ(findItem(busyRow, QStringLiteral("cell_memory"))->property("font").value<QFont>().weight(), QFont::Normal);

    // The heading's picker ranks by memory: the big app first, the Memory column highlighted.
    QQuickItem *tabs = findItem(item, QStringLiteral("appSortTabs"));
    ASSERT_TRUE(tabs);
    std::function<QQuickItem *(QQuickItem *, const QString &)> labelled = [&](QQuickItem *at, const QString &text) -> QQuickItem * {
        for (QQuickItem *child : at->childItems()) {
            if (child->property("text").toString() == text)
                return child;
            if (QQuickItem *found = labelled(child, text))
                return found;
        }
        return nullptr;
    };
    QQuickItem *memoryTab = labelled(tabs, QStringLiteral("Memory"));
    ASSERT_TRUE(memoryTab);
    QTest::mouseClick(&window, Qt::LeftButton, {}, memoryTab->mapToScene(QPointF(memoryTab->width() / 2, memoryTab->height() / 2)).toPoint());
    EXPECT_EQ(rig.page.sortKey(), QStringLiteral("memory"));
    ASSERT_TRUE(test::waitUntil([&] { return chosenHeadings() == QStringList{QStringLiteral("Memory")}; })) << chosenHeadings().join(", ").toStdString();
    EXPECT_EQ(rig.page.apps().first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Big"));
    // A heading sorts nothing any more: the picker does.
    QTest::mouseClick(&window, Qt::LeftButton, {}, heads[1]->mapToScene(QPointF(heads[1]->width() / 2, heads[1]->height() / 2)).toPoint());
    EXPECT_EQ(rig.page.sortKey(), QStringLiteral("memory"));

    // The trailing control: the chevron, the quit button while hovered (never for the kernel),
    // the chevron turned down while the row is unfolded.
    for (const auto &[appName, quits] : {std::pair{QStringLiteral("Big"), true}, std::pair{QStringLiteral("Kernel threads"), false}}) {
        SCOPED_TRACE(appName.toStdString());
        QQuickItem *row = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (row = rowOf(appName)) != nullptr; }));
        QQuickItem *quit = findItem(row, QStringLiteral("quitButton"));
        QQuickItem *chevron = findItem(row, QStringLiteral("chevron"));
        ASSERT_TRUE(quit && chevron);
        // Neither has a desktop entry: the kernel shows a chip, a program a terminal.
        QQuickItem *fallback = findItem(row, QStringLiteral("appFallbackSymbol"));
        ASSERT_TRUE(fallback);
        EXPECT_TRUE(fallback->isVisible());
        EXPECT_EQ(fallback->property("name").toString(), quits ? QStringLiteral("terminal.fill") : QStringLiteral("cpu"));
        EXPECT_FALSE(quit->isVisible());
        EXPECT_TRUE(chevron->isVisible());
        const QPoint middle = row->mapToScene(QPointF(row->width() / 3, row->height() / 2)).toPoint();
        QTest::mouseMove(&window, middle);
        EXPECT_TRUE(test::waitUntil([&] { return quit->isVisible() == quits; }));
        EXPECT_EQ(chevron->isVisible(), !quits);
        QTest::mouseClick(&window, Qt::LeftButton, {}, middle);
        EXPECT_TRUE(test::waitUntil([&] { return std::abs(chevron->rotation() - 90) < 0.5; })) << chevron->rotation();
        if (quits) {
            // An unfolded process line: its name and pid, then its CPU and memory standing in
            // the row's CPU and Memory columns.
            QQuickItem *line = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (line = findItem(row, QStringLiteral("processLine"))) != nullptr; }));
            EXPECT_EQ(findItem(line, QStringLiteral("processName"))->property("text").toString(), QStringLiteral("big-worker"));
            EXPECT_EQ(findItem(line, QStringLiteral("processPid"))->property("text").toString(), QStringLiteral("4242"));
            const auto sceneRect = [](QQuickItem *at) { return at->mapRectToScene(QRectF(0, 0, at->width(), at->height())); };
            for (const auto &[cell, column] : {std::pair{"processCpu", "cell_cpu"}, std::pair{"processMemory", "cell_memory"}}) {
                QQuickItem *figure = findItem(line, QLatin1String(cell));
                QQuickItem *above = findItem(row, QLatin1String(column));
                ASSERT_TRUE(figure && above) << cell;
                EXPECT_NEAR(sceneRect(figure).right(), sceneRect(above).right(), 0.5) << cell;
                EXPECT_FALSE(figure->property("text").toString().isEmpty()) << cell;
            }
            const QRectF pid = sceneRect(findItem(line, QStringLiteral("processPid")));
            EXPECT_LT(pid.right(), sceneRect(findItem(line, QStringLiteral("processCpu"))).left());
            // The name and figures are drawn 11.5 high and the pid 10.5: wider than the whole
            // pixel size under them, narrower than the one over them.
            for (const auto &[name, size] : {std::pair{"processName", 11.5}, std::pair{"processPid", 10.5},
                                             std::pair{"processCpu", 11.5}}) {
                QQuickItem *cell = findItem(line, QLatin1String(name));
                ASSERT_TRUE(cell) << name;
                // The words as laid out, inside the cell that draws them.
                auto *text = cell->property("label").value<QQuickItem *>();
                ASSERT_TRUE(text) << name;
                const qreal laid = text->property("contentWidth").toReal();
                const qreal right = text->property("horizontalAlignment").toInt() == Qt::AlignRight ? text->width() : laid;
                const qreal drawn = text->mapToScene(QPointF(right, 0)).x() - text->mapToScene(QPointF(right - laid, 0)).x();
                QFont font = text->property("font").value<QFont>();
                const auto advance = [&](int pixels) {
                    font.setPixelSize(pixels);
                    return QFontMetricsF(font).horizontalAdvance(text->property("text").toString());
                };
                EXPECT_GT(drawn, advance(int(std::floor(size))) + 0.3) << name;
                EXPECT_LT(drawn, advance(int(std::ceil(size))) - 0.3) << name;
            }
        }
        QTest::mouseClick(&window, Qt::LeftButton, {}, middle);
        EXPECT_TRUE(test::waitUntil([&] { return std::abs(chevron->rotation()) < 0.5; })) << chevron->rotation();
        QTest::mouseMove(&window, QPoint(2, 2));
    }
}

// The dialog's plan is what is carried out: a process that joined the app after the dialog was
// shown is left alone, and the dialog's title (an app's name) is plain text.
TEST(MonitorPage, QuitEndsTheProcessesTheDialogShowed)
{
    const ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    QProcess first, second;
    first.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(first.waitForStarted());
    Rig rig;
    MonitorPage::Services services = pageServices(rig.monitor);
    services.proc = &proc;
    MonitorPage page(std::move(services));
    AppUsage sleeper = app(QStringLiteral("sleeper"), 1, 1);
    sleeper.name = QStringLiteral("<b>sleeper</b>");
    const auto pidOf = [](QProcess &p) { return std::int32_t(p.processId()); };
    sleeper.pids = {pidOf(first)};
    sleeper.startTimes = {proc.process(pidOf(first))->stat.startTime};
    rig.monitor.take(snap({sleeper}));
    const QVariantMap plan = page.askQuit(QStringLiteral("sleeper"), false);
    EXPECT_EQ(plan.value(QStringLiteral("title")).toString(), QStringLiteral("Quit <b>sleeper</b>?"));
    EXPECT_EQ(plan.value(QStringLiteral("button")).toString(), QStringLiteral("Quit <b>sleeper</b>"));
    EXPECT_FALSE(plan.value(QStringLiteral("detail")).toString().contains(QStringLiteral("save your work first")));

    // While the dialog is open, a second process joins the app.
    second.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(second.waitForStarted());
    sleeper.pids.append(pidOf(second));
    sleeper.startTimes.append(proc.process(pidOf(second))->stat.startTime);
    rig.monitor.take(snap({sleeper}));
    EXPECT_TRUE(page.confirmQuit());
    EXPECT_TRUE(first.waitForFinished(5000));
    EXPECT_FALSE(second.waitForFinished(300));
    EXPECT_FALSE(page.confirmQuit()); // one answer per question
    second.kill();
    second.waitForFinished();

    // The dialog draws the name as it is.
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 900);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    window.show();
    made->setProperty("asking", plan);
    QObject *title = made->findChild<QObject *>(QStringLiteral("confirmTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Quit <b>sleeper</b>?"));
    EXPECT_EQ(title->property("textFormat").toInt(), 0); // Text.PlainText
}

TEST(MonitorTexts, DurationsRoundToTheNearestMinuteAndCpuTimeShowsSeconds)
{
    const struct {
        double hours;
        const char *text;
    } durations[] = {{123 / 60.0, "2 h 03"}, {59.6 / 60.0, "1 h 00"}, {0.4 / 60.0, "0 min"}, {7 / 60.0, "7 min"}, {-1, "0 min"}};
    for (const auto &d : durations)
        EXPECT_EQ(hoursDeltaText(d.hours), QLatin1String(d.text)) << d.hours;
    const struct {
        double seconds;
        const char *text;
    } cpu[] = {{0.2, "under 1 s"}, {36.4, "36 s"}, {59.4, "59 s"}, {59.6, "1 min"}, {7380, "2 h 03"}};
    for (const auto &c : cpu)
        EXPECT_EQ(cpuTimeText(c.seconds), QLatin1String(c.text)) << c.seconds;
}

// Apps rank by their network traffic, the Power card lists only what keeps
// the computer awake and only apps as using energy, and the week's busiest show their CPU time.
TEST(MonitorPage, PowerHistoryAndColumnsShowOnlyWhatIsMeasured)
{
    Rig rig;
    AppUsage kernel = app(QStringLiteral("kernel_task"), 300, 0);
    kernel.name = QStringLiteral("Kernel threads");
    kernel.energy = 300;
    AppUsage system = app(QStringLiteral("system"), 200, 0);
    system.energy = 200;
    AppUsage editor = app(QStringLiteral("Editor"), 100, 1);
    editor.energy = 100;
    MacSnapshot s = snap({kernel, system, editor});
    s.awake = {{7, QStringLiteral("player"), QStringLiteral("PreventSystemSleep"), QStringLiteral("video"), QStringLiteral("00:01:00")},
               {8, QStringLiteral("NetworkManager"), QStringLiteral("DelaySleep"), QStringLiteral("tidy up"), QStringLiteral("00:05:00")}};
    rig.monitor.take(s);

    const QVariantMap power = rig.page.power();
    const QVariantList holds = power.value(QStringLiteral("holds")).toList();
    ASSERT_EQ(holds.size(), 1);
    EXPECT_EQ(holds.first().toMap().value(QStringLiteral("process")).toString(), QStringLiteral("player"));
    const QVariantList energy = power.value(QStringLiteral("energy")).toList();
    ASSERT_EQ(energy.size(), 1);
    EXPECT_EQ(energy.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Editor"));

    // Network ranks by traffic both ways; under 100 bytes a second is a dash.
    struct NetCase {
        const char *what;
        double in, out;
        const char *text;
    } netCases[] = {{"nothing", 0, 0, "—"}, {"99 B/s", 60, 39, "—"}, {"100 B/s", 60, 40, nullptr}};
    for (const NetCase &c : netCases) {
        SCOPED_TRACE(c.what);
        AppUsage talker = app(QStringLiteral("Talker"), 0, 1);
        talker.netIn = c.in;
        talker.netOut = c.out;
        AppUsage quiet = app(QStringLiteral("Quiet"), 50, 1);
        quiet.netIn = 50;
        rig.monitor.take(snap({quiet, talker}));
        rig.page.setSortKey(QStringLiteral("network"));
        EXPECT_EQ(rig.page.sortKey(), QStringLiteral("network"));
        const QVariantList rows = rig.page.apps();
        ASSERT_EQ(rows.size(), 2);
        const bool talkerFirst = c.in + c.out > 50;
        EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")).toString(), talkerFirst ? QStringLiteral("Talker") : QStringLiteral("Quiet"));
        const QVariantMap row = rows[talkerFirst ? 0 : 1].toMap();
        EXPECT_EQ(row.value(QStringLiteral("networkText")).toString(), c.text ? QString::fromUtf8(c.text) : perSecondText(c.in + c.out));
    }
    rig.page.setSortKey(QStringLiteral("bandwidth"));
    EXPECT_EQ(rig.page.sortKey(), QStringLiteral("network"));
    rig.page.setSortKey(QStringLiteral("cpu"));
    rig.monitor.take(s);

    // Three seconds at one full core: three seconds of CPU time, not "0 min".
    const QVariantList busiest = rig.page.history().value(QStringLiteral("busiest")).toList();
    ASSERT_FALSE(busiest.isEmpty());
    const QVariantMap top = busiest.first().toMap();
    EXPECT_EQ(top.value(QStringLiteral("name")).toString(), QStringLiteral("Kernel threads"));
    EXPECT_EQ(top.value(QStringLiteral("time")).toString(), QStringLiteral("9 s CPU"));
}

// The History card draws its chart only once more than one hour started within the last 24 hours
// (an hour that started exactly a day ago is out of it, though it still counts for the week), and
// ranks the apps over every hour given under the name of each one's first entry.
TEST(HistoryCard, TheChartNeedsTwoHoursOfTheDayAndTheWeekRanksEveryHour)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-10T15:30:00Z"), Qt::ISODate);
    const auto hour = [](const QDateTime &start, QList<MacHour::App> apps = {}) {
        MacHour h;
        h.start = start;
        h.cpu = 0.4;
        h.memory = 0.6;
        h.apps = std::move(apps);
        return h;
    };
    const QDateTime dayAgo = now.addSecs(-86'400);
    const struct {
        const char *name;
        QList<MacHour> hours;
        int bars;
    } cases[] = {
        {"no hours", {}, 0},
        {"one hour", {hour(now.addSecs(-1800))}, 1},
        {"two hours of the day", {hour(now.addSecs(-5400)), hour(now.addSecs(-1800))}, 2},
        {"one exactly a day ago and one now", {hour(dayAgo), hour(now.addSecs(-1800))}, 1},
        {"one just inside the day and one now", {hour(dayAgo.addSecs(1)), hour(now.addSecs(-1800))}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap h = MonitorPage::historyOf(c.hours, now);
        EXPECT_EQ(h.value(QStringLiteral("bars")).toList().size(), c.bars);
        EXPECT_EQ(h.value(QStringLiteral("chart")).toBool(), c.bars > 1);
    }

    // An app renamed between hours keeps its first name; the "other" bucket never ranks; the
    // hour of a day ago still counts; the top app's bar is whole and one with half its time half.
    const QList<MacHour> week{
        hour(dayAgo.addSecs(-3 * 86'400), {{QStringLiteral("org.editor"), QStringLiteral("Editor"), 3600},
                                           {QStringLiteral("other"), QStringLiteral("Other"), 99'999}}),
        hour(dayAgo, {{QStringLiteral("org.editor"), QStringLiteral("Editor (beta)"), 3900},
                      {QStringLiteral("org.player"), QStringLiteral("Player"), 3750}}),
        hour(now.addSecs(-1800), {{QStringLiteral("idle"), QStringLiteral("Idle"), 0}}),
    };
    const QVariantList busiest = MonitorPage::historyOf(week, now).value(QStringLiteral("busiest")).toList();
    ASSERT_EQ(busiest.size(), 3);
    const QVariantMap first = busiest.at(0).toMap(), second = busiest.at(1).toMap(), third = busiest.at(2).toMap();
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("Editor"));
    EXPECT_EQ(first.value(QStringLiteral("time")).toString(), QStringLiteral("2 h 05 CPU"));
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("share")).toDouble(), 1.0);
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("Player"));
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("share")).toDouble(), 0.5);
    EXPECT_EQ(third.value(QStringLiteral("name")).toString(), QStringLiteral("Idle"));

    // Seven apps give six rows.
    QList<MacHour::App> seven;
    for (int i = 0; i < 7; ++i)
        seven.append({QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i), double(100 * (i + 1))});
    EXPECT_EQ(MonitorPage::historyOf({hour(now.addSecs(-60), seven)}, now).value(QStringLiteral("busiest")).toList().size(), 6);
}

// With only the hour in progress, the History part says how it fills instead of drawing a chart.
TEST(HistoryCard, OneHourShowsTheEmptyTextAndNoChart)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 50, 1)}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 1600);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}, {QStringLiteral("part"), QStringLiteral("history")}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 1600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *card = findItem(item, QStringLiteral("historyCard"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isVisible());
    QQuickItem *empty = findItem(card, QStringLiteral("dayEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("History builds up hour by hour while Mivel runs."));
    EXPECT_FALSE(findItem(card, QStringLiteral("dayChart"))->isVisible());
    QQuickItem *heading = findItem(card, QStringLiteral("dayHeading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->property("text").toString(), QStringLiteral("The last 24 hours"));
    EXPECT_EQ(heading->property("trailing").toString(), QStringLiteral("CPU and memory, hour by hour"));
    EXPECT_EQ(findItem(card, QStringLiteral("weekHeading"))->property("text").toString(), QStringLiteral("Busiest this week"));
}

// A day of hours, the one in progress last: every hour's bar stands inside the chart, the last
// one ending at its edge rather than past it, toward the busiest apps.
TEST(HistoryCard, ADayOfHoursStaysInsideTheChart)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime top = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 3600 * 3600);
    for (int i = 23; i >= 1; --i) {
        MacHour h;
        h.start = top.addSecs(-3600 * i);
        h.cpu = 0.3;
        h.memory = 0.5;
        h.samples = 60;
        rig.history.add(h, MacHistory::dayKey(h.start));
    }
    rig.monitor.start();
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 50, 1)}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 1600);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}, {QStringLiteral("part"), QStringLiteral("history")}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 1600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *chart = findItem(item, QStringLiteral("dayChart"));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->isVisible());
    const qreal edge = chart->mapToScene(QPointF(chart->width(), 0)).x();
    const qreal start = chart->mapToScene(QPointF(chart->property("axisWidth").toReal(), 0)).x();
    int bars = 0;
    qreal rightmost = 0;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == QLatin1String("hourBar")) {
                ++bars;
                const qreal left = child->mapToScene(QPointF(0, 0)).x();
                const qreal right = child->mapToScene(QPointF(child->width(), 0)).x();
                EXPECT_GE(left, start - 0.5);
                EXPECT_LE(right, edge + 0.5) << "an hour's bar past the chart's edge";
                rightmost = std::max(rightmost, right);
            }
            walk(child);
        }
    };
    walk(chart);
    EXPECT_GE(bars, 23);
    EXPECT_GT(rightmost, edge - chart->width() / 24) << "the hour in progress stands at the right";
}

// The Power card's figures say which way the power flows and hide a trickle, one row stands for
// each process keeping the computer awake, and a computer without a battery shows no figures.
TEST(PowerCard, FiguresFlowAndHoldsByProcess)
{
    const auto labels = [](const QVariantMap &power) {
        QStringList out;
        for (const QVariant &stat : power.value(QStringLiteral("stats")).toList())
            out << stat.toMap().value(QStringLiteral("value")).toString() + u'=' + stat.toMap().value(QStringLiteral("label")).toString();
        return out;
    };
    const auto battery = [](bool charging, bool plugged, std::optional<double> watts) {
        BatteryState b;
        b.percent = 81;
        b.charging = charging;
        b.plugged = plugged;
        b.watts = watts;
        return b;
    };
    BatteryState full = battery(false, false, 12.4);
    full.health = 0.915;
    full.temperature = 31.2;
    full.cycles = 412;
    const struct {
        const char *name;
        std::optional<BatteryState> battery;
        QStringList stats;
        QString cycles;
    } cases[] = {
        {"charging and plugged in", battery(true, true, -12.0), {"81%=charging", "12 W=coming in"}, {}},
        {"plugged in, not charging", battery(false, true, std::nullopt), {"81%=plugged in"}, {}},
        {"draining, every figure", full, {"81%=on battery", "92%=battery health", "12 W=going out", "31 °C=battery"}, "412 cycles"},
        {"a trickle in", battery(false, true, -0.3), {"81%=plugged in"}, {}},
        {"a trickle out", battery(false, false, 0.3), {"81%=on battery"}, {}},
        {"no battery", std::nullopt, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MacSnapshot s = snap({});
        s.battery = c.battery;
        const QVariantMap power = MonitorPage::powerOf(s);
        EXPECT_EQ(labels(power), c.stats);
        EXPECT_EQ(power.value(QStringLiteral("cycles")).toString(), c.cycles);
    }

    MacSnapshot s = snap({});
    s.awake = {{7, QStringLiteral("player"), QStringLiteral("PreventUserIdleDisplaySleep"), QString(), QStringLiteral("00:04:00")},
               {9, QStringLiteral("Zoom"), QStringLiteral("PreventSystemSleep"), QStringLiteral("call"), QStringLiteral("00:01:00")},
               {7, QStringLiteral("player"), QStringLiteral("PreventSystemSleep"), QStringLiteral("video"), QStringLiteral("00:02:00")},
               {8, QStringLiteral("NetworkManager"), QStringLiteral("DelaySleep"), QStringLiteral("tidy up"), QStringLiteral("00:05:00")}};
    QStringList rows;
    for (const QVariant &hold : MonitorPage::powerOf(s).value(QStringLiteral("holds")).toList()) {
        const QVariantMap h = hold.toMap();
        rows << h.value(QStringLiteral("process")).toString() + u'|' + h.value(QStringLiteral("reason")).toString() + u'|'
                    + h.value(QStringLiteral("held")).toString();
    }
    // Code-point order: capitals first.
    EXPECT_EQ(rows, (QStringList{"Zoom|call|00:01:00", "player|PreventUserIdleDisplaySleep, PreventSystemSleep|00:04:00"}));
}

// "Power & ports" shows the servers card beside the power card; "Now" shows neither.
TEST(PowerCard, ThePowerPartHoldsTheServersBesideThePowerCard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 50, 1)}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 1600);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 1600));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *servers = findItem(item, QStringLiteral("serversCard"));
    QQuickItem *power = findItem(item, QStringLiteral("powerCard"));
    ASSERT_TRUE(servers && power);
    EXPECT_FALSE(servers->isVisible());
    EXPECT_FALSE(power->isVisible());
    made->setProperty("part", QStringLiteral("power"));
    EXPECT_TRUE(servers->isVisible());
    EXPECT_TRUE(power->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return power->mapToScene(QPointF(0, 0)).x() > 0; }));
    const QPointF s = servers->mapToScene(QPointF(0, 0)), p = power->mapToScene(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(s.y(), p.y()) << "side by side";
    EXPECT_GE(p.x(), s.x() + servers->width());
    EXPECT_DOUBLE_EQ(servers->height(), power->height());
    EXPECT_EQ(findItem(power, QStringLiteral("nothingAwake"))->property("text").toString(), QStringLiteral("Nothing. It can sleep when idle."));
    // An app without a desktop entry is drawn in the energy rows as in the apps' rows: a terminal
    // on a tinted square, not an empty icon.
    QQuickItem *energy = findItem(power, QStringLiteral("energyRow"));
    ASSERT_TRUE(energy);
    QQuickItem *face = findItem(energy, QStringLiteral("energyFallbackSymbol"));
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(face->property("name").toString(), QStringLiteral("terminal.fill"));
    // Its name is drawn 12.5 high: wider than at 12 pixels, narrower than at 13.
    QQuickItem *name = findItem(energy, QStringLiteral("energyName"));
    ASSERT_TRUE(name && !name->childItems().isEmpty());
    QQuickItem *label = name->childItems().first();
    const QString text = label->property("text").toString();
    EXPECT_EQ(text, QStringLiteral("Editor"));
    const qreal drawn = label->mapToScene(QPointF(label->implicitWidth(), 0)).x() - label->mapToScene(QPointF(0, 0)).x();
    QFont font = label->property("font").value<QFont>();
    font.setPixelSize(12);
    EXPECT_GT(drawn, QFontMetricsF(font).horizontalAdvance(text) + 0.2);
    font.setPixelSize(13);
    EXPECT_LT(drawn, QFontMetricsF(font).horizontalAdvance(text) - 0.2);
}

// An app's CPU is on the machine's scale: 35.7 % of one core on an 8-core machine is 4.5 % of the
// whole computer, beside the gauge's figure; the hero and the hand-over text say the same.
TEST(MonitorPage, AppCpuIsAShareOfTheWholeComputer)
{
    Rig rig;
    AppUsage busy = app(QStringLiteral("python3.11"), 35.7, 1'500'000'000);
    busy.processes = {ProcessUsage{100, QStringLiteral("python3.11"), 35.7, 1'500'000'000, 1}};
    MacSnapshot s = snap({busy});
    s.cores = QList<double>(8, 0.02);
    s.cpu = 0.02;
    s.memoryUsed = 23'500'000'000ULL;
    s.memoryTotal = 32'000'000'000ULL;
    rig.monitor.take(s);
    const QVariantMap row = rig.page.apps().first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("cpuText")).toString(), QStringLiteral("4.5%"));
    EXPECT_EQ(row.value(QStringLiteral("processes")).toList().first().toMap().value(QStringLiteral("cpuText")).toString(), QStringLiteral("4.5%"));
    EXPECT_EQ(rig.page.gauges().value(QStringLiteral("cpuText")).toString(), QStringLiteral("2%"));
    EXPECT_TRUE(rig.page.askText().contains(QStringLiteral("python3.11: CPU 4%, memory 1.4 GB")));
    // Memory counts 2^30 bytes to a GB, wherever it shows.
    EXPECT_EQ(rig.page.gauges().value(QStringLiteral("memoryText")).toString(), QStringLiteral("21.9 GB of 29.8 GB"));
    EXPECT_EQ(row.value(QStringLiteral("memoryText")).toString(), QStringLiteral("1.4 GB"));
}

namespace {

QVariantMap tileOf(const QVariantList &tiles, const QString &key)
{
    for (const QVariant &t : tiles)
        if (t.toMap().value(QStringLiteral("key")).toString() == key)
            return t.toMap();
    return {};
}

} // namespace

// The six tiles: the battery or the power tile last, memory tinted by pressure, the disk red
// only above 92 %, "· hot" from serious heat, and no sparkline from fewer than three points.
TEST(Gauges, TilesTintsAndSparklines)
{
    MacSnapshot s = snap({});
    s.diskTotal = 100'000'000'000LL;
    s.diskFree = 8'000'000'000LL; // exactly 92 % full
    s.swapUsed = 500'000'000ULL;
    QVariantList tiles = gaugeTiles(s, {s, s});
    ASSERT_EQ(tiles.size(), 6);
    QStringList keys;
    for (const QVariant &t : tiles)
        keys << t.toMap().value(QStringLiteral("key")).toString();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("cpu"), QStringLiteral("memory"), QStringLiteral("gpu"), QStringLiteral("network"),
                                 QStringLiteral("disk"), QStringLiteral("power")}));
    const QVariantMap power = tileOf(tiles, QStringLiteral("power"));
    EXPECT_EQ(power.value(QStringLiteral("value")).toString(), QStringLiteral("Plugged in"));
    EXPECT_EQ(power.value(QStringLiteral("sub")).toString(), QStringLiteral("No battery"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("disk")).value(QStringLiteral("tint")).toString(), QStringLiteral("disk"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("disk")).value(QStringLiteral("value")).toString(), QStringLiteral("8 GB free"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("memory")).value(QStringLiteral("sub")).toString(), QStringLiteral("pressure normal"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("memory")).value(QStringLiteral("tint")).toString(), QStringLiteral("memory"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("cpu")).value(QStringLiteral("sub")).toString(), QStringLiteral("2 cores"));
    for (const QVariant &t : tiles) // two snapshots: no line anywhere
        EXPECT_TRUE(t.toMap().value(QStringLiteral("spark")).toList().isEmpty()) << t.toMap().value(QStringLiteral("key")).toString().toStdString();

    s.diskFree = 7'999'999'999LL;
    s.swapUsed = 500'000'001ULL;
    s.pressure = MacSnapshot::Pressure::Warning;
    s.thermal = Thermal::Serious;
    s.battery = BatteryState{20, false, false, 135, std::nullopt, std::nullopt, {}, {}};
    MacSnapshot withGpu = s;
    withGpu.gpu = 0.5;
    tiles = gaugeTiles(s, {withGpu, s, withGpu, s});
    EXPECT_EQ(tileOf(tiles, QStringLiteral("disk")).value(QStringLiteral("tint")).toString(), QStringLiteral("red"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("memory")).value(QStringLiteral("sub")).toString(), QStringLiteral("0.5 GB swap · pressure high"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("memory")).value(QStringLiteral("tint")).toString(), QStringLiteral("amber"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("cpu")).value(QStringLiteral("sub")).toString(), QStringLiteral("2 cores · hot"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("cpu")).value(QStringLiteral("spark")).toList().size(), 4);
    EXPECT_TRUE(tileOf(tiles, QStringLiteral("gpu")).value(QStringLiteral("spark")).toList().isEmpty()); // two points with a GPU
    const QVariantMap battery = tileOf(tiles, QStringLiteral("battery"));
    EXPECT_EQ(battery.value(QStringLiteral("value")).toString(), QStringLiteral("20%"));
    EXPECT_EQ(battery.value(QStringLiteral("sub")).toString(), QStringLiteral("2 h 15 left"));
    EXPECT_EQ(battery.value(QStringLiteral("tint")).toString(), QStringLiteral("red"));
    EXPECT_TRUE(battery.value(QStringLiteral("spark")).toList().isEmpty());

    s.pressure = MacSnapshot::Pressure::Critical;
    s.thermal = Thermal::Fair;
    s.battery = BatteryState{20, false, true, std::nullopt, std::nullopt, 0.87, {}, {}};
    tiles = gaugeTiles(s, {});
    EXPECT_EQ(tileOf(tiles, QStringLiteral("memory")).value(QStringLiteral("tint")).toString(), QStringLiteral("red"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("cpu")).value(QStringLiteral("sub")).toString(), QStringLiteral("2 cores"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("battery")).value(QStringLiteral("sub")).toString(), QStringLiteral("Plugged in · health 87%"));
    EXPECT_EQ(tileOf(tiles, QStringLiteral("battery")).value(QStringLiteral("tint")).toString(), QStringLiteral("green"));
    s.memoryTotal = 0;
    EXPECT_DOUBLE_EQ(tileOf(gaugeTiles(s, {}), QStringLiteral("memory")).value(QStringLiteral("fraction")).toDouble(), 1.0);
}

// Each tile's large figure and its detail line: memory in use alone (2^30 bytes a GB), the
// network's download as the figure with the upload under it, the disk in decimal gigabytes.
TEST(Gauges, ValuesAndDetails)
{
    MacSnapshot s = snap({});
    s.memoryUsed = 3ULL << 29; // 1.5 GB of 16
    s.netIn = 1'234'000;
    s.netOut = 56'000;
    s.diskTotal = 500'000'000'000LL;
    s.diskFree = 120'900'000'000LL;
    s.diskRead = 2'000'000;
    const QVariantList tiles = gaugeTiles(s, {});
    const struct {
        const char *key, *value, *sub;
    } cases[] = {
        {"cpu", "24%", "2 cores"},
        {"memory", "1.5 GB", "pressure normal"},
        {"gpu", "—", "Graphics"},
        {"network", "1.2 MB/s", "↑ 56 KB/s"},
        {"disk", "120 GB free", "of 500 GB · 2 MB/s now"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QVariantMap t = tileOf(tiles, QString::fromLatin1(c.key));
        EXPECT_EQ(t.value(QStringLiteral("value")).toString(), QString::fromUtf8(c.value));
        EXPECT_EQ(t.value(QStringLiteral("sub")).toString(), QString::fromUtf8(c.sub));
    }
}

// The sparklines' and the history's curve passes through every point and never swings past one:
// each segment's control points stay between its two ends, so a peak stays the peak, a flat run
// stays flat and a line never dips below zero.
TEST(MonitorPage, CurvesBendWithoutOvershoot)
{
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.create());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    const struct {
        const char *name;
        QVariantList ys;
    } cases[] = {
        {"a peak", {0, 0, 10, 0, 0}},
        {"steps with a flat run", {0, 1, 1, 5}},
        {"a rise, a spike and a fall", {0, 2, 3, 10, 2}},
        {"a zigzag", {4, 0, 4, 0, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantList xs;
        for (qsizetype i = 0; i < c.ys.size(); ++i)
            xs.append(double(i) * 20);
        QJSValue ctx = engine.evaluate(QStringLiteral(
            "({ segments: [], bezierCurveTo: function (a, b, c, d, e, f) { this.segments.push([a, b, c, d, e, f]) } })"));
        ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "traceMonotone", Q_ARG(QVariant, QVariant::fromValue(ctx)),
                                              Q_ARG(QVariant, xs), Q_ARG(QVariant, c.ys)));
        const QVariantList segments = ctx.property(QStringLiteral("segments")).toVariant().toList();
        ASSERT_EQ(segments.size(), c.ys.size() - 1);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const QVariantList p = segments[i].toList();
            const double from = c.ys[i].toDouble(), to = c.ys[i + 1].toDouble();
            EXPECT_DOUBLE_EQ(p[4].toDouble(), xs[i + 1].toDouble()) << i;
            EXPECT_DOUBLE_EQ(p[5].toDouble(), to) << i;
            for (const int y : {1, 3}) {
                EXPECT_GE(p[y].toDouble(), std::min(from, to) - 1e-9) << "segment " << i;
                EXPECT_LE(p[y].toDouble(), std::max(from, to) + 1e-9) << "segment " << i;
            }
        }
    }
}
TEST(AppsCard, ShowMoreSaysHowManyMore)
{
    const struct {
        int apps;
        const char *text;
        int shownAfter;
    } cases[] = {{10, "", 10}, {11, "Show 1 more", 11}, {45, "Show 20 more", 30}};
    for (const auto &c : cases) {
        Rig rig;
        QList<AppUsage> apps;
        for (int i = 0; i < c.apps; ++i)
            apps.append(app(QStringLiteral("a%1").arg(i), c.apps - i, 1));
        rig.monitor.take(snap(apps));
        EXPECT_EQ(rig.page.moreText(), QLatin1String(c.text)) << c.apps;
        rig.page.setShowAll(true);
        EXPECT_EQ(rig.page.apps().size(), c.shownAfter) << c.apps;
        EXPECT_EQ(rig.page.moreText(), c.apps > 10 ? QStringLiteral("Show fewer") : QString()) << c.apps;
    }
}

// ---- the servers card ----------------------------------------------------------------------------

namespace {

using mivel::test::ProcView;
using mivel::test::PythonServer;

// A docker that lists one container and records what it is asked; its "stop" exits with
// `stopExit`.
struct FakeDockerFolder {
    explicit FakeDockerFolder(int stopExit = 0)
    {
        QFile script(dir.path() + QStringLiteral("/docker"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s ' \"$@\" >> \"$d/args.txt\"; echo >> \"$d/args.txt\"\n"
                     "case \"$1\" in ps) echo '{\"ID\":\"4c01db0b339c\",\"Image\":\"postgres:16\",\"Names\":\"db\",\"Status\":\"Up 2 hours\"}' ;;"
                     " stats) echo '{\"ID\":\"4c01db0b339c\",\"CPUPerc\":\"12.34%\",\"MemUsage\":\"120MiB / 7.6GiB\"}' ;;"
                     " stop) exit " + QByteArray::number(stopExit) + " ;; esac\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    [[nodiscard]] QString calls() const
    {
        QFile f(dir.path() + QStringLiteral("/args.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

QVariantMap rowOf(const QVariantMap &card, std::int32_t pid)
{
    for (const QVariant &row : card.value(QStringLiteral("servers")).toList())
        if (row.toMap().value(QStringLiteral("pid")).toInt() == pid)
            return row.toMap();
    return {};
}

} // namespace

TEST(ServersCard, AServerInARepositoryIsShownOfferedWhenIdleAndStopped)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) || QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_FAIL() << "needs python3 and git";
    QTemporaryDir home;
    const QString repo = home.path() + QStringLiteral("/shop");
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), repo});
    PythonServer server(repo);
    ASSERT_GT(server.port, 0);
    const std::int32_t pid = std::int32_t(server.process.processId());
    FakeDockerFolder docker;

    const ProcView proc({server.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = home.path();
    sources.dockerFirst = {docker.dir.path()};
    sources.path = {};
    DevServerWatch watch(sources);
    Rig rig;
    double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    MonitorPage::Services services = pageServices(rig.monitor);
    services.servers = &watch;
    services.clock = [&now] { return now; };
    MonitorPage page(std::move(services));
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 1, 1)}));
    EXPECT_FALSE(page.servers().value(QStringLiteral("loaded")).toBool());

    // On screen: scanned at once.
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 2400);
    // The servers card is on the "Power & ports" part.
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&page)}, {QStringLiteral("part"), QStringLiteral("power")}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 2400));
    window.show();
    page.setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return !rowOf(page.servers(), pid).isEmpty(); }));
    const QVariantMap row = rowOf(page.servers(), pid);
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("shop · python3"));
    EXPECT_EQ(row.value(QStringLiteral("portsLine")).toString(), QStringLiteral(":%1 · idle 0 min").arg(server.port));
    EXPECT_EQ(row.value(QStringLiteral("help")).toString(), repo);
    EXPECT_FALSE(row.value(QStringLiteral("service")).toBool());
    const QVariantList containers = page.servers().value(QStringLiteral("containers")).toList();
    ASSERT_EQ(containers.size(), 1);
    EXPECT_EQ(containers[0].toMap().value(QStringLiteral("line")).toString(), QStringLiteral("postgres:16 · 12.3% CPU · 120MiB"));
    QQuickItem *rows = findItem(item, QStringLiteral("serverRows"));
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->property("count").toInt(), 1);
    QQuickItem *containerRows = findItem(item, QStringLiteral("containerRows"));
    ASSERT_TRUE(containerRows);
    EXPECT_EQ(containerRows->property("count").toInt(), 1);

    // Idle for two hours and five minutes: the status hero offers to stop it.
    now += 7500;
    page.rescan();
    const auto offered = [&] {
        for (const QVariant &s : page.diagnosis().value(QStringLiteral("suggestions")).toList())
            if (s.toMap().value(QStringLiteral("kind")).toString() == QLatin1String("stopServer") &&
                s.toMap().value(QStringLiteral("pid")).toInt() == pid)
                return s.toMap();
        return QVariantMap{};
    };
    // The scan runs on the page's pool: a loaded machine takes its time.
    ASSERT_TRUE(test::waitUntil([&] { return !offered().isEmpty(); }, std::chrono::seconds(30)))
        << QJsonDocument::fromVariant(page.servers()).toJson().toStdString()
        << QJsonDocument::fromVariant(page.diagnosis()).toJson().toStdString();
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 1, 1)})); // the hero follows the samples
    EXPECT_EQ(offered().value(QStringLiteral("title")).toString(), QStringLiteral("Stop python3 in shop"));
    EXPECT_EQ(offered().value(QStringLiteral("detail")).toString(), QStringLiteral("Port %1, idle for 2 h 05").arg(server.port));
    ASSERT_TRUE(test::waitUntil([&] { return findItem(item, QStringLiteral("suggestion_stopServer")) != nullptr; }));

    // Cancelling sends nothing; "Stop it" ends it and it leaves the card.
    const QVariantMap ask = page.askStopServer(pid);
    EXPECT_EQ(ask.value(QStringLiteral("title")).toString(), QStringLiteral("Stop python3?"));
    EXPECT_EQ(ask.value(QStringLiteral("detail")).toString(), QStringLiteral("python3 in %1, on port %2.").arg(repo).arg(server.port));
    EXPECT_EQ(ask.value(QStringLiteral("button")).toString(), QStringLiteral("Stop it"));
    page.cancel();
    EXPECT_FALSE(page.confirm());
    EXPECT_FALSE(server.process.waitForFinished(200));
    (void)page.askStopServer(pid);
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(server.process.waitForFinished(5000));
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(page.servers(), pid).isEmpty(); }));

    // The container: asked, then "docker stop <id>" as arguments.
    const QVariantMap askContainer = page.askStopContainer(QStringLiteral("4c01db0b339c"));
    EXPECT_EQ(askContainer.value(QStringLiteral("title")).toString(), QStringLiteral("Stop db?"));
    EXPECT_EQ(askContainer.value(QStringLiteral("detail")).toString(), QStringLiteral("Docker stops db (postgres:16). It can be started again."));
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return docker.calls().contains(QStringLiteral("stop 4c01db0b339c \n")); }));
    page.setOnScreen(false);
}

TEST(ServersCard, ASystemdKeptServerOffersNoStopAndAnEmptyCardSaysSo)
{
    test::ProcTree tree;
    tree.write(QStringLiteral("proc/stat"), "cpu  0 0 0 0\nbtime 1700000000\n");
    tree.write(QStringLiteral("proc/net/tcp"),
               "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
               "   0: 00000000:0BB8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 77 1 0 100 0 0 10 0\n");
    // Parent 1: kept running by systemd.
    tree.write(QStringLiteral("proc/300/stat"), "300 (vite) S 1 1 1 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 9000 1000 100 0\n");
    const QByteArray uid = QByteArray::number(::getuid());
    tree.write(QStringLiteral("proc/300/status"), "Name:\tvite\nUid:\t" + uid + "\t" + uid + "\t" + uid + "\t" + uid + "\nVmSize:\t 1 kB\n");
    QFile::link(QStringLiteral("/usr/bin/node"), tree.proc() + QStringLiteral("/300/exe"));
    QDir().mkpath(tree.proc() + QStringLiteral("/300/fd"));
    QFile::link(QStringLiteral("socket:[77]"), tree.proc() + QStringLiteral("/300/fd/3"));
    DevServerWatch::Sources sources;
    sources.proc = tree.proc();
    sources.uid = ::getuid();
    sources.dockerFirst = {};
    sources.log = [](const QString &) {};
    DevServerWatch watch(sources);
    Rig rig;
    MonitorPage::Services services = pageServices(rig.monitor);
    services.servers = &watch;
    MonitorPage page(std::move(services));
    page.rescan();
    ASSERT_TRUE(test::waitUntil([&] { return page.servers().value(QStringLiteral("loaded")).toBool(); }));
    const QVariantMap card = page.servers();
    EXPECT_EQ(card.value(QStringLiteral("trailing")).toString(), QStringLiteral("1 listening"));
    const QVariantMap row = rowOf(card, 300);
    EXPECT_TRUE(row.value(QStringLiteral("service")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("help")).toString(), QStringLiteral("Started by systemd"));
    EXPECT_TRUE(page.askStopServer(300).isEmpty());
    EXPECT_FALSE(page.confirm());

    tree.remove(300);
    page.rescan();
    ASSERT_TRUE(test::waitUntil([&] { return page.servers().value(QStringLiteral("empty")).toBool(); }));
    EXPECT_TRUE(page.servers().value(QStringLiteral("trailing")).toString().isEmpty());
}

// A stop that didn't go is said on the card, never taken for done: docker refusing, a server
// whose start time changed (its pid another process's), and a server that ignores SIGTERM,
// which is still running after the wait and is offered Force, which asks first and ends it.
TEST(ServersCard, AStopThatDidntGoIsSaidAndAServerThatIgnoresTheSignalCanBeForced)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    QTemporaryDir home;
    PythonServer server(home.path(), true);
    ASSERT_GT(server.port, 0);
    const std::int32_t pid = std::int32_t(server.process.processId());
    FakeDockerFolder docker(1);
    const ProcView proc({server.process.processId(), QCoreApplication::applicationPid()});
    DevServerWatch::Sources sources = DevServerWatch::systemSources();
    sources.proc = proc.dir.path();
    sources.home = home.path();
    sources.dockerFirst = {docker.dir.path()};
    sources.path = {};
    DevServerWatch watch(sources);
    Rig rig;
    MonitorPage::Services services = pageServices(rig.monitor);
    services.servers = &watch;
    services.stopWait = std::chrono::milliseconds(800);
    MonitorPage page(std::move(services));
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 1, 1)}));

    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 2400);
    // The servers card is on the "Power & ports" part.
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&page)}, {QStringLiteral("part"), QStringLiteral("power")}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 2400));
    window.show();
    page.rescan();
    ASSERT_TRUE(test::waitUntil([&] { return !rowOf(page.servers(), pid).isEmpty() && page.containerList().size() == 1; }));
    QQuickItem *problem = findItem(item, QStringLiteral("serversProblemText"));
    QQuickItem *force = findItem(item, QStringLiteral("forceStopButton"));
    ASSERT_TRUE(problem && force);

    // Docker ran and refused.
    (void)page.askStopContainer(QStringLiteral("4c01db0b339c"));
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return !page.problem().isEmpty(); }));
    EXPECT_EQ(page.problem(), QStringLiteral("Couldn't stop db: Docker didn't stop it."));
    EXPECT_TRUE(findItem(item, QStringLiteral("serversProblem"))->property("visible").toBool());
    EXPECT_EQ(problem->property("text").toString(), page.problem());
    EXPECT_FALSE(page.canForce());

    // The scan's server, but its pid is another process now (the view's entry for it is this
    // test's own): nothing sent, and said.
    const QString entry = proc.dir.path() + QLatin1Char('/') + QString::number(pid);
    (void)page.askStopServer(pid);
    QFile::remove(entry);
    QFile::link(QStringLiteral("/proc/%1").arg(QCoreApplication::applicationPid()), entry);
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.problem().startsWith(QStringLiteral("Couldn't stop python3")); }));
    EXPECT_EQ(server.process.state(), QProcess::Running);
    QFile::remove(entry);
    QFile::link(QStringLiteral("/proc/%1").arg(pid), entry);
    page.rescan();
    ASSERT_TRUE(test::waitUntil([&] { return !rowOf(page.servers(), pid).isEmpty(); }));

    // It ignores SIGTERM: still running, said so, and Force offered.
    (void)page.askStopServer(pid);
    EXPECT_TRUE(page.confirm());
    ASSERT_TRUE(test::waitUntil([&] { return page.canForce(); }, std::chrono::seconds(10)));
    EXPECT_EQ(page.problem(), QStringLiteral("python3 is still running — it didn't stop when asked."));
    EXPECT_EQ(server.process.state(), QProcess::Running);
    ASSERT_TRUE(test::waitUntil([&] { return force->property("visible").toBool(); }));
    // Force asks first; cancelled, nothing is sent.
    test::LogCapture log;
    QMetaObject::invokeMethod(force, "clicked");
    const QVariantMap asked = made->property("asking").toMap();
    EXPECT_EQ(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Force python3 to stop?"));
    QObject *dialog = made->findChild<QObject *>(QStringLiteral("confirmDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(test::waitUntil([&] { return dialog->property("visible").toBool(); }));
    // Cancelled as the dialog does: the question goes, and with it the rows' hold and the
    // dialog, which closes without asking itself to close again.
    page.cancel();
    made->setProperty("asking", QVariant::fromValue(nullptr));
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_FALSE(page.confirm());
    EXPECT_EQ(server.process.state(), QProcess::Running);
    (void)page.askForce();
    EXPECT_TRUE(page.confirm());
    EXPECT_TRUE(server.process.waitForFinished(5000));
    EXPECT_EQ(server.process.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(test::waitUntil([&] { return rowOf(page.servers(), pid).isEmpty(); }));
    EXPECT_TRUE(page.problem().isEmpty());
    for (const QString &line : test::LogCapture::lines())
        EXPECT_FALSE(line.contains(QLatin1String("Binding loop"))) << line.toStdString();
}

// While the pointer is over the servers (or a stop is being confirmed) the rows keep the places
// they were shown in: a server that comes in goes last, one that goes stays in its place as it
// was shown, marked gone, so the next row doesn't move under the pointer.
TEST(ServersCard, RowsKeepTheirPlacesWhileHeld)
{
    const auto row = [](int pid) { return QVariant(QVariantMap{{QStringLiteral("pid"), pid}, {QStringLiteral("title"), QString::number(pid)}}); };
    // Each row's pid, "-" after one that has gone.
    const auto pids = [](const QVariantList &rows) {
        QStringList out;
        for (const QVariant &r : rows)
            out << r.toMap().value(QStringLiteral("pid")).toString() + (r.toMap().value(QStringLiteral("gone")).toBool() ? QStringLiteral("-") : QString());
        return out.join(u' ');
    };
    struct Case {
        QList<int> shown;
        QList<int> now;
        const char *held;
    };
    const Case cases[] = {
        {{1, 2, 3}, {3, 1, 2}, "1 2 3"},
        {{1, 2, 3}, {4, 1, 2, 3}, "1 2 3 4"},
        {{1, 2, 3}, {3, 1}, "1 2- 3"},
        {{1, 2}, {}, "1- 2-"},
        {{1, 2}, {5, 2}, "1- 2 5"},
        {{}, {2, 1}, "2 1"},
    };
    for (const Case &c : cases) {
        QVariantList shown, now;
        for (int p : c.shown)
            shown << row(p);
        for (int p : c.now)
            now << row(p);
        const QVariantList held = heldOrder(now, shown, QStringLiteral("pid"));
        EXPECT_EQ(pids(held), QString::fromLatin1(c.held));
        // A row kept for one that went is the row as it was shown.
        for (const QVariant &r : held)
            EXPECT_EQ(r.toMap().value(QStringLiteral("title")).toString(), r.toMap().value(QStringLiteral("pid")).toString());
    }
}

// Each gauge tile draws its fraction on a 64-point dial of line width 7 with the whole percent
// under its centre (full at most); the page's parts are picked on the floating bar.
TEST(MonitorPage, EachGaugeHasItsDialAndThePartsAreOnTheFloatingBar)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    MacSnapshot s = snap({});
    s.memoryTotal = 0; // used memory of no total: a full dial
    s.diskTotal = 100'000'000'000LL;
    s.diskFree = 25'000'000'000LL;
    s.netIn = 1'000'000;
    s.netOut = 500'000;
    rig.monitor.take(s);
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 1400);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 1400));
    window.show();

    const struct {
        const char *key;
        double fraction;
        const char *number;
    } cases[] = {{"cpu", 0.237, "24"}, {"memory", 1.0, "100"}, {"gpu", 0.0, "0"}, {"network", 0.3, "30"}, {"disk", 0.75, "75"}, {"power", 1.0, "100"}};
    for (const auto &c : cases) {
        QQuickItem *gauge = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (gauge = findItem(item, QStringLiteral("gauge_") + QLatin1String(c.key))) != nullptr; })) << c.key;
        QQuickItem *dial = findItem(gauge, QStringLiteral("dial"));
        ASSERT_TRUE(dial) << c.key;
        EXPECT_TRUE(QString::fromLatin1(dial->metaObject()->className()).startsWith(QLatin1String("GlassDial"))) << c.key;
        EXPECT_NEAR(dial->property("fraction").toDouble(), c.fraction, 1e-9) << c.key;
        EXPECT_EQ(dial->property("lineWidth").toDouble(), 7.0) << c.key;
        EXPECT_EQ(dial->size(), QSizeF(64, 64)) << c.key;
        QQuickItem *number = findItem(gauge, QStringLiteral("percent"));
        ASSERT_TRUE(number) << c.key;
        EXPECT_EQ(number->property("text").toString(), QLatin1String(c.number)) << c.key;
    }

    QQuickItem *bar = findItem(item, QStringLiteral("partBar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(QString::fromLatin1(bar->metaObject()->className()).startsWith(QLatin1String("FloatingBar")));
    EXPECT_EQ(findItem(item, QStringLiteral("partTabs")), nullptr);
    EXPECT_EQ(bar->property("selection").toString(), QStringLiteral("now"));
    const struct {
        const char *segment;
        const char *part;
    } picks[] = {{"segment1", "power"}, {"segment2", "history"}, {"segment0", "now"}};
    for (const auto &p : picks) {
        QQuickItem *segment = findItem(bar, QLatin1String(p.segment));
        ASSERT_TRUE(segment) << p.segment;
        QMetaObject::invokeMethod(segment, "clicked");
        EXPECT_EQ(item->property("part").toString(), QLatin1String(p.part));
        EXPECT_EQ(bar->property("selection").toString(), QLatin1String(p.part));
    }
    // A part chosen elsewhere (a link's focus key) shows on the bar.
    item->setProperty("focusKey", QStringLiteral("battery"));
    EXPECT_EQ(bar->property("selection").toString(), QStringLiteral("power"));
}

// The gauges on the page in the dashboard's own window, at its smallest and its first size and
// for a few cores or many: the CPU tile's bars, one a core, stay inside the tile, and a tile's
// figure or detail cut to fit shows itself whole in a tooltip.
TEST(Gauges, CoreBarsAndTextsFitTheirTilesAtTheWindowsSizes)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const int cores : {4, 32, 64}) {
        SCOPED_TRACE(testing::Message() << cores << " cores");
        Rig rig;
        MacSnapshot s = snap({});
        s.cores = QList<double>(cores, 0.6);
        s.memoryUsed = 5'700'000'000ULL;
        s.memoryTotal = 17'179'869'184ULL;
        s.diskTotal = 994'662'584'320LL;
        s.diskFree = 412'316'860'416LL;
        s.netIn = 12'400'000;
        s.netOut = 3'100'000;
        rig.monitor.take(s);
        rig.monitor.take(s);
        rig.monitor.take(s);

        AreaDashboardPage page;
        page.section = QStringLiteral("mac");
        page.page = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml"));
        page.properties = [&](QObject *) { return QVariantMap{{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}; };
        page.prepareEngine = [](QQmlEngine &engine) { prepareMonitorPage(engine); };
        test::DashboardPage dashboard(page, DashboardSection::Mac);
        QQuickItem *item = dashboard.page();
        ASSERT_TRUE(item);
        for (const QSize size : {QSize(DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight),
                                 QSize(DashboardWindow::kWidth, DashboardWindow::kHeight)}) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
            dashboard.resize(size);
            QQuickItem *cpu = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (cpu = findItem(item, QStringLiteral("gauge_cpu"))) != nullptr; }));
            QQuickItem *bars = findItem(cpu, QStringLiteral("coreBars"));
            ASSERT_TRUE(bars);
            ASSERT_TRUE(test::waitUntil([&] { return bars->childItems().size() > cores; })) << "a bar for every core";
            const QRectF inside = test::sceneBox(cpu).adjusted(1, 1, -1, -1);
            int drawn = 0;
            for (QQuickItem *bar : bars->childItems()) {
                if (!bar->inherits("QQuickRectangle"))
                    continue;
                ++drawn;
                EXPECT_TRUE(test::insideOf(bar, inside)) << "bar " << drawn << " at " << test::sceneBox(bar).x();
                EXPECT_GT(bar->width(), 0);
            }
            EXPECT_EQ(drawn, cores);
            for (const char *key : {"cpu", "memory", "network", "disk"}) {
                QQuickItem *tile = findItem(item, QStringLiteral("gauge_") + QLatin1String(key));
                ASSERT_TRUE(tile) << key;
                for (const char *name : {"title", "value", "sub"}) {
                    QQuickItem *text = findItem(tile, QLatin1String(name));
                    ASSERT_TRUE(text) << key << " " << name;
                    EXPECT_FALSE(test::cutWithoutTip(text)) << key << " " << name << ": " << text->property("text").toString().toStdString();
                    EXPECT_TRUE(test::insideOf(text, test::sceneBox(tile))) << key << " " << name;
                }
            }
        }
        EXPECT_EQ(test::DashboardPage::loops(), QStringList());
    }
}

// The apps' rows are ranked anew at every sample (every few seconds): while the pointer is over
// the card each row keeps its place, so a second click lands on the app the first was aimed
// at; one that quit meanwhile stays there greyed; once the pointer leaves, the rows rank anew.
TEST(AppsCard, TheRowsHoldTheirPlacesUnderThePointer)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 80, 10), app(QStringLiteral("helper"), 40, 10),
                           app(QStringLiteral("builder"), 8, 10)}));
    QQmlEngine engine;
    prepareMonitorPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Monitor/MonitorPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1200, 3000);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(&rig.page)}}));
    ASSERT_TRUE(made) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(made.get());
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(1200, 3000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The apps' rows top to bottom: each one's id, "-" after one drawn as gone.
    const auto rows = [&] {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            for (QQuickItem *child : at->childItems()) {
                if (child->objectName() == QLatin1String("appRow") && child->isVisible())
                    found << child;
                walk(child);
            }
        };
        walk(item);
        std::ranges::sort(found, {}, [](QQuickItem *r) { return r->mapToScene(QPointF(0, 0)).y(); });
        QStringList ids;
        for (QQuickItem *r : found) {
            const QVariantMap data = r->property("modelData").toMap();
            ids << data.value(QStringLiteral("id")).toString() + (data.value(QStringLiteral("gone")).toBool() && r->opacity() < 1 && !r->isEnabled() ? QStringLiteral("-") : QString());
        }
        return std::pair{ids.join(u' '), found};
    };
    ASSERT_EQ(rows().first.toStdString(), "Editor helper builder");
    QQuickItem *second = rows().second.value(1);
    ASSERT_NE(second, nullptr);
    const QPoint spot = second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint();
    QTest::mouseMove(&window, spot + QPoint(3, 3));
    QTest::mouseMove(&window, spot);
    QTest::qWait(50);
    // The next sample ranks the builder first and the editor last.
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 2, 10), app(QStringLiteral("helper"), 40, 10),
                           app(QStringLiteral("builder"), 90, 10)}));
    QTest::qWait(50);
    EXPECT_EQ(rows().first.toStdString(), "Editor helper builder");
    // The helper quits.
    rig.monitor.take(snap({app(QStringLiteral("Editor"), 2, 10), app(QStringLiteral("builder"), 90, 10)}));
    QTest::qWait(50);
    EXPECT_EQ(rows().first.toStdString(), "Editor helper- builder");
    // The pointer leaves the card: the rows as the sample ranks them.
    QTest::mouseMove(&window, QPoint(1199, 2999));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows().first == QLatin1String("builder Editor"); }, 3000)) << rows().first.toStdString();
}
