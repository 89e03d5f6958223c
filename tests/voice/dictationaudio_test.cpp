// What the microphone's bytes become: 16 kHz mono 16-bit samples from 8-, 16-, 32-bit and float
// inputs of any channel count and rate, the same whether the bytes come at once or in pieces,
// and the level of each buffer.
#include "voice/dictationaudio.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace mivel {
namespace {

using Sample = PcmFormat::Sample;

// `frames` frames of a sine of `hz` at amplitude 0.5 on channel 0; the other channels hold a
// constant -0.9 that must never show.
QByteArray sine(PcmFormat format, int frames, double hz)
{
    QByteArray bytes;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < format.channels; ++ch) {
            const double v = ch == 0 ? 0.5 * std::sin(2 * std::numbers::pi * hz * i / format.rate) : -0.9;
            switch (format.sample) {
            case Sample::UInt8: bytes.append(char(quint8(std::lround(v * 127 + 128)))); break;
            case Sample::Int16: {
                const qint16 s = qint16(std::lround(v * 32767));
                bytes.append(reinterpret_cast<const char *>(&s), 2);
                break;
            }
            case Sample::Int32: {
                const qint32 s = qint32(std::llround(v * 2147483647.0));
                bytes.append(reinterpret_cast<const char *>(&s), 4);
                break;
            }
            case Sample::Float: {
                const float s = float(v);
                bytes.append(reinterpret_cast<const char *>(&s), 4);
                break;
            }
            }
        }
    return bytes;
}

int zeroCrossings(const QVector<qint16> &samples)
{
    int crossings = 0;
    for (qsizetype i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings;
}

TEST(PcmConverter, EveryInputBecomesOneSecondOfTheSameToneAt16kHzMono)
{
    const PcmFormat formats[] = {
        {Sample::Int16, 16000, 1}, {Sample::Int16, 48000, 2}, {Sample::Float, 48000, 2},
        {Sample::Float, 44100, 1}, {Sample::Int32, 32000, 1}, {Sample::UInt8, 8000, 1},
        {Sample::Int16, 22050, 4},
    };
    for (const PcmFormat &format : formats) {
        SCOPED_TRACE(std::to_string(format.rate) + " Hz, " + std::to_string(format.channels) + " ch, sample "
                     + std::to_string(int(format.sample)));
        PcmConverter converter(format);
        const PcmConverter::Out out = converter.push(sine(format, format.rate, 440));
        EXPECT_NEAR(out.samples.size(), 16000, 2);
        // 440 Hz: 880 crossings a second, whatever the input was.
        EXPECT_NEAR(zeroCrossings(out.samples), 880, 4);
        // Amplitude 0.5 on channel 0 only; the other channels' -0.9 never shows.
        const auto [lo, hi] = std::minmax_element(out.samples.cbegin(), out.samples.cend());
        EXPECT_NEAR(*hi / 32767.0, 0.5, 0.03);
        EXPECT_NEAR(*lo / 32767.0, -0.5, 0.03);
        // RMS of a 0.5 sine is 0.354; 8 × that is over 1.
        EXPECT_FLOAT_EQ(out.level, 1.0f);
    }
}

TEST(PcmConverter, BytesInPiecesGiveTheSameSamplesAsAtOnce)
{
    const PcmFormat formats[] = {{Sample::Int16, 48000, 2}, {Sample::Float, 44100, 1}, {Sample::Int16, 16000, 1}};
    for (const PcmFormat &format : formats) {
        SCOPED_TRACE(format.rate);
        const QByteArray bytes = sine(format, format.rate / 2, 300);
        const QVector<qint16> whole = PcmConverter(format).push(bytes).samples;
        PcmConverter pieces(format);
        QVector<qint16> joined;
        // Odd sizes: frames and samples split across pushes.
        for (qsizetype at = 0, size = 1; at < bytes.size(); at += size, size = size * 7 % 1031 + 1)
            joined += pieces.push(bytes.mid(at, size)).samples;
        ASSERT_EQ(joined.size(), whole.size());
        EXPECT_EQ(joined, whole);
    }
    // Found by fuzzing: interpolated rates carried a fractional position from piece to piece,
    // and its rounding made 44.1 kHz floats in pieces of 14 bytes come out other than whole.
    QFile found(qEnvironmentVariable("MIVEL_TEST_FIXTURES")
                + QStringLiteral("/../fuzz/corpus/dictationpcm/regress-interpolated-pieces"));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    const QByteArray bytes = found.readAll().mid(4); // after the fuzz target's four format bytes
    const PcmFormat format{Sample::Float, 44100, 1};
    const QVector<qint16> whole = PcmConverter(format).push(bytes).samples;
    PcmConverter pieces(format);
    QVector<qint16> joined;
    for (qsizetype at = 0; at < bytes.size(); at += 14)
        joined += pieces.push(bytes.mid(at, 14)).samples;
    EXPECT_EQ(joined, whole);
}

TEST(PcmConverter, TheLevelIsEightTimesTheRmsOfChannelZeroAtMostOne)
{
    const PcmFormat format{Sample::Float, 16000, 2};
    auto constant = [&](float v) {
        QByteArray bytes;
        for (int i = 0; i < 2048; ++i) {
            const float pair[2] = {v, 1.0f};
            bytes.append(reinterpret_cast<const char *>(pair), sizeof pair);
        }
        return bytes;
    };
    struct Case {
        float value;
        float level;
    } cases[] = {{0.0f, 0.0f}, {0.01f, 0.08f}, {-0.05f, 0.4f}, {0.2f, 1.0f}};
    for (const Case &c : cases) {
        PcmConverter converter(format);
        EXPECT_NEAR(converter.push(constant(c.value)).level, c.level, 1e-5) << c.value;
    }
    // Not-a-number and out-of-range floats are read as silence and full scale, never as noise.
    PcmConverter converter(format);
    const float nan = std::nanf("");
    QByteArray bad(reinterpret_cast<const char *>(&nan), 4);
    bad.append(QByteArray(4, 0));
    const PcmConverter::Out out = converter.push(bad);
    EXPECT_EQ(out.level, 0.0f);
}

TEST(PcmConverter, AFormatWithoutRateOrChannelsGivesNothing)
{
    EXPECT_TRUE(PcmConverter({Sample::Int16, 0, 1}).push(QByteArray(100, 1)).samples.isEmpty());
    EXPECT_TRUE(PcmConverter({Sample::Int16, 16000, 0}).push(QByteArray(100, 1)).samples.isEmpty());
}

} // namespace
} // namespace mivel
