#include "platform/pdftext.h"

#include "platform/modules.h"

extern "C" void mivel_pdf_pages(const QString &path, bool physical, mivel::PdfPages *out);
extern "C" void mivel_pdf_render(const QString &path, int page, double scale, qint64 mostPixels, mivel::PdfPicture *out);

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

namespace {

// One page drawn by the module's function `symbol` (both drawings take the same arguments).
std::expected<PdfPicture, QString> drawnBy(const char *symbol, const QString &path, int page, double scale)
{
    const auto render = modules::function<decltype(mivel_pdf_render)>(QStringLiteral("pdf"), symbol);
    if (!render)
        return std::unexpected(QStringLiteral("PDFs can't be read: %1.").arg(render.error()));
    PdfPicture out;
    (*render)(path, page, scale, kMostPagePixels, &out);
    return out;
}

} // namespace

std::expected<PdfPicture, QString> renderPdfPage(const QString &path, int page, double scale)
{
    return drawnBy("mivel_pdf_render", path, page, scale);
}

std::expected<PdfPicture, QString> renderPdfPageInColour(const QString &path, int page, double scale)
{
    return drawnBy("mivel_pdf_render_colour", path, page, scale);
}

} // namespace mivel
