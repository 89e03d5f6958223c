#pragma once

// The main of a benchmark program that draws (fonts, pictures, PDFs): a GUI application on the
// offscreen platform unless another is asked for.

#include "benchmain.h"

#include <QGuiApplication>

namespace mivel::bench {

inline int runGuiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

} // namespace mivel::bench
