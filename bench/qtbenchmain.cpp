// The main of benchmarks that need Qt's event loop (coroutines, sockets, child processes).
#include "benchmain.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
