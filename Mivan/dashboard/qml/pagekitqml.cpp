#include "pagekitqml.h"

#include "app/colour.h"
#include "agent/sidechat/dashboardsection.h"
#include "dashboard/dashboardcolours.h"
#include "dashboard/sectionbarmaths.h"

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

QColor PageKitQml::ground() const
{
    static const QColor colour = Color::fromHex(QStringLiteral("#0E0E10"));
    return colour;
}

QColor PageKitQml::alert() const
{
    static const QColor colour = Color::fromHex(QStringLiteral("#FDBA74"));
    return colour;
}

QColor PageKitQml::sectionTint(const QString &section) const
{
    const std::optional<DashboardSection> named = dashboardSectionNamed(section);
    return named ? Color::fromHex(dashboardSectionTint(*named)) : QColor(Qt::black);
}

QVariantMap PageKitQml::pill(const QVariantMap &a, const QVariantMap &b, double fraction) const
{
    const PillFrame from{a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble(),
                         a.value(QStringLiteral("width")).toDouble(), a.value(QStringLiteral("height")).toDouble()};
    const PillFrame to{b.value(QStringLiteral("x")).toDouble(), b.value(QStringLiteral("y")).toDouble(),
                       b.value(QStringLiteral("width")).toDouble(), b.value(QStringLiteral("height")).toDouble()};
    const PillFrame p = pillBetween(from, to, fraction);
    return {{QStringLiteral("x"), p.x}, {QStringLiteral("y"), p.y}, {QStringLiteral("width"), p.width},
            {QStringLiteral("height"), p.height}};
}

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
