#pragma once

// The brand tile's values for QML: `BrandMarks.tile(name, brandID)` gives {colour, light,
// monogram, smallText, mark (an image URL, "" without one), foreground, innerBorder, shadow,
// top, highlight, highlightEnd}. The view (BrandMark.qml) only draws them.

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class BrandMarksQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BrandMarks)
    QML_SINGLETON
public:
    using QObject::QObject;
    // `brandID` names a catalogue brand; empty: the brand is matched from the name; an unknown
    // name gets its palette colour and its own monogram.
    Q_INVOKABLE QVariantMap tile(const QString &name, const QString &brandID = QString()) const;
};

} // namespace mivel
