#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// Bento.columnWidth(width) and the other measures of the bento grid.
class BentoQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Bento)
    QML_SINGLETON
    Q_PROPERTY(double startWidth READ startWidth CONSTANT)
    Q_PROPERTY(double gap READ gap CONSTANT)
public:
    using QObject::QObject;
    [[nodiscard]] double startWidth() const;
    [[nodiscard]] double gap() const;
    Q_INVOKABLE double columnWidth(double width) const;
    Q_INVOKABLE double wideWidth(double width) const;
    Q_INVOKABLE double secondRowWidth(double width) const;
};

} // namespace mivel
