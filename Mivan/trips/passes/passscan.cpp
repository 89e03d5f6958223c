// The pass scanner's work: barcodes in PDF pages (Poppler) and pictures (Qt's readers), read
// with ZXing (trips/passes/barcodescan.h). Runs in the helper program mivel-passscan, never in
// the app.
#define ZX_USE_UTF8 1
#include "trips/passes/barcodescan.h"

#include <ReadBarcode.h>
#include <poppler-qt6.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using mivel::BarcodeScan;
using mivel::BoardingPass;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool pastDeadline(const QVariant &deadline)
{
    return nowMs() > deadline.toLongLong();
}

void quietPoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

bool looksLikePdf(const QByteArray &data)
{
    return data.left(1024).contains("%PDF");
}

void addResults(const ZXing::Results &results, BarcodeScan &out)
{
    for (const ZXing::Result &result : results) {
        if (!result.isValid())
            continue;
        const QString payload = QString::fromStdString(result.text());
        if (payload.isEmpty())
            continue;
        BoardingPass::Format format;
        switch (result.format()) {
        case ZXing::BarcodeFormat::PDF417: format = BoardingPass::Format::Pdf417; break;
        case ZXing::BarcodeFormat::Aztec: format = BoardingPass::Format::Aztec; break;
        case ZXing::BarcodeFormat::QRCode: format = BoardingPass::Format::Qr; break;
        case ZXing::BarcodeFormat::Code128: format = BoardingPass::Format::Code128; break;
        default: continue;
        }
        const bool seen = std::any_of(out.barcodes.cbegin(), out.barcodes.cend(),
                                      [&](const mivel::ScannedBarcode &b) { return b.payload == payload; });
        if (!seen)
            out.barcodes << mivel::ScannedBarcode{format, payload};
    }
}

void readSymbols(const QImage &picture, BarcodeScan &out)
{
    if (picture.isNull())
        return;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        return;
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints matrix;
    matrix.setFormats(ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::QRCode);
    matrix.setTryHarder(true);
    matrix.setTryRotate(true);
    addResults(ZXing::ReadBarcodes(view, matrix), out);
    // Code 128 on its own and at full size only: ZXing 1.4 aborts the process (a failed
    // assertion) when it compares a linear symbol found at full size with the same symbol
    // found again in the smaller copy it tries, as on a page drawn large.
    ZXing::DecodeHints linear;
    linear.setFormats(ZXing::BarcodeFormat::Code128);
    linear.setTryHarder(true);
    linear.setTryRotate(true);
    linear.setTryDownscale(false);
    addResults(ZXing::ReadBarcodes(view, linear), out);
}

// True when the file was a PDF Poppler could open (its pages, if any, were read).
bool scanPdf(const QByteArray &data, qint64 deadline, BarcodeScan &out)
{
    if (!looksLikePdf(data))
        return false;
    quietPoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document)
        return false;
    if (document->isLocked())
        return true;
    const int pages = std::min(document->numPages(), mivel::kScanPages);
    for (int i = 0; i < pages; ++i) {
        if (nowMs() > deadline) {
            out.timedOut = true;
            break;
        }
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        const QSizeF points = page->pageSizeF();
        if (!(points.width() > 0.5) || !(points.height() > 0.5))
            continue;
        // the page fitted into 2200 by 3000 pixels, whatever size the file claims
        const double scale = std::min(mivel::kScanPageWidth / points.width(), mivel::kScanPageHeight / points.height());
        const double dpi = 72.0 * scale;
        const QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                                 pastDeadline, QVariant(deadline));
        if (nowMs() > deadline) {
            out.timedOut = true;
            break;
        }
        if (image.isNull() || image.width() > mivel::kScanPageWidth + 2 || image.height() > mivel::kScanPageHeight + 2)
            continue;
        ++out.images;
        readSymbols(image, out);
    }
    return true;
}

void scanPicture(const QByteArray &data, BarcodeScan &out)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(mivel::kMaxScanPixels * 4 / (1024 * 1024)) + 1);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > mivel::kMaxScanPixels)
        return;
    const QImage image = reader.read();
    if (image.isNull())
        return;
    out.images = 1;
    readSymbols(image, out);
}

} // namespace

namespace mivel {

void scanFile(const QByteArray &data, qint64 milliseconds, BarcodeScan *out)
{
    const qint64 deadline = nowMs() + milliseconds;
    if (!scanPdf(data, deadline, *out))
        scanPicture(data, *out);
}

} // namespace mivel
