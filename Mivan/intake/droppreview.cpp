#include "intake/droppreview.h"

#include <QFileInfo>
#include <QImageReader>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace mivel {

namespace {

std::optional<QImage> firstPdfPage(const QString &path, int longest)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return std::nullopt;
    // Points are 1/72 inch: the resolution that draws the longer side `longest` pixels long.
    const double dpi = std::clamp(72.0 * longest / std::max(points.width(), points.height()), 1.0, 300.0);
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        return std::nullopt;
    return image;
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
