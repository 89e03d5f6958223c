#pragma once

// The small protocol-buffers codec of the Android TV pairing and remote protocols: varint and
// length-delimited fields written one at a time, one message level read into a map.

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>

namespace mivel::tv::pb {

// A field read: a varint (wire type 0) or bytes (wire type 2: text, a nested message, raw bytes).
using Value = std::variant<std::uint64_t, QByteArray>;
// Field number -> value; a later occurrence of a number replaces the earlier one.
using Message = std::map<std::int64_t, Value>;

[[nodiscard]] QByteArray varint(std::uint64_t value);
[[nodiscard]] QByteArray field(std::int64_t number, std::uint64_t value);
[[nodiscard]] QByteArray field(std::int64_t number, const QByteArray &bytes);
// The varint of the byte count, then the bytes: one frame of the TV stream.
[[nodiscard]] QByteArray delimited(const QByteArray &bytes);

// Never fails: a truncated varint or field, a group or wire type 6/7 ends the reading, and
// the fields read before it are kept. Wire types 1 and 5 are skipped.
[[nodiscard]] Message decode(const QByteArray &bytes);

// Reads a varint at `pos` of `bytes` (at most ten bytes); none when it is incomplete.
[[nodiscard]] std::optional<std::uint64_t> readVarint(const char *bytes, qsizetype size, qsizetype &pos);

// The field as a number or as bytes; none when absent or of the other kind.
[[nodiscard]] std::optional<std::uint64_t> number(const Message &m, std::int64_t field);
[[nodiscard]] std::optional<QByteArray> bytes(const Message &m, std::int64_t field);

} // namespace mivel::tv::pb
