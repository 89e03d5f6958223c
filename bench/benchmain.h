#pragma once

// The mains of the benchmark programs: the benchmarks the arguments pick, run inside whatever
// application the main made (an unknown argument is refused).

#include <benchmark/benchmark.h>

namespace mivel::bench {

inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mivel::bench
