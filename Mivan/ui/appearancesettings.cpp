#include "ui/appearancesettings.h"

#include <QGuiApplication>
#include <QPalette>

namespace mivel {

Appearance AppearanceSettings::appearance() const
{
    bool paletteIsDark = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        paletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    return resolve(colorScheme(), paletteIsDark);
}

Appearance AppearanceSettings::resolve(ColorScheme scheme, bool paletteIsDark)
{
    switch (scheme) {
    case ColorScheme::PreferDark:
        return Appearance::Dark;
    case ColorScheme::PreferLight:
        return Appearance::Light;
    case ColorScheme::NoPreference:
        break;
    }
    return paletteIsDark ? Appearance::Dark : Appearance::Light;
}

} // namespace mivel
