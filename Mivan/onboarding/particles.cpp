#include "onboarding/particles.h"

// Built with -ffp-contract=off and without fast-math (CMakeLists): the positions must be the
// same bit for bit wherever they are computed.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivel {

namespace {

constexpr double kPi = std::numbers::pi;

double fract(double v)
{
    return v - std::floor(v);
}

// Tilt about the horizontal axis by a.
ParticlePoint tilt(ParticlePoint p, double a)
{
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

// Turn about the vertical axis by b.
ParticlePoint turn(ParticlePoint p, double b)
{
    const double c = std::cos(b);
    const double s = std::sin(b);
    return {p.x * c + p.z * s, p.y, p.z * c - p.x * s};
}

// A random direction of particle i from three noise uses.
ParticlePoint direction(int i, int k1, int k2, int k3)
{
    const double x = particleNoise(i, k1) - 0.5;
    const double y = particleNoise(i, k2) - 0.5;
    const double z = particleNoise(i, k3) - 0.5;
    double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        length = 1;
    return {x / length, y / length, z / length};
}

ParticlePoint scaled(ParticlePoint p, double s)
{
    return {p.x * s, p.y * s, p.z * s};
}

} // namespace

double particleNoise(int i, int k)
{
    return fract(std::sin(12.9898 * double(i) + 78.233 * double(k)) * 43758.5453);
}

ParticlePoint particlePosition(ParticleShape shape, int i, int n, double t)
{
    n = std::max(n, 1);
    const double f = double(i) / double(n);
    switch (shape) {
    case ParticleShape::Sphere: {
        const double h = 1 - (double(i) + 0.5) * 2 / double(n);
        const double r = std::sqrt(std::max(0.0, 1 - h * h));
        const double phi = 2.399963 * double(i) + (particleNoise(i, 14) - 0.5) * 0.35;
        const double s = (1 + 0.035 * std::sin(0.37 * double(i) + 1.4 * t)) * (1 + 0.06 * (particleNoise(i, 15) - 0.5));
        const ParticlePoint p{r * std::cos(phi) * s, h * s, r * std::sin(phi) * s};
        return tilt(turn(p, 0.32 * t), 0.38);
    }
    case ParticleShape::Galaxy: {
        const int arm = i % 3;
        const double r = 1.35 * std::sqrt(particleNoise(i, 1));
        const double theta = 3.1 * r + 2.094 * double(arm) + 0.22 * t + (particleNoise(i, 2) - 0.5) * 0.5;
        const double v = (1.4 - r) * (particleNoise(i, 3) - 0.5) * 0.14;
        return tilt({r * std::cos(theta), v, r * std::sin(theta)}, 1.05);
    }
    case ParticleShape::Wave: {
        const int side = std::max(1, int(std::sqrt(double(n))));
        const int column = i % side;
        const int row = i / side; // rows beyond side × side continue at w = 1.5, 1.5 + 3/side, ...
        const double u = double(column) / double(side) * 3 - 1.5;
        const double w = double(row) / double(side) * 3 - 1.5;
        const double height = 0.2 * std::sin(1.5 * t + 2.6 * u) * std::cos(0.9 * t + 1.8 * w);
        return tilt({u, height, w}, 0.95);
    }
    case ParticleShape::Burst: {
        const ParticlePoint d = direction(i, 5, 6, 7);
        const double radius = 0.55 + 0.75 * particleNoise(i, 8) + 0.08 * std::sin(6 * particleNoise(i, 1) + 2 * t);
        return turn(scaled(d, radius), 0.25 * t);
    }
    case ParticleShape::Circling: {
        const int g = i % 4;
        if (g == 3)
            return turn(scaled(direction(i, 1, 2, 3), 0.28), t);
        const double alpha = (0.6 + 0.2 * double(g)) * t + f * 6 * kPi;
        const ParticlePoint p{1.15 * std::cos(alpha), 0, 1.15 * std::sin(alpha)};
        return turn(tilt(p, 1.2 + 0.55 * double(g)), 0.15 * t + 1.1 * double(g));
    }
    case ParticleShape::Rings: {
        static constexpr std::array<double, 3> kRadius{0.6, 0.9, 1.2};
        const int j = i % 3;
        const double alpha = f * 6 * kPi + (j == 1 ? -0.4 : 0.4) * t;
        const double d = (particleNoise(i, 2) - 0.5) * 0.08;
        const ParticlePoint p{kRadius[std::size_t(j)] * std::cos(alpha), kRadius[std::size_t(j)] * std::sin(alpha), d};
        return turn(p, 0.45 * std::sin(0.5 * t));
    }
    case ParticleShape::Helix: {
        const int strand = i % 2;
        const double v = (2 * f - 1) * 1.35;
        const double alpha = kPi * double(strand) + 1.1 * t + 13 * f;
        const double x = 0.55 * std::cos(alpha);
        const double y = v;
        const double c = std::cos(0.5);
        const double s = std::sin(0.5);
        return {x * c - y * s, y * c + x * s, 0.55 * std::sin(alpha)};
    }
    case ParticleShape::Stream: {
        const double p = std::fmod(particleNoise(i, 1) + 0.09 * t, 1.0);
        const double x = 3.4 * p - 1.7;
        const double y = 0.35 * std::sin(2 * kPi * p + t) + (particleNoise(i, 2) - 0.5) * 0.3 * std::sin(kPi * p);
        const double z = (particleNoise(i, 3) - 0.5) * 0.5;
        return {x, y, z};
    }
    case ParticleShape::Torus: {
        const double beta = 0.35 * t + f * 14 * kPi;
        const double gamma = 2 * kPi * particleNoise(i, 1);
        const double rho = 1.05 + 0.16 * std::cos(gamma);
        return tilt({rho * std::cos(beta), 0.16 * std::sin(gamma), rho * std::sin(beta)}, 1.15 + 0.08 * std::sin(0.6 * t));
    }
    }
    return {};
}

void ParticleMorph::shapeChanged(ParticleShape shape, double now)
{
    const bool first = changedAt <= -1e299;
    if (!first && shape == to)
        return;
    from = first ? shape : to;
    to = shape;
    changedAt = now;
}

double ParticleMorph::progress(double now) const
{
    const double e = (now - changedAt) / 1.6;
    if (e < 0)
        return 0;
    if (e < 0.5)
        return 4 * e * e * e;
    if (e < 1) {
        const double a = 2 - 2 * e;
        return 1 - a * a * a / 2;
    }
    return 1;
}

std::uint32_t particleColour(double u, bool dark)
{
    if (u < 0.45)
        return dark ? 0xA78BFA : 0x7C3AED;
    if (u < 0.75)
        return dark ? 0xF0ABFC : 0xC026D3;
    if (u < 0.92)
        return dark ? 0x818CF8 : 0x4F46E5;
    return dark ? 0xFFFFFF : 0x312E81;
}

double particleReach(ParticleShape shape)
{
    // Sampled once per shape, the first time any is asked for: every fourth of 2,400 particles
    // at 40 moments a second apart, as seen through the camera 3.4 units away.
    static const std::array<double, kShapeCount> reach = [] {
        std::array<double, kShapeCount> found{};
        constexpr int n = 2400;
        for (std::size_t s = 0; s < kShapeCount; ++s) {
            double most = 0;
            for (int step = 0; step < 40; ++step) {
                for (int i = 0; i < n; i += 4) {
                    const ParticlePoint q = particlePosition(ParticleShape(s), i, n, double(step));
                    const double depth = q.z + 3.4;
                    if (depth <= 0.3)
                        continue;
                    most = std::max(most, std::abs(q.y) * 3.4 / depth);
                }
            }
            found[s] = most;
        }
        return found;
    }();
    return reach[std::size_t(shape)];
}

int particleDots(const ParticleMorph &morph, int count, double t, double w, double h, ParticleLayer layer,
                 ParticleDot *out, int capacity)
{
    if (count <= 0)
        return 0;
    const double p = morph.progress(t);
    const double bulge = 0.35 * std::sin(kPi * p);
    // The cloud keeps its size unless a shape would reach past the top or bottom edge: then it
    // is drawn smaller, so a short hero shows the whole shape (the morph's swell counted too).
    double scale = 0.37 * std::min(w, h);
    const double reach = std::max(particleReach(morph.from), particleReach(morph.to)) * (1 + bulge) * 1.04;
    const double room = h / 2 - 4;
    if (reach * scale > room && reach > 0)
        scale = std::max(0.0, room / reach);
    const double layerOpacity = layer.glow ? 0.5 : 1.0;
    const int stride = layer.glow ? 3 : 1;
    const double sweep = 1.4 - 2.8 * (std::fmod(t, 6.0) / 6);
    int made = 0;
    for (int i = 0; i < count && made < capacity; i += stride) {
        const ParticlePoint a = particlePosition(morph.from, i, count, t);
        const ParticlePoint b = particlePosition(morph.to, i, count, t);
        const double k = 1 + bulge * particleNoise(i, 9);
        const double x = k * (a.x + (b.x - a.x) * p);
        const double y = k * (a.y + (b.y - a.y) * p);
        const double z = k * (a.z + (b.z - a.z) * p);
        const double depth = z + 3.4;
        if (depth <= 0.3)
            continue;
        const double near = std::clamp((1.6 - z) / 3.2, 0.0, 1.0);
        const double twinkle = 0.65 + 0.35 * std::sin(6.28 * particleNoise(i, 12) + (1.5 + 3 * particleNoise(i, 11)) * t);
        const double highlight = 0.9 * std::max(0.0, 1 - 2.2 * std::abs(y - sweep));
        const double alpha = 0.12 + 0.78 * near;
        const double size = layer.glow ? 2.2 : 0.45 + 1.15 * near;
        const double persp = 3.4 / depth;
        ParticleDot &dot = out[made++];
        dot.x = float(w / 2 + x * scale * persp);
        dot.y = float(h / 2 - y * scale * persp);
        dot.radius = float(persp * size * (particleNoise(i, 13) > 0.97 ? 1.8 : 1.0));
        dot.rgb = particleColour(particleNoise(i, 4), layer.dark);
        dot.opacity = float(std::min(1.0, near * highlight + twinkle * alpha) * layerOpacity);
    }
    return made;
}

} // namespace mivel
