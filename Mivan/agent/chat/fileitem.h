#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

namespace mivel {

// One file shown on a file card.
struct FileItem {
    QUrl url;      // a file URL
    qint64 bytes = 0;
    std::optional<QDateTime> modified; // absent when the file system gave no date

    // Made from a local path.
    [[nodiscard]] static FileItem fromPath(const QString &path, qint64 bytes,
                                           std::optional<QDateTime> modified = std::nullopt);

    // The file's path: what lists of file rows are keyed by. Two items for one path with
    // different sizes or dates share it and are still unequal.
    [[nodiscard]] QString id() const { return url.toLocalFile(); }
    [[nodiscard]] QString path() const { return url.toLocalFile(); }
    // The last path component.
    [[nodiscard]] QString name() const;

    // Equal when url, size and date (or the absence of one) are all equal.
    bool operator==(const FileItem &) const = default;
};

// Combines the same three fields as ==, the date's presence included.
[[nodiscard]] size_t qHash(const FileItem &item, size_t seed = 0) noexcept;

} // namespace mivel
