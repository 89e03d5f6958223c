#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QRandomGenerator;

namespace mivel {

// The day's weather as the brief gives it: temperature now (whole degrees Celsius), chance of
// rain (percent), the weather's symbol name and a short summary ("Drizzle").
struct WeatherNow {
    int now = 0;
    int rain = 0;
    QString symbol;
    QString summary;
};

// The four looks a glass card can take from the weather.
enum class GlassWeather { Rain, Frost, Haze, Clear };

struct WeatherLook {
    // First match wins: no weather is clear; a summary or symbol naming rain, drizzle, showers
    // or storms is rain; a rain chance above 59 % is rain; below 4 degrees frost; 30 or more
    // haze; otherwise clear.
    [[nodiscard]] static GlassWeather from(const std::optional<WeatherNow> &weather);

    // One rain drop: a 14 x 20 oval lit from its upper left (white at 0.85 through pale blue at
    // 0.25 to clear). Made once per process.
    [[nodiscard]] static QImage rainDrop();
    // The drop centred in a clear 20 x 20 square (particles are drawn square), as a
    // "data:image/png;base64," address a particle can show.
    [[nodiscard]] static QString rainDropUrl();
    // How a drop fades over its 7-second life: opacity falls 0.08 a second, from 1 to 0.44.
    // A 64 x 1 strip, left (birth) to right (end), as a data address.
    [[nodiscard]] static QImage rainFade();
    [[nodiscard]] static QString rainFadeUrl();

    // A still frame of rain: 30 drops at random places in `size`, each an oval 6s x 9s with s
    // in 0.5...1.2 (the rectangle's origin is the random point).
    static constexpr int kStillDrops = 30;
    [[nodiscard]] static QList<QRectF> stillDrops(QSizeF size, QRandomGenerator &random);
};

} // namespace mivel
