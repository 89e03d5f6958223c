// The first-run window's particle hero, per frame of 2,400 dots: the 6,400 positions, the frame
// the renderer draws (glow layer blurred once, sharp layer over it), and a whole window frame
// (the item's frame drawn and the scene rendered) on the X display it runs on (Xvfb). A frame
// has 16 ms.
//
//   xvfb-run -a build/bench/bench_particles
#include "benchmain.h"
#include "onboarding/particlerenderer.h"
#include "onboarding/particles.h"
#include "particlefield.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCount = 2400;

// What one frame asks of particlePosition: two shapes for 2,400 sharp and 800 glow dots.
void ParticlePositions(benchmark::State &state)
{
    double t = 8.1e8;
    double sink = 0;
    for (auto _ : state) {
        for (int layer = 0; layer < 2; ++layer) {
            const int stride = layer == 0 ? 3 : 1;
            for (int i = 0; i < kCount; i += stride) {
                sink += mivel::particlePosition(mivel::ParticleShape::Galaxy, i, kCount, t).x;
                sink += mivel::particlePosition(mivel::ParticleShape::Torus, i, kCount, t).y;
            }
        }
        t += 1.0 / 60;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["positions"] = 6400;
}
BENCHMARK(ParticlePositions)->Unit(benchmark::kMillisecond);

// One frame drawn into the image the scene shows, mid-morph (both shapes evaluated), at the
// hero's largest size; the argument is the device pixel ratio.
void ParticleFrame(benchmark::State &state)
{
    mivel::ParticleMorph morph;
    double t = 8.1e8;
    morph.shapeChanged(mivel::ParticleShape::Sphere, t);
    morph.shapeChanged(mivel::ParticleShape::Helix, t);
    mivel::ParticleRenderer renderer;
    const double ratio = double(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.render(morph, kCount, t + 0.8, QSize(820, 290), ratio, true).bits());
        t += 1.0 / 60;
    }
    state.counters["glow"] = renderer.glowDots();
    state.counters["sharp"] = renderer.sharpDots();
}
BENCHMARK(ParticleFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A whole frame of a window holding the field: the field draws a new frame (a shape change) and
// the window renders its scene (the software renderer, as the app uses it).
void ParticleWindowFrame(benchmark::State &state)
{
    QQuickWindow window;
    window.resize(820, 290);
    auto *field = new mivel::ParticleField(window.contentItem());
    field->setSize(QSizeF(820, 290));
    field->setPaused(true); // frames are made here, not by its clock
    window.show();
    if (!window.isExposed())
        QGuiApplication::processEvents();
    int shape = 0;
    for (auto _ : state) {
        shape = (shape + 1) % 9;
        field->setShape(shape);
        benchmark::DoNotOptimize(window.grabWindow().constBits());
    }
    state.counters["dots"] = kCount;
}
BENCHMARK(ParticleWindowFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software"); // as the app runs
    QGuiApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
