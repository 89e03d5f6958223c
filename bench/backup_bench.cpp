// Backup and restore of a 1 GB data folder: throughput (MB/s) and how much the resident memory
// grows (peak over the start). The folder is made under BACKUP_BENCH_DIR (default /work, a real
// disk rather than a tmpfs) and removed afterwards. One iteration each: the numbers are the
// counters "MB/s" and "peak_growth_MB".
//
//   bench_backup [--benchmark_filter=…]    BACKUP_BENCH_MB=1024 by default

#include "backup/backupreader.h"
#include "backup/backuprun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <string>

using namespace mivel;

namespace {

qint64 statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    }
    return 0;
}

// Resets the peak so a phase measures its own.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Fixture {
    QTemporaryDir root{qEnvironmentVariable("BACKUP_BENCH_DIR", QStringLiteral("/work")) + QStringLiteral("/mivel-backup-bench-XXXXXX")};
    qint64 bytes = 0;
    BackupKey key;

    Fixture()
    {
        const qint64 megabytes = qEnvironmentVariableIntValue("BACKUP_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("BACKUP_BENCH_MB") : 1024;
        const QString data = root.filePath(QStringLiteral("Mivan"));
        QDir().mkpath(data + QStringLiteral("/files"));
        QDir().mkpath(data + QStringLiteral("/chats"));
        std::mt19937_64 random(7);
        // A mix like a real data folder: a few big files (documents, a database copy) and many
        // small ones (chats). Random content: it doesn't compress.
        QByteArray block(1 << 20, Qt::Uninitialized);
        qint64 left = megabytes << 20;
        int n = 0;
        while (left > 0) {
            const bool small = n % 4 != 0;
            const qint64 size = std::min<qint64>(left, small ? 64 * 1024 : 48 << 20);
            QFile f(data + (small ? QStringLiteral("/chats/%1.json") : QStringLiteral("/files/%1.bin")).arg(n++));
            f.open(QIODevice::WriteOnly);
            for (qint64 written = 0; written < size;) {
                for (qsizetype i = 0; i < block.size(); i += 8) {
                    const quint64 v = random();
                    memcpy(block.data() + i, &v, 8);
                }
                const qint64 chunk = std::min<qint64>(size - written, block.size());
                f.write(block.constData(), chunk);
                written += chunk;
            }
            left -= size;
            bytes += size;
        }
        const QByteArray salt(16, 's');
        key = BackupKey{salt, BackupKey::kIterations, *BackupKey::derive(QStringLiteral("bench"), salt, BackupKey::kIterations)};
        QDir().mkpath(root.filePath(QStringLiteral("dest")));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QString made;

void BM_Backup(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const auto result = backuprun::make(f.root.filePath(QStringLiteral("Mivan")), f.root.filePath(QStringLiteral("dest")),
                                            f.key, {}, QDateTime::currentDateTime());
        if (!result) {
            state.SkipWithError(result.error().message().toStdString().c_str());
            return;
        }
        made = *result;
        state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - before) / 1024.0;
    }
    state.counters["MB/s"] = benchmark::Counter(double(f.bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["data_MB"] = double(f.bytes) / 1e6;
}

void BM_Restore(benchmark::State &state)
{
    Fixture &f = fixture();
    if (made.isEmpty()) {
        state.SkipWithError("no backup made");
        return;
    }
    for (auto _ : state) {
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const auto result = backupreader::unpack(made, f.key, f.root.filePath(QStringLiteral("restored")));
        if (!result) {
            state.SkipWithError(result.error().message().toStdString().c_str());
            return;
        }
        state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - before) / 1024.0;
    }
    state.counters["MB/s"] = benchmark::Counter(double(f.bytes) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Backup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Restore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
