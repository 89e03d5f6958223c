// The UI kit's per-frame work: a stardust figure's dots (sampling once, drawing every frame of
// its 1.6 s flight) and a glow line's geometry for a year of daily values. A frame has 16 ms.
#include "guibench.h"
#include "ui/glasscharts.h"
#include "ui/stardust.h"
#include "ui/symbols.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

const QString kLongFigure = QStringLiteral("1,284,903 steps");

void StardustSample(benchmark::State &state)
{
    qsizetype dots = 0;
    for (auto _ : state) {
        const QImage image = mivel::Stardust::render(kLongFigure, mivel::Stardust::font(46));
        dots = mivel::Stardust::sample(image).size();
        benchmark::DoNotOptimize(dots);
    }
    state.counters["dots"] = double(dots);
}
BENCHMARK(StardustSample)->Unit(benchmark::kMillisecond);

// One frame of the flight as the dot layer paints it.
void StardustFrame(benchmark::State &state)
{
    const QList<QPointF> dots = mivel::Stardust::sample(mivel::Stardust::render(kLongFigure, mivel::Stardust::font(46)));
    QImage canvas(700, 180, QImage::Format_ARGB32_Premultiplied);
    double e = 0;
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.translate(100, 60);
        for (qsizetype i = 0; i < dots.size(); ++i) {
            const auto dot = mivel::Stardust::dot(i, dots[i], e, 500);
            p.setBrush(dot.colour);
            p.drawEllipse(dot.centre, dot.radius, dot.radius);
        }
        e = e >= 1 ? 0 : e + 1.0 / 96; // 1.6 s at 60 frames a second
    }
    state.counters["dots"] = double(dots.size());
}
BENCHMARK(StardustFrame)->Unit(benchmark::kMillisecond);

// A glow line's points, curve, area and stroke outline, as the view asks for them.
void GlowLineGeometry(benchmark::State &state)
{
    QList<double> values;
    for (int i = 0; i < state.range(0); ++i)
        values.append(50 + 30 * std::sin(i / 9.0) + (i % 7));
    for (auto _ : state) {
        const auto line = mivel::GlassCharts::line(values, 560, 300);
        const QPainterPath path = mivel::GlassCharts::smoothPath(line.points);
        benchmark::DoNotOptimize(mivel::GlassCharts::svgPath(path));
        benchmark::DoNotOptimize(mivel::GlassCharts::svgPath(mivel::GlassCharts::areaPath(line.points, line.plotHeight)));
        benchmark::DoNotOptimize(mivel::GlassCharts::svgPath(mivel::GlassCharts::strokeOutline(path, 3.5)));
    }
}
BENCHMARK(GlowLineGeometry)->Arg(7)->Arg(30)->Arg(365)->Unit(benchmark::kMicrosecond);

void SymbolLookup(benchmark::State &state)
{
    const QString names[] = {QStringLiteral("checkmark.circle.fill"), QStringLiteral("shippingbox.circle.fill.badge"),
                             QStringLiteral("no.such.symbol")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::Symbols::glyph(names[i++ % 3]));
}
BENCHMARK(SymbolLookup);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
