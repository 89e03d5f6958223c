#pragma once

// Finding the barcodes of a file a mail brings: a PDF's first three pages, each drawn to fit
// 2200 by 3000 pixels, or a picture; PDF417, Aztec, QR and Code 128 symbols are read (ZXing).
//
// The work is done by the "passscan" module (Poppler and ZXing, loaded on first use) and is
// bounded for files from strangers: at most kMaxScanBytes of input, three pages, 2200 by 3000
// pixels a page, pictures of at most kMaxScanPixels, and kScanMilliseconds for a whole file,
// after which drawing stops and the pages not reached are left out. Synchronous: call it off
// the main thread.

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

// The module's answer for one file.
struct BarcodeScan {
    QList<ScannedBarcode> barcodes; // first appearance across pages, one per payload
    int images = 0;                 // pages drawn, or 1 for a picture read
    bool timedOut = false;          // the time ran out before every page was drawn
};

// The barcodes of a file, or in the user's words why files can't be scanned at all (the
// module is missing). A file that is neither a PDF nor a picture gives an empty scan.
[[nodiscard]] std::expected<BarcodeScan, QString> scanBarcodes(const QByteArray &data);

// The same with a time budget of its own (tests of the time cap).
[[nodiscard]] std::expected<BarcodeScan, QString> scanBarcodesWithin(const QByteArray &data, qint64 milliseconds);

} // namespace mivel
