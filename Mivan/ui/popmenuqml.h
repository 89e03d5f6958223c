#pragma once

#include <QJSValue>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// PopMenu.show([{title, checked, enabled, action}, null, ...]): a native menu at the pointer;
// null (or undefined) is a separator. Returns when the menu has closed.
class PopMenuQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PopMenu)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void show(const QJSValue &items) const;
};

} // namespace mivel
