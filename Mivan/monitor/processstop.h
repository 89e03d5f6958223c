#pragma once

// How asking a process to end went, and the wait that tells: a stop that was sent is checked
// (the same pid and start time still running?) until the process is gone or the wait is over.
// Blocking: worker threads only.

#include <chrono>
#include <cstdint>

namespace mivel {

class ProcSource;

enum class StopResult {
    NotSent,      // the pid is another process now, not the user's, or may not be signalled
    Ended,        // it was asked and it went
    StillRunning, // it was asked and it is still there after the wait
};

// Whether `pid` is still the process started at `startTime` (clock ticks after boot) and hasn't
// exited (a zombie has).
[[nodiscard]] bool processRuns(const ProcSource &proc, std::int32_t pid, std::uint64_t startTime);
// Looks every 50 ms, up to `wait`, for the process to end: Ended or StillRunning.
[[nodiscard]] StopResult waitForEnd(const ProcSource &proc, std::int32_t pid, std::uint64_t startTime,
                                    std::chrono::milliseconds wait);

} // namespace mivel
