#pragma once

// Finding the barcodes of a file a mail brings: a PDF's first three pages, each drawn to fit
// 2200 by 3000 pixels, or a picture; PDF417, Aztec, QR and Code 128 symbols are read (ZXing).
//
// Files from strangers go to Poppler and the picture readers, so the work runs in a helper
// program of its own, mivel-passscan (beside the app's modules, platform/modules.h): a crash or
// a hang there costs the file, never the app. The helper is bounded: at most kMaxScanBytes of
// input, three pages, 2200 by 3000 pixels a page, pictures of at most kMaxScanPixels,
// kScanMilliseconds for a whole file (then drawing stops and the pages not reached are left
// out), kScanMemoryBytes of address space and the processor time of the file's budget; past
// the budget and a grace period it is killed. Synchronous: call it off the main thread.

#include "trips/passes/boardingpass.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

namespace mivel {

struct ScannedBarcode {
    BoardingPass::Format format = BoardingPass::Format::Pdf417;
    QString payload;
    bool operator==(const ScannedBarcode &) const = default;
};

inline constexpr qsizetype kMaxScanBytes = 30 * 1024 * 1024;
inline constexpr qint64 kMaxScanPixels = 40'000'000;
inline constexpr int kScanPages = 3;
inline constexpr int kScanPageWidth = 2200;
inline constexpr int kScanPageHeight = 3000;
inline constexpr qint64 kScanMilliseconds = 10'000;
inline constexpr qint64 kScanGraceMilliseconds = 5'000;
inline constexpr qint64 kScanMemoryBytes = 2LL * 1024 * 1024 * 1024;
// AddressSanitizer reserves terabytes of address space at start, so a helper built with it
// (as in the sanitizer builds, where the app and the helper share their flags) runs without
// the address-space cap; the time caps stay.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kScanMemoryCapped = false;
#else
inline constexpr bool kScanMemoryCapped = true;
#endif

// The module's answer for one file.
struct BarcodeScan {
    QList<ScannedBarcode> barcodes; // first appearance across pages, one per payload
    int images = 0;                 // pages drawn, or 1 for a picture read
    bool timedOut = false;          // the time ran out before every page was drawn
};

// The barcodes of a file, or in the user's words why files can't be scanned at all (the
// helper is missing or can't start). A file that is neither a PDF nor a picture, and a file
// the helper failed on, give an empty scan.
[[nodiscard]] std::expected<BarcodeScan, QString> scanBarcodes(const QByteArray &data);

// The same with a time budget of its own and, when given, another helper program (tests).
[[nodiscard]] std::expected<BarcodeScan, QString> scanBarcodesWithin(const QByteArray &data, qint64 milliseconds,
                                                                     const QString &helper = QString());

// Where the helper is: the first module folder holding an executable mivel-passscan.
[[nodiscard]] std::optional<QString> passScanHelper();

// The helper's answer on its standard output, one line each: "images <n>", "timedout <0|1>",
// then "code <format> <payload in base64>" per barcode. Decoding is strict: anything else, or
// more than kMaxScanAnswer bytes, gives none.
inline constexpr qsizetype kMaxScanAnswer = 1024 * 1024;
[[nodiscard]] QByteArray encodeScan(const BarcodeScan &scan);
[[nodiscard]] std::optional<BarcodeScan> decodeScan(const QByteArray &answer);

// The helper's work, in its own process (passscan.cpp).
void scanFile(const QByteArray &data, qint64 milliseconds, BarcodeScan *out);

} // namespace mivel
