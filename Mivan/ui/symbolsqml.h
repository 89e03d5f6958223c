#pragma once

#include <QString>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// Symbols.glyph("checkmark.circle.fill"), drawn in the font Symbols.family.
class SymbolsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    using QObject::QObject;
    [[nodiscard]] QString family() const;
    Q_INVOKABLE QString glyph(const QString &symbolName) const;
};

} // namespace mivel
