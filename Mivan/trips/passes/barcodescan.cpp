#include "trips/passes/barcodescan.h"

#include "platform/modules.h"

namespace mivel {

// The module's entry (passscanmodule.cpp).
using ScanFunction = void(const QByteArray &data, qint64 milliseconds, BarcodeScan *out);

std::expected<BarcodeScan, QString> scanBarcodes(const QByteArray &data)
{
    return scanBarcodesWithin(data, kScanMilliseconds);
}

std::expected<BarcodeScan, QString> scanBarcodesWithin(const QByteArray &data, qint64 milliseconds)
{
    auto scan = modules::function<ScanFunction>(QStringLiteral("passscan"), "mivel_passscan_barcodes");
    if (!scan)
        return std::unexpected(QStringLiteral("Boarding passes can't be found in files: %1").arg(scan.error()));
    BarcodeScan out;
    if (data.isEmpty() || data.size() > kMaxScanBytes)
        return out;
    (*scan)(data, milliseconds, &out);
    return out;
}

} // namespace mivel
