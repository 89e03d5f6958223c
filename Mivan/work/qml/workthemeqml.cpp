#include "workthemeqml.h"

#include "work/agenttoday.h"
#include "work/connectors.h"
#include "work/workglyphs.h"

#include "ui/themecolours.h"

#include <QDateTime>

#include <cmath>

namespace mivel::work {

QString WorkThemeQml::band(double cx, double cy, double r, double width, double from, double sweep)
{
    const double ro = r + width / 2, ri = r - width / 2, cap = width / 2;
    const auto at = [&](double radius, double degrees) {
        const double a = (from + degrees - 90) * M_PI / 180;
        return QString::number(cx + radius * std::cos(a)) + u' ' + QString::number(cy + radius * std::sin(a));
    };
    const auto arc = [](double radius, int large, int clockwise) {
        return QStringLiteral(" A %1 %1 0 %2 %3 ").arg(radius).arg(large).arg(clockwise);
    };
    if (sweep >= 360)
        return QStringLiteral("M ") + at(ro, 0) + arc(ro, 1, 1) + at(ro, 180) + arc(ro, 1, 1) + at(ro, 0) + QStringLiteral(" Z M ") + at(ri, 0) +
               arc(ri, 1, 1) + at(ri, 180) + arc(ri, 1, 1) + at(ri, 0) + QStringLiteral(" Z");
    const int large = sweep > 180 ? 1 : 0;
    return QStringLiteral("M ") + at(ro, 0) + arc(ro, large, 1) + at(ro, sweep) + arc(cap, 0, 1) + at(ri, sweep) + arc(ri, large, 0) +
           at(ri, 0) + arc(cap, 0, 1) + at(ro, 0) + QStringLiteral(" Z");
}

QColor WorkThemeQml::ringWindow()
{
    return QColor(0x60, 0xa5, 0xfa);
}

QColor WorkThemeQml::ringBusy()
{
    return ThemeColours::violet();
}

QColor WorkThemeQml::ringWaited()
{
    return QColor(0xf5, 0x9e, 0x0b);
}

QColor WorkThemeQml::ringTrack()
{
    return QColor(255, 255, 255, 20); // white at 8 %
}

QColor WorkThemeQml::muncherLight()
{
    return QColor(0xff, 0xe2, 0x7a);
}

QColor WorkThemeQml::coinLight()
{
    return QColor(0xff, 0xe7, 0xa3);
}

QColor WorkThemeQml::coinDeep()
{
    return QColor(0xe8, 0xa9, 0x3b);
}

QColor WorkThemeQml::coinEdge()
{
    return QColor::fromRgbF(0x9a / 255.f, 0x6a / 255.f, 0x16 / 255.f, 0.6f);
}

QColor WorkThemeQml::leakLight()
{
    return QColor(0xfd, 0xba, 0x74);
}

QString WorkThemeQml::brand(const QString &kind)
{
    return agentBrand(kind);
}

QString WorkThemeQml::brandTitle(const QString &brand)
{
    return agentBrandTitle(brand);
}

QColor WorkThemeQml::brandColour(const QString &brand)
{
    if (brand == u"claude")
        return QColor(0xe0, 0x7a, 0x52);
    if (brand == u"openai")
        return QColor(0xe5, 0xe7, 0xeb);
    if (brand == u"gemini")
        return QColor(0x6e, 0x8b, 0xf5);
    if (brand == u"cursor")
        return QColor(0xa1, 0xa1, 0xaa);
    if (brand == u"copilot")
        return QColor(0x8b, 0x94, 0x9e);
    return QColor(0xa7, 0x8b, 0xfa);
}

QString WorkThemeQml::shortModel(const QString &model)
{
    return modelShortName(model);
}

QPointF WorkThemeQml::constellationPoint(int i, int n, double w, double h)
{
    return work::constellationPoint(i, n, w, h);
}

QVariantMap WorkThemeQml::loaderMuncher(double phase)
{
    const Muncher m = work::loaderMuncher(phase, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    return {{QStringLiteral("eaten"), m.eaten}, {QStringLiteral("nearEnd"), m.nearEnd}, {QStringLiteral("label"), m.label}};
}

} // namespace mivel::work
