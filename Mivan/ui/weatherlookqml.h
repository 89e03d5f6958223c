#pragma once

#include <QString>
#include <QVariant>

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// WeatherLook.look(weather), weather {now, rain, symbol, summary} or null, and the rain drop.
class WeatherLookQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WeatherLook)
    QML_SINGLETON
    Q_PROPERTY(QString rainDrop READ rainDrop CONSTANT)
    Q_PROPERTY(QString rainFade READ rainFade CONSTANT)
public:
    enum Look { Rain, Frost, Haze, Clear };
    Q_ENUM(Look)
    using QObject::QObject;
    [[nodiscard]] QString rainDrop() const;
    [[nodiscard]] QString rainFade() const;
    Q_INVOKABLE int look(const QVariant &weather) const;
};

} // namespace mivel
