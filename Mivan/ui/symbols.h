#pragma once

#include <QList>
#include <QString>

namespace mivel {

// The one table from the system symbol names the views use ("checkmark.circle.fill",
// "arrow.up.forward.app", ...) to the icon standing for each: a glyph of the Material Icons
// font (Apache-2.0, Debian package fonts-material-design-icons-iconfont), which this library
// carries as a resource. Views draw a symbol as text in that font, so it takes any colour and
// size like the label beside it.
class Symbols
{
public:
    struct Mapping {
        QString symbol;
        QString material;
        char16_t codepoint = 0;
    };

    // The glyph (one character) for a symbol name. A name the table lacks is tried without its
    // last parts ("x.circle.fill" -> "x.circle" -> "x"); failing that, a neutral mark.
    [[nodiscard]] static QString glyph(const QString &symbolName);
    // The Material icon name the symbol resolves to.
    [[nodiscard]] static QString materialName(const QString &symbolName);
    // True when the table names this symbol itself (no shortening, no fallback).
    [[nodiscard]] static bool isKnown(const QString &symbolName);
    // Every entry, sorted by symbol name.
    [[nodiscard]] static QList<Mapping> table();

    // The font's resource path and its family name once registered with the font database
    // (registered on first call; needs a QGuiApplication).
    [[nodiscard]] static QString fontResource();
    [[nodiscard]] static QString fontFamily();
};

} // namespace mivel
