// The files area: find_files over 200,000 files through the plocate index against the walk
// (p95 per search), and the duplicate scan over 2 GB of files from the page cache (throughput
// and resident memory). Data is made under $MIVEL_BENCH_DATA (default /work/bench-files-data)
// and removed at the end.
#include "benchmain.h"
#include "files/fileindex.h"
#include "files/filesearch.h"
#include "files/fileworktools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>

using namespace mivel;

namespace {

QString dataRoot()
{
    const QByteArray given = qgetenv("MIVEL_BENCH_DATA");
    return given.isEmpty() ? QStringLiteral("/work/bench-files-data") : QString::fromLocal8Bit(given);
}

long residentPeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// 200,000 small files in 2,000 folders; every 1,000th is an ".iso".
const QString &searchTree()
{
    static const QString root = [] {
        const QString r = dataRoot() + QStringLiteral("/tree");
        if (!QFile::exists(r + QStringLiteral("/done"))) {
            QDir(r).removeRecursively();
            for (int d = 0; d < 2000; ++d) {
                const QString folder = r + QStringLiteral("/d%1/e%2").arg(d / 100).arg(d);
                QDir().mkpath(folder);
                for (int f = 0; f < 100; ++f) {
                    const int n = d * 100 + f;
                    QFile file(folder + QStringLiteral("/file%1.%2").arg(n).arg(n % 1000 == 0 ? "iso" : "txt"));
                    file.open(QIODevice::WriteOnly);
                    // Empty but for the matches: the tree costs inodes, not blocks.
                    if (n % 1000 == 0)
                        file.write("x");
                }
            }
            QFile(r + QStringLiteral("/done")).open(QIODevice::WriteOnly);
        }
        QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("updatedb")),
                          {QStringLiteral("-l"), QStringLiteral("0"), QStringLiteral("-U"), r, QStringLiteral("-o"),
                           dataRoot() + QStringLiteral("/plocate.db")});
        return r;
    }();
    return root;
}

void searchBench(benchmark::State &state, bool withIndex)
{
    const QString root = searchTree();
    PlocateIndex index(dataRoot() + QStringLiteral("/plocate.db"));
    FileSearch::Query query;
    query.folder = root;
    query.extensions = {QStringLiteral("iso")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 found = 0;
    bool usedIndex = false;
    for (auto _ : state) {
        const auto result = FileSearch::run(query, now, withIndex ? &index : nullptr, std::chrono::seconds(60));
        found = result->totalCount;
        usedIndex = result->usedIndex;
    }
    state.counters["matches"] = double(found);
    state.counters["used_index"] = usedIndex ? 1 : 0;
}

void BM_FindFilesIndex(benchmark::State &state) { searchBench(state, true); }
void BM_FindFilesWalk(benchmark::State &state) { searchBench(state, false); }

double p95(const std::vector<double> &v)
{
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(std::ceil(0.95 * double(sorted.size())) - 1))];
}

BENCHMARK(BM_FindFilesIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(30)
    ->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true);
BENCHMARK(BM_FindFilesWalk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ComputeStatistics("p95", p95)->ReportAggregatesOnly(true);

// 2 GiB: 32 pairs of identical 32 MiB files (every byte is read and hashed). The files are
// sparse but for their first block, which tells the pairs apart: they cost almost no disk
// space, and their pages come from the page cache like any other file's.
void BM_Duplicates(benchmark::State &state)
{
    const QString root = dataRoot() + QStringLiteral("/dups");
    if (!QFile::exists(root + QStringLiteral("/.done"))) {
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        for (int i = 0; i < 32; ++i) {
            const QByteArray head(4096, char('A' + i));
            for (const char *copy : {"a", "b"}) {
                QFile file(root + QStringLiteral("/%1-%2.bin").arg(i).arg(QLatin1String(copy)));
                file.open(QIODevice::WriteOnly);
                file.write(head);
                file.resize(32 * 1024 * 1024);
            }
        }
        QFile(root + QStringLiteral("/.done")).open(QIODevice::WriteOnly);
    }
    (void)scanDuplicates(root, 1); // into the page cache
    const long before = residentPeakKiB();
    qint64 hashed = 0;
    qint64 groups = 0;
    for (auto _ : state) {
        const DuplicateScan scan = scanDuplicates(root, 1, int(state.range(0)));
        hashed = scan.hashedBytes;
        groups = scan.groups.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * hashed);
    state.counters["groups"] = double(groups);
    state.counters["rss_peak_MiB"] = residentPeakKiB() / 1024.0;
    state.counters["rss_growth_MiB"] = (residentPeakKiB() - before) / 1024.0;
}
BENCHMARK(BM_Duplicates)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int result = mivel::bench::runBenchmarks(argc, argv);
    if (!qEnvironmentVariableIsSet("MIVEL_BENCH_KEEP"))
        QDir(dataRoot()).removeRecursively();
    return result;
}
