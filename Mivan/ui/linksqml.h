#pragma once

#include <QString>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// Links.open(text): opens a link through the kit's link opener (UiServices); a refused link is
// logged and nothing opens.
class LinksQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Links)
    QML_SINGLETON
public:
    using QObject::QObject;
    // False when the link was refused or couldn't be opened.
    Q_INVOKABLE bool open(const QString &text) const;
};

} // namespace mivel
