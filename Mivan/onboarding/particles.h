#pragma once

// The particle cloud above the first-run window (2,400 dots) and the dashboard's orb (640): nine
// shapes, where particle i of n sits at time t, and the fixed per-particle hash that gives every
// dot its colour, size, twinkle and place. Pure double-precision arithmetic, compiled in one
// unit without floating-point contraction, so both renderers place every dot identically on
// every launch. Time is in seconds since 2001-01-01 00:00:00 UTC.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mivel {

enum class ParticleShape { Sphere, Galaxy, Wave, Burst, Circling, Rings, Helix, Stream, Torus };
inline constexpr std::size_t kShapeCount = 9;

struct ParticlePoint {
    double x = 0; // right
    double y = 0; // up
    double z = 0; // away from the viewer
    bool operator==(const ParticlePoint &) const = default;
};

// fract(sin(12.9898 i + 78.233 k) * 43758.5453), in [0, 1).
[[nodiscard]] double particleNoise(int i, int k);

// Particle i (0 ... n-1) of n (n >= 1; a smaller n is taken as 1) of `shape` at time t.
[[nodiscard]] ParticlePoint particlePosition(ParticleShape shape, int i, int n, double t);

// One dot to draw: its centre and radius in pixels, its colour and opacity.
struct ParticleDot {
    float x = 0;
    float y = 0;
    float radius = 0;
    std::uint32_t rgb = 0; // 0xRRGGBB
    float opacity = 0;
};

// The morph between two shapes: started when the shape changed, eased over 1.6 s.
struct ParticleMorph {
    ParticleShape from = ParticleShape::Sphere;
    ParticleShape to = ParticleShape::Sphere;
    double changedAt = -1e300; // none seen yet: the morph is over

    // The watcher of the wanted shape: the first call sets both ends to `shape`; a later one
    // morphs from the previous target. A shape equal to the target changes nothing.
    void shapeChanged(ParticleShape shape, double now);
    // 0 ... 1, the cubic ease-in-out of the morph.
    [[nodiscard]] double progress(double now) const;
};

struct ParticleLayer {
    bool glow = false; // the blurred layer: every third dot, larger, at half opacity
    bool dark = true;  // the colour scheme
};

// How far above or below the centre a shape's dots reach on screen, in units of the drawing
// scale, over its motion (the largest |y| × perspective seen).
[[nodiscard]] double particleReach(ParticleShape shape);

// The dots of one layer of a frame of `count` particles in a canvas of w × h points, in drawing
// order (later dots over earlier ones), written to `out` (at most `capacity`). Returns how many
// were written: none for a count of 0 or less; dots too close to the camera are left out. The
// cloud is drawn at 0.37 × the smaller side, or smaller where the shape would leave the canvas.
int particleDots(const ParticleMorph &morph, int count, double t, double w, double h, ParticleLayer layer,
                 ParticleDot *out, int capacity);

// The palette: 0xRRGGBB of a dot with noise u in the scheme.
[[nodiscard]] std::uint32_t particleColour(double u, bool dark);

} // namespace mivel
