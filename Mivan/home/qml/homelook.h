#pragma once

// The home views' fixed colours, handed to QML as one singleton so that no view writes a colour
// itself: the kit's palette, the controls' track, fill and arc, the room tiles' light, and the
// found devices' tints (what can be connected and what can't, an unlit pill).

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class HomeLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor ink READ ink CONSTANT)           // #F4F4F5, main text
    Q_PROPERTY(QColor body READ body CONSTANT)         // #D4D4D8, card titles
    Q_PROPERTY(QColor grey READ grey CONSTANT)         // #A1A1AA, secondary text
    Q_PROPERTY(QColor green READ green CONSTANT)       // #4ADE80
    Q_PROPERTY(QColor orange READ orange CONSTANT)     // #FDBA74, warnings
    Q_PROPERTY(QColor problem READ problem CONSTANT)   // #FCA5A5, problems
    Q_PROPERTY(QColor key READ key CONSTANT)           // #232327, step key fill
    Q_PROPERTY(QColor track READ track CONSTANT)       // #2B2B30, switch, slider and dial track
    Q_PROPERTY(QColor fill READ fill CONSTANT)         // #F97316, slider fill, lamp light
    Q_PROPERTY(QColor keyText READ keyText CONSTANT)   // #E4E4E7, percentages, key symbols
    Q_PROPERTY(QColor arc READ arc CONSTANT)           // #38BDF8, dial arc, cool light
    Q_PROPERTY(QColor screen READ screen CONSTANT)     // #818CF8, a TV's light
    Q_PROPERTY(QColor markOff READ markOff CONSTANT)   // #71717A, a mark that is off
    Q_PROPERTY(QColor tileLit READ tileLit CONSTANT)   // #1B1917, a tile with light in it
    Q_PROPERTY(QColor tileDark READ tileDark CONSTANT) // #131315, a dark tile
    Q_PROPERTY(QColor coolEdge READ coolEdge CONSTANT) // #7DD3FC
    Q_PROPERTY(QColor screenEdge READ screenEdge CONSTANT) // #A5B4FC
    Q_PROPERTY(QColor panel READ panel CONSTANT)       // #121216, the room panel
    Q_PROPERTY(QColor clear READ clear CONSTANT)
    Q_PROPERTY(QString homeHex READ homeHex CONSTANT) // the home's orange as hex text, for EmptyCard
    Q_PROPERTY(QColor connectable READ connectable CONSTANT) // #FB923C, a thing that can be connected
    Q_PROPERTY(QColor zinc READ zinc CONSTANT)         // #71717A, a thing that can't
    Q_PROPERTY(QColor pillFill READ pillFill CONSTANT) // #1A1A1E, an unlit pill
    Q_PROPERTY(QColor parcelTrack READ parcelTrack CONSTANT) // #26262A, a parcel's progress track

public:
    using QObject::QObject;
    static QColor ink() { return QColor(0xF4, 0xF4, 0xF5); }
    static QColor body() { return QColor(0xD4, 0xD4, 0xD8); }
    static QColor grey() { return QColor(0xA1, 0xA1, 0xAA); }
    static QColor green() { return QColor(0x4A, 0xDE, 0x80); }
    static QColor orange() { return QColor(0xFD, 0xBA, 0x74); }
    static QColor problem() { return QColor(0xFC, 0xA5, 0xA5); }
    static QColor key() { return QColor(0x23, 0x23, 0x27); }
    static QColor track() { return QColor(0x2B, 0x2B, 0x30); }
    static QColor fill() { return QColor(0xF9, 0x73, 0x16); }
    static QColor keyText() { return QColor(0xE4, 0xE4, 0xE7); }
    static QColor arc() { return QColor(0x38, 0xBD, 0xF8); }
    static QColor screen() { return QColor(0x81, 0x8C, 0xF8); }
    static QColor markOff() { return QColor(0x71, 0x71, 0x7A); }
    static QColor tileLit() { return QColor(0x1B, 0x19, 0x17); }
    static QColor tileDark() { return QColor(0x13, 0x13, 0x15); }
    static QColor coolEdge() { return QColor(0x7D, 0xD3, 0xFC); }
    static QColor screenEdge() { return QColor(0xA5, 0xB4, 0xFC); }
    static QColor panel() { return QColor(0x12, 0x12, 0x16); }
    static QColor clear() { return QColor(0, 0, 0, 0); }
    static QString homeHex() { return QStringLiteral("#F97316"); }
    static QColor connectable() { return QColor(0xFB, 0x92, 0x3C); }
    static QColor zinc() { return markOff(); }
    static QColor pillFill() { return QColor(0x1A, 0x1A, 0x1E); }
    static QColor parcelTrack() { return QColor(0x26, 0x26, 0x2A); }

    // The colour at another opacity.
    Q_INVOKABLE static QColor faded(const QColor &colour, double opacity)
    {
        QColor c = colour;
        c.setAlphaF(float(opacity));
        return c;
    }
    Q_INVOKABLE static QColor white(double opacity) { return faded(QColor(255, 255, 255), opacity); }
    // A percentage as the slider shows it: the fraction × 100 rounded half away from zero.
    Q_INVOKABLE static QString percent(double fraction);
    // A temperature as the home views write it: 21°, 21.5° in the user's locale.
    Q_INVOKABLE static QString degrees(double value);
};

} // namespace mivel
