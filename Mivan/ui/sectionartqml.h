#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// The section art's picture, glow colour and tilt.
class SectionArtQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SectionArtLook)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The picture's address inside the kit; empty for an unknown section.
    Q_INVOKABLE QString picture(const QString &section) const;
    // The section's tint; transparent for an unknown section.
    Q_INVOKABLE QColor tint(const QString &section) const;
    Q_INVOKABLE QPointF tilt(double x, double y, double height) const;
    Q_INVOKABLE QPointF angles(QPointF tilt, bool reduceMotion) const;
    // {start, peak, end, visible}
    Q_INVOKABLE QVariantMap sheen(QPointF tilt) const;
};

} // namespace mivel
