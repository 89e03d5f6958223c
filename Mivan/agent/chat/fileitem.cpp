#include "agent/chat/fileitem.h"

#include <QFileInfo>

namespace mivel {

FileItem FileItem::fromPath(const QString &path, qint64 bytes, std::optional<QDateTime> modified)
{
    return FileItem{QUrl::fromLocalFile(path), bytes, std::move(modified)};
}

QString FileItem::name() const
{
    return QFileInfo(path()).fileName();
}

size_t qHash(const FileItem &item, size_t seed) noexcept
{
    const qint64 when = item.modified ? item.modified->toMSecsSinceEpoch() : 0;
    return qHashMulti(seed, item.url, item.bytes, item.modified.has_value(), when);
}

} // namespace mivel
