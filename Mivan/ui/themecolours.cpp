#include "ui/themecolours.h"

#include "app/colour.h"
#include "ui/graphite.h"

namespace mivel {

QColor ThemeColours::violet()
{
    return Color::accentViolet();
}

QColor ThemeColours::primary(Appearance appearance)
{
    // The desktop's usual label colours: near-black text on light, white on dark.
    return appearance == Appearance::Dark ? QColor(Qt::white) : QColor(0x1d, 0x1d, 0x1f);
}

QColor ThemeColours::primaryAt(Appearance appearance, double opacity)
{
    return Graphite::withOpacity(primary(appearance), opacity);
}

QColor ThemeColours::ink(Appearance appearance) { return primaryAt(appearance, 0.78); }
QColor ThemeColours::inkSoft(Appearance appearance) { return primaryAt(appearance, 0.58); }
QColor ThemeColours::chipFill(Appearance appearance) { return primaryAt(appearance, 0.10); }
QColor ThemeColours::hoverFill(Appearance appearance) { return primaryAt(appearance, 0.09); }
QColor ThemeColours::outline(Appearance appearance) { return primaryAt(appearance, 0.07); }
QColor ThemeColours::softFill(Appearance appearance) { return primaryAt(appearance, 0.06); }
QColor ThemeColours::secondary(Appearance appearance) { return primaryAt(appearance, 0.55); }
QColor ThemeColours::windowFill(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0x1E, 0x1E, 0x22) : QColor(0xF2, 0xF2, 0xF5);
}
QColor ThemeColours::groupFill(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0x2A, 0x2A, 0x2F) : QColor(0xFF, 0xFF, 0xFF);
}

QColor ThemeColours::green(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x28, 0xa7, 0x45);
}

QColor ThemeColours::red(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xe0, 0x31, 0x2b);
}

QColor ThemeColours::orange(Appearance appearance)
{
    return appearance == Appearance::Dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
}

} // namespace mivel
