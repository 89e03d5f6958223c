#include "agent/panel/qml/codechunks.h"

#include <QTextDocument>

namespace mivel {

int CodeChunks::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chunks.size());
}

QVariant CodeChunks::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != Qt::DisplayRole)
        return {};
    return m_chunks.at(index.row());
}

void CodeChunks::setCode(const QString &code)
{
    const QStringList lines = code.split(u'\n');
    QStringList next;
    for (qsizetype at = 0; at < lines.size(); at += kLines)
        next << lines.mid(at, kLines).join(u'\n');
    setChunks(next);
}

void CodeChunks::clear()
{
    setChunks({});
}

void CodeChunks::setChunks(const QStringList &next)
{
    const qsizetype overlap = std::min(next.size(), m_chunks.size());
    for (qsizetype i = 0; i < overlap; ++i) {
        if (next[i] == m_chunks[i])
            continue;
        m_chunks[i] = next[i];
        write(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
    if (next.size() > m_chunks.size()) {
        beginInsertRows({}, int(m_chunks.size()), int(next.size() - 1));
        m_chunks.append(next.mid(m_chunks.size()));
        m_documents.resize(m_chunks.size());
        endInsertRows();
    } else if (next.size() < m_chunks.size()) {
        beginRemoveRows({}, int(next.size()), int(m_chunks.size() - 1));
        m_chunks.resize(next.size());
        m_documents.resize(next.size());
        endRemoveRows();
    }
}

void CodeChunks::show(int index, QQuickTextDocument *document)
{
    if (index < 0 || index >= m_chunks.size())
        return;
    m_documents[index] = document;
    if (document && document->textDocument())
        document->textDocument()->setUndoRedoEnabled(false); // written only from here
    write(index);
}

void CodeChunks::write(qsizetype index)
{
    QQuickTextDocument *document = m_documents.value(index);
    if (document && document->textDocument())
        document->textDocument()->setPlainText(m_chunks[index]);
}

} // namespace mivel
