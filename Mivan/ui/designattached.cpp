#include "ui/designattached.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <vector>

namespace mivel {

namespace {

DesignAttached *existing(QObject *object)
{
    return object ? qobject_cast<DesignAttached *>(qmlAttachedPropertiesObject<DesignAttached>(object, false)) : nullptr;
}

QQuickItem *rootItemOf(QObject *owner)
{
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        return item;
    if (auto *window = qobject_cast<QQuickWindow *>(owner))
        return window->contentItem();
    return nullptr;
}

} // namespace

DesignAttached::DesignAttached(QObject *owner)
    : QObject(owner)
    , m_owner(owner)
{
    if (auto *item = qobject_cast<QQuickItem *>(owner)) {
        // Moving the item under another parent (or into a window) changes what it inherits.
        connect(item, &QQuickItem::parentChanged, this, [this] {
            refresh();
            refreshDescendants();
        });
        connect(item, &QQuickItem::windowChanged, this, [this] {
            refresh();
            refreshDescendants();
        });
    }
    refresh();
}

DesignAttached *DesignAttached::qmlAttachedProperties(QObject *object)
{
    return new DesignAttached(object);
}

DesignAttached *DesignAttached::findInherited() const
{
    auto *item = qobject_cast<QQuickItem *>(m_owner);
    if (!item)
        return nullptr;
    QQuickItem *top = item;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (DesignAttached *found = existing(p))
            return found;
        top = p;
    }
    return top->window() ? existing(top->window()) : nullptr;
}

void DesignAttached::refresh()
{
    const bool allOwn = m_ownStill && m_ownFlat && m_ownNow && m_ownPageOnScreen;
    const DesignAttached *inherited = allOwn ? nullptr : findInherited();
    const bool still = m_ownStill.value_or(inherited ? inherited->m_still : false);
    const bool flat = m_ownFlat.value_or(inherited ? inherited->m_flat : false);
    const QDateTime now = m_ownNow.value_or(inherited ? inherited->m_now : QDateTime());
    const bool onScreen = m_ownPageOnScreen.value_or(inherited ? inherited->m_pageOnScreen : true);
    const bool stillMoved = still != m_still;
    const bool flatMoved = flat != m_flat;
    // Two invalid dates compare equal, so "none" to "none" is no change.
    const bool nowMoved = now.isValid() != m_now.isValid() || (now.isValid() && now != m_now);
    const bool onScreenMoved = onScreen != m_pageOnScreen;
    m_still = still;
    m_flat = flat;
    m_now = now;
    m_pageOnScreen = onScreen;
    if (stillMoved)
        Q_EMIT stillChanged();
    if (flatMoved)
        Q_EMIT flatChanged();
    if (nowMoved)
        Q_EMIT nowChanged();
    if (onScreenMoved)
        Q_EMIT pageOnScreenChanged();
}

void DesignAttached::refreshDescendants()
{
    QQuickItem *root = rootItemOf(m_owner);
    if (!root)
        return;
    // Depth first, parents before children, so each child reads its parent's new values.
    // An item that has its own values set stops nothing: its descendants may inherit the
    // value it doesn't set.
    // (a stack, each item's children pushed last first: one pass over the tree, where putting
    // the children before the rest of a list copied that list at every item)
    if (qobject_cast<QQuickWindow *>(m_owner)) {
        if (DesignAttached *d = existing(root))
            d->refresh();
    }
    std::vector<QQuickItem *> pending;
    const auto pushChildren = [&pending](const QQuickItem *item) {
        const QList<QQuickItem *> children = item->childItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.push_back(*it);
    };
    pushChildren(root);
    while (!pending.empty()) {
        QQuickItem *child = pending.back();
        pending.pop_back();
        if (DesignAttached *d = existing(child))
            d->refresh();
        pushChildren(child);
    }
}

void DesignAttached::setStill(bool still)
{
    if (m_ownStill == still)
        return;
    m_ownStill = still;
    refresh();
    refreshDescendants();
}

void DesignAttached::setFlat(bool flat)
{
    if (m_ownFlat == flat)
        return;
    m_ownFlat = flat;
    refresh();
    refreshDescendants();
}

void DesignAttached::resetStill()
{
    m_ownStill.reset();
    refresh();
    refreshDescendants();
}

void DesignAttached::resetFlat()
{
    m_ownFlat.reset();
    refresh();
    refreshDescendants();
}

QVariant DesignAttached::now() const
{
    return m_now.isValid() ? QVariant(m_now) : QVariant();
}

void DesignAttached::setNow(const QVariant &now)
{
    QDateTime moment;
    if (now.metaType().id() == QMetaType::QDateTime)
        moment = now.toDateTime();
    else if (now.metaType().id() == QMetaType::QDate)
        moment = now.toDate().startOfDay();
    // Anything else (undefined, null, a number, a text) sets "none": the clock.
    if (m_ownNow && m_ownNow->isValid() == moment.isValid() && (!moment.isValid() || *m_ownNow == moment))
        return;
    m_ownNow = moment;
    refresh();
    refreshDescendants();
}

void DesignAttached::resetNow()
{
    m_ownNow.reset();
    refresh();
    refreshDescendants();
}

void DesignAttached::setPageOnScreen(bool onScreen)
{
    if (m_ownPageOnScreen == onScreen)
        return;
    m_ownPageOnScreen = onScreen;
    refresh();
    refreshDescendants();
}

void DesignAttached::resetPageOnScreen()
{
    m_ownPageOnScreen.reset();
    refresh();
    refreshDescendants();
}

} // namespace mivel
