#pragma once

#include "app/glass.h"

#include <QObject>

namespace mivel {

// The desktop's appearance settings the views follow: light or dark, and whether the user
// asked for less motion.
class AppearanceSettings : public QObject
{
    Q_OBJECT
public:
    // org.freedesktop.appearance color-scheme: 0 no preference, 1 prefer dark, 2 prefer light.
    enum class ColorScheme { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    using QObject::QObject;

    // The last known values; no preference and full motion until the desktop answered.
    [[nodiscard]] virtual ColorScheme colorScheme() const = 0;
    [[nodiscard]] virtual bool reduceMotion() const = 0;

    // Dark when the desktop prefers dark; with no preference, whatever the application palette
    // (the desktop's theme) is: dark when its window colour is dark.
    [[nodiscard]] Appearance appearance() const;
    [[nodiscard]] static Appearance resolve(ColorScheme scheme, bool paletteIsDark);

Q_SIGNALS:
    void colorSchemeChanged();
    void reduceMotionChanged();
};

} // namespace mivel
