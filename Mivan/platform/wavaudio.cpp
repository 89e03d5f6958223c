#include "platform/wavaudio.h"

#include <QtEndian>

namespace mivel {

namespace {

quint32 le32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint16 le16(const char *p) { return qFromLittleEndian<quint16>(p); }

} // namespace

std::optional<WavAudio> WavAudio::read(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    const char *data = bytes.constData();
    const qint64 size = bytes.size();
    qint64 at = 12;
    std::optional<WavAudio> format;
    while (at + 8 <= size) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 stated = le32(data + at + 4);
        const qint64 body = at + 8;
        const qint64 left = size - body;
        if (id == "fmt ") {
            if (stated < 16 || left < 16)
                return std::nullopt;
            const quint16 tag = le16(data + body);
            WavAudio w;
            w.channels = le16(data + body + 2);
            w.sampleRate = int(qMin<quint32>(le32(data + body + 4), 1'000'000));
            w.bitsPerSample = le16(data + body + 14);
            if (tag != 1 || (w.channels != 1 && w.channels != 2) || (w.bitsPerSample != 8 && w.bitsPerSample != 16)
                || w.sampleRate < 1000)
                return std::nullopt;
            format = w;
        } else if (id == "data") {
            if (!format)
                return std::nullopt;
            // A size the writer could not know runs to the end of what was written.
            const qint64 length = (stated == 0 || stated == 0xFFFFFFFFu || qint64(stated) > left) ? left : qint64(stated);
            WavAudio w = *format;
            const qint64 whole = length - length % w.bytesPerFrame();
            w.samples = bytes.mid(body, whole);
            return w;
        }
        // Chunks are padded to an even length.
        const qint64 next = body + qint64(stated) + (stated & 1u);
        if (next <= at || next > size)
            return std::nullopt;
        at = next;
    }
    return std::nullopt;
}

} // namespace mivel
