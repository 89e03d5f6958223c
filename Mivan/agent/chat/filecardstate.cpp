#include "agent/chat/filecardstate.h"

#include <utility>

namespace mivel {

FileCardState::FileCardState(const Card::FileList &card)
    : m_title(card.title)
    , m_subtitle(card.subtitle)
    , m_totalCount(card.totalCount)
    , m_items(card.items)
{
}

void FileCardState::setItems(const QList<FileItem> &items)
{
    if (m_items == items)
        return;
    m_items = items;
    Q_EMIT itemsChanged();
}

void FileCardState::setTrashed(const QList<FileItem> &trashed)
{
    if (m_trashed == trashed)
        return;
    m_trashed = trashed;
    Q_EMIT trashedChanged();
}

void FileCardState::setShowAll(bool showAll)
{
    if (m_showAll == showAll)
        return;
    m_showAll = showAll;
    Q_EMIT showAllChanged();
}

void FileCardState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QList<FileItem> FileCardState::moveToTrashed(const QSet<QString> &paths)
{
    QList<FileItem> kept;
    QList<FileItem> moved;
    for (const FileItem &item : std::as_const(m_items))
        (paths.contains(item.path()) ? moved : kept) << item;
    if (moved.isEmpty())
        return moved;
    setItems(kept);
    setTrashed(m_trashed + moved);
    return moved;
}

QVariantMap FileCardState::row(const FileItem &item)
{
    return {{QStringLiteral("id"), item.id()},
            {QStringLiteral("path"), item.path()},
            {QStringLiteral("name"), item.name()},
            {QStringLiteral("url"), item.url},
            {QStringLiteral("bytes"), item.bytes},
            {QStringLiteral("modified"), item.modified ? QVariant(*item.modified) : QVariant()}};
}

namespace {
QVariantList fileRows(const QList<FileItem> &items)
{
    QVariantList rows;
    rows.reserve(items.size());
    for (const FileItem &item : items)
        rows << FileCardState::row(item);
    return rows;
}
} // namespace

QVariantList FileCardState::itemRows() const
{
    return fileRows(m_items);
}

QVariantList FileCardState::trashedRows() const
{
    return fileRows(m_trashed);
}

} // namespace mivel
