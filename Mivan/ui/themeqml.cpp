#include "ui/themeqml.h"

#include "ui/appearanceqml.h"
#include "ui/themecolours.h"

namespace mivel {

namespace {
Appearance current(const AppearanceQml *a)
{
    return a->dark() ? Appearance::Dark : Appearance::Light;
}
} // namespace

ThemeQml::ThemeQml(QObject *parent)
    : QObject(parent)
    , m_appearance(new AppearanceQml(this))
{
    connect(m_appearance, &AppearanceQml::darkChanged, this, &ThemeQml::changed);
}

QColor ThemeQml::violet() const { return ThemeColours::violet(); }
QColor ThemeQml::primary() const { return ThemeColours::primary(current(m_appearance)); }
QColor ThemeQml::secondary() const { return ThemeColours::secondary(current(m_appearance)); }
QColor ThemeQml::ink() const { return ThemeColours::ink(current(m_appearance)); }
QColor ThemeQml::inkSoft() const { return ThemeColours::inkSoft(current(m_appearance)); }
QColor ThemeQml::chipFill() const { return ThemeColours::chipFill(current(m_appearance)); }
QColor ThemeQml::hoverFill() const { return ThemeColours::hoverFill(current(m_appearance)); }
QColor ThemeQml::outline() const { return ThemeColours::outline(current(m_appearance)); }
QColor ThemeQml::softFill() const { return ThemeColours::softFill(current(m_appearance)); }
QColor ThemeQml::green() const { return ThemeColours::green(current(m_appearance)); }
QColor ThemeQml::red() const { return ThemeColours::red(current(m_appearance)); }
QColor ThemeQml::glassShadow() const { return QColor::fromRgbF(0, 0, 0, 0.45f); }
QColor ThemeQml::glassMaterial() const { return QColor::fromRgbF(0.11f, 0.11f, 0.12f, 0.85f); }
QColor ThemeQml::glassFill() const { return QColor::fromRgbF(0x14 / 255.f, 0x14 / 255.f, 0x16 / 255.f, 0.72f); }
QColor ThemeQml::glassEdge() const { return QColor::fromRgbF(0x17 / 255.f, 0x17 / 255.f, 0x19 / 255.f, 0.95f); }
QColor ThemeQml::glassLightAt(double opacity) const { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor ThemeQml::primaryAt(double opacity) const { return ThemeColours::primaryAt(current(m_appearance), opacity); }

} // namespace mivel
