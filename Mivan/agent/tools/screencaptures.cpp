#include "agent/tools/screencaptures.h"

#include "app/environment.h"
#include "app/privatestore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mivel {
namespace {

// The content modification time; none when it can't be read.
std::optional<QDateTime> modified(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime date = info.lastModified();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool later(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    return a && (!b || *a > *b);
}

} // namespace

QString screenCapturesFolder()
{
    return dataFolder() + QStringLiteral("/screens");
}

bool modifiedLater(const QString &a, const QString &b)
{
    return later(modified(a), modified(b));
}

void sortNewestFirst(QStringList &paths)
{
    QList<std::pair<QString, std::optional<QDateTime>>> dated;
    dated.reserve(paths.size());
    for (const QString &path : std::as_const(paths))
        dated.append({path, modified(path)});
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return later(a.second, b.second); });
    paths.clear();
    for (const auto &[path, date] : std::as_const(dated))
        paths << path;
}

void pruneCaptures(const QString &folder)
{
    ensurePrivateFolder(folder); // a failure shows in the write that follows
    const QDir dir(folder);
    QStringList entries;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        entries << dir.filePath(name);
    sortNewestFirst(entries);
    for (qsizetype i = kKeptCaptures; i < entries.size(); ++i)
        QFile::remove(entries[i]);
}

QSize savedSize(QSize captured)
{
    if (captured.width() <= 0 || captured.height() <= 0)
        return {};
    const int width = std::min(captured.width(), kSavedWidth);
    const int height = int(qint64(captured.height()) * width / captured.width());
    return {width, std::max(height, 1)};
}

std::expected<QString, QString> saveCapture(const QString &folder, const QImage &image, const QDateTime &now)
{
    if (image.isNull())
        return std::unexpected(QStringLiteral("the capture is empty"));
    pruneCaptures(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("screen-%1.png").arg(now.toSecsSinceEpoch()));
    const QSize size = savedSize(image.size());
    const QImage scaled = size == image.size() ? image
                                               : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "PNG"))
        return std::unexpected(QStringLiteral("the picture couldn't be made into a PNG file"));
    if (auto written = writeFileAtomically(path, png, FileMode::OwnerOnly); !written)
        return std::unexpected(written.error());
    return path;
}

std::optional<QByteArray> readCapture(const QString &path, qsizetype maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace mivel
