#include "ui/svgpath.h"

#include <algorithm>

namespace mivel {

namespace {

QString number(double v)
{
    // Two decimals are finer than a device pixel; "g" would switch to exponents.
    QString s = QString::number(v, 'f', 2);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

QString svgPathData(const QPainterPath &path)
{
    QString out;
    out.reserve(path.elementCount() * 16);
    QPointF start;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = QPointF(e.x, e.y);
            out += QStringLiteral("M%1 %2 ").arg(number(e.x), number(e.y));
            break;
        case QPainterPath::LineToElement: {
            // A piece that ends with a line back to where it began is closed: say so with "Z",
            // which renderers fill reliably, instead of a line onto the first point.
            const bool endsPiece = i + 1 == count || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
            if (endsPiece && QPointF(e.x, e.y) == start && i > 0)
                out += QStringLiteral("Z ");
            else
                out += QStringLiteral("L%1 %2 ").arg(number(e.x), number(e.y));
            break;
        }
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out += QStringLiteral("C%1 %2 %3 %4 %5 %6 ")
                       .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x), number(end.y));
            i += 2;
            const bool endsPiece = i + 1 == count || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
            if (endsPiece && QPointF(end.x, end.y) == start)
                out += QStringLiteral("Z ");
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out.trimmed();
}

QPainterPath roundedRing(const QSizeF &size, double radius, double lineWidth)
{
    const double half = lineWidth / 2;
    const QRectF frame(QPointF(0, 0), size);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(frame.adjusted(-half, -half, half, half), radius + half, radius + half);
    const QRectF inner = frame.adjusted(half, half, -half, -half);
    if (inner.isValid())
        ring.addRoundedRect(inner, std::max(radius - half, 0.0), std::max(radius - half, 0.0));
    return ring;
}

} // namespace mivel
