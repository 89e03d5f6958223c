// Boarding passes from files: a boarding pass read from a 3-page A4 PDF (zint draws a PDF417
// pass and two QR codes, img2pdf makes the pages), as the mail intake reads an attachment:
// the pages drawn to fit 2200 by 3000 pixels, the barcodes found, the first pass text read.
// Reports the time per file (wall clock: the pages are drawn and read in the helper program
// mivel-passscan), the app's peak resident memory ("peak_rss_mb") and the largest helper's
// ("scanner_peak_rss_mb"); the aim is under a second per file. Needs zint and img2pdf (scripts/debian-packages.txt).
#include "trips/passes/barcodescan.h"
#include "trips/passes/mailpasses.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace mivel;

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray threePagePdf(const QTemporaryDir &dir)
{
    const QString pass = dir.filePath("pass.png"), one = dir.filePath("one.png"), two = dir.filePath("two.png");
    const QString pdf = dir.filePath("pass.pdf");
    if (!run("zint", {"-b", "55", "--scale=3", "-o", pass, "-d",
                      "M1DOE/JOHN MR         EABC123 FRAJFKLH 0400 045Y012A0025 100"})
        || !run("zint", {"-b", "58", "--scale=3", "-o", one, "-d", "https://example.com/booking/ABC123"})
        || !run("zint", {"-b", "58", "--scale=3", "-o", two, "-d", "ABC123"})
        || !run("img2pdf", {"--pagesize", "A4", one, pass, two, "-o", pdf}))
        return {};
    QFile f(pdf);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double peakRssMb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_BoardingPassFromThreePagePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray pdf = threePagePdf(dir);
    if (pdf.isEmpty()) {
        state.SkipWithError("zint or img2pdf failed");
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        const QList<FoundPass> found = readBoardingPasses({{"pass.pdf", pdf}}, now);
        if (found.size() != 1) {
            state.SkipWithError("the pass was not found");
            return;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["peak_rss_mb"] = peakRssMb(RUSAGE_SELF);
    state.counters["scanner_peak_rss_mb"] = peakRssMb(RUSAGE_CHILDREN);
}
BENCHMARK(BM_BoardingPassFromThreePagePdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
