// fuzz-sources: app/eventstream.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=8192
//
// libFuzzer target for the server-sent events reader (a hosted engine's or a remote MCP
// service's stream). The first byte picks the event cap, the second how the stream is cut into
// pieces; the rest is the stream. Read whole and read in pieces, it must give the same events,
// the same retry and the same overflow, and no event may hold more than the cap.
#include "app/eventstream.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    QList<mivel::ServerSentEvent> events;
    bool overflowed = false;
    std::optional<qint64> retry;
};

Outcome readAll(mivel::EventStreamReader &reader, QList<mivel::ServerSentEvent> events)
{
    while (auto event = reader.next())
        events.append(*event);
    return {events, reader.overflowed(), reader.retry()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype cap = 16 + qsizetype(data[0]) * 16;
    std::uint32_t cut = data[1] | 1u;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);

    mivel::EventStreamReader whole(cap);
    whole.append(stream);
    const Outcome once = readAll(whole, {});

    mivel::EventStreamReader pieces(cap);
    QList<mivel::ServerSentEvent> events;
    for (qsizetype at = 0; at < stream.size();) {
        cut = cut * 1103515245u + 12345u;
        const qsizetype n = std::min<qsizetype>(1 + (cut >> 16) % 16, stream.size() - at);
        pieces.append(stream.sliced(at, n));
        at += n;
        // Events are taken between pieces too, as a reply handler does.
        while (auto event = pieces.next())
            events.append(*event);
    }
    const Outcome cutUp = readAll(pieces, events);

    if (once.events != cutUp.events || once.overflowed != cutUp.overflowed || once.retry != cutUp.retry)
        std::abort();
    for (const auto &event : once.events)
        if (event.data.toUtf8().size() > cap + 3 * cap) // U+FFFD is 3 bytes for one bad byte
            std::abort();
    return 0;
}
