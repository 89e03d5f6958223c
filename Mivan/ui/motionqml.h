#pragma once

#include <QVariantMap>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// Motion.spring(response, damping): {duration, easingType, overshoot} for a NumberAnimation
// that moves like that spring.
class MotionQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap spring(double response, double dampingFraction) const;
};

} // namespace mivel
