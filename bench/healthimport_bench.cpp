// What comes into the health record from files: a 1 GB health export (export.xml of about three
// million records from a phone and a watch, written here, never kept) read on a worker thread,
// its throughput and the process's peak resident memory while reading; and a two-page text
// blood-test PDF (enscript and ghostscript) to markers, with the time per page of a scan read
// by Tesseract reported beside it. The figures with targets fail the run above them.
#include "benchmain.h"
#include "healthexportfile.h"
#include "privatehome.h"

#include "apps/readfile.h"
#include "healthimport/healthexport.h"
#include "healthimport/labreport.h"
#include "platform/tesseracttextrecognizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QThread>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace mivel;
using namespace mivel::health;

const QTimeZone kZone("Europe/Rome");
constexpr qint64 kExportBytes = 1000LL * 1000 * 1000;
constexpr double kMostMsPerMb = 20;     // at least 50 MB/s
constexpr double kMostPeakRssMb = 150;
constexpr double kMostReportMs = 2000;

double msSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// VmHWM, the peak resident memory, in MB; clear_refs "5" starts it again from now.
double peakRssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_HealthExportGigabyte(benchmark::State &state)
{
    const QString folder = bench::usePrivateHome("healthimport");
    // MIVEL_EXPORT_MB makes a smaller export for a quick look; the target is judged at 1 GB.
    const qint64 bytes = qEnvironmentVariableIsSet("MIVEL_EXPORT_MB") ? qEnvironmentVariableIntValue("MIVEL_EXPORT_MB") * 1000000LL
                                                                    : kExportBytes;
    const QString path = bench::writeHealthExport(folder + QStringLiteral("/home/export.xml"), bytes,
                                                  QDateTime(QDate(2025, 3, 1), QTime(0, 0), kZone));
    const double mb = double(QFileInfo(path).size()) / 1e6;
    for (auto _ : state) {
        // Reading starts from what the process holds now; the page cache holds the file.
        resetPeakRss();
        const double before = peakRssMb();
        double took = 0;
        qsizetype metrics = 0;
        bool onWorker = false;
        std::thread worker([&] {
            onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            const auto begin = std::chrono::steady_clock::now();
            const auto read = AppleHealthImport::read(path, QDateTime(QDate(2025, 1, 1), QTime(0, 0), kZone), kZone,
                                                      folder + QStringLiteral("/home/elsewhere"));
            took = msSince(begin);
            if (!read) {
                std::fprintf(stderr, "the export wasn't read: %s\n", qPrintable(read.error()));
                std::exit(1);
            }
            metrics = read->metrics.size();
        });
        worker.join();
        if (!onWorker)
            state.SkipWithError("the import ran on the main thread");
        state.counters["ms_per_mb"] = took / mb;
        state.counters["mb_per_s"] = mb / (took / 1000.0);
        state.counters["peak_rss_mb"] = peakRssMb();
        state.counters["rss_before_mb"] = before;
        state.counters["daily_values"] = double(metrics);
    }
    bench::setTarget(state, "ms_per_mb", kMostMsPerMb);
    bench::setTarget(state, "peak_rss_mb", kMostPeakRssMb);
    QFile::remove(path);
}
BENCHMARK(BM_HealthExportGigabyte)->Iterations(1)->Unit(benchmark::kSecond);

const char *const kReportPage = R"(LABORATORIO ANALISI CLINICHE SAN MARCO
Via Roma 12, 20121 Milano
Paziente: ROSSI MARIO        Data di nascita: 03/04/1975
Data prelievo: 11/03/2026    Data stampa: 20/03/2026
Esame                      Risultato   Unita     Riferimento
EMOGLOBINA                 14,2        g/dL      13,5 - 17,5
EMATOCRITO                 42,0        %         40 - 52
GLOBULI ROSSI              4,8         10^6/uL   4,5 - 5,9
GLOBULI BIANCHI            6.800       /mm3      4.000 - 10.000
PIASTRINE                  250.000     /mm3      150.000 - 400.000
GLICEMIA                   5,5         mmol/L    3,9 - 5,6
COLESTEROLO TOTALE         215         mg/dL     < 200
COLESTEROLO HDL            58          mg/dL     > 40
COLESTEROLO LDL            130         mg/dL     < 115
TRIGLICERIDI               120         mg/dL     < 150
CREATININA                 0,95        mg/dL     0,7 - 1,2
FERRITINA                  45          ng/mL     30 - 400
TSH                        1,8         mUI/L     0,4 - 4,0
)";

bool runProgram(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

void BM_TwoPageReportToMarkers(benchmark::State &state)
{
    const QString folder = bench::usePrivateHome("healthimport");
    const QString pdf = folder + QStringLiteral("/home/report.pdf");
    // two pages: the second page repeats the results, as a detailed table does
    const QByteArray text = (QString::fromUtf8(kReportPage) + QStringLiteral("\f") + QString::fromUtf8(kReportPage)).toLatin1();
    if (!runProgram(QStringLiteral("enscript"), {"-B", "-q", "-f", "Courier9", "-p", pdf + ".ps"}, text)
        || !runProgram(QStringLiteral("ps2pdf"), {pdf + ".ps", pdf})) {
        state.SkipWithError("enscript or ps2pdf failed");
        return;
    }
    auto recognizer = std::make_shared<TesseractTextRecognizer>();
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const std::optional<QString> read = QCoro::waitFor(ReadFile::documentText(pdf, recognizer));
        const QList<LabReport::Parsed> parsed = LabReport::parse(read.value_or(QString()));
        state.counters["report_ms"] = msSince(begin);
        rows = parsed.size();
    }
    if (rows < 12)
        state.SkipWithError("the report's markers weren't read");
    state.counters["markers"] = double(rows);
    bench::setTarget(state, "report_ms", kMostReportMs);

    // The same page as a scan: drawn into a PDF without text, recognised page by page.
    const QString scan = folder + QStringLiteral("/home/scan.pdf");
    {
        QImage page(1240, 1754, QImage::Format_Grayscale8);
        page.fill(Qt::white);
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = 60;
        for (const QString &line : QString::fromUtf8(kReportPage).split(u'\n')) {
            painter.drawText(60, y, line);
            y += 34;
        }
        painter.end();
        QPdfWriter writer(scan);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        QPainter onPdf(&writer);
        onPdf.drawImage(QRectF(0, 0, writer.width(), writer.height()), page);
    }
    const auto begin = std::chrono::steady_clock::now();
    const std::optional<QString> read = QCoro::waitFor(ReadFile::documentText(scan, recognizer));
    state.counters["scan_page_ms"] = msSince(begin);
    state.counters["scan_markers"] = double(LabReport::parse(read.value_or(QString())).size());
}
BENCHMARK(BM_TwoPageReportToMarkers)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts and the PDF writer for the scan
    return mivel::bench::runBenchmarks(argc, argv);
}
