#include "intake/droppreview.h"

#include "platform/pdftext.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace mivel {

namespace {

std::optional<QImage> firstPdfPage(const QString &path, int longest)
{
    // Drawn by the PDF module (loaded on first use, so the app itself links no PDF library), at
    // the scale that gives an A4 page's height `longest` pixels; a larger page is made smaller.
    const double scale = std::clamp(longest / 842.0, 0.05, 4.0);
    const std::expected<PdfPicture, QString> drawn = renderPdfPageInColour(path, 0, scale);
    if (!drawn || drawn->image.isNull())
        return std::nullopt;
    return drawn->image;
}

std::optional<QImage> asImage(const QString &path, int longest)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A picture claiming more than 100 million pixels isn't decoded whole.
    if (size.isValid() && qint64(size.width()) * size.height() > 100'000'000)
        return std::nullopt;
    if (size.isValid() && std::max(size.width(), size.height()) > longest)
        reader.setScaledSize(size.scaled(longest, longest, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

std::optional<QImage> previewImage(const QString &path, int longest)
{
    if (!QFileInfo(path).isFile() || longest < 1)
        return std::nullopt;
    std::optional<QImage> image;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf"))
        image = firstPdfPage(path, longest);
    if (!image)
        image = asImage(path, longest);
    if (!image || image->isNull())
        return std::nullopt;
    if (std::max(image->width(), image->height()) > longest)
        *image = image->scaled(longest, longest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image->isNull())
        return std::nullopt;
    return image;
}

} // namespace mivel
