#include "health/qml/healthkitqml.h"

#include "health/healthkit.h"

#include <cmath>

namespace mivel {

QColor HealthKitQml::accent() const
{
    return healthkit::accent();
}

QColor HealthKitQml::text() const
{
    return healthkit::text();
}

QColor HealthKitQml::secondaryText() const
{
    return healthkit::secondaryText();
}

QColor HealthKitQml::backdropBase(bool dark) const
{
    return healthkit::backdropBase(dark);
}

QString HealthKitQml::pastDayLabel(const QDateTime &when) const
{
    return healthkit::pastDayLabel(when, QDateTime::currentDateTime());
}

double HealthKitQml::ringFraction(double fraction, bool shown) const
{
    return healthkit::ringFraction(fraction, shown);
}

QVariantList HealthKitQml::segmentArcs(const QVariantList &counts, bool shown) const
{
    QList<double> numbers;
    for (const QVariant &c : counts) {
        bool ok = false;
        const double n = c.toDouble(&ok);
        numbers.append(ok ? n : std::nan(""));
    }
    QVariantList arcs;
    for (const healthkit::SegmentArc &arc : healthkit::segmentArcs(numbers, shown))
        arcs.append(QVariantMap{{QStringLiteral("index"), arc.index},
                                {QStringLiteral("from"), arc.from},
                                {QStringLiteral("to"), arc.to}});
    return arcs;
}

int HealthKitQml::riseDelay(int index) const
{
    return int(std::lround(healthkit::riseDelay(index) * 1000));
}

QString HealthKitQml::outlineSymbol(const QString &symbol) const
{
    return healthkit::outlineSymbol(symbol);
}

} // namespace mivel
