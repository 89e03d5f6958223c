#include "ui/weatherlook.h"

#include <QBuffer>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>

namespace mivel {

GlassWeather WeatherLook::from(const std::optional<WeatherNow> &weather)
{
    if (!weather)
        return GlassWeather::Clear;
    const QString words = (weather->summary + QLatin1Char(' ') + weather->symbol).toLower();
    for (const char *wet : {"rain", "drizzle", "shower", "storm"}) {
        if (words.contains(QLatin1String(wet)))
            return GlassWeather::Rain;
    }
    if (weather->rain > 59)
        return GlassWeather::Rain;
    if (weather->now < 4)
        return GlassWeather::Frost;
    if (weather->now >= 30)
        return GlassWeather::Haze;
    return GlassWeather::Clear;
}

QImage WeatherLook::rainDrop()
{
    static const QImage drop = [] {
        QImage image(14, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF oval = QRectF(0, 0, 14, 20).adjusted(1, 1, -1, -1);
        // The light sits toward the upper left of the oval: a radial gradient whose centre is
        // at (-0.3, 0.35) of the oval's half-size from its middle, reaching its far side.
        const QPointF centre(oval.center().x() - 0.3 * oval.width() / 2, oval.center().y() - 0.35 * oval.height() / 2);
        QRadialGradient g(centre, std::max(oval.width(), oval.height()));
        g.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, 0.85f));
        g.setColorAt(0.5, QColor::fromRgbF(0.58f, 0.77f, 0.99f, 0.25f));
        g.setColorAt(1.0, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(oval);
        return image;
    }();
    return drop;
}

namespace {

QString dataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

QString WeatherLook::rainDropUrl()
{
    static const QString url = [] {
        QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter p(&square);
        p.drawImage(3, 0, rainDrop());
        p.end();
        return dataUrl(square);
    }();
    return url;
}

QImage WeatherLook::rainFade()
{
    QImage strip(64, 1, QImage::Format_ARGB32);
    for (int x = 0; x < strip.width(); ++x) {
        const double seconds = 7.0 * x / (strip.width() - 1);
        strip.setPixelColor(x, 0, QColor::fromRgbF(1, 1, 1, float(std::max(1 - 0.08 * seconds, 0.0))));
    }
    return strip;
}

QString WeatherLook::rainFadeUrl()
{
    static const QString url = dataUrl(rainFade());
    return url;
}

QList<QRectF> WeatherLook::stillDrops(QSizeF size, QRandomGenerator &random)
{
    const auto uniform = [&random](double lo, double hi) { return lo + (hi - lo) * random.generateDouble(); };
    QList<QRectF> drops;
    drops.reserve(kStillDrops);
    for (int i = 0; i < kStillDrops; ++i) {
        const double x = uniform(0, size.width());
        const double y = uniform(0, size.height());
        const double s = uniform(0.5, 1.2);
        drops.append(QRectF(x, y, 6 * s, 9 * s));
    }
    return drops;
}

} // namespace mivel
