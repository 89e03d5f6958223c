#pragma once

// The one JSON text form of tool replies: compact (no added white space), object keys in
// ascending code-point order, "/" not escaped, non-ASCII written as it is. Equal results
// always give equal texts.

#include "agent/engines/toolhost.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>

namespace mivel {

// The JSON text of `value`, or why it has none: a number that is not finite, a text that is
// not valid Unicode, or an undefined value. Never a stand-in such as "{}".
[[nodiscard]] std::expected<QString, QString> jsonText(const QJsonValue &value);

// A tool's JSON reply. When the object can't be written the reply says so with the error flag
// set, so a broken result never reaches the model as an empty success.
[[nodiscard]] ToolReply jsonReply(const QJsonObject &object);

} // namespace mivel
