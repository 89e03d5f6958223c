#pragma once

// The home views' own tints: the orange of a thing that can be connected, the zinc of one that
// can't, and the dark fill of an unlit pill. The rest comes from Graphite and Theme.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class HomeLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor orange READ orange CONSTANT)   // #FB923C
    Q_PROPERTY(QColor zinc READ zinc CONSTANT)       // #71717A
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT) // #1A1A1E

public:
    using QObject::QObject;

    [[nodiscard]] static QColor orange() { return QColor(0xFB, 0x92, 0x3C); }
    [[nodiscard]] static QColor zinc() { return QColor(0x71, 0x71, 0x7A); }
    [[nodiscard]] static QColor pillFill() { return QColor(0x1A, 0x1A, 0x1E); }
};

} // namespace mivel
