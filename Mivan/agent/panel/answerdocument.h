#pragma once

// An answer's text as the rows its view draws, kept up to date while the answer streams in.
// The answer is cut into blocks as RichBlock::parse cuts it (prose runs and fenced code), and
// every prose block further into short stretches of whole lines (ending at a blank line, or
// after kSegmentLines lines), so that a streamed piece changes only the last row or two: the
// work per piece is in proportion to the piece and the unfinished stretch, never to the whole
// answer. Rows are "prose" (its Markdown as rich-text HTML) or "code" (language and body).
//
//   AnswerDocument doc;
//   doc.setSource(textBlock);   // follows TextBlock::appended
//   // rows: {kind: "prose", html, first, last} {kind: "code", lang, code}

#include "agent/panel/markdowntext.h"
#include "agent/panel/richblock.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

namespace mivel {

class TextBlock;

class AnswerDocument : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor secondaryColour READ secondaryColour WRITE setSecondaryColour NOTIFY styleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Prose rows end after a blank line or after this many lines.
    static constexpr qsizetype kSegmentLines = 16;

    enum Role { KindRole = Qt::UserRole + 1, HtmlRole, LangRole, CodeRole, FirstRole, LastRole, BlockRole, TextRole };

    explicit AnswerDocument(QObject *parent = nullptr);
    ~AnswerDocument() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return rowCount(); }

    // A TextBlock whose text the document shows and follows; null for none.
    [[nodiscard]] QObject *source() const;
    void setSource(QObject *source);

    // The whole text. Setting a text that continues the current one reads only what was added.
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    // Adds a streamed piece at the end.
    void append(QStringView piece);

    [[nodiscard]] QColor secondaryColour() const { return m_style.secondary; }
    void setSecondaryColour(const QColor &colour);

    // The blocks the rows show, as RichBlock::parse gives them for text().
    [[nodiscard]] QList<RichBlock> blocks() const;

Q_SIGNALS:
    void sourceChanged();
    void textChanged();
    void styleChanged();
    void countChanged();

private:
    struct Piece {
        RichBlock::Kind kind = RichBlock::Kind::Prose;
        QString lang;
        QStringList lines; // prose: the row's lines, trimmed where the block begins or ends
        bool first = false;
        bool last = false;
        int block = 0;
        mutable QString html; // made when first asked for
        bool operator==(const Piece &other) const
        {
            return kind == other.kind && lang == other.lang && first == other.first && last == other.last
                && block == other.block && lines == other.lines;
        }
    };

    void reset();
    // Reads the lines finished by text added from `from` on, then redoes the tail rows.
    void read(qsizetype from);
    void feed(const QString &line);
    // Rows no later text can change, after the fixed ones.
    void commit(const QList<Piece> &pieces);
    // Where the stretch of open lines starting at `start` ends; -1 while unfinished.
    [[nodiscard]] qsizetype segmentEnd(qsizetype start) const;
    void closeCode();
    void closeProse();
    void noteProseLine(qsizetype index);
    void refresh();
    [[nodiscard]] QList<Piece> tail() const;
    [[nodiscard]] QList<Piece> prosePieces(const QStringList &lines, bool startsBlock, bool endsBlock, int block) const;
    void replaceRows(qsizetype from, const QList<Piece> &rows);
    [[nodiscard]] const QString &htmlOf(const Piece &piece) const;

    QPointer<TextBlock> m_source;
    QString m_text;
    MarkdownText::Style m_style;

    // Reading state: the finished blocks are rows already; the open run and the unfinished last
    // line make the tail.
    int m_blocks = 0;        // finished blocks
    bool m_inCode = false;
    QString m_lang;
    QStringList m_open;      // finished lines of the open run
    qsizetype m_consumed = 0; // characters of m_text read into finished lines
    // Open prose run: its first line with text, how many of its lines (from there) are in
    // rows that can no longer change, where the next stretch starts, the last line with text.
    qsizetype m_firstContent = -1;
    qsizetype m_stableLines = 0;
    qsizetype m_segmentStart = 0;
    qsizetype m_lastContent = -1;

    QList<Piece> m_rows;
    qsizetype m_fixedRows = 0; // rows that no later text can change
    bool m_checkQueued = false;
    bool m_appendSeen = false;
    bool m_silent = false; // inside a model reset: no row signals
};

} // namespace mivel
