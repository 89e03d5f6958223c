#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mivel {

class AppearanceQml;

// The theme colours of panels and cards (ThemeColours) for the current appearance.
class ThemeQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor inkSoft READ inkSoft NOTIFY changed)
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor softFill READ softFill NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor windowFill READ windowFill NOTIFY changed)
    Q_PROPERTY(QColor groupFill READ groupFill NOTIFY changed)
    // Text and glyphs on a filled accent or tint (the send button, icon tiles): white.
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    // The field a code to be scanned (the pairing QR) is drawn on, in both looks: white, so that
    // a camera reads its dark modules against light.
    Q_PROPERTY(QColor codeField READ codeField CONSTANT)
    // The web's sky blue, and the pale blue of the weather's glass.
    Q_PROPERTY(QColor sky READ sky CONSTANT)
    // The health follow-ups' teal and the computer's indigo marks, in both looks.
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    // The evening's bedtime indigo, pale at its top, and the money marks' emerald.
    Q_PROPERTY(QColor indigoPale READ indigoPale CONSTANT)
    Q_PROPERTY(QColor emerald READ emerald CONSTANT)
    Q_PROPERTY(QColor skyPale READ skyPale CONSTANT)
    // The mail's blue (the unread badge), in both looks.
    Q_PROPERTY(QColor mailBlue READ mailBlue CONSTANT)
    // Training's ember (activity, load, the streak's flame) with its deep and pale ends, the
    // glucose amber and its pale end, the night of the focus skyline with its lit blue, the
    // focus dial's light blues, and the pale text of the dark pages.
    Q_PROPERTY(QColor ember READ ember CONSTANT)
    Q_PROPERTY(QColor emberDeep READ emberDeep CONSTANT)
    Q_PROPERTY(QColor emberPale READ emberPale CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor amberPale READ amberPale CONSTANT)
    Q_PROPERTY(QColor night READ night CONSTANT)
    Q_PROPERTY(QColor nightBlue READ nightBlue CONSTANT)
    Q_PROPERTY(QColor nightLit READ nightLit CONSTANT)
    Q_PROPERTY(QColor skyLight READ skyLight CONSTANT)
    Q_PROPERTY(QColor skySoft READ skySoft CONSTANT)
    Q_PROPERTY(QColor paleText READ paleText CONSTANT)
    Q_PROPERTY(QColor greyText READ greyText CONSTANT)
    // The quick log's coffee and tip yellow, and the weight card's slate and its pale line.
    Q_PROPERTY(QColor coffee READ coffee CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor slate READ slate CONSTANT)
    Q_PROPERTY(QColor slatePale READ slatePale CONSTANT)
    // The weather's storm yellow and moon indigo, the deep violet and orchid glow of the first
    // run's rings, and the alarm red of its heart tile.
    Q_PROPERTY(QColor storm READ storm CONSTANT)
    Q_PROPERTY(QColor moon READ moon CONSTANT)
    Q_PROPERTY(QColor violetDeep READ violetDeep CONSTANT)
    Q_PROPERTY(QColor orchid READ orchid CONSTANT)
    Q_PROPERTY(QColor alarm READ alarm CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    // The health page's recovery rose and its pale end, in both looks.
    Q_PROPERTY(QColor rose READ rose CONSTANT)
    Q_PROPERTY(QColor rosePale READ rosePale CONSTANT)
    // The deep violet at the foot of the app's mark.
    Q_PROPERTY(QColor markDeep READ markDeep CONSTANT)
    // The dark floating picker: its fill, and the light selected segment with its text.
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT)
    Q_PROPERTY(QColor pillSelected READ pillSelected CONSTANT)
    Q_PROPERTY(QColor pillSelectedText READ pillSelectedText CONSTANT)
    // The side chat's orb (top and bottom of its gradient) and the fill of its edge tab.
    Q_PROPERTY(QColor orbLight READ orbLight CONSTANT)
    Q_PROPERTY(QColor orbDeep READ orbDeep CONSTANT)
    Q_PROPERTY(QColor edgeFill READ edgeFill CONSTANT)
    // The dark glass of the side chat's drawer, the same in light and dark mode: its shadow, its
    // material, its fill and the shade under its top edge while the thread scrolls.
    Q_PROPERTY(QColor glassShadow READ glassShadow CONSTANT)
    Q_PROPERTY(QColor glassMaterial READ glassMaterial CONSTANT)
    Q_PROPERTY(QColor glassFill READ glassFill CONSTANT)
    Q_PROPERTY(QColor glassEdge READ glassEdge CONSTANT)
    // The face of the card of a file being read, near-opaque over the dimmed page.
    Q_PROPERTY(QColor readingFace READ readingFace CONSTANT)
public:
    // No default: the engine makes its instance with create() (Qt 6.4 prefers a default
    // constructor to the factory).
    explicit ThemeQml(QObject *parent);
    // The engine's instance: the dark colours whatever the desktop says when the engine uses
    // the dark look (useDarkLook).
    static ThemeQml *create(QQmlEngine *qml, QJSEngine *js);

    [[nodiscard]] QColor violet() const;
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor ink() const;
    [[nodiscard]] QColor inkSoft() const;
    [[nodiscard]] QColor chipFill() const;
    [[nodiscard]] QColor hoverFill() const;
    [[nodiscard]] QColor outline() const;
    [[nodiscard]] QColor softFill() const;
    [[nodiscard]] QColor green() const;
    [[nodiscard]] QColor red() const;
    [[nodiscard]] QColor orange() const;
    [[nodiscard]] QColor windowFill() const;
    [[nodiscard]] QColor groupFill() const;
    [[nodiscard]] QColor onAccent() const;
    [[nodiscard]] QColor codeField() const;
    [[nodiscard]] QColor sky() const;
    [[nodiscard]] QColor teal() const { return QColor(0x2d, 0xd4, 0xbf); }
    [[nodiscard]] QColor indigo() const { return QColor(0x63, 0x66, 0xf1); }
    [[nodiscard]] QColor indigoPale() const { return QColor(0xa5, 0xb4, 0xfc); }
    [[nodiscard]] QColor emerald() const { return QColor(0x10, 0xb9, 0x81); }
    [[nodiscard]] QColor mailBlue() const { return QColor(0x3b, 0x82, 0xf6); }
    [[nodiscard]] QColor ember() const { return QColor(0xf9, 0x73, 0x16); }
    [[nodiscard]] QColor emberDeep() const { return QColor(0xea, 0x58, 0x0c); }
    [[nodiscard]] QColor emberPale() const { return QColor(0xfb, 0xa0, 0x61); }
    [[nodiscard]] QColor amber() const { return QColor(0xf5, 0x9e, 0x0b); }
    [[nodiscard]] QColor amberPale() const { return QColor(0xfd, 0xe6, 0x8a); }
    [[nodiscard]] QColor night() const { return QColor(0x16, 0x1a, 0x30); }
    [[nodiscard]] QColor nightBlue() const { return QColor(0x2a, 0x31, 0x56); }
    [[nodiscard]] QColor nightLit() const { return QColor(0x3b, 0x4a, 0x8c); }
    [[nodiscard]] QColor skyLight() const { return QColor(0x7d, 0xd3, 0xfc); }
    [[nodiscard]] QColor skySoft() const { return QColor(0x92, 0xc4, 0xfb); }
    [[nodiscard]] QColor paleText() const { return QColor(0xf4, 0xf4, 0xf5); }
    [[nodiscard]] QColor greyText() const { return QColor(0x8e, 0x8e, 0x96); }
    [[nodiscard]] QColor coffee() const { return QColor(0xa1, 0x62, 0x07); }
    [[nodiscard]] QColor yellow() const { return QColor(0xfa, 0xcc, 0x15); }
    [[nodiscard]] QColor slate() const { return QColor(0x64, 0x74, 0x8b); }
    [[nodiscard]] QColor slatePale() const { return QColor(0x94, 0xa3, 0xb8); }
    [[nodiscard]] QColor storm() const { return QColor(0xea, 0xb3, 0x08); }
    [[nodiscard]] QColor moon() const { return QColor(0x81, 0x8c, 0xf8); }
    [[nodiscard]] QColor violetDeep() const { return QColor(0x7c, 0x3a, 0xed); }
    [[nodiscard]] QColor orchid() const { return QColor(0xc0, 0x84, 0xfc); }
    [[nodiscard]] QColor alarm() const { return QColor(0xef, 0x44, 0x44); }
    [[nodiscard]] QColor skyPale() const;
    [[nodiscard]] QColor pink() const;
    [[nodiscard]] QColor rose() const;
    [[nodiscard]] QColor rosePale() const;
    [[nodiscard]] QColor markDeep() const;
    [[nodiscard]] QColor pillFill() const;
    [[nodiscard]] QColor pillSelected() const;
    [[nodiscard]] QColor pillSelectedText() const;
    [[nodiscard]] QColor orbLight() const;
    [[nodiscard]] QColor orbDeep() const;
    [[nodiscard]] QColor edgeFill() const;
    [[nodiscard]] QColor glassShadow() const;
    [[nodiscard]] QColor glassMaterial() const;
    [[nodiscard]] QColor glassFill() const;
    [[nodiscard]] QColor readingFace() const;
    [[nodiscard]] QColor glassEdge() const;
    // White at any opacity: the strokes and highlights on dark glass.
    Q_INVOKABLE QColor glassLightAt(double opacity) const;
    // Black at any opacity: shadows, scrims and masks.
    Q_INVOKABLE QColor shadowAt(double opacity) const;
    // `colour` with its opacity replaced (0...1). A scheme colour at some opacity is
    // `alpha(Theme.primary, a)`: the binding reads the property, so it follows a switch of scheme.
    Q_INVOKABLE QColor alpha(const QColor &colour, double opacity) const;

Q_SIGNALS:
    void changed();

private:
    AppearanceQml *m_appearance;
};

} // namespace mivel
