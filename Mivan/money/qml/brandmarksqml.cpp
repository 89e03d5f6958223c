#include "brandmarksqml.h"

#include "money/brandmark.h"
#include "money/brands.h"

#include <QColor>
#include <QFile>

namespace mivel {

QVariantMap BrandMarksQml::tile(const QString &name, const QString &brandID) const
{
    const std::optional<Brand> brand = brandID.isEmpty() ? Brand::match(name) : Brand::withID(brandID);
    const QString colour = brand ? brand->hex : BrandMarkLogic::paletteColour(name);
    const bool light = BrandMarkLogic::isLight(colour);
    const QString monogram = BrandMarkLogic::monogram(brand ? brand->name : name);
    // Mark images are looked for among the resources; none ship, so tiles show the monogram.
    QString mark;
    if (brand && brand->mark) {
        const QString path = QStringLiteral(":/mivel/brands/%1.svg").arg(*brand->mark);
        if (QFile::exists(path))
            mark = QStringLiteral("qrc") + path;
    }
    const QColor c = BrandMarkLogic::color(colour);
    return QVariantMap{
        {QStringLiteral("colour"), c},
        // the gradient from the colour at 0.92 at the top to the colour itself, and the white
        // highlight fading out at the middle
        {QStringLiteral("top"), QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), 0.92f)},
        {QStringLiteral("highlight"), QColor::fromRgbF(1, 1, 1, 0.22f)},
        {QStringLiteral("highlightEnd"), QColor::fromRgbF(1, 1, 1, 0)},
        {QStringLiteral("light"), light},
        {QStringLiteral("monogram"), monogram},
        {QStringLiteral("smallText"), monogram.toUcs4().size() >= 2},
        {QStringLiteral("mark"), mark},
        {QStringLiteral("foreground"), light ? QColor::fromRgbF(0, 0, 0, 0.82f) : QColor(Qt::white)},
        {QStringLiteral("innerBorder"), light ? QColor::fromRgbF(0, 0, 0, 0.08f) : QColor::fromRgbF(1, 1, 1, 0.14f)},
        {QStringLiteral("shadow"), QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), 0.28f)},
    };
}

} // namespace mivel
