// The particle shapes and the frames drawn from them: the places each shape puts its dots,
// the same cloud for the same time on every call, the morph's start and restart rules, and the
// dots each layer draws.
#include "onboarding/particlerenderer.h"
#include "onboarding/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace mivel;

namespace {

constexpr double kEps = 1e-9;

double length(ParticlePoint p)
{
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// Undoes the tilt about the horizontal axis by a.
ParticlePoint untilt(ParticlePoint p, double a)
{
    const double c = std::cos(-a);
    const double s = std::sin(-a);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}

} // namespace

TEST(ParticleNoise, IsAFixedValueInTheUnitRange)
{
    for (int i = 0; i < 3000; i += 7) {
        for (int k : {1, 4, 9, 13}) {
            const double v = particleNoise(i, k);
            EXPECT_GE(v, 0.0);
            EXPECT_LT(v, 1.0);
            EXPECT_EQ(v, particleNoise(i, k));
        }
    }
    // fract(sin(0) * 43758.5453) = 0 for particle 0 of use 0.
    EXPECT_EQ(particleNoise(0, 0), 0.0);
    EXPECT_NEAR(particleNoise(1, 0), std::sin(12.9898) * 43758.5453 - std::floor(std::sin(12.9898) * 43758.5453), 1e-9);
}

// A point depends on its inputs alone: not on what was asked before (another shape, time, count
// or particle), nor on the thread asking (the two renderers draw on different threads).
TEST(ParticlePosition, EqualInputsGiveBitForBitEqualPoints)
{
    const double t = 8.1e8 + 0.123; // about now, in seconds since 2001
    const int shapes = int(ParticleShape::Torus) + 1;
    const std::vector<int> particles{0, 1, 599, 2399};
    // First asked in order, each right after a different shape, time and count.
    std::vector<ParticlePoint> first;
    for (int shape = 0; shape < shapes; ++shape) {
        for (int i : particles) {
            (void)particlePosition(ParticleShape((shape + 4) % shapes), 2399 - i, 640, t + 7.5);
            first.push_back(particlePosition(ParticleShape(shape), i, 2400, t));
        }
    }
    // Then in the opposite order, on another thread: whole frames of other times in between,
    // and each point right after another shape's (and another count's) at the same time.
    std::vector<ParticlePoint> second(first.size());
    std::thread other([&] {
        for (int shape = shapes - 1; shape >= 0; --shape) {
            for (int k = 0; k < 2400; k += 97)
                (void)particlePosition(ParticleShape(shape), k, 2400, t - 3600 + k);
            for (std::size_t j = particles.size(); j-- > 0;) {
                (void)particlePosition(ParticleShape((shape + 1) % shapes), particles[j], 640, t);
                second[std::size_t(shape) * particles.size() + j] =
                    particlePosition(ParticleShape(shape), particles[j], 2400, t);
            }
        }
    });
    other.join();
    for (std::size_t n = 0; n < first.size(); ++n) {
        const int shape = int(n / particles.size());
        const int i = particles[n % particles.size()];
        const ParticlePoint &a = first[n];
        const ParticlePoint &b = second[n];
        // Bit for bit: the same doubles, not nearly the same.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "shape " << shape << " particle " << i;
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
        EXPECT_LT(length(a), 2.6) << "shape " << shape << " particle " << i;
    }
}

TEST(ParticlePosition, SphereOfOneSitsOnTheEquatorAndTheFirstOfManyNearTheTop)
{
    // n = 1: h = 0, r = 1, so the point has the length of its breathing factor.
    const ParticlePoint only = particlePosition(ParticleShape::Sphere, 0, 1, 0);
    const double s = (1 + 0.035 * std::sin(0.0)) * (1 + 0.06 * (particleNoise(0, 15) - 0.5));
    EXPECT_NEAR(length(only), s, kEps);
    EXPECT_NEAR(untilt(only, 0.38).y, 0, kEps);
    const ParticlePoint top = particlePosition(ParticleShape::Sphere, 0, 2400, 0);
    EXPECT_NEAR(top.y, std::cos(0.38), 0.03);
}

TEST(ParticlePosition, WaveLaysOutItsGridAndFurtherRows)
{
    // n = 100: a 10 × 10 grid from −1.5 to 1.2 in steps of 0.3, before the tilt.
    for (int i : {0, 9, 10, 55, 99}) {
        const ParticlePoint p = untilt(particlePosition(ParticleShape::Wave, i, 100, 0), 0.95);
        EXPECT_NEAR(p.x, (i % 10) * 0.3 - 1.5, kEps);
        EXPECT_NEAR(p.z, (i / 10) * 0.3 - 1.5, kEps);
    }
    // n = 150: side 12, and a thirteenth row of six particles at w = 1.5.
    for (int i = 144; i < 150; ++i) {
        const ParticlePoint p = untilt(particlePosition(ParticleShape::Wave, i, 150, 0), 0.95);
        EXPECT_NEAR(p.z, 1.5, kEps);
        EXPECT_NEAR(p.x, (i - 144) / 12.0 * 3 - 1.5, kEps);
    }
    // n = 2: side 1, every particle at u = −1.5, rows 3 apart.
    EXPECT_NEAR(untilt(particlePosition(ParticleShape::Wave, 1, 2, 0), 0.95).z, 1.5, kEps);
    EXPECT_NEAR(untilt(particlePosition(ParticleShape::Wave, 1, 2, 0), 0.95).x, -1.5, kEps);
}

TEST(ParticlePosition, RingsCirclingAndStreamKeepTheirRoles)
{
    const double t = 5.5;
    for (int i : {0, 3, 6, 300}) {
        const double d = (particleNoise(i, 2) - 0.5) * 0.08;
        EXPECT_NEAR(length(particlePosition(ParticleShape::Rings, i, 2400, t)), std::sqrt(0.36 + d * d), kEps);
    }
    EXPECT_NEAR(length(particlePosition(ParticleShape::Rings, 1, 2400, t)), std::sqrt(0.81 + std::pow((particleNoise(1, 2) - 0.5) * 0.08, 2)), kEps);
    // Every fourth particle is the small core of radius 0.28; the others loop at radius 1.15.
    EXPECT_NEAR(length(particlePosition(ParticleShape::Circling, 3, 2400, t)), 0.28, kEps);
    EXPECT_NEAR(length(particlePosition(ParticleShape::Circling, 4, 2400, t)), 1.15, kEps);
    // At t = 0 a stream particle sits at x = 3.4 N(i, 1) − 1.7, and drifts 0.306 per second.
    for (int i : {0, 17, 2000}) {
        EXPECT_NEAR(particlePosition(ParticleShape::Stream, i, 2400, 0).x, 3.4 * particleNoise(i, 1) - 1.7, kEps);
        const double later = particlePosition(ParticleShape::Stream, i, 2400, 1).x;
        const double expected = 3.4 * std::fmod(particleNoise(i, 1) + 0.09, 1.0) - 1.7;
        EXPECT_NEAR(later, expected, kEps);
    }
}

TEST(ParticleMorph, FirstShowingMorphsInPlaceAndLaterChangesStartFromTheTarget)
{
    ParticleMorph morph;
    EXPECT_EQ(morph.progress(100), 1.0) << "no shape seen yet: no morph";
    morph.shapeChanged(ParticleShape::Galaxy, 100);
    EXPECT_EQ(morph.from, ParticleShape::Galaxy);
    EXPECT_EQ(morph.to, ParticleShape::Galaxy);
    EXPECT_EQ(morph.progress(100), 0.0);
    EXPECT_NEAR(morph.progress(100.8), 0.5, 1e-12);
    EXPECT_EQ(morph.progress(101.6), 1.0);

    morph.shapeChanged(ParticleShape::Wave, 102);
    // A change 0.8 s into the morph starts again from the previous target, not from the mix.
    morph.shapeChanged(ParticleShape::Torus, 102.8);
    EXPECT_EQ(morph.from, ParticleShape::Wave);
    EXPECT_EQ(morph.to, ParticleShape::Torus);
    EXPECT_EQ(morph.progress(102.8), 0.0);
    // The shape it already has does not restart it.
    morph.shapeChanged(ParticleShape::Torus, 103.6);
    EXPECT_EQ(morph.changedAt, 102.8);
}

TEST(ParticleDots, EachLayerDrawsItsShareOfTheCloud)
{
    ParticleMorph morph;
    morph.shapeChanged(ParticleShape::Sphere, 0);
    std::vector<ParticleDot> dots(2400);
    EXPECT_EQ(particleDots(morph, 0, 10, 820, 290, {false, true}, dots.data(), 2400), 0);
    EXPECT_EQ(particleDots(morph, -5, 10, 820, 290, {true, true}, dots.data(), 2400), 0);
    EXPECT_EQ(particleDots(morph, 1, 10, 820, 290, {true, true}, dots.data(), 2400), 1);
    EXPECT_EQ(particleDots(morph, 1, 10, 820, 290, {false, true}, dots.data(), 2400), 1);
    // The sphere never comes near the camera: every third dot glows, every dot is sharp.
    EXPECT_EQ(particleDots(morph, 2400, 10, 820, 290, {true, true}, dots.data(), 2400), 800);
    EXPECT_EQ(particleDots(morph, 2400, 10, 820, 290, {false, true}, dots.data(), 2400), 2400);
    for (const ParticleDot &d : dots) {
        EXPECT_GE(d.opacity, 0.f);
        EXPECT_LE(d.opacity, 1.f);
        EXPECT_GT(d.radius, 0.f);
    }
    // A dot's colour is its own in every frame; the scheme picks the palette.
    std::vector<ParticleDot> later(2400);
    particleDots(morph, 2400, 55, 820, 290, {false, true}, later.data(), 2400);
    for (int i = 0; i < 2400; i += 97)
        EXPECT_EQ(dots[std::size_t(i)].rgb, later[std::size_t(i)].rgb);
    EXPECT_EQ(particleColour(0.1, true), 0xA78BFAu);
    EXPECT_EQ(particleColour(0.1, false), 0x7C3AEDu);
    EXPECT_EQ(particleColour(0.95, true), 0xFFFFFFu);
    EXPECT_EQ(particleColour(0.8, false), 0x4F46E5u);
}

TEST(ParticleDots, EveryShapeStaysInsideTheHeroOfEveryStep)
{
    // The first-run hero is 820 wide and 180, 210 or 290 high; the shapes turn, wave and morph.
    std::vector<ParticleDot> dots(2400);
    for (std::size_t s = 0; s < kShapeCount; ++s) {
        for (const double h : {180.0, 210.0, 290.0}) {
            for (const double t : {0.0, 3.3, 7.9, 12.5, 31.0, 123.4}) {
                for (const bool morphing : {false, true}) {
                    ParticleMorph morph;
                    morph.shapeChanged(ParticleShape::Torus, 0);
                    // Half-way through a morph the dots swell most.
                    morph.shapeChanged(ParticleShape(s), morphing ? t - 0.8 : -100);
                    const int made = particleDots(morph, 2400, t, 820, h, {false, true}, dots.data(), 2400);
                    float top = float(h), bottom = 0;
                    for (int i = 0; i < made; ++i) {
                        top = std::min(top, dots[std::size_t(i)].y);
                        bottom = std::max(bottom, dots[std::size_t(i)].y);
                    }
                    EXPECT_GE(top, 0.f) << "shape " << s << " at height " << h << ", t " << t << (morphing ? " morphing" : "");
                    EXPECT_LE(bottom, float(h)) << "shape " << s << " at height " << h << ", t " << t;
                }
            }
        }
    }
    // A shape that fits keeps the size it always had: 0.37 of the smaller side.
    ParticleMorph sphere;
    sphere.shapeChanged(ParticleShape::Sphere, 0);
    ParticleDot one;
    ASSERT_EQ(particleDots(sphere, 1, 10, 820, 290, {false, true}, &one, 1), 1);
    const ParticlePoint at = particlePosition(ParticleShape::Sphere, 0, 1, 10);
    EXPECT_NEAR(one.x, 410 + at.x * 0.37 * 290 * 3.4 / (at.z + 3.4), 0.01);
}

TEST(ParticleRenderer, DrawsTheCloudLitOnATransparentGround)
{
    ParticleMorph morph;
    morph.shapeChanged(ParticleShape::Torus, 0);
    ParticleRenderer renderer;
    const QImage &image = renderer.render(morph, 2400, 30, QSize(400, 200), 1.0, true);
    ASSERT_EQ(image.size(), QSize(400, 200));
    EXPECT_EQ(renderer.glowDots(), 800);
    int lit = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            lit += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(lit, 500) << "the cloud is drawn";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners stay clear";
    // A count of 0 draws nothing at all.
    const QImage &empty = renderer.render(morph, 0, 30, QSize(400, 200), 1.0, true);
    EXPECT_EQ(empty.pixel(200, 100), 0u);
}
