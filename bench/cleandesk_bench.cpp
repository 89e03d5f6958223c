// The clean desk: one scan of a desk of 5,000 files (2,500 in Downloads, 2,500 on the Desktop,
// with installers, screenshots, 100 pairs of copies and 200 pairs of equal size but other
// contents, so that 600 files are read whole), and the hashing of two equal-size 256 MB files
// from the page cache (throughput reported). Data is made under $MIVEL_BENCH_DATA (default a
// temporary folder) and removed at the end.
#include "app/settingsstore.h"
#include "intake/cleandesk/cleandesk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace mivel;

namespace {

std::unique_ptr<QTemporaryDir> dataFolder()
{
    const QByteArray given = qgetenv("MIVEL_BENCH_DATA");
    auto dir = given.isEmpty() ? std::make_unique<QTemporaryDir>()
                               : std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(given) + QStringLiteral("/cleandesk-XXXXXX"));
    return dir;
}

void write(const QString &path, qint64 bytes, quint32 seed)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(int(qMin<qint64>(bytes, 1 << 20)), Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (char &c : block) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    for (qint64 left = bytes; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
}

struct Desk {
    std::unique_ptr<QTemporaryDir> dir = dataFolder();
    CleanDesk::Places places = CleanDesk::Places::under(dir->path());

    Desk()
    {
        QDir().mkpath(places.downloads);
        QDir().mkpath(places.desktop);
        int made = 0;
        for (int i = 0; i < 5000; ++i) {
            const QString folder = i % 2 ? places.desktop : places.downloads;
            QString name = QStringLiteral("file %1.dat").arg(i);
            if (i % 100 == 0)
                name = QStringLiteral("setup %1.deb").arg(i);
            else if (i % 2 && i % 25 == 1)
                name = QStringLiteral("Screenshot from 2025-01-%1.png").arg(i);
            // Distinct sizes for most files (no read), 100 pairs of copies, 200 pairs of one size.
            qint64 bytes = 20000 + qint64(i) * 13;
            quint32 seed = quint32(i);
            if (i >= 4000 && i < 4200) {
                bytes = 20000 + qint64(i - (i % 2)) * 13 + 7; // pairs (4000, 4001), ...: copies
                seed = quint32(i - (i % 2));
            } else if (i >= 4200 && i < 4600) {
                bytes = 20000 + qint64(i - (i % 2)) * 13 + 9; // same size, other contents
            }
            write(folder + QLatin1Char('/') + name, bytes, seed);
            ++made;
        }
        (void)made;
    }
};

void scanOf5000Files(benchmark::State &state)
{
    Desk desk;
    const QDateTime now = QDateTime::currentDateTime().addDays(10);
    CleanDesk::Scan scan;
    for (auto _ : state) {
        scan = CleanDesk::scan(desk.places, now, QSet<QString>());
        benchmark::DoNotOptimize(scan);
    }
    state.counters["files"] = 5000;
    state.counters["duplicates"] = double(scan.duplicates.size());
    state.counters["installers"] = double(scan.installers.size());
    state.counters["screenshots"] = double(scan.screenshots.size());
}
BENCHMARK(scanOf5000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void hashingEqualSizePair(benchmark::State &state)
{
    const auto dir = dataFolder();
    const qint64 bytes = qint64(state.range(0)) << 20;
    const QString a = dir->path() + QStringLiteral("/a.bin");
    const QString b = dir->path() + QStringLiteral("/b.bin");
    write(a, bytes, 1);
    write(b, bytes, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CleanDesk::contentKey(a));
        benchmark::DoNotOptimize(CleanDesk::contentKey(b));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * bytes);
}
BENCHMARK(hashingEqualSizePair)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
