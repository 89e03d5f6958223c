#include "dashboard/aura.h"

#include "app/colour.h"
#include "dashboard/dashboardcolours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mivel {

namespace {

Aura::Palette hexes(const char *a, const char *b, const char *c)
{
    return {Color::fromHex(QLatin1String(a)), Color::fromHex(QLatin1String(b)), Color::fromHex(QLatin1String(c))};
}

QColor withAlpha(const QColor &colour, double alpha)
{
    QColor c = colour;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

} // namespace

Aura::Palette Aura::palette(DashboardSection section, int hour)
{
    switch (section) {
    case DashboardSection::Today:
        if (hour >= 5 && hour <= 10)
            return hexes("#FB7185", "#F59E0B", "#8B5CF6");
        if (hour >= 11 && hour <= 16)
            return hexes("#38BDF8", "#8B5CF6", "#22D3EE");
        if (hour >= 17 && hour <= 20)
            return hexes("#8B5CF6", "#F97316", "#EC4899");
        return hexes("#6366F1", "#0EA5E9", "#8B5CF6");
    case DashboardSection::Health: return hexes("#F43F5E", "#2DD4BF", "#FB7185");
    case DashboardSection::Work: return hexes("#3B82F6", "#22D3EE", "#6366F1");
    case DashboardSection::Life: return hexes("#8B5CF6", "#F59E0B", "#A78BFA");
    case DashboardSection::Trips: return hexes("#EC4899", "#F97316", "#F472B6");
    case DashboardSection::Mac: return hexes("#6366F1", "#10B981", "#22D3EE");
    case DashboardSection::Home: return hexes("#F59E0B", "#38BDF8", "#FB923C");
    }
    return defaultPalette();
}

const Aura::Palette &Aura::defaultPalette()
{
    static const Palette palette{Color::accentViolet(), Color::fromHex(QStringLiteral("#6366F1")),
                                 Color::fromHex(QStringLiteral("#EC4899"))};
    return palette;
}

Aura::Palette Aura::shownPalette(const QList<DashboardSection> &pages, double position, int hour)
{
    if (pages.isEmpty())
        return defaultPalette();
    const double top = double(pages.size() - 1);
    const double pos = std::isnan(position) || position >= top ? top : std::max(position, 0.0);
    const int lo = int(std::floor(pos));
    const int hi = int(std::ceil(pos));
    const Palette low = palette(pages[lo], hour);
    const Palette high = palette(pages[hi], hour);
    const double f = pos - lo;
    return {DashboardColours::blend(low[0], high[0], f), DashboardColours::blend(low[1], high[1], f),
            DashboardColours::blend(low[2], high[2], f)};
}

std::array<QPointF, 9> Aura::meshPoints(double t)
{
    auto f = [](double v) { return double(float(v)); };
    return {
        QPointF(0, 0),
        QPointF(f(0.5 + 0.12 * std::sin(0.11 * t)), 0),
        QPointF(1, 0),
        QPointF(0, f(0.42 + 0.08 * std::sin(0.07 * t + 1))),
        QPointF(f(0.5 + 0.14 * std::sin(0.09 * t + 2)), f(0.4 + 0.1 * std::sin(0.08 * t + 3))),
        QPointF(1, f(0.45 + 0.08 * std::sin(0.06 * t + 4))),
        QPointF(0, 1),
        QPointF(f(0.5 + 0.12 * std::sin(0.05 * t + 5)), 1),
        QPointF(1, 1),
    };
}

std::array<QColor, 9> Aura::meshColours(const Palette &p)
{
    const QColor clear(0, 0, 0, 0);
    return {withAlpha(p[0], 0.34), withAlpha(p[2], 0.06), clear,
            withAlpha(p[0], 0.08), clear,                 withAlpha(p[1], 0.06),
            clear,                 withAlpha(p[1], 0.07), withAlpha(p[1], 0.30)};
}

QColor Aura::ground()
{
    return Color::fromHex(QStringLiteral("#0E0E10"));
}

QImage Aura::field(const Palette &palette, double t, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const std::array<QPointF, 9> points = meshPoints(t);
    const std::array<QColor, 9> colours = meshColours(palette);
    const QColor base = ground();
    // Each pixel mixes the nine colours, weighted by closeness to their points (a smooth
    // stand-in for the mesh's patches), then lies over the ground at the mixed opacity.
    std::array<double, 9> r{}, g{}, b{}, a{};
    for (int i = 0; i < 9; ++i) {
        a[i] = colours[i].alphaF();
        r[i] = colours[i].redF() * a[i];
        g[i] = colours[i].greenF() * a[i];
        b[i] = colours[i].blueF() * a[i];
    }
    const double br = base.redF(), bg = base.greenF(), bb = base.blueF();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double v = (y + 0.5) / image.height();
        for (int x = 0; x < image.width(); ++x) {
            const double u = (x + 0.5) / image.width();
            double sw = 0, sr = 0, sg = 0, sb = 0, sa = 0;
            for (int i = 0; i < 9; ++i) {
                const double dx = u - points[i].x();
                const double dy = v - points[i].y();
                const double w = 1.0 / (dx * dx + dy * dy + 0.02);
                const double w2 = w * w;
                sw += w2;
                sr += r[i] * w2;
                sg += g[i] * w2;
                sb += b[i] * w2;
                sa += a[i] * w2;
            }
            sr /= sw;
            sg /= sw;
            sb /= sw;
            sa /= sw;
            auto channel = [](double premultiplied, double alpha, double groundValue) {
                return int(std::lround(std::clamp(premultiplied + groundValue * (1 - alpha), 0.0, 1.0) * 255));
            };
            line[x] = qRgb(channel(sr, sa, br), channel(sg, sa, bg), channel(sb, sa, bb));
        }
    }
    return image;
}

const QImage &Aura::grain()
{
    static const QImage texture = [] {
        QImage image(192, 192, QImage::Format_Grayscale8);
        std::uint64_t state = 0x9E3779B97F4A7C15ULL;
        for (int y = 0; y < 192; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < 192; ++x) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                line[x] = uchar(state >> 56);
            }
        }
        return image;
    }();
    return texture;
}

} // namespace mivel
