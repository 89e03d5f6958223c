#include "app/jsoncodec.h"

#include <limits>

namespace mivel::json {

Result<QJsonValue> parse(const QByteArray &bytes)
{
    // Qt 6.4 parses only objects and arrays at the top level; a bare value is read by
    // wrapping it in a one-element array. More than one value is not one document.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("not valid JSON: %1").arg(error.errorString()));
    const QJsonArray array = doc.array();
    if (array.size() != 1)
        return std::unexpected(QStringLiteral("not one JSON document"));
    return array.at(0);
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

} // namespace mivel::json
