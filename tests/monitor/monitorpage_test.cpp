// The computer page's model over made-up snapshots (the hand-over text, sorting, the watch it
// holds) and the real page loaded in a Qt Quick window over it, drawn in its colours.
#include "dashboard/dashboardcolours.h"
#include "monitor/macmonitor.h"
#include "monitor/monitorpage.h"
#include "platform/procfs.h"
#include "monitor/qml/monitorlook.h"
#include "monitor/qml/monitorviews.h"

#include "support/wait.h"

#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(rig.asked.contains(QStringLiteral("App1: CPU 13%, memory 1.2 GB, energy 0")));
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
                            {"gauge_cores", MonitorLook::cpu(), MonitorLook::memory()}};
    QList<QQuickItem *> sparks;
    for (const Gauge &g : gauges) {
        QQuickItem *gauge = findItem(item, QLatin1String(g.name));
        ASSERT_TRUE(gauge) << g.name;
        sparks.append(findItem(gauge, QStringLiteral("spark")));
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
    EXPECT_EQ(plan.value(QStringLiteral("title")).toString(), QStringLiteral("Quit <b>sleeper</b>"));
    EXPECT_EQ(plan.value(QStringLiteral("button")).toString(), QStringLiteral("Quit"));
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
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Quit <b>sleeper</b>"));
    EXPECT_EQ(title->property("textFormat").toInt(), 0); // Text.PlainText
}
