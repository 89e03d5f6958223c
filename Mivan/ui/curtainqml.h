#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// MorningCurtainGate.claim(reduceMotion): whether the dashboard's morning sweep plays now; a
// true answer records today in the settings.
class CurtainQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MorningCurtainGate)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool claim(bool reduceMotion) const;
};

} // namespace mivel
