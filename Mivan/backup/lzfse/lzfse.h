#pragma once

// The LZFSE compressed format, one whole buffer at a time.
//
// A stream is a run of blocks, each starting with a four-byte mark: "bvx-" (stored bytes),
// "bvxn" (LZVN), "bvx1" and "bvx2" (LZFSE with finite-state-entropy coded literals and
// literal/match/distance triples, plain and packed header), ending with "bvx$". The reader takes
// every block kind; the writer puts inputs under 4 KiB in one LZVN block and larger ones in packed
// LZFSE blocks, with stored blocks where coding doesn't shrink the data.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <optional>

namespace mivel::lzfse {

// The LZFSE stream of `input`; none when it can't be compressed (empty input).
[[nodiscard]] std::optional<QByteArray> compress(QByteArrayView input);

// The bytes `stream` holds; an error when the stream is damaged or would unpack to more than
// `limit` bytes. The size is checked from the block headers before anything is allocated.
[[nodiscard]] std::expected<QByteArray, QString> decompress(QByteArrayView stream, qsizetype limit);

// How many bytes `stream` unpacks to, read from its block headers alone; an error when the
// headers are damaged or add up to more than `limit`. The blocks' contents are not checked.
[[nodiscard]] std::expected<qsizetype, QString> decompressedSize(QByteArrayView stream,
                                                                 qsizetype limit);

} // namespace mivel::lzfse
