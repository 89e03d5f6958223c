#include "home/tv/protobuf.h"

namespace mivel::tv::pb {

QByteArray varint(std::uint64_t value)
{
    QByteArray out;
    for (;;) {
        const bool more = value > 127;
        out.append(char((value & 0x7f) | (more ? 0x80 : 0)));
        value >>= 7;
        if (!more)
            break;
    }
    return out;
}

QByteArray field(std::int64_t number, std::uint64_t value)
{
    return varint(std::uint64_t(number) << 3 | 0) + varint(value);
}

QByteArray field(std::int64_t number, const QByteArray &bytes)
{
    return varint(std::uint64_t(number) << 3 | 2) + varint(std::uint64_t(bytes.size())) + bytes;
}

QByteArray delimited(const QByteArray &bytes)
{
    return varint(std::uint64_t(bytes.size())) + bytes;
}

std::optional<std::uint64_t> readVarint(const char *bytes, qsizetype size, qsizetype &pos)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (pos >= size)
            return std::nullopt;
        const auto b = std::uint8_t(bytes[pos++]);
        if (i < 9 || (b & 0x7f) <= 1)
            value |= std::uint64_t(b & 0x7f) << (7 * i);
        else
            value |= std::uint64_t(b & 0x01) << 63; // bits beyond 64 dropped
        if ((b & 0x80) == 0)
            return value;
    }
    return std::nullopt; // a tenth byte that still says "more"
}

Message decode(const QByteArray &data)
{
    Message m;
    const char *p = data.constData();
    const qsizetype size = data.size();
    qsizetype pos = 0;
    while (pos < size) {
        const auto key = readVarint(p, size, pos);
        if (!key)
            break;
        const std::int64_t number = std::int64_t(*key >> 3);
        const int wire = int(*key & 7);
        if (wire == 0) {
            const auto v = readVarint(p, size, pos);
            if (!v)
                break;
            m[number] = *v;
        } else if (wire == 2) {
            const auto length = readVarint(p, size, pos);
            if (!length || *length > std::uint64_t(size - pos)) // no overflow: compared with what is left
                break;
            m[number] = data.mid(pos, qsizetype(*length));
            pos += qsizetype(*length);
        } else if (wire == 1) {
            if (size - pos < 8)
                break;
            pos += 8;
        } else if (wire == 5) {
            if (size - pos < 4)
                break;
            pos += 4;
        } else {
            break;
        }
    }
    return m;
}

std::optional<std::uint64_t> number(const Message &m, std::int64_t field)
{
    const auto it = m.find(field);
    if (it == m.end() || !std::holds_alternative<std::uint64_t>(it->second))
        return std::nullopt;
    return std::get<std::uint64_t>(it->second);
}

std::optional<QByteArray> bytes(const Message &m, std::int64_t field)
{
    const auto it = m.find(field);
    if (it == m.end() || !std::holds_alternative<QByteArray>(it->second))
        return std::nullopt;
    return std::get<QByteArray>(it->second);
}

} // namespace mivel::tv::pb
