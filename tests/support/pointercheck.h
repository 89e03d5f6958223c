#pragma once

// Whether anything moves under the pointer between two clicks: what a click at a point of a
// window lands on, and a double click followed by one more click at the same spot after the list
// under it changed.

#include <QAccessible>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <algorithm>
#include <functional>

namespace mivel::test {

// Whether a press on `item` is taken by it: it accepts the left button (buttons, mouse areas,
// a card's content or a popup that keeps clicks from what lies under it) or holds a tap handler.
inline bool takesPress(const QQuickItem *item)
{
    // The window's layer of popups takes a press itself only under a modal one's dimmer.
    if (item->inherits("QQuickOverlay")) {
        for (const QQuickItem *child : item->childItems())
            if (child->isVisible() && !child->inherits("QQuickPopupItem"))
                return true;
        return false;
    }
    bool hovers = false;
    bool handles = false;
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
        hovers = hovers || child->inherits("QQuickHoverHandler");
        handles = handles || (child->inherits("QQuickPointerHandler") && !child->inherits("QQuickHoverHandler"));
    }
    // A hover handler makes its item accept every button, yet passes a press on: only a mouse
    // area or a control of its own, or another handler, takes it then.
    if (hovers && !handles && !item->inherits("QQuickMouseArea") && !item->inherits("QQuickControl"))
        return false;
    return (item->acceptedMouseButtons() & Qt::LeftButton) != 0;
}

// Whether a press taken by `item` does something: a button or a mouse area (they have a clicked
// signal) or a tap handler; a card's content only swallows it.
inline bool acts(const QQuickItem *item)
{
    if (item->metaObject()->indexOfSignal("clicked()") >= 0 || item->metaObject()->indexOfSignal("clicked(QQuickMouseEvent*)") >= 0)
        return true;
    for (const QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// The topmost visible, enabled item at `scenePoint` under `root` that takes a press; none.
inline QQuickItem *pressTakerAt(QQuickItem *root, QPointF scenePoint)
{
    if (!root || !root->isVisible() || !root->isEnabled() || root->opacity() <= 0.01)
        return nullptr;
    const bool inside = root->contains(root->mapFromScene(scenePoint));
    if (root->clip() && !inside)
        return nullptr;
    QList<QQuickItem *> children = root->childItems();
    // Painted last is on top: the higher z, then the later sibling.
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem *found = pressTakerAt(*it, scenePoint))
            return found;
    return inside && takesPress(root) ? root : nullptr;
}

// The control a click at `scenePoint` acts on; none where the click does nothing.
inline QQuickItem *controlAt(QQuickItem *root, QPointF scenePoint)
{
    QQuickItem *taker = pressTakerAt(root, scenePoint);
    return taker && acts(taker) ? taker : nullptr;
}

inline QQuickItem *controlAt(QQuickWindow &window, QPointF scenePoint)
{
    return controlAt(window.contentItem(), scenePoint);
}

// A control as a reader of a failure knows it: its object name (else its type), the nearest
// named item it lies in (a list's row: one row's "Mark paid" is not the next row's) and its text.
inline QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (!up->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + up->objectName();
            break;
        }
    QString text = item->property("text").toString();
    // A row with no text of its own tells which it is by its accessible name.
    if (text.isEmpty())
        if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QQuickItem *>(item)))
            text = accessible->text(QAccessible::Name);
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// What each of three clicks at one spot landed on: the two of a double click, and one more
// after the list under the spot changed.
struct Landings {
    QString first;
    QString second;
    QString third;
    // The items themselves, to tell one control whose text changed from another.
    const QQuickItem *firstItem = nullptr;
    const QQuickItem *secondItem = nullptr;
    const QQuickItem *thirdItem = nullptr;

    // The later clicks land on the control the first was aimed at, or on nothing.
    [[nodiscard]] bool stayed() const
    {
        const auto same = [this](const QString &later) { return later == first || later == QStringLiteral("nothing"); };
        return same(second) && same(third);
    }

    // The later clicks land on the very item the first did (its text may have changed), or on nothing.
    [[nodiscard]] bool stayedOnTheItem() const
    {
        return (!secondItem || secondItem == firstItem) && (!thirdItem || thirdItem == firstItem);
    }
};

// Clicks the centre of `control` twice as a double click does, the window running its layout
// and animations for `gap` ms in between as it does between a user's two clicks; then calls
// `change` (the list under the spot changes) and clicks once more at the same spot.
inline Landings clickTwiceThenOnce(QQuickWindow &window, QQuickItem *control, const std::function<void()> &change, int gap = 150)
{
    Landings landed;
    const QPoint at = centreOf(control);
    // A move to where the pointer already is isn't delivered: come from beside the spot.
    QTest::mouseMove(&window, at + QPoint(3, 3));
    QTest::mouseMove(&window, at);
    landed.firstItem = controlAt(window, at);
    landed.first = describe(landed.firstItem);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
    // The test clock steps past the double-click time after a release; a user's second click
    // comes `gap` ms after the first, which the toolkit takes as a double click.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - gap;
    QTest::qWait(gap);
    landed.secondItem = controlAt(window, at);
    landed.second = describe(landed.secondItem);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
    QTest::qWait(gap);
    if (change)
        change();
    QTest::qWait(gap);
    landed.thirdItem = controlAt(window, at);
    landed.third = describe(landed.thirdItem);
    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    QTest::qWait(gap);
    return landed;
}

} // namespace mivel::test
