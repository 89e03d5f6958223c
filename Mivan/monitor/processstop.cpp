#include "monitor/processstop.h"

#include "platform/procfs.h"

#include <thread>

namespace mivel {

bool processRuns(const ProcSource &proc, std::int32_t pid, std::uint64_t startTime)
{
    const std::optional<ProcessReading> now = proc.process(pid);
    return now && now->stat.startTime == startTime && now->stat.state != 'Z' && now->stat.state != 'X';
}

StopResult waitForEnd(const ProcSource &proc, std::int32_t pid, std::uint64_t startTime, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (!processRuns(proc, pid, startTime))
            return StopResult::Ended;
        if (std::chrono::steady_clock::now() >= until)
            return StopResult::StillRunning;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace mivel
