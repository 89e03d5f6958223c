// The dev-server watcher's scan of this machine's real /proc with 50 listening servers of the
// user's own (children forked here, each holding one socket on 127.0.0.1), against its target of
// 20 ms; and lsof's two runs (listening and established) beside it, the fallback the scan only
// takes when /proc's TCP tables can't be read.
#include "benchmain.h"
#include "monitor/devservers.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mivel;

namespace {

// 50 children, each listening on a port of its own until killed.
class Listeners
{
public:
    explicit Listeners(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                    ::_exit(1);
                for (;;)
                    ::pause();
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
        ::usleep(200'000); // every child is listening by now
    }
    ~Listeners()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    [[nodiscard]] std::size_t size() const { return m_pids.size(); }

private:
    std::vector<pid_t> m_pids;
};

void procScan(benchmark::State &state)
{
    const Listeners listeners(int(state.range(0)));
    DevServerWatch watch(DevServerWatch::systemSources());
    double now = 1000;
    std::size_t found = watch.scan(now).size();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        now += 15;
        found = watch.scan(now).size();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["servers"] = double(found);
    state.counters["worst_ms"] = worst;
    bench::setTarget(state, "worst_ms", 20.0);
    if (found < listeners.size())
        state.SkipWithError("the scan missed some of the listening children");
}
BENCHMARK(procScan)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void lsofRuns(benchmark::State &state)
{
    const Listeners listeners(int(state.range(0)));
    DevServerWatch watch(DevServerWatch::systemSources());
    if (!watch.lsofPath()) {
        state.SkipWithError("lsof isn't installed");
        return;
    }
    std::size_t records = 0;
    for (auto _ : state) {
        records = watch.lsofSockets(true).size();
        benchmark::DoNotOptimize(watch.lsofSockets(false));
    }
    state.counters["listening_records"] = double(records);
}
BENCHMARK(lsofRuns)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runBenchmarks(argc, argv);
}
