#include "money/brandmark.h"

#include "money/brands.h"


namespace mivel {

const QStringList &BrandMarkLogic::palette()
{
    static const QStringList colours = {QStringLiteral("#6366F1"), QStringLiteral("#0EA5E9"),
                                        QStringLiteral("#14B8A6"), QStringLiteral("#F59E0B"),
                                        QStringLiteral("#EC4899"), QStringLiteral("#8B5CF6"),
                                        QStringLiteral("#10B981"), QStringLiteral("#F97316"),
                                        QStringLiteral("#64748B")};
    return colours;
}

std::uint32_t BrandMarkLogic::stableHash(const QString &text, std::uint32_t seed)
{
    std::uint64_t h = seed & 0x7fffffffu;
    for (const char32_t c : text.toUcs4())
        h = (h * 31 + c) & 0x7fffffffu;
    return std::uint32_t(h);
}

QString BrandMarkLogic::paletteColour(const QString &name)
{
    return palette()[qsizetype(stableHash(name.toLower()) % 9)];
}

namespace {

std::optional<std::uint32_t> rgbOf(const QString &hex)
{
    QString digits = hex;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return std::uint32_t(value & 0xffffffu);
}

} // namespace

QColor BrandMarkLogic::color(const QString &hex)
{
    const std::uint32_t v = rgbOf(hex).value_or(0);
    return QColor::fromRgb(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

bool BrandMarkLogic::isLight(const QString &hex)
{
    const std::optional<std::uint32_t> v = rgbOf(hex);
    if (!v)
        return false;
    const double r = ((*v >> 16) & 0xff) / 255.0, g = ((*v >> 8) & 0xff) / 255.0, b = (*v & 0xff) / 255.0;
    return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.62;
}

QString BrandMarkLogic::monogram(const QString &name)
{
    for (const char32_t c : name.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            // QString::toUpper applies the full mappings ("ß" becomes "SS").
            return QString::fromUcs4(&c, 1).toUpper();
        }
    }
    return QStringLiteral("•");
}

} // namespace mivel
