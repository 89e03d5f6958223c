#include "shell/statusicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mivel {
namespace {

constexpr QSizeF kFrame{20.0, 18.0};
constexpr QRectF kSymbol{1.0, 1.0, 16.0, 16.0};
const QColor kGlyph(0xf4, 0xf4, 0xf6);
const QColor kOutline(0x1c, 0x1c, 0x20);

// A four-pointed sparkle: its sides curve in towards the centre.
QPainterPath sparkle(const QRectF &r)
{
    const QPointF c = r.center();
    const qreal pull = r.width() * 0.08; // how far the curves stay off the centre
    QPainterPath path(QPointF(c.x(), r.top()));
    path.quadTo(QPointF(c.x() + pull, c.y() - pull), QPointF(r.right(), c.y()));
    path.quadTo(QPointF(c.x() + pull, c.y() + pull), QPointF(c.x(), r.bottom()));
    path.quadTo(QPointF(c.x() - pull, c.y() + pull), QPointF(r.left(), c.y()));
    path.quadTo(QPointF(c.x() - pull, c.y() - pull), QPointF(c.x(), r.top()));
    path.closeSubpath();
    return path;
}

} // namespace

QImage statusIconImage(bool recording, qreal devicePixelRatio)
{
    const QSize pixels = (kFrame * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGlyph);
    p.drawPath(sparkle(kSymbol.adjusted(0.5, 0.5, -0.5, -0.5)));
    if (recording)
        p.drawEllipse(kRecordingDot.adjusted(0.25, 0.25, -0.25, -0.25));
    return image;
}

QIcon statusIcon(bool recording)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0})
        icon.addPixmap(QPixmap::fromImage(statusIconImage(recording, dpr)));
    return icon;
}

QString statusToolTip(bool recording, bool memoryPaused, const QStringList &hotKey)
{
    QString text = QStringLiteral("Mivel");
    if (!hotKey.isEmpty())
        text += QStringLiteral("  ") + hotKey.join(u'+');
    if (recording)
        return text + QStringLiteral("  ·  remembering");
    if (memoryPaused)
        return text + QStringLiteral("  ·  memory paused");
    return text;
}

} // namespace mivel
