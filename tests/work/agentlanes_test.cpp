// Today's agent lanes as scans fold into them: a span carried on while the state holds and the
// scans are under 600 s apart, a new one at a change or a gap, a first span dated back to the
// agent's start (at most midnight), a lane closed at its last span when its agent is gone, a pid
// reused by another process starting a lane of its own, spans that never end before they start
// when the clock goes back, 20 lanes and 500 spans at most, nothing written when nothing changed;
// the stored JSON read by jq as the settings hold it; the drawing on its axis.
#include "app/settingsstore.h"
#include "work/agentlanes.h"
#include "work/qml/workviews.h"

#include "support/wait.h"
#include "support/zone.h"

#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::work;

namespace {

class AgentLanesTest : public test::InRome
{
protected:
    QTemporaryDir config;
    SettingsStore settings{config.path(), QStringLiteral("test")};
};

QDateTime at(int h, int m = 0, int s = 0, QDate day = QDate(2026, 3, 10))
{
    return QDateTime(day, QTime(h, m, s));
}

double secs(const QDateTime &t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

AgentProcess agent(std::int32_t pid, const QDateTime &started, bool working = true, const QString &kind = QStringLiteral("Claude Code"))
{
    AgentProcess a;
    a.pid = pid;
    a.kind = kind;
    a.folder = QStringLiteral("atlas");
    a.started = secs(started) + 0.37; // a start with a fraction, as /proc gives it
    a.status.working = working;
    return a;
}

// "from-to w|W" per span (w waiting), lanes joined by " / ", "]" after an ended lane.
QString shape(const QList<AgentLane> &lanes)
{
    QStringList out;
    for (const AgentLane &lane : lanes) {
        QStringList spans;
        for (const LaneSegment &s : lane.segments) {
            const auto hm = [](double t) {
                return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(t * 1000)), Qt::UTC).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
            };
            spans << hm(s.from) + u'-' + hm(s.to) + (s.waiting ? QStringLiteral(" w") : QStringLiteral(" W"));
        }
        out << QString::number(lane.pid) + u':' + spans.join(u',') + (lane.ended ? QStringLiteral("]") : QString());
    }
    return out.join(QStringLiteral(" / "));
}

} // namespace

TEST_F(AgentLanesTest, ScansFoldIntoSpans)
{
    const AgentProcess working = agent(812, at(9, 30));
    AgentProcess waiting = working;
    waiting.status.working = false;
    const struct {
        QList<AgentProcess> scan;
        QDateTime now;
        const char *lanes;
    } steps[] = {
        {{working}, at(10), "812:09:30:00-10:00:00 W"},
        {{working}, at(10, 0, 6), "812:09:30:00-10:00:06 W"},
        {{waiting}, at(10, 0, 12), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w"},
        {{working}, at(10, 0, 18), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w,10:00:18-10:00:18 W"},
        {{working}, at(10, 10, 17), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w,10:00:18-10:10:17 W"},      // 599 s
        {{working}, at(10, 20, 17), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w,10:00:18-10:10:17 W,10:20:17-10:20:17 W"}, // 600 s
        {{}, at(10, 20, 23), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w,10:00:18-10:10:17 W,10:20:17-10:20:17 W]"},
        {{}, at(10, 30), "812:09:30:00-10:00:06 W,10:00:12-10:00:12 w,10:00:18-10:10:17 W,10:20:17-10:20:17 W]"},
    };
    for (const auto &step : steps) {
        updateLanes(settings, step.scan, step.now);
        const QList<AgentLane> lanes = loadLanes(settings, step.now);
        EXPECT_EQ(shape(lanes), QString::fromUtf8(step.lanes)) << step.now.toString().toStdString();
    }
    const QList<AgentLane> lanes = loadLanes(settings, at(10, 30));
    ASSERT_EQ(lanes.size(), 1);
    EXPECT_DOUBLE_EQ(*lanes[0].ended, secs(at(10, 20, 17)));
    // The first span starts at the agent's own start, with its fraction.
    EXPECT_NEAR(lanes[0].segments[0].from, working.started, 1e-3);
}

TEST_F(AgentLanesTest, TheStoredValueReadsInJq)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    ASSERT_FALSE(jq.isEmpty()) << "jq is not installed";
    updateLanes(settings, {agent(812, at(9, 30)), agent(77, at(8), false, QStringLiteral("Codex"))}, at(10));
    updateLanes(settings, {agent(812, at(9, 30))}, at(10, 0, 6));
    QProcess run;
    run.start(jq, {QStringLiteral("-c"), QStringLiteral("[.[] | {pid, kind, open: (has(\"ended\") | not), spans: (.segments | length), "
                                                       "from: (.segments[0].from + 978307200 | floor), ended: ((.ended // 0) + 978307200 | floor)}]")});
    run.write(settings.stringValue(QLatin1String(kAgentDayKey)).toUtf8());
    run.closeWriteChannel();
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed(),
              QStringLiteral("[{\"pid\":812,\"kind\":\"Claude Code\",\"open\":true,\"spans\":1,\"from\":%1,\"ended\":978307200},"
                             "{\"pid\":77,\"kind\":\"Codex\",\"open\":false,\"spans\":1,\"from\":%2,\"ended\":%3}]")
                  .arg(qint64(secs(at(9, 30))))
                  .arg(qint64(secs(at(8))))
                  .arg(qint64(secs(at(10)))));
}

TEST_F(AgentLanesTest, LanesBelongToOneProcessAndOneDay)
{
    // Started yesterday at 22:00, first seen at 09:00: its lane starts at midnight.
    const QList<AgentLane> overnight = foldScan({}, {agent(5, at(22, 0, 0, QDate(2026, 3, 9)))}, at(9));
    EXPECT_EQ(shape(overnight), "5:00:00:00-09:00:00 W");

    // The pid given to another process: the old lane is closed, the new one is its own.
    QList<AgentLane> lanes = foldScan({}, {agent(812, at(9))}, at(10));
    lanes = foldScan(lanes, {agent(812, at(10, 0, 3))}, at(10, 0, 6));
    EXPECT_EQ(shape(lanes), "812:09:00:00-10:00:00 W] / 812:10:00:03-10:00:06 W");

    // This app's own agent has no lane.
    EXPECT_TRUE(foldScan({}, {agent(9, at(9), true, QStringLiteral("Mivel"))}, at(10)).isEmpty());

    // A lane whose spans all ended yesterday isn't today's, and the next update drops it.
    updateLanes(settings, {agent(1, at(20, 0, 0, QDate(2026, 3, 9)))}, at(21, 0, 0, QDate(2026, 3, 9)));
    EXPECT_EQ(loadLanes(settings, at(21, 0, 0, QDate(2026, 3, 9))).size(), 1);
    EXPECT_TRUE(loadLanes(settings, at(8)).isEmpty());
    updateLanes(settings, {agent(2, at(7))}, at(8));
    EXPECT_EQ(shape(*decodeLanes(settings.stringValue(QLatin1String(kAgentDayKey)).toUtf8())), "2:07:00:00-08:00:00 W");

    // An "ended" of null reads as open; the clock set back never ends a span before it starts.
    const QByteArray open = R"([{"pid":3,"started":795000000,"kind":"Codex","folder":"web","ended":null,
                                 "segments":[{"from":795000000,"to":795000010,"waiting":false}]}])";
    const auto read = decodeLanes(open);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->first().ended);
    AgentProcess codex;
    codex.pid = 3;
    codex.started = 795000000 + 978307200.0;
    codex.kind = QStringLiteral("Codex");
    codex.status.working = true;
    const QDateTime back = QDateTime::fromSecsSinceEpoch(795000005 + 978307200, Qt::UTC);
    const QList<AgentLane> setBack = foldScan(*read, {codex}, back.addSecs(-60));
    ASSERT_EQ(setBack.first().segments.size(), 1);
    EXPECT_GE(setBack.first().segments.first().to, setBack.first().segments.first().from);
}

TEST_F(AgentLanesTest, ListsStayBoundedAndUnchangedScansWriteNothing)
{
    updateLanes(settings, {}, at(10));
    EXPECT_FALSE(settings.contains(QLatin1String(kAgentDayKey)));

    QList<AgentProcess> many;
    for (int i = 0; i < 21; ++i)
        many << agent(100 + i, at(9));
    const QList<AgentLane> lanes = foldScan({}, many, at(10));
    ASSERT_EQ(lanes.size(), kMostLanes);
    EXPECT_EQ(lanes.first().pid, 101);

    // A lane of 600 spans stored by another build reads as its newest 500.
    AgentLane big{7, secs(at(8)), QStringLiteral("Codex"), QStringLiteral("web"), {}, std::nullopt};
    for (int i = 0; i < 600; ++i)
        big.segments << LaneSegment{secs(at(8)) + 20.0 * i, secs(at(8)) + 20.0 * i + 5, i % 2 == 0};
    settings.setValue(QLatin1String(kAgentDayKey), QString::fromUtf8(encodeLanes({big})));
    const QList<AgentLane> loaded = loadLanes(settings, at(12));
    ASSERT_EQ(loaded.size(), 1);
    ASSERT_EQ(loaded[0].segments.size(), kMostSegments);
    EXPECT_EQ(loaded[0].segments.first(), big.segments[100]);
    // A span it drops is still read: a damaged first one makes the value unreadable.
    QByteArray damaged = encodeLanes({big});
    const qsizetype first = damaged.indexOf("\"waiting\":true");
    ASSERT_GE(first, 0);
    damaged.replace(first, 14, "\"waiting\":1");
    EXPECT_FALSE(decodeLanes(damaged));
    // Every new span keeps it at 500.
    AgentProcess codex = agent(7, at(8), true, QStringLiteral("Codex"));
    codex.started = secs(at(8));
    codex.status.working = big.segments.last().waiting; // a change of state
    const QList<AgentLane> more = foldScan(loaded, {codex}, at(12));
    EXPECT_EQ(more[0].segments.size(), kMostSegments);
    EXPECT_EQ(more[0].segments.last().from, secs(at(12)));
}

TEST_F(AgentLanesTest, TheDrawingSpansTheWorkingDay)
{
    QList<AgentLane> lanes = foldScan({}, {agent(812, at(9))}, at(11));
    lanes = foldScan(lanes, {}, at(11, 0, 6));
    const QVariantMap drawn = swimlanes(lanes, at(12), [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); });
    // 08:00 to 18:00: the span from 09:00 to 11:00 is a tenth to three tenths of the bar.
    const QVariantMap lane = drawn.value("lanes").toList().first().toMap();
    const QVariantList span = lane.value("segments").toList().first().toList();
    ASSERT_EQ(span.size(), 5);
    EXPECT_NEAR(span[0].toDouble(), 0.1, 1e-4);
    EXPECT_NEAR(span[1].toDouble(), 0.3, 1e-4);
    EXPECT_FALSE(span[2].toBool());
    EXPECT_EQ(span[3].toString(), QStringLiteral("09:00"));
    EXPECT_EQ(span[4].toString(), QStringLiteral("11:00"));
    EXPECT_NEAR(lane.value("ended").toDouble(), 0.3, 1e-4);
    EXPECT_EQ(lane.value("brand").toString(), "claude");
    EXPECT_NEAR(drawn.value("now").toDouble(), 0.4, 1e-9);
    QStringList hours;
    for (const QVariant &h : drawn.value("hours").toList())
        hours << h.toMap().value("text").toString();
    EXPECT_EQ(hours.join(u' '), "8 10 12 14 16 18");
    // An agent from 06:00 moves the axis to 06:00; after 23:00 the axis ends at now.
    const QVariantMap early = swimlanes(foldScan({}, {agent(5, at(6))}, at(7)), at(23, 30), {});
    EXPECT_EQ(early.value("hours").toList().first().toMap().value("text").toString(), "6");
    EXPECT_DOUBLE_EQ(early.value("now").toDouble(), 1.0);
}

// The area's day in memory: a span carried on is stored once a minute, a new span at once, and
// what waits is stored at the flush of shut-down; a value another build stored reads as today's.
TEST_F(AgentLanesTest, TheDayInMemoryStoresNewSpansAtOnceAndCarriedSpansOnceAMinute)
{
    const auto stored = [&] { return shape(*decodeLanes(settings.stringValue(QLatin1String(kAgentDayKey)).toUtf8())); };
    AgentDay day(settings);
    const AgentProcess working = agent(812, at(9, 30));
    day.update({working}, at(10));
    EXPECT_EQ(stored(), "812:09:30:00-10:00:00 W");
    day.update({working}, at(10, 0, 6));
    EXPECT_EQ(stored(), "812:09:30:00-10:00:00 W");
    EXPECT_EQ(shape(day.lanes(at(10, 0, 6))), "812:09:30:00-10:00:06 W");
    day.update({working}, at(10, 1));
    EXPECT_EQ(stored(), "812:09:30:00-10:01:00 W");
    day.update({working}, at(10, 1, 6));
    AgentProcess waiting = working;
    waiting.status.working = false;
    day.update({waiting}, at(10, 1, 12));
    EXPECT_EQ(stored(), "812:09:30:00-10:01:06 W,10:01:12-10:01:12 w");
    day.update({waiting}, at(10, 1, 18));
    day.flush();
    EXPECT_EQ(stored(), "812:09:30:00-10:01:06 W,10:01:12-10:01:18 w");

    AgentDay again(settings);
    EXPECT_EQ(shape(again.lanes(at(11))), "812:09:30:00-10:01:06 W,10:01:12-10:01:18 w");
    EXPECT_TRUE(again.lanes(at(9, 0, 0, QDate(2026, 3, 11))).isEmpty());
}

// The card's view at 456 wide (a bar of 300 after the 156 of mark and folder): spans where the
// model puts them, 4 wide at the least, glowing in their colour, their tooltips in words, the end
// marker centred on the end, each lane's agent face, folders from outside as plain text.
TEST_F(AgentLanesTest, TheViewDrawsTheLanesOnTheirBar)
{
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/AgentSwimlanes.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    AgentProcess waiting = agent(812, at(9));
    waiting.folder = QStringLiteral("<b>atlas</b>");
    QList<AgentLane> lanes = foldScan({}, {waiting}, at(11));
    waiting.status.working = false;
    lanes = foldScan(lanes, {waiting}, at(11, 0, 6));
    lanes = foldScan(lanes, {}, at(11, 0, 12));
    const QVariantMap drawn = swimlanes(lanes, at(12), [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); });
    QQuickWindow window;
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("lanes"), drawn}}));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(view, nullptr);
    view->setParentItem(window.contentItem());
    view->setWidth(456);
    const auto named = [&](const QString &name) {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName() == name)
                found << i;
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        walk(view);
        return found;
    };
    const auto working = named("laneWorking");
    const auto waited = named("laneWaiting");
    ASSERT_EQ(working.size(), 1);
    ASSERT_EQ(waited.size(), 1);
    EXPECT_NEAR(working[0]->x(), 30, 0.01);      // 09:00 on an axis of 08:00 to 18:00
    EXPECT_NEAR(working[0]->width(), 60, 0.01);  // to 11:00
    EXPECT_DOUBLE_EQ(waited[0]->width(), 4);     // a span of no length
    EXPECT_EQ(working[0]->property("tip").toString(), QStringLiteral("Worked 09:00–11:00"));
    EXPECT_EQ(waited[0]->property("tip").toString(), QStringLiteral("Waited for you 11:00–11:00"));
    const auto ended = named("laneEnded");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0]->isVisible());
    EXPECT_NEAR(ended[0]->x() + 6, 300 * (3 * 3600 + 6) / 36000.0, 1e-6);
    const auto folder = named("laneFolder");
    ASSERT_EQ(folder.size(), 1);
    EXPECT_EQ(folder[0]->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(folder[0]->property("text").toString(), QStringLiteral("<b>atlas</b>"));
    // Each lane has the agent's face, idle (no ring), on this computer, its tile in the first 22.
    const auto icon = named("laneIcon");
    ASSERT_EQ(icon.size(), 1);
    EXPECT_EQ(icon[0]->property("brand").toString(), QStringLiteral("claude"));
    EXPECT_EQ(icon[0]->property("state").toString(), QStringLiteral("idle"));
    EXPECT_FALSE(icon[0]->property("cloud").toBool());
    EXPECT_DOUBLE_EQ(icon[0]->property("size").toDouble(), 22);
    EXPECT_DOUBLE_EQ(icon[0]->x() + 6, 0);
    // The spans glow in their own colour.
    EXPECT_EQ(working[0]->property("glow").value<QColor>().rgb(), QColor(0x60, 0xa5, 0xfa).rgb());
    EXPECT_EQ(waited[0]->property("glow").value<QColor>().rgb(), QColor(0xf5, 0x9e, 0x0b).rgb());
    EXPECT_NEAR(working[0]->property("glow").value<QColor>().alphaF(), 0.55, 0.01);
}

// The rings' arcs, clockwise from the top: a share of 0, below 0 or not a number still shows a
// dot (0.004 of a turn), a small share its own length, more than a whole a full ring; each ring's
// share stands on its own ring.
TEST(AgentRingsView, EachArcIsItsShareWithADotAtTheLeast)
{
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/AgentRings.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    struct Case {
        double share;
        double sweep;
    };
    for (const Case c : {Case{0, 1.44}, Case{-0.2, 1.44}, Case{qQNaN(), 1.44}, Case{0.02, 7.2}, Case{0.5, 180}, Case{1.4, 360}}) {
        SCOPED_TRACE(c.share);
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("window"), c.share}, {QStringLiteral("busy"), 0.25}, {QStringLiteral("waited"), 1.0}, {QStringLiteral("running"), 0}}));
        ASSERT_NE(made, nullptr);
        QList<QObject *> arcs(3, nullptr);
        auto *view = qobject_cast<QQuickItem *>(made.get());
        ASSERT_NE(view, nullptr);
        for (QQuickItem *o : view->childItems())
            for (int i = 0; i < 3; ++i)
                if (o->objectName() == QStringLiteral("agentRing%1").arg(i))
                    arcs[i] = o;
        ASSERT_NE(arcs[0], nullptr);
        ASSERT_NE(arcs[1], nullptr);
        ASSERT_NE(arcs[2], nullptr);
        EXPECT_NEAR(arcs[0]->property("sweep").toDouble(), c.sweep, 1e-9);
        EXPECT_NEAR(arcs[1]->property("sweep").toDouble(), 90, 1e-9);
        EXPECT_NEAR(arcs[2]->property("sweep").toDouble(), 360, 1e-9);
    }
}

// Drawn by the software renderer on black, half the window gone: the outer arc is its blue at
// its start by the top and nearly its light blue by its end at the bottom, rounded past both
// ends, and only the faint track on the left where no arc runs.
TEST(AgentRingsView, TheArcShadesFromItsColourToItsLightColour)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareWorkPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Work/AgentRings.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("window"), 0.5}, {QStringLiteral("busy"), 0.0}, {QStringLiteral("waited"), 0.0}, {QStringLiteral("running"), 1}}));
    auto *view = qobject_cast<QQuickItem *>(made.get());
    ASSERT_NE(view, nullptr);
    QQuickWindow window;
    window.setColor(Qt::black);
    window.resize(180, 180);
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(180, 180));
    window.show();
    QImage shot;
    ASSERT_TRUE(test::waitUntil([&] {
        shot = window.grabWindow();
        return !shot.isNull() && shot.pixelColor(90, 14).blue() > 100;
    }));
    // A point of the outer ring (radius 76.5 about the middle), `degrees` clockwise from the top.
    const auto at = [&](double degrees) {
        const double a = (degrees - 90) * M_PI / 180;
        return shot.pixelColor(int(std::lround(90 + 76.5 * std::cos(a))), int(std::lround(90 + 76.5 * std::sin(a))));
    };
    const QColor start = at(8), end = at(172), left = at(270);
    EXPECT_LT(start.red(), 130) << start.name().toStdString(); // #60A5FA
    EXPECT_GT(end.red(), 165) << end.name().toStdString();     // towards #BFDBFE
    EXPECT_GT(end.blue(), 230);
    EXPECT_GT(at(-3).blue(), 150); // the round start, just before the top
    EXPECT_GT(at(183).blue(), 150); // the round end, just past the bottom
    EXPECT_LT(left.blue(), 70) << left.name().toStdString();
    EXPECT_GT(left.blue(), 10);
}
