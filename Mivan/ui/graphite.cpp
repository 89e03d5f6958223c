#include "ui/graphite.h"

#include "app/colour.h"

#include <algorithm>

namespace mivel {

namespace {

QColor whiteAt(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

} // namespace

#define MIVEL_GRAPHITE_COLOUR(name, value)                                                          \
    QColor Graphite::name()                                                                         \
    {                                                                                               \
        static const QColor colour = value;                                                         \
        return colour;                                                                              \
    }

MIVEL_GRAPHITE_COLOUR(canvas, Color::fromHex(QStringLiteral("#0E0E10")))
MIVEL_GRAPHITE_COLOUR(surface, Color::fromHex(QStringLiteral("#161618")))
MIVEL_GRAPHITE_COLOUR(raised, Color::fromHex(QStringLiteral("#1F1F23")))
MIVEL_GRAPHITE_COLOUR(control, Color::fromHex(QStringLiteral("#232327")))
MIVEL_GRAPHITE_COLOUR(controlHigh, Color::fromHex(QStringLiteral("#26262A")))
MIVEL_GRAPHITE_COLOUR(edge, whiteAt(0.07))
MIVEL_GRAPHITE_COLOUR(hairline, whiteAt(0.06))
MIVEL_GRAPHITE_COLOUR(text, Color::fromHex(QStringLiteral("#F4F4F5")))
MIVEL_GRAPHITE_COLOUR(textSecondary, Color::fromHex(QStringLiteral("#D4D4D8")))
MIVEL_GRAPHITE_COLOUR(textTertiary, Color::fromHex(QStringLiteral("#A1A1AA")))
MIVEL_GRAPHITE_COLOUR(textMuted, Color::fromHex(QStringLiteral("#8E8E96")))
MIVEL_GRAPHITE_COLOUR(textFaint, Color::fromHex(QStringLiteral("#6B6B73")))
MIVEL_GRAPHITE_COLOUR(good, Color::fromHex(QStringLiteral("#4ADE80")))
MIVEL_GRAPHITE_COLOUR(bad, Color::fromHex(QStringLiteral("#FCA5A5")))
MIVEL_GRAPHITE_COLOUR(warn, Color::fromHex(QStringLiteral("#FDBA74")))
MIVEL_GRAPHITE_COLOUR(accent, Color::fromHex(QStringLiteral("#8B5CF6")))
MIVEL_GRAPHITE_COLOUR(accentSoft, Color::fromHex(QStringLiteral("#A78BFA")))
MIVEL_GRAPHITE_COLOUR(accentPale, Color::fromHex(QStringLiteral("#C4B5FD")))
MIVEL_GRAPHITE_COLOUR(glassSecondary, whiteAt(0.55))
MIVEL_GRAPHITE_COLOUR(glassTertiary, whiteAt(0.40))
MIVEL_GRAPHITE_COLOUR(amber, Color::fromHex(QStringLiteral("#F59E0B")))
MIVEL_GRAPHITE_COLOUR(white, Color::fromHex(QStringLiteral("#FFFFFF")))
MIVEL_GRAPHITE_COLOUR(textBright, Color::fromHex(QStringLiteral("#E4E4E7")))
MIVEL_GRAPHITE_COLOUR(sheet, Color::fromHex(QStringLiteral("#141418")))
MIVEL_GRAPHITE_COLOUR(backdrop, Color::fromHex(QStringLiteral("#0B0B0E")))
MIVEL_GRAPHITE_COLOUR(badge, Color::fromHex(QStringLiteral("#2A2A30")))
MIVEL_GRAPHITE_COLOUR(ink, Color::fromHex(QStringLiteral("#111111")))
MIVEL_GRAPHITE_COLOUR(goodDeep, Color::fromHex(QStringLiteral("#22C55E")))
MIVEL_GRAPHITE_COLOUR(red, Color::fromHex(QStringLiteral("#F87171")))
MIVEL_GRAPHITE_COLOUR(rose, Color::fromHex(QStringLiteral("#FB7185")))
MIVEL_GRAPHITE_COLOUR(pink, Color::fromHex(QStringLiteral("#F472B6")))
MIVEL_GRAPHITE_COLOUR(pinkPale, Color::fromHex(QStringLiteral("#F9A8D4")))
MIVEL_GRAPHITE_COLOUR(orange, Color::fromHex(QStringLiteral("#FB923C")))
MIVEL_GRAPHITE_COLOUR(yellow, Color::fromHex(QStringLiteral("#FBBF24")))
MIVEL_GRAPHITE_COLOUR(yellowPale, Color::fromHex(QStringLiteral("#FDE68A")))
MIVEL_GRAPHITE_COLOUR(sunPale, Color::fromHex(QStringLiteral("#FFF3C4")))
MIVEL_GRAPHITE_COLOUR(blue, Color::fromHex(QStringLiteral("#60A5FA")))
MIVEL_GRAPHITE_COLOUR(sky, Color::fromHex(QStringLiteral("#38BDF8")))
MIVEL_GRAPHITE_COLOUR(mint, Color::fromHex(QStringLiteral("#34D399")))
MIVEL_GRAPHITE_COLOUR(dusk, Color::fromHex(QStringLiteral("#2A3156")))
MIVEL_GRAPHITE_COLOUR(claude, Color::fromHex(QStringLiteral("#E07A52")))
MIVEL_GRAPHITE_COLOUR(geminiBlue, Color::fromHex(QStringLiteral("#4C8DF6")))
MIVEL_GRAPHITE_COLOUR(geminiViolet, Color::fromHex(QStringLiteral("#9B72CB")))
MIVEL_GRAPHITE_COLOUR(geminiRose, Color::fromHex(QStringLiteral("#D96570")))
MIVEL_GRAPHITE_COLOUR(claudeTile, Color::fromHex(QStringLiteral("#3A2418")))
MIVEL_GRAPHITE_COLOUR(claudeTileDeep, Color::fromHex(QStringLiteral("#1F1410")))
MIVEL_GRAPHITE_COLOUR(openaiTileDeep, Color::fromHex(QStringLiteral("#C9C9CF")))
MIVEL_GRAPHITE_COLOUR(geminiTile, Color::fromHex(QStringLiteral("#1B2140")))
MIVEL_GRAPHITE_COLOUR(geminiTileDeep, Color::fromHex(QStringLiteral("#121528")))
MIVEL_GRAPHITE_COLOUR(cursorTile, Color::fromHex(QStringLiteral("#26262B")))
MIVEL_GRAPHITE_COLOUR(cursorTileDeep, Color::fromHex(QStringLiteral("#141417")))
MIVEL_GRAPHITE_COLOUR(copilotTile, Color::fromHex(QStringLiteral("#24292F")))
MIVEL_GRAPHITE_COLOUR(copilotTileDeep, Color::fromHex(QStringLiteral("#15181C")))
MIVEL_GRAPHITE_COLOUR(otherTile, Color::fromHex(QStringLiteral("#2A2733")))
MIVEL_GRAPHITE_COLOUR(otherTileDeep, Color::fromHex(QStringLiteral("#18161E")))
MIVEL_GRAPHITE_COLOUR(track, Color::fromHex(QStringLiteral("#2B2B30")))
MIVEL_GRAPHITE_COLOUR(teal, Color::fromHex(QStringLiteral("#14B8A6")))
MIVEL_GRAPHITE_COLOUR(tealDeep, Color::fromHex(QStringLiteral("#0D9488")))
MIVEL_GRAPHITE_COLOUR(goodPale, Color::fromHex(QStringLiteral("#86EFAC")))

#undef MIVEL_GRAPHITE_COLOUR

QColor Graphite::blend(const QColor &from, const QColor &to, double fraction)
{
    // Colours made from other specs are read as sRGB; an invalid colour counts as gray.
    const auto rgb = [](const QColor &c) { return c.isValid() ? c.toRgb() : QColor(128, 128, 128); };
    const QColor a = rgb(from);
    const QColor b = rgb(to);
    const double f = std::clamp(fraction, 0.0, 1.0);
    const auto mix = [f](float x, float y) { return float(x + (y - x) * f); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), 1.0f);
}

QColor Graphite::withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

GraphiteButtonStyle GraphiteButtonStyle::of(Kind kind, ControlSize size, State state)
{
    const bool prominent = kind == Kind::Prominent;
    GraphiteButtonStyle style;
    switch (size) {
    case ControlSize::Mini:
    case ControlSize::Small:
        style.cornerRadius = 8;
        style.fontSize = 12;
        style.height = 26;
        style.horizontalPadding = 10;
        break;
    case ControlSize::Regular:
    case ControlSize::ExtraLarge:
        style.cornerRadius = 9;
        style.fontSize = 12.5;
        style.height = 30;
        style.horizontalPadding = prominent ? 14 : 12;
        break;
    case ControlSize::Large:
        style.cornerRadius = 9;
        style.fontSize = 13;
        style.height = 34;
        style.horizontalPadding = prominent ? 16 : 14;
        break;
    }
    style.semibold = prominent;
    style.foreground = prominent ? QColor(Qt::white) : Color::fromHex(QStringLiteral("#E4E4E7"));
    if (prominent) {
        style.fill = state.hovered ? Graphite::withOpacity(Graphite::accent(), 0.88) : Graphite::accent();
        style.border = whiteAt(0.12);
    } else {
        style.fill = state.hovered ? Color::fromHex(QStringLiteral("#2A2A2F")) : Graphite::control();
        style.border = whiteAt(state.hovered ? 0.14 : 0.08);
    }
    style.opacity = !state.enabled ? 0.45 : state.pressed ? 0.75 : 1.0;
    return style;
}

IconWellColours IconWellColours::of(const QColor *tint)
{
    if (!tint)
        return {Graphite::textTertiary(), Graphite::raised()};
    return {Graphite::blend(*tint, Qt::white, 0.35), Graphite::withOpacity(*tint, 0.12)};
}

QList<QRectF> mivelMarkDots(double size)
{
    struct Dot {
        double x, y, r;
    };
    static constexpr Dot dots[] = {{8, 9, 0.9},    {12.5, 6.5, 1.0}, {16, 9.5, 0.8}, {10, 13, 1.1},
                                   {14.5, 13.5, 0.9}, {8.5, 16.5, 0.8}, {13, 17.5, 0.9}, {17, 15, 0.7}};
    const double s = size / 24.0;
    QList<QRectF> rects;
    for (const Dot &d : dots)
        rects.append(QRectF((d.x - d.r) * s, (d.y - d.r) * s, 2 * d.r * s, 2 * d.r * s));
    return rects;
}

} // namespace mivel
