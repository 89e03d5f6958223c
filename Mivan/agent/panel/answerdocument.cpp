#include "agent/panel/answerdocument.h"

#include "agent/chat/turn.h"

#include <QMetaObject>

namespace mivel {
namespace {

bool isBlank(const QString &line)
{
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.isSpace(); });
}

QString leftTrimmed(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return line.mid(i);
}

QString rightTrimmed(const QString &line)
{
    qsizetype n = line.size();
    while (n > 0 && line[n - 1].isSpace())
        --n;
    return line.left(n);
}

} // namespace

AnswerDocument::AnswerDocument(QObject *parent)
    : QAbstractListModel(parent)
{
}

AnswerDocument::~AnswerDocument() = default;

int AnswerDocument::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> AnswerDocument::roleNames() const
{
    return {{KindRole, "kind"}, {HtmlRole, "html"}, {LangRole, "lang"}, {CodeRole, "code"},
            {FirstRole, "first"}, {LastRole, "last"}, {BlockRole, "block"}, {TextRole, "text"}};
}

const QString &AnswerDocument::htmlOf(const Piece &piece) const
{
    if (piece.html.isEmpty() && piece.kind == RichBlock::Kind::Prose) {
        QStringList lines;
        lines.reserve(piece.lines.size());
        for (const QString &line : piece.lines)
            lines << MarkdownText::lineHtml(MarkdownLine::classify(line), m_style);
        piece.html = MarkdownText::paragraphHtml(lines);
    }
    return piece.html;
}

QVariant AnswerDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Piece &p = m_rows[index.row()];
    const bool prose = p.kind == RichBlock::Kind::Prose;
    switch (role) {
    case KindRole: return prose ? QStringLiteral("prose") : QStringLiteral("code");
    case HtmlRole: return prose ? htmlOf(p) : QString();
    case LangRole: return p.lang;
    case CodeRole: return prose ? QString() : p.lines.join(u'\n');
    case FirstRole: return p.first;
    case LastRole: return p.last;
    case BlockRole: return p.block;
    case TextRole: return p.lines.join(u'\n');
    default: return {};
    }
}

QObject *AnswerDocument::source() const
{
    return m_source.data();
}

void AnswerDocument::setSource(QObject *source)
{
    auto *block = qobject_cast<TextBlock *>(source);
    if (block == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = block;
    if (block) {
        connect(block, &TextBlock::appended, this, [this](const QString &piece) {
            m_appendSeen = true;
            if (m_source && m_text.size() + piece.size() == m_source->text().size())
                append(piece);
            else if (m_source)
                setText(m_source->text());
        });
        // A text set as a whole (a restored chat) comes without an appended piece.
        connect(block, &TextBlock::textChanged, this, [this] {
            m_appendSeen = false;
            if (m_checkQueued)
                return;
            m_checkQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_checkQueued = false;
                if (m_source && !m_appendSeen)
                    setText(m_source->text());
            }, Qt::QueuedConnection);
        });
    }
    setText(block ? block->text() : QString());
    Q_EMIT sourceChanged();
}

void AnswerDocument::setText(const QString &text)
{
    if (text == m_text)
        return;
    if (text.size() > m_text.size() && text.startsWith(m_text)) {
        append(QStringView(text).mid(m_text.size()));
        return;
    }
    m_text = text;
    reset();
    Q_EMIT textChanged();
}

void AnswerDocument::setSecondaryColour(const QColor &colour)
{
    if (colour == m_style.secondary)
        return;
    m_style.secondary = colour;
    for (const Piece &p : std::as_const(m_rows))
        p.html.clear();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {HtmlRole});
    Q_EMIT styleChanged();
}

void AnswerDocument::reset()
{
    beginResetModel();
    const int before = int(m_rows.size());
    m_rows.clear();
    m_fixedRows = 0;
    m_blocks = 0;
    m_inCode = false;
    m_lang.clear();
    m_open.clear();
    m_consumed = 0;
    m_firstContent = -1;
    m_stableLines = 0;
    m_lastContent = -1;
    m_silent = true;
    read(0);
    m_silent = false;
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

void AnswerDocument::append(QStringView piece)
{
    if (piece.isEmpty())
        return;
    const qsizetype from = m_text.size();
    m_text.append(piece);
    read(from);
    Q_EMIT textChanged();
}

void AnswerDocument::read(qsizetype from)
{
    // Only the new characters are searched for line ends.
    qsizetype at = std::max(from, m_consumed);
    for (;;) {
        const qsizetype end = m_text.indexOf(u'\n', at);
        if (end < 0)
            break;
        QString line = m_text.mid(m_consumed, end - m_consumed);
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_consumed = end + 1;
        at = m_consumed;
        feed(line);
    }
    replaceRows(m_fixedRows, tail());
}

void AnswerDocument::feed(const QString &line)
{
    if (RichBlock::isFence(line)) {
        if (m_inCode) {
            closeCode();
        } else {
            closeProse();
            m_inCode = true;
            m_lang = RichBlock::fenceLanguage(line);
        }
        return;
    }
    m_open << line;
    if (!m_inCode)
        noteProseLine(m_open.size() - 1);
}

void AnswerDocument::commit(const QList<Piece> &pieces)
{
    replaceRows(m_fixedRows, pieces);
    m_fixedRows += pieces.size();
}

void AnswerDocument::closeCode()
{
    Piece code{RichBlock::Kind::Code, m_lang, m_open, true, true, m_blocks, {}};
    commit({code});
    ++m_blocks;
    m_open.clear();
    m_inCode = false;
    m_lang.clear();
}

void AnswerDocument::closeProse()
{
    if (m_firstContent >= 0) {
        commit(prosePieces(m_open.mid(m_firstContent + m_stableLines), m_stableLines == 0, true, m_blocks));
        ++m_blocks;
    }
    m_open.clear();
    m_firstContent = -1;
    m_stableLines = 0;
    m_lastContent = -1;
}

qsizetype AnswerDocument::segmentEnd(qsizetype start) const
{
    for (qsizetype e = start; e < m_open.size(); ++e)
        if (isBlank(m_open[e]) || e + 1 - start >= kSegmentLines)
            return e + 1;
    return -1;
}

void AnswerDocument::noteProseLine(qsizetype index)
{
    if (isBlank(m_open[index]))
        return;
    if (m_firstContent < 0)
        m_firstContent = index;
    m_lastContent = index;
    // Every stretch that ends before this line is followed by text now: it is neither the
    // block's last row nor trimmed at its end, so no later text changes it.
    for (;;) {
        const qsizetype start = m_firstContent + m_stableLines;
        const qsizetype end = segmentEnd(start);
        if (end < 0 || end > index)
            break;
        commit(prosePieces(m_open.mid(start, end - start), m_stableLines == 0, false, m_blocks));
        m_stableLines += end - start;
    }
}

QList<AnswerDocument::Piece> AnswerDocument::tail() const
{
    // The unfinished last line, read as the answer's last line.
    const QString partial = m_text.mid(m_consumed);
    const qsizetype start = m_firstContent < 0 ? 0 : m_firstContent + m_stableLines;
    if (RichBlock::isFence(partial)) {
        if (m_inCode)
            return {Piece{RichBlock::Kind::Code, m_lang, m_open, true, true, m_blocks, {}}};
        // It would open a block without lines, which is dropped.
        return prosePieces(m_open.mid(start), m_firstContent < 0 || m_stableLines == 0, true, m_blocks);
    }
    if (m_inCode)
        return {Piece{RichBlock::Kind::Code, m_lang, m_open + QStringList{partial}, true, true, m_blocks, {}}};
    return prosePieces(m_open.mid(start) + QStringList{partial}, m_firstContent < 0 || m_stableLines == 0, true,
                       m_blocks);
}

QList<AnswerDocument::Piece> AnswerDocument::prosePieces(const QStringList &lines, bool startsBlock, bool endsBlock,
                                                         int block) const
{
    qsizetype b = 0;
    qsizetype e = lines.size();
    if (startsBlock)
        while (b < e && isBlank(lines[b]))
            ++b;
    if (endsBlock)
        while (e > b && isBlank(lines[e - 1]))
            --e;
    QList<Piece> out;
    qsizetype s = b;
    for (qsizetype i = b; i < e; ++i) {
        const bool closes = isBlank(lines[i]) || i + 1 - s >= kSegmentLines;
        if (!closes && i + 1 < e)
            continue;
        out << Piece{RichBlock::Kind::Prose, {}, lines.mid(s, i + 1 - s), startsBlock && s == b,
                     endsBlock && i + 1 == e, block, {}};
        s = i + 1;
    }
    if (out.isEmpty())
        return out;
    if (startsBlock)
        out.front().lines.front() = leftTrimmed(out.front().lines.front());
    if (endsBlock)
        out.back().lines.back() = rightTrimmed(out.back().lines.back());
    return out;
}

void AnswerDocument::replaceRows(qsizetype from, const QList<Piece> &rows)
{
    const qsizetype oldCount = m_rows.size() - from;
    qsizetype same = 0;
    while (same < oldCount && same < rows.size() && m_rows[from + same] == rows[same])
        ++same;
    const qsizetype overlap = std::min(oldCount, rows.size());
    for (qsizetype i = same; i < overlap; ++i)
        m_rows[from + i] = rows[i];
    if (rows.size() > oldCount) {
        if (!m_silent)
            beginInsertRows({}, int(from + oldCount), int(from + rows.size() - 1));
        m_rows.append(rows.mid(oldCount));
        if (!m_silent)
            endInsertRows();
    } else if (rows.size() < oldCount) {
        if (!m_silent)
            beginRemoveRows({}, int(from + rows.size()), int(from + oldCount - 1));
        m_rows.remove(from + rows.size(), oldCount - rows.size());
        if (!m_silent)
            endRemoveRows();
    }
    if (m_silent)
        return;
    if (same < overlap)
        Q_EMIT dataChanged(index(int(from + same)), index(int(from + overlap - 1)));
    if (rows.size() != oldCount)
        Q_EMIT countChanged();
}

QList<RichBlock> AnswerDocument::blocks() const
{
    QList<RichBlock> out;
    int block = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Piece &p = m_rows[i];
        if (p.block != block) {
            block = p.block;
            if (p.kind == RichBlock::Kind::Code)
                out << RichBlock::code(p.lang, p.lines.join(u'\n'));
            else
                out << RichBlock::prose(p.lines.join(u'\n'));
            continue;
        }
        out.back().text += u'\n' + p.lines.join(u'\n');
    }
    return out;
}

} // namespace mivel
