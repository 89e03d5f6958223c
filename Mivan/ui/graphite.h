#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

namespace mivel {

// The graphite look: the app's named colours and the metrics of its buttons, wells and mark.
// Every colour is made once, from its hex text, the way Color::fromHex reads hex.
struct Graphite {
    [[nodiscard]] static QColor canvas();         // #0E0E10, darkest background
    [[nodiscard]] static QColor surface();        // #161618
    [[nodiscard]] static QColor raised();         // #1F1F23, the untinted icon well
    [[nodiscard]] static QColor control();        // #232327, plain button at rest
    [[nodiscard]] static QColor controlHigh();    // #26262A
    [[nodiscard]] static QColor edge();           // white at 0.07
    [[nodiscard]] static QColor hairline();       // white at 0.06
    [[nodiscard]] static QColor text();           // #F4F4F5
    [[nodiscard]] static QColor textSecondary();  // #D4D4D8
    [[nodiscard]] static QColor textTertiary();   // #A1A1AA
    [[nodiscard]] static QColor textMuted();      // #8E8E96
    [[nodiscard]] static QColor textFaint();      // #6B6B73
    [[nodiscard]] static QColor good();           // #4ADE80
    [[nodiscard]] static QColor bad();            // #FCA5A5
    [[nodiscard]] static QColor warn();           // #FDBA74
    [[nodiscard]] static QColor accent();         // #8B5CF6
    [[nodiscard]] static QColor accentSoft();     // #A78BFA
    [[nodiscard]] static QColor accentPale();     // #C4B5FD
    [[nodiscard]] static QColor glassSecondary(); // white at 0.55
    [[nodiscard]] static QColor glassTertiary();  // white at 0.40
    [[nodiscard]] static QColor amber();          // #F59E0B
    [[nodiscard]] static QColor white();           // #FFFFFF, pure white, for marks and dots drawn on colour
    [[nodiscard]] static QColor textBright();      // #E4E4E7, bright text, between text and textSecondary
    [[nodiscard]] static QColor sheet();           // #141418, the floating detail sheet
    [[nodiscard]] static QColor backdrop();        // #0B0B0E, the terminal and activity pill backdrop
    [[nodiscard]] static QColor badge();           // #2A2A30, a small status badge at rest
    [[nodiscard]] static QColor ink();             // #111111, a dark mark drawn on a pale tile
    [[nodiscard]] static QColor goodDeep();        // #22C55E, deep green, a finished check
    [[nodiscard]] static QColor red();             // #F87171, removed lines, failed checks
    [[nodiscard]] static QColor rose();            // #FB7185, the warm end of the sun's path
    [[nodiscard]] static QColor pink();            // #F472B6, trips
    [[nodiscard]] static QColor pinkPale();        // #F9A8D4, pale pink text
    [[nodiscard]] static QColor orange();          // #FB923C, deliveries
    [[nodiscard]] static QColor yellow();          // #FBBF24, the muncher
    [[nodiscard]] static QColor yellowPale();      // #FDE68A, a big token
    [[nodiscard]] static QColor sunPale();         // #FFF3C4, the sun's bright centre
    [[nodiscard]] static QColor blue();            // #60A5FA, work in progress
    [[nodiscard]] static QColor sky();             // #38BDF8, branches
    [[nodiscard]] static QColor mint();            // #34D399, the third branch
    [[nodiscard]] static QColor dusk();            // #2A3156, the loader's dusk
    [[nodiscard]] static QColor claude();          // #E07A52, the Claude mark
    [[nodiscard]] static QColor geminiBlue();      // #4C8DF6, the Gemini mark, first stop
    [[nodiscard]] static QColor geminiViolet();    // #9B72CB, the Gemini mark, middle stop
    [[nodiscard]] static QColor geminiRose();      // #D96570, the Gemini mark, last stop
    [[nodiscard]] static QColor claudeTile();      // #3A2418, agent tiles, top and bottom of each
    [[nodiscard]] static QColor claudeTileDeep();  // #1F1410
    [[nodiscard]] static QColor openaiTileDeep();  // #C9C9CF
    [[nodiscard]] static QColor geminiTile();      // #1B2140
    [[nodiscard]] static QColor geminiTileDeep();  // #121528
    [[nodiscard]] static QColor cursorTile();      // #26262B
    [[nodiscard]] static QColor cursorTileDeep();  // #141417
    [[nodiscard]] static QColor copilotTile();     // #24292F
    [[nodiscard]] static QColor copilotTileDeep(); // #15181C
    [[nodiscard]] static QColor otherTile();       // #2A2733
    [[nodiscard]] static QColor otherTileDeep();   // #18161E
    [[nodiscard]] static QColor track();          // #2B2B30, a ring's or bar's empty track
    [[nodiscard]] static QColor teal();           // #14B8A6, strain, yesterday's fill
    [[nodiscard]] static QColor tealDeep();       // #0D9488, strain, the suggested band
    [[nodiscard]] static QColor goodPale();       // #86EFAC, pale green text, a good effect

    // The colour `fraction` of the way from `from` to `to` in sRGB, red, green and blue each
    // interpolated, fraction clamped to 0...1, opacity 1.
    [[nodiscard]] static QColor blend(const QColor &from, const QColor &to, double fraction);
    // `colour` with its opacity replaced.
    [[nodiscard]] static QColor withOpacity(QColor colour, double opacity);
};

// The sizes a control comes in, as the environment gives them to a button.
enum class ControlSize { Mini, Small, Regular, Large, ExtraLarge };

// What a graphite button looks like at a size and in a state.
struct GraphiteButtonStyle {
    double cornerRadius = 0;
    double fontSize = 0;
    double height = 0;
    double horizontalPadding = 0;
    bool semibold = false;
    QColor foreground;
    QColor fill;
    QColor border;
    double opacity = 1;

    enum class Kind { Plain, Prominent };
    struct State {
        bool hovered = false;
        bool pressed = false;
        bool enabled = true;
    };
    // Mini and small look alike, extra large looks like regular.
    [[nodiscard]] static GraphiteButtonStyle of(Kind kind, ControlSize size, State state);
};

// The symbol and fill of an icon well: with a tint, the tint blended 35 % toward white on the
// tint at 0.12; without one, the tertiary text colour on the raised surface.
struct IconWellColours {
    QColor symbol;
    QColor fill;
    [[nodiscard]] static IconWellColours of(const QColor *tint);
};

// The product mark's eight white dots, for a mark of `size` points: each dot's rectangle,
// scaled from its place on a 24-point grid.
[[nodiscard]] QList<QRectF> mivelMarkDots(double size);

} // namespace mivel
