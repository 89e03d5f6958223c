#include "phone/linkjson.h"

#include <cstring>
#include <limits>

namespace mivel::phone {

QDateTime Instant::toDateTime() const
{
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC);
}

std::optional<qint64> exactWhole(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // The parser keeps an integer that fits in 64 bits as an integer; toInteger gives it back
    // exactly, and gives the default for anything with a fraction or out of range.
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(kNone);
    if (n == kNone) {
        // The one value equal to the default: read only when the number is exactly it.
        if (v.toDouble() == -9223372036854775808.0)
            return kNone;
        return std::nullopt;
    }
    return n;
}

bool isIdentifierText(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace mivel::phone

namespace mivel::json {

Result<phone::Bytes> Codec<phone::Bytes>::decode(const QJsonValue &v, const Options &)
{
    if (!v.isString())
        return std::unexpected(QStringLiteral("expected base64 text"));
    const QString text = v.toString();
    // Standard alphabet, padded, nothing else: the text must be what encoding the bytes gives.
    if (text.size() % 4 != 0)
        return std::unexpected(QStringLiteral("expected base64 text"));
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return std::unexpected(QStringLiteral("expected base64 text"));
    const QByteArray latin = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype padding = latin.endsWith("==") ? 2 : latin.endsWith('=') ? 1 : 0;
    const qsizetype firstPad = latin.indexOf('=');
    if (!decoded || decoded.decoded.size() != latin.size() / 4 * 3 - padding
        || (padding == 0 ? firstPad != -1 : firstPad != latin.size() - padding))
        return std::unexpected(QStringLiteral("expected base64 text"));
    // The bits after the last byte are zero in the one text that encodes these bytes.
    if (padding > 0) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char last = latin.at(latin.size() - padding - 1);
        const int value = int(std::strchr(kAlphabet, last) - kAlphabet);
        if ((value & (padding == 1 ? 0x3 : 0xf)) != 0)
            return std::unexpected(QStringLiteral("expected base64 text"));
    }
    return phone::Bytes(std::move(decoded.decoded));
}

} // namespace mivel::json
