// mivel-passscan: finds the barcodes of one file for the app (trips/passes/barcodescan.h).
// Reads the file on standard input, takes its time budget in milliseconds as its argument and
// writes its answer (encodeScan) on standard output.
#include "trips/passes/barcodescan.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the picture readers' plug-ins
    qint64 milliseconds = mivel::kScanMilliseconds;
    if (argc > 1)
        milliseconds = std::clamp<qint64>(QByteArray(argv[1]).toLongLong(), 0, 60'000);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray data = input.read(mivel::kMaxScanBytes + 1);
    mivel::BarcodeScan scan;
    if (data.size() <= mivel::kMaxScanBytes)
        mivel::scanFile(data, milliseconds, &scan);
    const QByteArray answer = mivel::encodeScan(scan);
    return std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size()) ? 0 : 2;
}
