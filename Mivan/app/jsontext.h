#pragma once

// The one JSON text writer (tool replies, the activity log's texts): compact (no added white space), object keys in
// ascending code-point order, "/" not escaped, non-ASCII written as it is. Equal results
// always give equal texts.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>

namespace mivel {

// The JSON text of `value`, or why it has none: a number that is not finite, a text that is
// not valid Unicode, or an undefined value. Never a stand-in such as "{}".
[[nodiscard]] std::expected<QString, QString> jsonText(const QJsonValue &value);

} // namespace mivel
