// The computer monitor's sampling: one sample of a synthetic /proc tree with 500 and 2,000
// processes (each with stat, status, io, cgroup and an exe link; 40 apps), one sample of this
// machine's real /proc, and the processor time the monitor spends per minute when nobody
// watches (one sample a minute) and while watched (one every 3 seconds), as a share of a core.
#include "monitor/macsampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace mivel;

namespace {

void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

// A tree of `count` processes.
std::unique_ptr<QTemporaryDir> tree(int count)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QString proc = dir->path() + QStringLiteral("/proc");
    QByteArray stat = "cpu  0 0 0 0\n";
    for (int c = 0; c < 8; ++c)
        stat += "cpu" + QByteArray::number(c) + " 100 0 50 900 0 0 0 0 0 0\n";
    write(proc + QStringLiteral("/stat"), stat + "btime 1700000000\n");
    write(proc + QStringLiteral("/meminfo"), "MemTotal: 16000000 kB\nMemAvailable: 8000000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    for (int i = 0; i < count; ++i) {
        const QString base = proc + QLatin1Char('/') + QString::number(1000 + i) + QLatin1Char('/');
        const QByteArray app = "app" + QByteArray::number(i % 40);
        write(base + QStringLiteral("stat"), QByteArray::number(1000 + i) + " (" + app + ") S 1 1 1 0 -1 4194560 0 0 0 0 " +
                                                 QByteArray::number(i * 3) + " 7 0 0 20 0 1 0 " + QByteArray::number(5000 + i) +
                                                 " 1000 100 0\n");
        write(base + QStringLiteral("status"), "Name:\t" + app + "\nUid:\t1000\t1000\t1000\t1000\nVmSize:\t 1000 kB\n"
                                                "RssAnon:\t 20000 kB\nRssFile:\t 100 kB\nRssShmem:\t 10 kB\nvoluntary_ctxt_switches:\t50\n");
        write(base + QStringLiteral("io"), "rchar: 1\nwchar: 1\nread_bytes: 4096\nwrite_bytes: 8192\n");
        write(base + QStringLiteral("cgroup"), "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.example." + app +
                                                "-" + QByteArray::number(i) + ".scope\n");
        QFile::link(QStringLiteral("/usr/bin/") + QString::fromLatin1(app), base + QStringLiteral("exe"));
    }
    return dir;
}

void synthetic(benchmark::State &state)
{
    const auto dir = tree(int(state.range(0)));
    MacSampler::Sources sources;
    sources.proc = dir->path() + QStringLiteral("/proc");
    sources.sys = dir->path() + QStringLiteral("/sys");
    MacSampler sampler(sources);
    QDateTime at = QDateTime::currentDateTime();
    (void)sampler.sample(at);
    for (auto _ : state) {
        at = at.addSecs(3);
        benchmark::DoNotOptimize(sampler.sample(at));
    }
    state.counters["processes"] = double(state.range(0));
}
BENCHMARK(synthetic)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void realComputer(benchmark::State &state)
{
    MacSampler sampler(MacSampler::systemSources());
    QDateTime at = QDateTime::currentDateTime();
    (void)sampler.sample(at);
    double cpu = 0;
    qint64 samples = 0;
    for (auto _ : state) {
        at = at.addSecs(3);
        const double before = threadSeconds();
        benchmark::DoNotOptimize(sampler.sample(at));
        cpu += threadSeconds() - before;
        ++samples;
    }
    const double perSample = cpu / double(samples);
    // Share of one core: one sample a minute idle, one every 3 seconds watched.
    state.counters["idle_core_percent"] = perSample / 60.0 * 100.0;
    state.counters["watched_core_percent"] = perSample / 3.0 * 100.0;
    state.counters["processes"] = double(sampler.proc().processes().size());
}
BENCHMARK(realComputer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
