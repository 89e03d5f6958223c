#pragma once

// An object of a window by its object name, in the visual tree (where Repeater and Loader put
// what they make) as well as among QObject children.

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace mivel::test {

inline QObject *findIn(QObject *object, const QString &name)
{
    if (!object)
        return nullptr;
    if (object->objectName() == name)
        return object;
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            if (QObject *found = findIn(child, name))
                return found;
    }
    for (QObject *child : object->children())
        if (QObject *found = findIn(child, name))
            return found;
    return nullptr;
}

// Every item under `root` (not `root` itself) with the name, in the visual tree's order.
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

inline QObject *find(QQuickWindow *window, const QString &name)
{
    if (QObject *found = findIn(window->contentItem(), name))
        return found;
    return findIn(window, name);
}

} // namespace mivel::test
