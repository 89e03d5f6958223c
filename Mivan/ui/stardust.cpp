#include "ui/stardust.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mivel {

QFont Stardust::font(double size)
{
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
    return f;
}

QImage Stardust::render(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    const int width = int(std::ceil(metrics.horizontalAdvance(text)));
    const int height = int(std::ceil(metrics.height()));
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPointF(0, metrics.ascent()), text);
    return image;
}

QList<QPointF> Stardust::sample(const QImage &image)
{
    QList<QPointF> dots;
    if (image.isNull())
        return dots;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); y += kStep) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); x += kStep) {
            if (qAlpha(row[x]) > kAlphaAbove)
                dots.append(QPointF(x, y));
        }
    }
    return dots;
}

double Stardust::ease(double t)
{
    const double c = std::clamp(t, 0.0, 1.0);
    return 1 - std::pow(1 - c, 3);
}

Stardust::Dot Stardust::dot(qsizetype index, QPointF target, double e, double width)
{
    const double r = 1.6 * (1.3 - 0.3 * e);
    const double alpha = 0.4 + 0.6 * e;
    const double w = std::max(width, 1.0);
    const double d = double(index % 97) / 97.0;
    const double theta = d * 6.283 * 7;
    const double xs = target.x() + (1 - d) * std::cos(theta) * 90;
    const double ys = target.y() + std::sin(theta) * 50;
    const QPointF centre(xs + (target.x() - xs) * e, ys + (target.y() - ys) * e);
    // Hue past 1 wraps round the colour circle, as hue angles do.
    double hue = centre.x() / w * 0.15 + 0.85;
    hue -= std::floor(hue);
    QColor colour = QColor::fromHsvF(float(hue), 0.6f, 1.0f);
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return {centre, r, colour};
}

} // namespace mivel
