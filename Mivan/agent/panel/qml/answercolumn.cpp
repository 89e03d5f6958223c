#include "agent/panel/qml/answercolumn.h"

#include "app/log.h"

#include <QQmlContext>
#include <QSet>

#include <limits>

namespace mivel {
namespace {

// Views kept for reuse, of each kind: about what leaves the visible part while a screenful
// streams in.
constexpr qsizetype kKeptViews = 6;

} // namespace

AnswerColumn::AnswerColumn(QQuickItem *parent)
    : QQuickItem(parent)
    , m_blank(new AnswerRow(nullptr, 0, this))
{
}

AnswerColumn::~AnswerColumn()
{
    // The views go before the rows they show (the rows model and the blank row are children
    // too), so none of their bindings sees its row vanish.
    for (Slot &slot : m_slots)
        delete std::exchange(slot.view, nullptr);
    qDeleteAll(std::exchange(m_keptProse, {}));
    qDeleteAll(std::exchange(m_keptCode, {}));
}

void AnswerColumn::setRows(AnswerRows *rows)
{
    if (rows == m_rows)
        return;
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    if (rows) {
        connect(rows, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { insertSlots(first, last); });
        connect(rows, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { removeSlots(first, last); });
        connect(rows, &QAbstractItemModel::modelReset, this, &AnswerColumn::reload);
        connect(rows, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) { rowsChangedAt(from.row(), to.row()); });
        // Its row objects go with it.
        connect(rows, &QObject::destroyed, this, [this] {
            hideAll();
            m_slots.clear();
            polish();
        });
    }
    reload();
    Q_EMIT rowsChanged();
}

void AnswerColumn::setProse(QQmlComponent *component)
{
    setComponent(m_prose, m_keptProse, component);
}

void AnswerColumn::setCode(QQmlComponent *component)
{
    setComponent(m_code, m_keptCode, component);
}

void AnswerColumn::setComponent(QPointer<QQmlComponent> &field, QList<QQuickItem *> &kept, QQmlComponent *component)
{
    if (component == field)
        return;
    field = component;
    // The views made from the former component go; the rows get new ones.
    hideAll();
    qDeleteAll(std::exchange(kept, {}));
    polish();
    Q_EMIT componentsChanged();
}

void AnswerColumn::setViewport(QQuickItem *viewport)
{
    if (viewport == m_viewport)
        return;
    disconnect(m_viewportMoves);
    disconnect(m_viewportSize);
    m_viewport = viewport;
    if (viewport) {
        // A Flickable tells of its scrolling; any item of its size.
        const int moved = viewport->metaObject()->indexOfSignal("contentYChanged()");
        if (moved >= 0)
            m_viewportMoves = QMetaObject::connect(viewport, moved, this, metaObject()->indexOfMethod("viewMoved()"));
        m_viewportSize = connect(viewport, &QQuickItem::heightChanged, this, &AnswerColumn::viewMoved);
    }
    polish();
    Q_EMIT viewportChanged();
}

void AnswerColumn::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    polish();
    Q_EMIT marginChanged();
}

void AnswerColumn::setBlockGap(qreal gap)
{
    if (qFuzzyCompare(gap, m_blockGap))
        return;
    m_blockGap = gap;
    polish();
    Q_EMIT blockGapChanged();
}

void AnswerColumn::reload()
{
    hideAll();
    m_slots.clear();
    if (m_rows && m_rows->rowCount() > 0)
        insertSlots(0, m_rows->rowCount() - 1);
    polish();
}

void AnswerColumn::insertSlots(int first, int last)
{
    if (!m_rows)
        return;
    for (int i = first; i <= last; ++i) {
        AnswerRow *row = m_rows->row(i);
        if (!row)
            continue;
        m_slots.insert(std::min<qsizetype>(i, m_slots.size()), Slot{row, nullptr, kindOf(row), 0, false});
    }
    polish();
}

void AnswerColumn::removeSlots(int first, int last)
{
    if (first < 0 || first >= m_slots.size())
        return;
    last = std::min<int>(last, int(m_slots.size()) - 1);
    QSet<const AnswerRow *> going;
    for (int i = first; i <= last; ++i) {
        hide(m_slots[i]);
        going.insert(m_slots[i].row);
    }
    m_slots.remove(first, last - first + 1);
    // A kept view must not hold on to a row that is going.
    for (QList<QQuickItem *> *kept : {&m_keptProse, &m_keptCode})
        for (QQuickItem *view : std::as_const(*kept))
            if (going.contains(view->property("row").value<AnswerRow *>()))
                view->setProperty("row", QVariant::fromValue(m_blank));
    polish();
}

void AnswerColumn::rowsChangedAt(int first, int last)
{
    for (int i = std::max(first, 0); i <= last && i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        // A row that became another kind needs the other kind of view.
        if (slot.view && kindOf(slot.row) != slot.kind)
            hide(slot);
        slot.measured = false;
    }
    polish();
}

AnswerColumn::Kind AnswerColumn::kindOf(const AnswerRow *row)
{
    return row && row->kind() == QLatin1String("code") ? Kind::Code : Kind::Prose;
}

void AnswerColumn::show(Slot &slot)
{
    const Kind kind = kindOf(slot.row);
    QList<QQuickItem *> &kept = kind == Kind::Code ? m_keptCode : m_keptProse;
    QQuickItem *view = nullptr;
    if (!kept.isEmpty()) {
        view = kept.takeLast();
        view->setProperty("row", QVariant::fromValue(slot.row));
        view->setVisible(true);
    } else {
        QQmlComponent *component = kind == Kind::Code ? m_code.data() : m_prose.data();
        if (!component)
            return;
        QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(this);
        QObject *object = component->beginCreate(context);
        view = qobject_cast<QQuickItem *>(object);
        if (!view) {
            delete object;
            logLine(QStringLiteral("An answer row couldn't be drawn: %1").arg(component->errorString()));
            return;
        }
        component->setInitialProperties(view, {{QStringLiteral("row"), QVariant::fromValue(slot.row)}});
        view->setParent(this);
        view->setParentItem(this);
        component->completeCreate();
        connect(view, &QQuickItem::implicitHeightChanged, this, &AnswerColumn::viewMoved);
    }
    view->setWidth(width());
    slot.view = view;
    slot.kind = kind;
}

void AnswerColumn::hide(Slot &slot)
{
    QQuickItem *view = std::exchange(slot.view, nullptr);
    if (!view)
        return;
    view->setVisible(false);
    QList<QQuickItem *> &kept = slot.kind == Kind::Code ? m_keptCode : m_keptProse;
    if (kept.size() < kKeptViews) {
        kept << view;
        return;
    }
    view->setProperty("row", QVariant::fromValue(m_blank));
    view->deleteLater();
}

void AnswerColumn::hideAll()
{
    for (Slot &slot : m_slots)
        hide(slot);
    for (QList<QQuickItem *> *kept : {&m_keptProse, &m_keptCode})
        for (QQuickItem *view : std::as_const(*kept))
            view->setProperty("row", QVariant::fromValue(m_blank));
}

void AnswerColumn::dropKept()
{
    for (QList<QQuickItem *> *kept : {&m_keptProse, &m_keptCode}) {
        for (QQuickItem *view : std::as_const(*kept)) {
            view->setProperty("row", QVariant::fromValue(m_blank));
            view->deleteLater();
        }
        kept->clear();
    }
}

std::pair<qreal, qreal> AnswerColumn::window() const
{
    constexpr qreal everything = std::numeric_limits<qreal>::max();
    if (!m_viewport)
        return {-everything, everything};
    // Only a viewport the column is inside says what of it is seen.
    const QQuickItem *up = parentItem();
    while (up && up != m_viewport)
        up = up->parentItem();
    if (!up)
        return {-everything, everything};
    const qreal top = mapToItem(m_viewport, QPointF(0, 0)).y();
    return {-top - m_margin, -top + m_viewport->height() + m_margin};
}

void AnswerColumn::updatePolish()
{
    const auto [from, to] = window();
    // A hidden column (a page in front of the thread), or one not laid out yet, keeps its views
    // as they are.
    const bool deciding = isVisible() && width() > 0;
    qreal y = 0;
    int shown = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        if (i > 0 && slot.row->first())
            y += m_blockGap;
        if (slot.view)
            measure(slot);
        if (deciding) {
            // Every row is drawn once, wherever it is, so the column's height is exact: the
            // thread scrolls to its bottom whenever that height changes, and a guess put
            // right later would throw the reader back down while they scroll up.
            if (!slot.measured && !slot.view) {
                show(slot);
                measure(slot);
            }
            const bool near = y + slot.height >= from && y <= to;
            if (near && !slot.view) {
                show(slot);
                measure(slot);
            } else if (!near && slot.view) {
                hide(slot);
            }
        }
        if (slot.view) {
            slot.view->setY(y);
            ++shown;
        }
        y += slot.height;
    }
    setImplicitHeight(y);
    // An answer scrolled wholly out of sight keeps no views at all.
    if (deciding && shown == 0)
        dropKept();
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownRowsChanged();
    }
}

void AnswerColumn::measure(Slot &slot)
{
    if (!slot.view)
        return;
    if (!slot.measured) {
        // A view just given its row lays out its layouts and positioners only when polished:
        // that is done now, the innermost first, so its height is known in this pass.
        polishTree(slot.view);
    }
    slot.height = slot.view->implicitHeight();
    slot.measured = true;
}

void AnswerColumn::polishTree(QQuickItem *item)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        polishTree(child);
    item->ensurePolished();
}

void AnswerColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() == oldGeometry.width())
        return;
    // Every row is as tall as its text wraps at the new width.
    for (Slot &slot : m_slots) {
        if (slot.view)
            slot.view->setWidth(newGeometry.width());
        slot.measured = false;
    }
    polish();
}

void AnswerColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemParentHasChanged)
        polish();
}

} // namespace mivel
