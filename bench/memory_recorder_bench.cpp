// The screen-memory recorder's costly steps: reading a window's text with Tesseract (the whole
// window against the changed band alone), the fingerprint of a window picture, and watching a
// home folder of 100,000 files with inotify.
#include "memory/capturefingerprint.h"
#include "platform/inotifywatcher.h"
#include "platform/tesseracttextrecognizer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A 1600 by 1000 window of prose, as a document or a web page shows it.
QImage windowPicture()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString line = QStringLiteral("The quarterly report shows revenue grew by twelve percent while costs held %1");
    for (int row = 0; row < 40; ++row)
        painter.drawText(40, 30 + row * 24, line.arg(row));
    return image;
}

void recognition(benchmark::State &state, double bandShare)
{
    static mivel::TesseractTextRecognizer recognizer;
    const QImage whole = windowPicture();
    const QImage picture = bandShare >= 1 ? whole : whole.copy(0, 300, whole.width(), int(whole.height() * bandShare));
    (void)recognizer.recognize(picture); // loads the model outside the measurement
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const auto text = recognizer.recognize(picture);
        cpu += processCpuSeconds() - before;
        benchmark::DoNotOptimize(text);
    }
    state.counters["cpu_s_per_capture"] = benchmark::Counter(cpu / double(state.iterations()));
}

void BM_RecognizeWholeWindow(benchmark::State &state)
{
    recognition(state, 1.0);
}
BENCHMARK(BM_RecognizeWholeWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RecognizeChangedBand(benchmark::State &state)
{
    recognition(state, 0.15);
}
BENCHMARK(BM_RecognizeChangedBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Fingerprint(benchmark::State &state)
{
    const QImage picture = windowPicture().scaledToWidth(1800);
    for (auto _ : state)
        benchmark::DoNotOptimize(mivel::fingerprint::of(picture));
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

// 100,000 files in 2,000 folders of 50, four levels deep.
void BM_WatchHomeOf100kFiles(benchmark::State &state)
{
    QTemporaryDir home;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b)
            for (int c = 0; c < 10; ++c) {
                const QString folder = home.filePath(QStringLiteral("Documents/p%1/q%2/r%3").arg(a).arg(b).arg(c));
                QDir().mkpath(folder);
                for (int f = 0; f < 50; ++f)
                    QFile(folder + QStringLiteral("/f%1.txt").arg(f)).open(QIODevice::WriteOnly);
            }
    int watches = 0;
    for (auto _ : state) {
        mivel::InotifyWatcher watcher({home.filePath(QStringLiteral("Documents"))}, {}, std::chrono::milliseconds(2000));
        watcher.start();
        watches = watcher.watchCount();
    }
    state.counters["folders_watched"] = watches;
}
BENCHMARK(BM_WatchHomeOf100kFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts, for the window picture
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
