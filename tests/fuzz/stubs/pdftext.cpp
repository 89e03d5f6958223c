// The PDF module's drawing called in place, for the fuzz targets that build the module's source
// with them: the app loads it as a module, which a fuzz build doesn't have.
#include "platform/pdftext.h"

extern "C" void mivel_pdf_render_colour(const QString &path, int index, double scale, qint64 mostPixels,
                                 mivel::PdfPicture *out);

namespace mivel {

std::expected<PdfPicture, QString> renderPdfPageInColour(const QString &path, int page, double scale)
{
    PdfPicture out;
    mivel_pdf_render_colour(path, page, scale, kMostPagePixels, &out);
    return out;
}

} // namespace mivel
