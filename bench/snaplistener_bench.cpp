// The double-snap analysis runs on every sample the microphone gives while snapping is on, for
// as long as the app runs, so its cost is processor time taken from everything else.
//
// - SnapDetectorRealTime/<rate>: ten seconds of a room with speech-like bursts and two double
//   snaps, fed in pieces of 10 ms as a sound server hands them over. Counter: the real-time
//   factor (seconds of processor per second of sound). Target: under 0.005 (half a percent of
//   one core) at 48 kHz.
#include "voice/snaplistener.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Pink-ish room noise, a syllable every 0.3 s (a 180 Hz tone with a gentle start and end) and
// snaps (a 40 ms burst of differentiated noise, decaying fast) at 2.0/2.4 s and 7.0/7.3 s.
std::vector<float> scene(int rate)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const std::size_t length = static_cast<std::size_t>(rate) * 10;
    std::vector<float> samples(length);
    float low = 0;
    for (std::size_t i = 0; i < length; ++i) {
        low = 0.98f * low + 0.02f * noise(random);
        samples[i] = 0.002f * low;
        const double t = static_cast<double>(i) / rate;
        const double syllable = std::fmod(t, 0.3);
        if (t > 4.0 && t < 6.0 && syllable < 0.2)
            samples[i] += static_cast<float>(0.1 * std::sin(syllable / 0.2 * M_PI) * std::sin(2 * M_PI * 180 * t));
    }
    for (const double at : {2.0, 2.4, 7.0, 7.3}) {
        const std::size_t start = static_cast<std::size_t>(at * rate);
        float last = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(0.04 * rate) && start + k < length; ++k) {
            const float white = noise(random);
            const float decay = std::exp(-static_cast<float>(k) / (0.004f * rate));
            samples[start + k] += 0.3f * (white - last) * decay;
            last = white;
        }
    }
    return samples;
}

void SnapDetectorRealTime(benchmark::State &state)
{
    const int rate = static_cast<int>(state.range(0));
    const std::vector<float> samples = scene(rate);
    const std::size_t piece = static_cast<std::size_t>(rate / 100);
    std::size_t doubles = 0;
    for (auto _ : state) {
        mivel::SnapDetector detector(rate);
        doubles = 0;
        for (std::size_t at = 0; at < samples.size(); at += piece)
            doubles += detector
                           .feed(std::span<const float>(samples).subspan(at, std::min(piece, samples.size() - at)))
                           .size();
        benchmark::DoNotOptimize(doubles);
    }
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 10.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["double_snaps"] = static_cast<double>(doubles);
}
BENCHMARK(SnapDetectorRealTime)->Arg(16000)->Arg(48000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
