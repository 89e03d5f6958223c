#pragma once

// What a brand tile shows: the colour (the brand's own, else a palette colour picked by a stable
// hash of the name, so one payee always looks the same), whether that colour is light (dark
// content on it) and the one-letter monogram. The QML tile (BrandMark.qml) only draws these.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace mivel {

struct BrandMarkLogic {
    // The nine fallback colours, in order.
    [[nodiscard]] static const QStringList &palette();
    // h = h * 31 + each Unicode scalar, kept to 31 bits, starting at `seed`: "abc" gives 96354.
    [[nodiscard]] static std::uint32_t stableHash(const QString &text, std::uint32_t seed = 0);
    // The palette colour of a name (compared lower-case).
    [[nodiscard]] static QString paletteColour(const QString &name);
    // "#E50914" as an opaque sRGB colour; a text that doesn't read as hex is black.
    [[nodiscard]] static QColor color(const QString &hex);
    // Luma (0.2126 R + 0.7152 G + 0.0722 B, no gamma) above 0.62; unreadable text is dark.
    [[nodiscard]] static bool isLight(const QString &hex);
    // The first letter or digit of the name, upper-cased with full rules ("ß" gives "SS");
    // "•" when the name has none.
    [[nodiscard]] static QString monogram(const QString &name);
};

} // namespace mivel
