#include "workthemeqml.h"

#include "ui/themecolours.h"

namespace mivel::work {

QColor WorkThemeQml::ringWindow()
{
    return QColor(0x60, 0xa5, 0xfa);
}

QColor WorkThemeQml::ringBusy()
{
    return ThemeColours::violet();
}

QColor WorkThemeQml::ringWaited()
{
    return QColor(0xf5, 0x9e, 0x0b);
}

QColor WorkThemeQml::ringTrack()
{
    return QColor(255, 255, 255, 20); // white at 8 %
}

} // namespace mivel::work
