// fuzz-sources: trips/passes/scanwire.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target for the pass scanner's answer as the app reads it from mivel-passscan's
// output (the scanner reads files from strangers, so its answer is not trusted either).
// Nothing may crash; an answer read has at most three images and non-empty payloads, and
// written again it reads the same.
#include "trips/passes/barcodescan.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto scan = mivel::decodeScan(answer);
    if (!scan)
        return 0;
    if (scan->images < 0 || scan->images > mivel::kScanPages)
        std::abort();
    for (const mivel::ScannedBarcode &barcode : scan->barcodes)
        if (barcode.payload.isEmpty())
            std::abort();
    const auto again = mivel::decodeScan(mivel::encodeScan(*scan));
    if (!again || again->barcodes != scan->barcodes || again->images != scan->images || again->timedOut != scan->timedOut)
        std::abort();
    return 0;
}
