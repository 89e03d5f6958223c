// The LZFSE codec: decoding streams of the format's reference encoder, and compressing a mixed
// 64 MB buffer the way backups do, one 4 MiB chunk at a time.
#include "backup/lzfse/lzfse.h"
#include "backup/lzfse/lzfsetesting.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mivel::lzfse;

void decodeReference(benchmark::State &state, const char *name)
{
    const auto plain = test::referenceFile(QString::fromLatin1(name), QStringLiteral(MIVEL_FIXTURES_DIR));
    const auto packed = test::referenceFile(QString::fromLatin1(name) + QStringLiteral(".lzfse"),
                                            QStringLiteral(MIVEL_FIXTURES_DIR));
    if (!plain || !packed) {
        state.SkipWithError("reference stream missing");
        return;
    }
    for (auto _ : state) {
        auto out = decompress(*packed, plain->size());
        if (!out || *out != *plain) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * plain->size());
}
BENCHMARK_CAPTURE(decodeReference, mixed_6m, "mixed-6m.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeReference, settings_json, "settings-json.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeReference, random_64k, "random-64k.bin")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(decodeReference, repeated_words_150k, "repeated-words-150k.txt")->Unit(benchmark::kMicrosecond);

const QByteArray &mixed64()
{
    static const QByteArray buffer = test::mixedBuffer(64 << 20, 42);
    return buffer;
}

constexpr qsizetype kChunk = 4 << 20;

void encodeMixed(benchmark::State &state)
{
    const QByteArray &input = mixed64();
    qsizetype packedSize = 0;
    for (auto _ : state) {
        packedSize = 0;
        for (qsizetype at = 0; at < input.size(); at += kChunk) {
            const auto packed = compress(QByteArrayView(input).sliced(at, std::min(kChunk, input.size() - at)));
            packedSize += packed ? packed->size() : 0;
        }
    }
    state.SetBytesProcessed(state.iterations() * input.size());
    state.counters["ratio"] = double(packedSize) / double(input.size());
}
BENCHMARK(encodeMixed)->Unit(benchmark::kMillisecond);

void decodeMixed(benchmark::State &state)
{
    const QByteArray &input = mixed64();
    std::vector<QByteArray> chunks;
    for (qsizetype at = 0; at < input.size(); at += kChunk)
        chunks.push_back(*compress(QByteArrayView(input).sliced(at, std::min(kChunk, input.size() - at))));
    for (auto _ : state) {
        for (const QByteArray &c : chunks)
            benchmark::DoNotOptimize(decompress(c, kChunk));
    }
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(decodeMixed)->Unit(benchmark::kMillisecond);

// The reference streams' plain files compressed by this writer: MB/s and ratio, beside the
// reference encoder's ratio.
void encodeReference(benchmark::State &state, const char *name)
{
    const auto plain = test::referenceFile(QString::fromLatin1(name), QStringLiteral(MIVEL_FIXTURES_DIR));
    const auto packed = test::referenceFile(QString::fromLatin1(name) + QStringLiteral(".lzfse"),
                                            QStringLiteral(MIVEL_FIXTURES_DIR));
    if (!plain || !packed) {
        state.SkipWithError("reference file missing");
        return;
    }
    qsizetype size = 0;
    for (auto _ : state) {
        const auto out = compress(*plain);
        size = out ? out->size() : 0;
    }
    state.SetBytesProcessed(state.iterations() * plain->size());
    state.counters["ratio"] = double(size) / double(plain->size());
    state.counters["reference_ratio"] = double(packed->size()) / double(plain->size());
}
BENCHMARK_CAPTURE(encodeReference, mixed_6m, "mixed-6m.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeReference, settings_json, "settings-json.json")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
