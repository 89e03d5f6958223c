#include "ui/weatherlookqml.h"

#include "ui/weatherlook.h"

#include <QJSValue>

namespace mivel {

QString WeatherLookQml::rainDrop() const
{
    return WeatherLook::rainDropUrl();
}

QString WeatherLookQml::rainFade() const
{
    return WeatherLook::rainFadeUrl();
}

int WeatherLookQml::look(const QVariant &weather) const
{
    QVariant value = weather;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    std::optional<WeatherNow> now;
    if (value.isValid() && !value.isNull() && value.canConvert<QVariantMap>()) {
        const QVariantMap m = value.toMap();
        now = WeatherNow{m.value(QStringLiteral("now")).toInt(), m.value(QStringLiteral("rain")).toInt(),
                         m.value(QStringLiteral("symbol")).toString(), m.value(QStringLiteral("summary")).toString()};
    }
    switch (WeatherLook::from(now)) {
    case GlassWeather::Rain:
        return Rain;
    case GlassWeather::Frost:
        return Frost;
    case GlassWeather::Haze:
        return Haze;
    case GlassWeather::Clear:
        break;
    }
    return Clear;
}

} // namespace mivel
