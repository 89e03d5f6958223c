#pragma once

// The rows of an answer (AnswerRows) stacked top to bottom, each drawn by the view made for its
// kind: `prose` for a stretch of a prose bubble, `code` for a code card; both get the row's
// AnswerRow as their `row`. A block's first row sits `blockGap` below the row before it; the
// stretches of one bubble touch.
//
//   AnswerColumn {
//       rows: AnswerRows { source: textBlock }
//       prose: Component { AnswerBubble {} }
//       code: Component { CodeCard {} }
//       viewport: thread.flickable
//   }
//
// Seen through a scrolling `viewport`, only the rows within `margin` of its visible part have
// views; the others keep their place with the height they were last drawn at (every row is
// drawn once when it arrives or changes, so the column's height is always exact). Views that leave
// are kept (a few of each kind) and given the next row that comes into sight. So a long answer
// costs each frame, and the QML engine's memory, only what is near the visible part: while an
// answer streams in, the stretches that scroll away at the top come back as the ones that
// appear at the bottom, instead of views piling up and being made anew. An answer wholly out of
// sight keeps no views.

#include "agent/panel/qml/answerrows.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class AnswerColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mivel::AnswerRows *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QQmlComponent *prose READ prose WRITE setProse NOTIFY componentsChanged)
    Q_PROPERTY(QQmlComponent *code READ code WRITE setCode NOTIFY componentsChanged)
    // The scrolling area (a Flickable) the column is seen through; null: every row has a view.
    Q_PROPERTY(QQuickItem *viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    // How far beyond the viewport's visible part rows still have views.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    // The space above the first row of every block but the first.
    Q_PROPERTY(qreal blockGap READ blockGap WRITE setBlockGap NOTIFY blockGapChanged)
    // How many rows have a view now.
    Q_PROPERTY(int shownRows READ shownRows NOTIFY shownRowsChanged)

public:
    explicit AnswerColumn(QQuickItem *parent = nullptr);
    ~AnswerColumn() override;

    [[nodiscard]] AnswerRows *rows() const { return m_rows.data(); }
    void setRows(AnswerRows *rows);
    [[nodiscard]] QQmlComponent *prose() const { return m_prose.data(); }
    void setProse(QQmlComponent *component);
    [[nodiscard]] QQmlComponent *code() const { return m_code.data(); }
    void setCode(QQmlComponent *component);
    [[nodiscard]] QQuickItem *viewport() const { return m_viewport.data(); }
    void setViewport(QQuickItem *viewport);
    [[nodiscard]] qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    [[nodiscard]] qreal blockGap() const { return m_blockGap; }
    void setBlockGap(qreal gap);
    [[nodiscard]] int shownRows() const { return m_shown; }

    // The column moved within its viewport (the thread scrolled, or what is above it grew).
    Q_INVOKABLE void viewMoved() { polish(); }

Q_SIGNALS:
    void rowsChanged();
    void componentsChanged();
    void viewportChanged();
    void marginChanged();
    void blockGapChanged();
    void shownRowsChanged();

protected:
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    enum class Kind { Prose, Code };
    struct Slot {
        AnswerRow *row = nullptr;
        QQuickItem *view = nullptr;
        Kind kind = Kind::Prose; // of the view
        qreal height = 0;     // as last drawn
        bool measured = false; // the height is that of the row as it is now
    };

    void setComponent(QPointer<QQmlComponent> &field, QList<QQuickItem *> &kept, QQmlComponent *component);
    void reload();
    void insertSlots(int first, int last);
    void removeSlots(int first, int last);
    void rowsChangedAt(int first, int last);
    [[nodiscard]] static Kind kindOf(const AnswerRow *row);
    // Gives a slot a view (a kept one when there is one), or takes it away.
    void show(Slot &slot);
    void hide(Slot &slot);
    void hideAll();
    void dropKept();
    // Reads the height of a slot's view, laying a view out first when its row is new to it.
    void measure(Slot &slot);
    static void polishTree(QQuickItem *item);
    // The part of the column (in its own coordinates) within `margin` of the visible part.
    [[nodiscard]] std::pair<qreal, qreal> window() const;

    QPointer<AnswerRows> m_rows;
    QPointer<QQmlComponent> m_prose;
    QPointer<QQmlComponent> m_code;
    QPointer<QQuickItem> m_viewport;
    QMetaObject::Connection m_viewportMoves;
    QMetaObject::Connection m_viewportSize;
    qreal m_margin = 400;
    qreal m_blockGap = 10;
    QList<Slot> m_slots;
    QList<QQuickItem *> m_keptProse;
    QList<QQuickItem *> m_keptCode;
    AnswerRow *m_blank; // what a kept view shows
    int m_shown = 0;
};

} // namespace mivel
