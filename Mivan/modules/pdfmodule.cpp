// The PDF module: page texts with Poppler (platform/pdftext.h).
#include "platform/pdftext.h"

#include <poppler-qt6.h>

#include <QRectF>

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
