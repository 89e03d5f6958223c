#include "phone/handshakerecords.h"

namespace mivel::phone::handshake {

LinkResult<Hello> readHello(const QByteArray &body)
{
    auto hello = decodeLink<Hello>(body);
    if (!hello || hello->version != 1 || hello->nonce.data.size() != kNonceLength || !hello->share
        || hello->share->data.size() != kShareLength)
        return std::unexpected(LinkError::refused);
    return std::move(*hello);
}

} // namespace mivel::phone::handshake
