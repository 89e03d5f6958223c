#include "pagekitqml.h"

#include "app/colour.h"
#include "dashboard/dashboardcolours.h"

#include <QUrl>

#include <algorithm>

namespace mivel {

QColor PageKitQml::statusGreen() const { return DashboardColours::statusGreen(); }
QColor PageKitQml::statusAmber() const { return DashboardColours::statusAmber(); }
QColor PageKitQml::statusRed() const { return DashboardColours::statusRed(); }

QColor PageKitQml::ink() const
{
    static const QColor colour = Color::fromHex(QStringLiteral("#F4F4F5"));
    return colour;
}

QColor PageKitQml::accent() const { return Color::accentViolet(); }
QString PageKitQml::accentHex() const { return QStringLiteral("#8B5CF6"); }

QColor PageKitQml::white(double opacity) const
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

QColor PageKitQml::black(double opacity) const
{
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

QColor PageKitQml::colour(const QString &hex) const
{
    return Color::fromHex(hex);
}

QColor PageKitQml::blend(const QColor &a, const QColor &b, double fraction) const
{
    return DashboardColours::blend(a, b, fraction);
}

QStringList PageKitQml::localFiles(const QVariantList &urls) const
{
    QStringList paths;
    for (const QVariant &value : urls) {
        const QUrl url = value.metaType().id() == QMetaType::QUrl ? value.toUrl() : QUrl(value.toString());
        if (!url.isValid() || !url.isLocalFile())
            continue;
        // A file: link with a host names another machine's file.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace mivel
