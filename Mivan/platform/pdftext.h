#pragma once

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

} // namespace mivel
