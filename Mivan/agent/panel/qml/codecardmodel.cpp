#include "agent/panel/qml/codecardmodel.h"

#include "agent/panel/codecardtext.h"

namespace mivel {

CodeCardModel::CodeCardModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_plainChunks(new CodeChunks(this))
{
}

int CodeCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CodeCardModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line &line = m_lines.at(index.row());
    switch (role) {
    case KindRole:
        return line.line.kind == CodeLine::Kind::Command ? QStringLiteral("command") : QStringLiteral("caption");
    case TextRole:
        return line.line.text;
    case HtmlRole:
        return line.html;
    case CommentRole:
        return line.line.comment.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> CodeCardModel::roleNames() const
{
    return {{KindRole, "kind"}, {TextRole, "text"}, {HtmlRole, "html"}, {CommentRole, "comment"}};
}

void CodeCardModel::setLang(const QString &lang)
{
    if (lang == m_lang)
        return;
    m_lang = lang;
    Q_EMIT inputChanged();
    update();
}

void CodeCardModel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT inputChanged();
    update();
}

void CodeCardModel::setRow(AnswerRow *row)
{
    if (row == m_row)
        return;
    if (m_row)
        disconnect(m_row, nullptr, this, nullptr);
    m_row = row;
    if (row) {
        connect(row, &AnswerRow::kindChanged, this, &CodeCardModel::readRow);
        connect(row, &AnswerRow::textChanged, this, &CodeCardModel::readRow);
    }
    readRow();
    Q_EMIT rowChanged();
}

void CodeCardModel::readRow()
{
    if (!m_row)
        return;
    const QString lang = m_row->lang();
    const QString code = m_row->code();
    if (lang == m_lang && code == m_code)
        return;
    m_lang = lang;
    m_code = code;
    Q_EMIT inputChanged();
    update();
}

void CodeCardModel::update()
{
    const std::optional<QList<CodeLine>> lines = CodeCardText::commandLines(m_lang, m_code);
    m_hasRows = lines.has_value();
    m_commands.clear();
    QList<Line> next;
    if (lines) {
        static const QColor accent(0x8B, 0x5C, 0xF6);
        next.reserve(lines->size());
        for (const CodeLine &line : *lines) {
            const bool command = line.kind == CodeLine::Kind::Command;
            if (command)
                m_commands << line.text;
            next << Line{line, command ? CodeCardText::highlightedHtml(line.text, accent) : QString()};
        }
    }
    // A streamed block changes its last lines: the rows before them keep their views.
    const qsizetype overlap = std::min(next.size(), m_lines.size());
    qsizetype firstChange = overlap;
    qsizetype lastChange = -1;
    for (qsizetype i = 0; i < overlap; ++i) {
        if (next[i] == m_lines[i])
            continue;
        firstChange = std::min(firstChange, i);
        lastChange = i;
        m_lines[i] = next[i];
    }
    if (lastChange >= 0)
        Q_EMIT dataChanged(index(int(firstChange)), index(int(lastChange)));
    if (next.size() > m_lines.size()) {
        beginInsertRows({}, int(m_lines.size()), int(next.size() - 1));
        m_lines.append(next.mid(m_lines.size()));
        endInsertRows();
    } else if (next.size() < m_lines.size()) {
        beginRemoveRows({}, int(next.size()), int(m_lines.size() - 1));
        m_lines.resize(next.size());
        endRemoveRows();
    }
    if (m_hasRows)
        m_plainChunks->clear();
    else
        m_plainChunks->setCode(m_code);
    Q_EMIT changed();
}

QString CodeCardModel::symbol() const
{
    return m_hasRows ? QStringLiteral("terminal") : QStringLiteral("chevron.left.forwardslash.chevron.right");
}

QString CodeCardModel::languageName() const
{
    return CodeCardText::languageName(m_lang);
}

QString CodeCardModel::countText() const
{
    return m_hasRows && m_commands.size() >= 2 ? QStringLiteral("%1 commands").arg(m_commands.size()) : QString();
}

QString CodeCardModel::copyText() const
{
    return m_hasRows ? m_commands.join(u'\n') : m_code;
}

QString CodeCardModel::copyLabel() const
{
    return m_hasRows && m_commands.size() >= 2 ? QStringLiteral("Copy all") : QStringLiteral("Copy");
}

} // namespace mivel
