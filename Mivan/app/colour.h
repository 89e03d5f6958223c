#pragma once

#include <QColor>
#include <QString>

namespace mivel {

// Colours from hexadecimal text and the app's shared accent and ink colours.
struct Color {
    // "#8B5CF6", " 8b5cf6", "-1" ...: white space (Unicode space separators and tab, not line
    // breaks) is trimmed, one leading "#" dropped, and the rest read as a signed base-16 64-bit
    // integer; only its low 24 bits count, as red, green, blue. Text that isn't such a number
    // gives black. "#FFF" is (0, 15, 255): there is no three-digit shorthand.
    [[nodiscard]] static QColor fromHex(const QString &text);

    // The app's accent: #8B5CF6.
    [[nodiscard]] static QColor accentViolet();

    // The palette's primary text colour at an opacity. Read from the current palette on every
    // call, so the ink colours follow a switch between light and dark.
    [[nodiscard]] static QColor ink(double opacity);
    [[nodiscard]] static QColor ink78() { return ink(0.78); }
    [[nodiscard]] static QColor ink58() { return ink(0.58); }
    [[nodiscard]] static QColor ink10() { return ink(0.10); }
    [[nodiscard]] static QColor ink09() { return ink(0.09); }
    [[nodiscard]] static QColor ink07() { return ink(0.07); }
    [[nodiscard]] static QColor ink065() { return ink(0.065); }
    [[nodiscard]] static QColor ink06() { return ink(0.06); }
};

} // namespace mivel
