#include "agent/qml/filecardmodel.h"

#include "agent/chat/cardopener.h"
#include "agent/qml/cardactions.h"
#include "agent/chat/cardtext.h"
#include "agent/chat/turn.h"

#include <QSet>
#include <QUrl>

namespace mivel {

FileCardModel::FileCardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FileCardState *FileCardModel::card() const
{
    return m_state.data();
}

QObject *FileCardModel::state() const
{
    return m_state.data();
}

void FileCardModel::setState(QObject *state)
{
    auto *card = qobject_cast<FileCardState *>(state);
    if (card == m_state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = card;
    if (card) {
        connect(card, &FileCardState::itemsChanged, this, &FileCardModel::sync);
        connect(card, &FileCardState::trashedChanged, this, &FileCardModel::sync);
        connect(card, &FileCardState::showAllChanged, this, &FileCardModel::sync);
        connect(card, &QObject::destroyed, this, &FileCardModel::sync);
    }
    Q_EMIT stateChanged();
    sync();
}

void FileCardModel::setCollapsedRows(int rows)
{
    rows = std::max(rows, 0);
    if (rows == m_collapsedRows)
        return;
    m_collapsedRows = rows;
    Q_EMIT collapsedRowsChanged();
    sync();
}

void FileCardModel::setNow(const QDateTime &now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {DetailRole});
}

QDateTime FileCardModel::reference() const
{
    return m_now.isValid() ? m_now : QDateTime::currentDateTime();
}

QString FileCardModel::look() const
{
    const FileCardState *c = card();
    switch (cardtext::fileCardLook(c ? c->items().size() : 0, c ? c->trashed().size() : 0)) {
    case cardtext::FileCardLook::List:
        return QStringLiteral("list");
    case cardtext::FileCardLook::Nothing:
        return QStringLiteral("nothing");
    case cardtext::FileCardLook::Hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

QString FileCardModel::title() const
{
    return card() ? card()->title() : QString();
}

QString FileCardModel::detailLine() const
{
    const FileCardState *c = card();
    if (!c)
        return {};
    return cardtext::fileCardDetail(c->subtitle(), c->items(), c->trashed().size(), c->totalCount());
}

bool FileCardModel::showRemoveAll() const
{
    return card() && cardtext::showsRemoveAll(card()->items().size());
}

QString FileCardModel::removeAllTooltip() const
{
    return cardtext::removeAllTooltip(card() ? card()->items().size() : 0);
}

QString FileCardModel::expandLabel() const
{
    const FileCardState *c = card();
    return c ? cardtext::expandLabel(c->items().size(), m_collapsedRows, c->showAll()) : QString();
}

int FileCardModel::itemCount() const
{
    return card() ? int(card()->items().size()) : 0;
}

bool FileCardModel::showAll() const
{
    return card() && card()->showAll();
}

void FileCardModel::toggleShowAll()
{
    if (FileCardState *c = card())
        c->setShowAll(!c->showAll());
}

QStringList FileCardModel::allPaths() const
{
    QStringList paths;
    if (const FileCardState *c = card())
        for (const FileItem &item : c->items())
            paths << item.path();
    return paths;
}

void FileCardModel::open(const QString &path) const
{
    if (CardOpener *opener = CardActions::opener())
        opener->openUrl(QUrl::fromLocalFile(path));
}

void FileCardModel::reveal(const QString &path) const
{
    if (CardOpener *opener = CardActions::opener())
        opener->reveal(path);
}

void FileCardModel::sync()
{
    QList<FileItem> wanted;
    if (const FileCardState *c = card()) {
        const qsizetype shown = cardtext::visibleRows(c->items().size(), m_collapsedRows, c->showAll());
        wanted = c->items().mid(0, shown);
    }

    // Rows that left, last first so the indexes stay right.
    QSet<QString> wantedIds;
    for (const FileItem &item : wanted)
        wantedIds.insert(item.id());
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        if (wantedIds.contains(m_rows[row].id()))
            continue;
        beginRemoveRows({}, int(row), int(row));
        m_rows.removeAt(row);
        endRemoveRows();
    }

    // What remains keeps its order in a card; if it doesn't, start over.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        position.insert(wanted[i].id(), i);
    bool ordered = true;
    for (qsizetype i = 1; i < m_rows.size(); ++i)
        if (position.value(m_rows[i - 1].id()) > position.value(m_rows[i].id()))
            ordered = false;
    if (!ordered) {
        beginResetModel();
        m_rows = wanted;
        endResetModel();
    } else {
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            if (i < m_rows.size() && m_rows[i].id() == wanted[i].id()) {
                if (!(m_rows[i] == wanted[i])) {
                    m_rows[i] = wanted[i];
                    Q_EMIT dataChanged(index(int(i)), index(int(i)));
                }
                continue;
            }
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, wanted[i]);
            endInsertRows();
        }
    }
    Q_EMIT changed();
}

int FileCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FileCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileItem &item = m_rows.at(index.row());
    switch (role) {
    case IdRole:
    case PathRole:
        return item.path();
    case NameRole:
        return item.name();
    case DetailRole:
        return cardtext::fileRowDetail(item, reference());
    case SizeRole:
        return cardtext::byteCount(item.bytes);
    case UrlRole:
        return item.url;
    default:
        return {};
    }
}

QHash<int, QByteArray> FileCardModel::roleNames() const
{
    return {{IdRole, "fileId"}, {PathRole, "path"}, {NameRole, "name"},
            {DetailRole, "detail"}, {SizeRole, "size"}, {UrlRole, "url"}};
}

} // namespace mivel
