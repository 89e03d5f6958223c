#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

// The text of a PDF's pages, read by the PDF module (Poppler, loaded on first use).
struct PdfPages {
    enum class Status { Read, Locked, Unreadable };
    Status status = Status::Unreadable;
    QStringList pages; // one text per page, empty for a page without text; Read only
};

enum class PdfLayout {
    Reading,  // the text as Poppler reads it out
    Physical, // columns kept on their lines, as the page lays them out
};

// Reads `path`; synchronous file work, call it off the main thread. The error says, in the
// user's words, why PDFs can't be read at all (the module is missing or broken).
[[nodiscard]] std::expected<PdfPages, QString> readPdfPages(const QString &path, PdfLayout layout);

// One page of a PDF drawn as an 8-bit grey picture, `scale` times its media box in points (2.5
// gives 180 dots per inch), never more than kMostPagePixels (a page that claims to be larger is
// drawn smaller to fit). `pages` is the document's page count; `image` is null when the page
// couldn't be drawn (or the document couldn't be opened: `pages` 0). Synchronous; call it off
// the main thread.
struct PdfPicture {
    int pages = 0;
    QImage image;
};
inline constexpr qint64 kMostPagePixels = 40'000'000;
[[nodiscard]] std::expected<PdfPicture, QString> renderPdfPage(const QString &path, int page, double scale);
// The same page in its own colours (a preview).
[[nodiscard]] std::expected<PdfPicture, QString> renderPdfPageInColour(const QString &path, int page, double scale);

} // namespace mivel
