#include "app/jsoncodec.h"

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

} // namespace mivel::json
