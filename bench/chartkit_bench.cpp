// The chart kit: 39 trends over three years of daily values (one per measure of the health
// page), and a window of 30 sparklines (90 days each, with dots, band and median) drawn by the
// software renderer: a frame with nothing new, one where the hovered day moves (target: a
// frame's 16 ms) and the step where every trend changes (a new range; reported). Set
// MIVEL_BENCH_NO_DOTS to see what the dots cost.
//
//   xvfb-run -a build/bench/bench_chartkit
#include "benchmain.h"
#include "ui/chartkitqml.h"
#include "ui/charttrend.h"
#include "ui/uikit.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cmath>

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kNow(QDate(2026, 3, 31), QTime(9, 0), kZone);

QList<mivel::Trend::Entry> years(int days, int seed)
{
    QList<mivel::Trend::Entry> entries;
    for (int i = 0; i < days; ++i)
        entries << mivel::Trend::Entry{kNow.date().addDays(i - days + 1).startOfDay(kZone),
                                       50 + 10 * std::sin(i * 0.3 + seed) + (i * 7 + seed) % 5};
    return entries;
}

// What the health page asks of the model when its range changes: one trend per measure.
void TrendsOfEveryMeasure(benchmark::State &state)
{
    QList<QList<mivel::Trend::Entry>> series;
    for (int k = 0; k < 39; ++k)
        series << years(3 * 365, k);
    const mivel::DayRange range = mivel::chartDays(mivel::ChartRange::Quarter, kNow, kZone);
    for (auto _ : state)
        for (const auto &s : series)
            benchmark::DoNotOptimize(mivel::Trend::make(s, range, true, 7, kZone).points.size());
}
BENCHMARK(TrendsOfEveryMeasure)->Unit(benchmark::kMillisecond);

const char *kWindowQml = R"(
import QtQuick
import Mivel.Ui
Item {
    width: 1100; height: 700
    property var trends: []
    property var days: null
    property var picked: null
    property bool dots: true
    Grid {
        columns: 5; spacing: 12; x: 12; y: 12
        Repeater {
            model: 30
            Sparkline {
                required property int index
                width: 200; height: 54
                color: Graphite.accent
                trend: parent.parent.trends[index % parent.parent.trends.length] || undefined
                days: parent.parent.days
                selected: parent.parent.picked
                Design.still: true
                dots: parent.parent.dots
            }
        }
    }
}
)";

struct Window {
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
    QVariantList trends[2];

    Window()
    {
        mivel::prepareUiKit(engine);
        QQmlComponent component(&engine);
        component.setData(kWindowQml, QUrl(QStringLiteral("qrc:/bench/Sparklines.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        window.resize(1100, 700);
        const mivel::DayRange range = mivel::chartDays(mivel::ChartRange::Quarter, kNow, kZone);
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 30; ++k)
                trends[v] << QVariant::fromValue(mivel::Trend::make(years(400, k + v * 30), range, true, 7, kZone));
        root->setProperty("days", QVariantMap{{QStringLiteral("from"), range.from}, {QStringLiteral("to"), range.to}});
        root->setProperty("trends", trends[0]);
        if (qEnvironmentVariableIsSet("MIVEL_BENCH_NO_DOTS"))
            root->setProperty("dots", false);
        window.show();
        QGuiApplication::processEvents();
        window.grabWindow();
    }
};

// Frames of the window, each after `change`: the mean and the worst, with the mean's target.
void measure(benchmark::State &state, const std::function<void(Window &, int)> &change, bool target = true)
{
    Window w;
    int round = 0;
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        change(w, ++round);
        benchmark::DoNotOptimize(w.window.grabWindow().constBits());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
    }
    state.counters["frame_ms"] = total / std::max(round, 1);
    state.counters["worst_ms"] = worst;
    if (target)
        mivel::bench::setTarget(state, "frame_ms", 16);
}

// Every sparkline gets a new trend (the user picked another range): 30 charts' geometry and
// paths made again and drawn into their layers. A step taken once per click, not a frame of an
// animation: reported, with no target.
void SparklinesNewTrends(benchmark::State &state)
{
    measure(state, [](Window &w, int round) { w.root->setProperty("trends", w.trends[round % 2]); }, false);
}
BENCHMARK(SparklinesNewTrends)->Unit(benchmark::kMillisecond);

// Nothing changes: what drawing the window's 30 charts costs alone.
void SparklinesRedrawn(benchmark::State &state)
{
    measure(state, [](Window &, int) {});
}
BENCHMARK(SparklinesRedrawn)->Unit(benchmark::kMillisecond);

// The hovered day moves: every chart's emphasised point follows.
void SparklinesPickedDay(benchmark::State &state)
{
    measure(state, [](Window &w, int round) { w.root->setProperty("picked", kNow.addDays(-(round % 90))); });
}
BENCHMARK(SparklinesPickedDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software"); // as the app runs
    QGuiApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
