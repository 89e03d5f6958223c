#pragma once

// The main of a benchmark program that draws (fonts, pictures, PDFs): a GUI application on the
// offscreen platform unless another is asked for, then the benchmarks the arguments pick.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace mivel::bench {

inline int runGuiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mivel::bench
