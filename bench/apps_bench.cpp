// The apps area's tools under load:
//   FreeTime/5000   find_free_time over a vdir folder of 5,000 events (200 of them repeating
//                   daily or weekly, with exceptions): the whole tool run, folder reading
//                   included; p95 in the counters.
//   ReadFile/Pdf100MB  read_file on a ~100 MB PDF of 72 pages (large pictures and text on each),
//                   cut at 1,000 characters: time and the process's peak memory.
//   ReadFile/Ocr12MP  read_file on a 4000x3000 photo-sized picture with text: time and peak memory.
// Run one at a time (--benchmark_filter) so each peak-memory figure is its own.
#include "benchmain.h"
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "apps/calendartools.h"
#include "apps/readfile.h"
#include "platform/tesseracttextrecognizer.h"

#include "../tests/agent/tooltestsupport.h"
#include "privatehome.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>


using namespace mivel;

namespace {

// The process's peak resident memory (VmHWM), and setting it back to the current size, so a
// figure is the work's own and not the test file's making.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

template<class T>
T finish(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

QByteArray eventText(int i, const QDateTime &start, const QByteArray &extra)
{
    const auto stamp = [](const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8(); };
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:bench\r\nBEGIN:VEVENT\r\nUID:e" + QByteArray::number(i)
           + "\r\nSUMMARY:Event " + QByteArray::number(i) + "\r\nDTSTART:" + stamp(start) + "\r\nDTEND:"
           + stamp(start.addSecs(45 * 60)) + "\r\n" + extra + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void FreeTime(benchmark::State &state)
{
    const QString home = bench::usePrivateHome("apps");
    const QString folder = home + QStringLiteral("/calendars/work");
    QDir().mkpath(folder);
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-180);
    auto *random = QRandomGenerator::global();
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        QByteArray extra;
        QDateTime start = base.addSecs(qint64(random->bounded(360 * 24)) * 1800);
        if (i < 100) {
            extra = "RRULE:FREQ=DAILY\r\n";
            start = base.addSecs(9 * 3600 + (i % 18) * 1800);
        } else if (i < 200) {
            extra = "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\nEXDATE:" + start.addDays(7).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() + "\r\n";
        }
        QFile f(folder + QStringLiteral("/e%1.ics").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(eventText(i, start, extra));
    }
    SettingsStore settings(home + QStringLiteral("/config"), QStringLiteral("bench"));
    settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{home + QStringLiteral("/calendars")});
    settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    AppToolEnv env;
    env.settings = &settings;
    ToolPtr tool;
    for (const ToolPtr &t : calendarTools(env))
        if (t->name() == QLatin1String("find_free_time"))
            tool = t;
    QList<double> times;
    for (auto _ : state) {
        test::FakeToolContext context;
        QElapsedTimer timer;
        timer.start();
        auto reply = finish(tool->run({{"duration_minutes", 30}}, context));
        times << double(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(reply);
    }
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[qsizetype(double(times.size() - 1) * 0.95)];
}
BENCHMARK(FreeTime)->Arg(5000)->Iterations(60)->Unit(benchmark::kMillisecond);

std::expected<ToolReply, ToolError> readWith(const ReadFile &tool, const QJsonObject &arguments)
{
    test::FakeToolContext context;
    return finish(tool.run(arguments, context));
}

void ReadFilePdf100MB(benchmark::State &state)
{
    const QString home = bench::usePrivateHome("apps");
    const QString path = home + QStringLiteral("/big.pdf");
    if (!QFile::exists(path)) {
        QPdfWriter writer(path);
        writer.setResolution(150);
        QPainter painter(&writer);
        QImage noise(1300, 1000, QImage::Format_RGB888);
        for (int page = 0; page < 72; ++page) {
            if (page > 0)
                writer.newPage();
            // Noise does not compress: each page carries ~1.7 MB of picture.
            for (int y = 0; y < noise.height(); ++y) {
                uchar *line = noise.scanLine(y);
                for (int x = 0; x < noise.bytesPerLine(); ++x)
                    line[x] = uchar(QRandomGenerator::global()->generate());
            }
            painter.drawImage(QRectF(0, 0, 1000, 770), noise);
            for (int l = 0; l < 40; ++l)
                painter.drawText(QPointF(50, 800 + l * 25),
                                 QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog.").arg(page).arg(l));
        }
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    const ReadFile tool(nullptr);
    resetPeak();
    const double before = peakMegabytes();
    qint64 characters = 0;
    for (auto _ : state) {
        const auto reply = readWith(tool, {{"path", path}, {"max_characters", 1000}});
        if (!reply) {
            state.SkipWithError(reply.error().message.toUtf8().constData());
            return;
        }
        characters = QJsonDocument::fromJson(reply->text.toUtf8()).object().value("characters").toInteger();
    }
    state.counters["characters"] = double(characters);
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ReadFilePdf100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void ReadFileOcr12MP(benchmark::State &state)
{
    const QString home = bench::usePrivateHome("apps");
    const QString path = home + QStringLiteral("/photo.jpg");
    if (!QFile::exists(path)) {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(235, 230, 220));
        QPainter painter(&photo);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(90);
        painter.setFont(font);
        for (int l = 0; l < 12; ++l)
            painter.drawText(QPointF(200, 300 + l * 200), QStringLiteral("Receipt line %1: coffee and a croissant").arg(l));
        painter.end();
        photo.save(path, "JPG", 90);
    }
    const ReadFile tool(std::make_shared<TesseractTextRecognizer>());
    resetPeak();
    const double before = peakMegabytes();
    qint64 characters = 0;
    for (auto _ : state) {
        const auto reply = readWith(tool, {{"path", path}});
        if (!reply) {
            state.SkipWithError(reply.error().message.toUtf8().constData());
            return;
        }
        characters = QJsonDocument::fromJson(reply->text.toUtf8()).object().value("characters").toInteger();
    }
    state.counters["characters"] = double(characters);
    state.counters["peak_MB_before"] = before;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ReadFileOcr12MP)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    mivel::bench::usePrivateHome("apps");
    QGuiApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
