// The PDF module: page texts with Poppler (platform/pdftext.h).
#include "platform/pdftext.h"

#include <poppler-qt6.h>

#include <QRectF>

#include <algorithm>
#include <cmath>

#include <memory>

extern "C" Q_DECL_EXPORT void mivel_pdf_pages(const QString &path, bool physical, mivel::PdfPages *out)
{
    using Status = mivel::PdfPages::Status;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document) {
        out->status = Status::Unreadable;
        return;
    }
    if (document->isLocked()) {
        out->status = Status::Locked;
        return;
    }
    out->status = Status::Read;
    const int pages = document->numPages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            out->pages << QString();
        else
            out->pages << (physical ? page->text(QRectF(), Poppler::Page::PhysicalLayout) : page->text(QRectF()));
    }
}

namespace {

// One page drawn at `scale` times its media box (72 points an inch), fitted into `mostPixels`.
void drawPage(const QString &path, int index, double scale, qint64 mostPixels, bool grey, mivel::PdfPicture *out)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return;
    out->pages = document->numPages();
    if (index < 0 || index >= out->pages)
        return;
    std::unique_ptr<Poppler::Page> page = document->page(index);
    if (!page)
        return;
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0.5) || !(points.height() > 0.5) || !(scale > 0))
        return;
    double s = scale;
    const double pixels = points.width() * s * points.height() * s;
    if (pixels > double(mostPixels))
        s *= std::sqrt(double(mostPixels) / pixels);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const double dpi = 72.0 * s;
    const QImage image = page->renderToImage(dpi, dpi);
    if (!image.isNull()) {
        out->image = grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
        // The resolution it was drawn at, which text recognition reads it at.
        const int perMetre = int(std::lround(dpi / 0.0254));
        out->image.setDotsPerMeterX(perMetre);
        out->image.setDotsPerMeterY(perMetre);
    }
}

} // namespace

// As 8-bit grey: what text recognition reads.
extern "C" Q_DECL_EXPORT void mivel_pdf_render(const QString &path, int index, double scale, qint64 mostPixels,
                                                mivel::PdfPicture *out)
{
    drawPage(path, index, scale, mostPixels, true, out);
}

// In its colours: what a preview shows.
extern "C" Q_DECL_EXPORT void mivel_pdf_render_colour(const QString &path, int index, double scale, qint64 mostPixels,
                                                       mivel::PdfPicture *out)
{
    drawPage(path, index, scale, mostPixels, false, out);
}
