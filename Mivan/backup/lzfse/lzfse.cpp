#include "backup/lzfse/lzfse.h"

namespace mivel::lzfse {

std::optional<QByteArray> compress(QByteArrayView input)
{
    (void)input;
    return std::nullopt;
}

std::expected<QByteArray, QString> decompress(QByteArrayView stream, qsizetype limit)
{
    (void)stream;
    (void)limit;
    return std::unexpected(QStringLiteral("This build can't unpack LZFSE data."));
}

} // namespace mivel::lzfse
