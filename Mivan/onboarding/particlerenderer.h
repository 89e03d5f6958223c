#pragma once

// Draws frames of the particle cloud into an image: the glow layer (every third dot, larger,
// at half opacity, blurred once as a whole at a quarter of the resolution) under the sharp
// layer; in the dark scheme dots add up (plus-lighter), in the light one they blend normally.
// The drawing is CPU work on the calling thread; the scene graph shows the image as one
// texture, which both the software and the hardware renderers draw.

#include "onboarding/particles.h"

#include <QImage>
#include <QSize>

#include <vector>

namespace mivel {

class ParticleRenderer
{
public:
    // Draws the frame at time t (seconds since 2001) into an image of `size` points at
    // `devicePixelRatio`; the image is reused from frame to frame.
    const QImage &render(const ParticleMorph &morph, int count, double t, QSize size, double devicePixelRatio,
                         bool dark);
    [[nodiscard]] const QImage &image() const { return m_image; }
    // The dots drawn in the last frame: glow and sharp.
    [[nodiscard]] int glowDots() const { return m_glowCount; }
    [[nodiscard]] int sharpDots() const { return m_sharpCount; }

private:
    std::vector<ParticleDot> m_dots;
    QImage m_image;
    QImage m_glow;
    std::vector<quint32> m_scratch;
    int m_glowCount = 0;
    int m_sharpCount = 0;
};

// A separable box blur of `radius` pixels, run twice (close to a Gaussian), on a premultiplied
// ARGB image in place.
void boxBlur(QImage &image, int radius, std::vector<quint32> &scratch);

} // namespace mivel
