#include "onboarding/particlerenderer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel {

namespace {

constexpr double kGlowScale = 0.25; // the glow layer is drawn at a quarter of the resolution
constexpr double kGlowRadius = 10;  // points

// Draws the dots straight into the premultiplied pixels: each an antialiased disc (coverage
// from the distance to its edge), added up (plus-lighter) or laid over (source-over). Small
// discs this way cost a few dozen pixel writes each, far less than a painter's path fill.
void splatDots(QImage &image, const ParticleDot *dots, int count, double scale, bool additive)
{
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto *pixels = reinterpret_cast<quint32 *>(image.bits());
    for (int i = 0; i < count; ++i) {
        const ParticleDot &d = dots[i];
        const float opacity = std::clamp(d.opacity, 0.0f, 1.0f);
        if (opacity <= 0)
            continue;
        const float cx = float(d.x * scale);
        const float cy = float(d.y * scale);
        const float r = std::max(0.35f, float(d.radius * scale));
        const int x0 = std::max(0, int(std::floor(cx - r - 1)));
        const int x1 = std::min(width - 1, int(std::ceil(cx + r + 1)));
        const int y0 = std::max(0, int(std::floor(cy - r - 1)));
        const int y1 = std::min(height - 1, int(std::ceil(cy + r + 1)));
        if (x0 > x1 || y0 > y1)
            continue;
        const float red = float((d.rgb >> 16) & 0xff);
        const float green = float((d.rgb >> 8) & 0xff);
        const float blue = float(d.rgb & 0xff);
        // A disc smaller than a pixel spreads its area over that pixel instead.
        const float area = r < 0.5f ? 4 * r * r : 1.0f;
        for (int y = y0; y <= y1; ++y) {
            quint32 *row = pixels + y * stride;
            const float dy = float(y) + 0.5f - cy;
            for (int x = x0; x <= x1; ++x) {
                const float dx = float(x) + 0.5f - cx;
                const float distance = std::sqrt(dx * dx + dy * dy);
                float coverage = std::clamp(std::max(r, 0.5f) + 0.5f - distance, 0.0f, 1.0f) * area;
                if (coverage <= 0)
                    continue;
                const float a = coverage * opacity;
                const quint32 dst = row[x];
                const float da = float(dst >> 24);
                const float dr = float((dst >> 16) & 0xff);
                const float dg = float((dst >> 8) & 0xff);
                const float db = float(dst & 0xff);
                float na, nr, ng, nb;
                if (additive) {
                    na = std::min(255.0f, da + 255 * a);
                    nr = std::min(255.0f, dr + red * a);
                    ng = std::min(255.0f, dg + green * a);
                    nb = std::min(255.0f, db + blue * a);
                } else {
                    const float keep = 1 - a;
                    na = 255 * a + da * keep;
                    nr = red * a + dr * keep;
                    ng = green * a + dg * keep;
                    nb = blue * a + db * keep;
                }
                row[x] = (quint32(na + 0.5f) << 24) | (quint32(nr + 0.5f) << 16) | (quint32(ng + 0.5f) << 8) |
                         quint32(nb + 0.5f);
            }
        }
    }
}

// One pass of a running-sum box blur along rows (or columns) of `lines` lines of `length`
// pixels, `step` apart within a line and `stride` apart between lines.
void blurPass(quint32 *pixels, int lines, int length, qsizetype step, qsizetype stride, int radius,
              std::vector<quint32> &scratch)
{
    scratch.resize(std::size_t(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        quint32 *p = pixels + line * stride;
        for (int i = 0; i < length; ++i)
            scratch[std::size_t(i)] = p[i * step];
        std::array<int, 4> sum{};
        auto add = [&](int index, int sign) {
            if (index < 0 || index >= length)
                return;
            const quint32 v = scratch[std::size_t(index)];
            sum[0] += sign * int((v >> 24) & 0xff);
            sum[1] += sign * int((v >> 16) & 0xff);
            sum[2] += sign * int((v >> 8) & 0xff);
            sum[3] += sign * int(v & 0xff);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            p[i * step] = (quint32(sum[0] / window) << 24) | (quint32(sum[1] / window) << 16) |
                          (quint32(sum[2] / window) << 8) | quint32(sum[3] / window);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

void boxBlur(QImage &image, int radius, std::vector<quint32> &scratch)
{
    if (radius <= 0 || image.isNull())
        return;
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    auto *pixels = reinterpret_cast<quint32 *>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    for (int pass = 0; pass < 2; ++pass) {
        blurPass(pixels, image.height(), image.width(), 1, stride, radius, scratch);
        blurPass(pixels, image.width(), image.height(), stride, 1, radius, scratch);
    }
}

const QImage &ParticleRenderer::render(const ParticleMorph &morph, int count, double t, QSize size,
                                       double devicePixelRatio, bool dark)
{
    const QSize pixels(std::max(1, int(std::ceil(size.width() * devicePixelRatio))),
                       std::max(1, int(std::ceil(size.height() * devicePixelRatio))));
    if (m_image.size() != pixels) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_glow = QImage((QSizeF(pixels) * kGlowScale).toSize().expandedTo(QSize(1, 1)),
                        QImage::Format_ARGB32_Premultiplied);
    }
    m_image.fill(Qt::transparent);
    m_glow.fill(Qt::transparent);
    m_glowCount = m_sharpCount = 0;
    const double w = size.width();
    const double h = size.height();
    m_dots.resize(std::size_t(std::max(count, 0)));
    if (count <= 0 || w <= 0 || h <= 0)
        return m_image;

    // The glow: a third of the dots, drawn small and blurred once as a layer.
    m_glowCount = particleDots(morph, count, t, w, h, {true, dark}, m_dots.data(), int(m_dots.size()));
    splatDots(m_glow, m_dots.data(), m_glowCount, m_glow.width() / w, dark);
    boxBlur(m_glow, std::max(1, int(std::lround(kGlowRadius * devicePixelRatio * kGlowScale / 1.7))), m_scratch);
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(dark ? 0.9 : 0.45);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), m_glow);
    }
    m_sharpCount = particleDots(morph, count, t, w, h, {false, dark}, m_dots.data(), int(m_dots.size()));
    splatDots(m_image, m_dots.data(), m_sharpCount, devicePixelRatio, dark);
    return m_image;
}

} // namespace mivel
