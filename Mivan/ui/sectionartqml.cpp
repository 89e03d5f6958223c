#include "ui/sectionartqml.h"

#include "app/colour.h"
#include "ui/sectionart.h"

namespace mivel {

QString SectionArtQml::picture(const QString &section) const
{
    const std::optional<QString> name = SectionArt::imageName(section);
    return name ? QStringLiteral("qrc:/qt/qml/Mivel/Ui/art/%1.svg").arg(*name) : QString();
}

QColor SectionArtQml::tint(const QString &section) const
{
    const std::optional<QString> hex = SectionArt::tintHex(section);
    return hex ? Color::fromHex(*hex) : QColor(Qt::transparent);
}

QPointF SectionArtQml::tilt(double x, double y, double height) const
{
    return SectionArt::tilt(QPointF(x, y), height);
}

QPointF SectionArtQml::angles(QPointF tilt, bool reduceMotion) const
{
    return SectionArt::angles(tilt, reduceMotion);
}

QVariantMap SectionArtQml::sheen(QPointF tilt) const
{
    const SectionArt::SheenStops s = SectionArt::sheen(tilt);
    return {{QStringLiteral("start"), s.start},
            {QStringLiteral("peak"), s.peak},
            {QStringLiteral("end"), s.end},
            {QStringLiteral("visible"), SectionArt::sheenVisible(tilt)}};
}

} // namespace mivel
