#include "agent/panel/qml/answerrows.h"

namespace mivel {

AnswerRow::AnswerRow(AnswerRows *rows, int index, QObject *parent)
    : QObject(parent ? parent : rows)
    , m_rows(rows)
    , m_index(index)
{
    if (!rows) {
        m_kind = QStringLiteral("prose");
        return;
    }
    m_kind = role(AnswerDocument::KindRole).toString();
    m_lang = role(AnswerDocument::LangRole).toString();
    m_first = role(AnswerDocument::FirstRole).toBool();
    m_last = role(AnswerDocument::LastRole).toBool();
}

QVariant AnswerRow::role(int role) const
{
    return m_rows ? m_rows->data(m_rows->index(m_index), role) : QVariant();
}

QString AnswerRow::html() const
{
    return role(AnswerDocument::HtmlRole).toString();
}

QString AnswerRow::code() const
{
    return role(AnswerDocument::CodeRole).toString();
}

void AnswerRow::refresh()
{
    const QString kind = role(AnswerDocument::KindRole).toString();
    const QString lang = role(AnswerDocument::LangRole).toString();
    const bool first = role(AnswerDocument::FirstRole).toBool();
    const bool last = role(AnswerDocument::LastRole).toBool();
    const bool kindChanges = kind != m_kind || lang != m_lang;
    const bool edgesChange = first != m_first || last != m_last;
    m_kind = kind;
    m_lang = lang;
    m_first = first;
    m_last = last;
    if (kindChanges)
        Q_EMIT kindChanged();
    if (edgesChange)
        Q_EMIT edgesChanged();
    // The document reports only rows that differ; the text is read when the view asks for it.
    Q_EMIT textChanged();
}

AnswerRows::AnswerRows(QObject *parent)
    : AnswerDocument(parent)
{
    // Connected before any view is: the objects are ready when a view hears of a change.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { makeRows(first, last); });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { dropRows(first, last); });
    connect(this, &QAbstractItemModel::modelReset, this, &AnswerRows::remakeRows);
    connect(this, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        for (int i = from.row(); i <= to.row() && i < m_objects.size(); ++i)
            m_objects[i]->refresh();
    });
}

AnswerRow *AnswerRows::row(int index) const
{
    return index >= 0 && index < m_objects.size() ? m_objects[index] : nullptr;
}

void AnswerRows::makeRows(int first, int last)
{
    for (int i = first; i <= last; ++i)
        m_objects.insert(i, new AnswerRow(this, i));
    for (int i = last + 1; i < m_objects.size(); ++i)
        m_objects[i]->m_index = i;
}

void AnswerRows::dropRows(int first, int last)
{
    for (int i = first; i <= last; ++i)
        retire(m_objects[i]);
    m_objects.remove(first, last - first + 1);
    for (int i = first; i < m_objects.size(); ++i)
        m_objects[i]->m_index = i;
}

void AnswerRows::remakeRows()
{
    for (AnswerRow *object : std::as_const(m_objects))
        retire(object);
    m_objects.clear();
    if (rowCount() > 0)
        makeRows(0, rowCount() - 1);
}

void AnswerRows::retire(AnswerRow *object)
{
    object->m_rows = nullptr;
    // Views let go of a row on the same signal, after this: the object goes once they have.
    object->deleteLater();
}

} // namespace mivel
