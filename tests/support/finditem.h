#pragma once

// An object of a window by its object name, in the visual tree (where Repeater and Loader put
// what they make) as well as among QObject children.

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

inline QObject *find(QQuickWindow *window, const QString &name)
{
    if (QObject *found = findIn(window->contentItem(), name))
        return found;
    return findIn(window, name);
}

} // namespace mivel::test
