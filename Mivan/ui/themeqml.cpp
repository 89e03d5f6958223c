#include "ui/themeqml.h"

#include "ui/appearanceqml.h"
#include "ui/graphite.h"
#include "ui/themecolours.h"
#include "ui/uikit.h"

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

ThemeQml *ThemeQml::create(QQmlEngine *qml, QJSEngine *)
{
    auto *theme = new ThemeQml(nullptr);
    theme->m_appearance->setDarkOnly(usesDarkLook(qml));
    return theme;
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
QColor ThemeQml::windowFill() const { return ThemeColours::windowFill(current(m_appearance)); }
QColor ThemeQml::groupFill() const { return ThemeColours::groupFill(current(m_appearance)); }
QColor ThemeQml::green() const { return ThemeColours::green(current(m_appearance)); }
QColor ThemeQml::red() const { return ThemeColours::red(current(m_appearance)); }
QColor ThemeQml::glassShadow() const { return QColor::fromRgbF(0, 0, 0, 0.45f); }
QColor ThemeQml::glassMaterial() const { return QColor::fromRgbF(0.11f, 0.11f, 0.12f, 0.85f); }
QColor ThemeQml::glassFill() const { return QColor::fromRgbF(0x14 / 255.f, 0x14 / 255.f, 0x16 / 255.f, 0.72f); }
QColor ThemeQml::readingFace() const { return QColor::fromRgbF(0x13 / 255.f, 0x11 / 255.f, 0x1C / 255.f, 0.92f); }
QColor ThemeQml::glassEdge() const { return QColor::fromRgbF(0x17 / 255.f, 0x17 / 255.f, 0x19 / 255.f, 0.95f); }
QColor ThemeQml::glassLightAt(double opacity) const { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor ThemeQml::orange() const { return ThemeColours::orange(current(m_appearance)); }
QColor ThemeQml::onAccent() const { return QColor(Qt::white); }
QColor ThemeQml::codeField() const { return QColor(Qt::white); }
QColor ThemeQml::sky() const { return QColor(0x0e, 0xa5, 0xe9); }
QColor ThemeQml::skyPale() const { return QColor(0xbf, 0xdb, 0xfe); }
QColor ThemeQml::pink() const { return QColor(0xec, 0x48, 0x99); }
QColor ThemeQml::rose() const { return QColor(0xe1, 0x1d, 0x48); }
QColor ThemeQml::rosePale() const { return QColor(0xfd, 0xa4, 0xaf); }
QColor ThemeQml::markDeep() const { return QColor(0x3b, 0x07, 0x64); }
QColor ThemeQml::pillFill() const { return QColor::fromRgbF(0x1e / 255.f, 0x1c / 255.f, 0x28 / 255.f, 0.7f); }
QColor ThemeQml::pillSelected() const { return QColor(0xf5, 0xf5, 0xf7); }
QColor ThemeQml::pillSelectedText() const { return QColor(0x11, 0x11, 0x11); }
QColor ThemeQml::orbLight() const { return QColor(0x52, 0x52, 0x5b); }
QColor ThemeQml::orbDeep() const { return QColor(0x27, 0x27, 0x2a); }
QColor ThemeQml::edgeFill() const { return QColor::fromRgbF(0x1a / 255.f, 0x1a / 255.f, 0x1e / 255.f, 0.92f); }
QColor ThemeQml::shadowAt(double opacity) const { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
QColor ThemeQml::alpha(const QColor &colour, double opacity) const { return Graphite::withOpacity(colour, opacity); }

} // namespace mivel
