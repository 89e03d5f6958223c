#include "onboarding/particlerenderer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace mivel {

namespace {

constexpr double kGlowScale = 0.25; // the glow layer is drawn at a quarter of the resolution
constexpr double kGlowRadius = 10;  // points

void drawDots(QPainter &painter, const ParticleDot *dots, int count)
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const ParticleDot &d = dots[i];
        if (d.opacity <= 0)
            continue;
        QColor colour = QColor::fromRgb(d.rgb);
        colour.setAlphaF(std::clamp(d.opacity, 0.0f, 1.0f));
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(d.x, d.y), d.radius, d.radius);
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

    const QPainter::CompositionMode blend = dark ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_SourceOver;
    // The glow: a third of the dots, drawn small and blurred once as a layer.
    m_glowCount = particleDots(morph, count, t, w, h, {true, dark}, m_dots.data(), int(m_dots.size()));
    {
        QPainter painter(&m_glow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(blend);
        painter.scale(m_glow.width() / w, m_glow.height() / h);
        drawDots(painter, m_dots.data(), m_glowCount);
    }
    boxBlur(m_glow, std::max(1, int(std::lround(kGlowRadius * devicePixelRatio * kGlowScale / 1.7))), m_scratch);

    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(dark ? 0.9 : 0.45);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), m_glow);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(blend);
    painter.scale(devicePixelRatio, devicePixelRatio);
    m_sharpCount = particleDots(morph, count, t, w, h, {false, dark}, m_dots.data(), int(m_dots.size()));
    drawDots(painter, m_dots.data(), m_sharpCount);
    return m_image;
}

} // namespace mivel
