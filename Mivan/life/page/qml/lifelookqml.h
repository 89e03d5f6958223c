#pragma once

// The life page's fixed colours for its views: the life green of landings and drops, the
// statements violet, the merchants' fallback violet, the documents indigo, and the house-bills
// card's text greys, rent dot and flag box.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class LifeLookQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LifePageLook)
    QML_SINGLETON
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor merchantViolet READ merchantViolet CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor soft READ soft CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor rentDot READ rentDot CONSTANT)
    Q_PROPERTY(QColor flagFill READ flagFill CONSTANT)
    Q_PROPERTY(QColor flagEdge READ flagEdge CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    // The house-bills tint as hex text, for the kit's cards that take one.
    Q_PROPERTY(QString amberHex READ amberHex CONSTANT)
public:
    using QObject::QObject;
    [[nodiscard]] static QColor green() { return QColor(0x10, 0xB9, 0x81); }
    [[nodiscard]] static QColor violet() { return QColor(0x8B, 0x5C, 0xF6); }
    [[nodiscard]] static QColor merchantViolet() { return QColor(0xA7, 0x8B, 0xFA); }
    [[nodiscard]] static QColor indigo() { return QColor(0x63, 0x66, 0xF1); }
    [[nodiscard]] static QColor text() { return QColor(0xF4, 0xF4, 0xF5); }
    [[nodiscard]] static QColor soft() { return QColor(0xD4, 0xD4, 0xD8); }
    [[nodiscard]] static QColor muted() { return QColor(0xA1, 0xA1, 0xAA); }
    [[nodiscard]] static QColor secondary() { return QColor(0x8E, 0x8E, 0x96); }
    [[nodiscard]] static QColor rentDot() { return QColor(0x71, 0x71, 0x7A); }
    [[nodiscard]] static QColor flagFill() { return QColor(0xFB, 0x92, 0x3C); }
    [[nodiscard]] static QColor flagEdge() { return QColor(0xFD, 0xBA, 0x74); }
    [[nodiscard]] static QColor amber() { return QColor(0xFB, 0xBF, 0x24); }
    [[nodiscard]] static QString amberHex() { return QStringLiteral("#FBBF24"); }
};

} // namespace mivel
