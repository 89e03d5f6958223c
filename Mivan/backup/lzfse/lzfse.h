#pragma once

// The LZFSE compressed format, one whole buffer at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <optional>

namespace mivel::lzfse {

// The LZFSE stream of `input`; none when it can't be compressed.
[[nodiscard]] std::optional<QByteArray> compress(QByteArrayView input);

// The bytes `stream` holds; an error when the stream is damaged or would unpack to more than
// `limit` bytes.
[[nodiscard]] std::expected<QByteArray, QString> decompress(QByteArrayView stream, qsizetype limit);

} // namespace mivel::lzfse
