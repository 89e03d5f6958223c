#include "life/cards/lifelook.h"

#include "life/cards/cardgeometry.h"
#include "ui/glasscharts.h"

#include <QPainterPath>
#include <QVariantList>

#include <algorithm>

namespace mivel {

namespace {
QColor hex(const char *text)
{
    return QColor::fromString(QLatin1String(text));
}
} // namespace

QColor LifeLook::ink() { return hex("#F4F4F5"); }
QColor LifeLook::lilac() { return hex("#C4B5FD"); }
QColor LifeLook::gold() { return hex("#FBBF24"); }
QColor LifeLook::amber() { return hex("#F59E0B"); }
QColor LifeLook::orange() { return hex("#F97316"); }
QColor LifeLook::peach() { return hex("#FDBA74"); }
QColor LifeLook::green() { return hex("#4ADE80"); }
QColor LifeLook::violet() { return hex("#8B5CF6"); }
QColor LifeLook::lavender() { return hex("#A78BFA"); }
QColor LifeLook::purple() { return hex("#7C3AED"); }
QColor LifeLook::mist() { return hex("#E9E3FF"); }
QColor LifeLook::cream() { return hex("#FFE7BF"); }
QColor LifeLook::sand() { return hex("#FDE68A"); }
QColor LifeLook::bubbleText() { return hex("#111111"); }
QColor LifeLook::white() { return QColor(255, 255, 255); }

QVariantList LifeLook::walletFace()
{
    return {QVariantMap{{"position", 0.0}, {"colour", hex("#1B1446")}},
            QVariantMap{{"position", 0.34}, {"colour", hex("#2E2275")}},
            QVariantMap{{"position", 0.78}, {"colour", hex("#7A3410")}},
            QVariantMap{{"position", 1.0}, {"colour", hex("#C2560F")}}};
}

QVariantList LifeLook::walletChip()
{
    return {QVariantMap{{"position", 0.0}, {"colour", hex("#F7E3B5")}},
            QVariantMap{{"position", 0.5}, {"colour", hex("#C9A35B")}},
            QVariantMap{{"position", 1.0}, {"colour", hex("#8C6A2C")}}};
}

QColor LifeLook::whiteAt(double opacity)
{
    return at(white(), opacity);
}

QColor LifeLook::blackAt(double opacity)
{
    return at(QColor(0, 0, 0), opacity);
}

QColor LifeLook::at(const QColor &colour, double opacity)
{
    QColor c = colour;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

double LifeLook::shareFill(const QVariant &share)
{
    bool ok = false;
    const double value = share.toDouble(&ok);
    if (!share.isValid() || share.isNull() || !ok)
        return 0;
    return LifeCharts::shareFill(value);
}

QString LifeLook::avatarLetter(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const qsizetype n = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(n).toUpper();
}

QString LifeLook::roundedRect(double width, double height, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, std::max(width, 0.0), std::max(height, 0.0)), radius, radius);
    return GlassCharts::svgPath(path);
}

} // namespace mivel
