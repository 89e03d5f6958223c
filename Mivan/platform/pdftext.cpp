#include "platform/pdftext.h"

#include "platform/modules.h"

extern "C" void mivel_pdf_pages(const QString &path, bool physical, mivel::PdfPages *out);

namespace mivel {

std::expected<PdfPages, QString> readPdfPages(const QString &path, PdfLayout layout)
{
    const auto read = modules::function<decltype(mivel_pdf_pages)>(QStringLiteral("pdf"), "mivel_pdf_pages");
    if (!read)
        return std::unexpected(QStringLiteral("PDFs can't be read: %1.").arg(read.error()));
    PdfPages out;
    (*read)(path, layout == PdfLayout::Physical, &out);
    return out;
}

} // namespace mivel
