#pragma once

// AnswerDocument for the views: "AnswerRows { source: item.state }" gives the rows of a text
// item (prose stretches and code blocks) and follows its stream. Besides the document's roles,
// every row has an AnswerRow object (row()) that the row's view binds to (AnswerColumn):
//
//   AnswerBubble { row: rows.row(i) }  // TextEdit { text: row.html }
//
// The object keeps its identity while its row changes, so a streamed piece reaches the view as
// a change of a C++ property. Handing the text over in QML properties of the view instead
// would put a new copy of the row's text on QML's JavaScript heap at every piece, and the
// engine would stop to collect them every few pieces, for longer the more the panel shows.

#include "agent/panel/answerdocument.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class AnswerRows;

class AnswerRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AnswerRows.")
    // "prose" or "code"
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    Q_PROPERTY(QString lang READ lang NOTIFY kindChanged)
    // Prose: the row's Markdown as rich-text HTML.
    Q_PROPERTY(QString html READ html NOTIFY textChanged)
    // Code: the block's lines.
    Q_PROPERTY(QString code READ code NOTIFY textChanged)
    // The row begins or ends its block (a bubble's rounded top or bottom).
    Q_PROPERTY(bool first READ first NOTIFY edgesChanged)
    Q_PROPERTY(bool last READ last NOTIFY edgesChanged)

public:
    // `rows` null: a blank prose row (what a view keeps while it waits to be used again).
    AnswerRow(AnswerRows *rows, int index, QObject *parent = nullptr);

    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] QString lang() const { return m_lang; }
    [[nodiscard]] QString html() const;
    [[nodiscard]] QString code() const;
    [[nodiscard]] bool first() const { return m_first; }
    [[nodiscard]] bool last() const { return m_last; }

Q_SIGNALS:
    void kindChanged();
    void textChanged();
    void edgesChanged();

private:
    friend class AnswerRows;
    // Reads the row again after the document reported it changed.
    void refresh();
    [[nodiscard]] QVariant role(int role) const;

    QPointer<AnswerRows> m_rows;
    int m_index;
    QString m_kind;
    QString m_lang;
    bool m_first = false;
    bool m_last = false;
};

class AnswerRows : public AnswerDocument
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AnswerRows(QObject *parent = nullptr);

    // The object of a row; null outside the rows.
    [[nodiscard]] AnswerRow *row(int index) const;

private:
    void makeRows(int first, int last);
    void dropRows(int first, int last);
    void remakeRows();
    void retire(AnswerRow *object);

    QList<AnswerRow *> m_objects; // one per row, in row order
};

} // namespace mivel
